// The real Uninstall.exe on a sample product installed into the test prefix: the wizard,
// the progress page with its worker, the shared-file questions, every section undone, the
// clean-up after success and the self-deletion; a rollback; the Windows 98 family.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2eDriver.h"
#include "sampleProduct.h"
#include "undoTestUtil.h"
#include "cvRegIni.h"

using namespace e2e;
using namespace sample;
using undotest::TFontChangeWatcher;

namespace {

using TLines = std::vector<std::string>;

const char kStartPage[] = "Sample Product - Welcome";
const char kReadyPage[] = "Sample Product - Ready";
const char kProgressPage[] = "Sample Product - Removing";
const char kDonePage[] = "Sample Product - Done";
const char kQuestion[] = "Shared file";
const int kYes = 107, kYesToAll = 108, kNo = 109, kNoToAll = 110;

// The visible page of the process with that caption.
HWND waitForPage(const Process& process, const char* caption, DWORD timeoutMs = 20000)
{
    try {
        return waitForTopWindow(process.id(), "#32770", caption, timeoutMs);
    } catch (const E2EWaitError& error) {
        // Say what the program shows instead.
        std::string shown;
        for (HWND window : topWindows(process.id()))
            shown += "\n\"" + windowTitle(window) + "\":\n" + describeTree(window);
        throw E2EWaitError(std::string(error.what()) + "; shown:" + shown);
    }
}

// The ids of the visible stage marks of the progress page.
std::vector<int> visibleMarks(HWND page)
{
    std::vector<int> marks;
    for (int id = 300; id <= 313; ++id) {
        if (IsWindowVisible(GetDlgItem(page, id)))
            marks.push_back(id);
    }
    return marks;
}

std::vector<int> marksUpTo(int lastId)
{
    std::vector<int> marks;
    for (int id = 300; id <= lastId; ++id)
        marks.push_back(id);
    return marks;
}

// Posted messages reach the page before it paints again: once an invalidated page has
// painted, everything posted before has been handled.
void waitForRepaint(HWND page)
{
    InvalidateRect(page, nullptr, TRUE);
    waitUntil([&] { return !GetUpdateRect(page, nullptr, FALSE); }, "the page's repaint");
}

// The shared-file question: owned by the page, centred on the work area; its file in two
// parts.
struct TAsked {
    HWND dialog;
    std::string file;
};
TAsked waitForQuestion(HWND page)
{
    HWND dialog = waitForOwnedWindow(page, "#32770");
    waitUntil([&] { return windowTitle(dialog) == kQuestion; }, "the question's caption");
    return {dialog, windowText(GetDlgItem(dialog, 106)) + windowText(GetDlgItem(dialog, 104))};
}

// A shared-file question that the test did not expect, if one is open: answered No at
// once, so that the undo goes on, and its file added to `files` for the test's failure.
void answerUnexpectedQuestion(HWND page, TLines& files)
{
    HWND dialog = findOwnedWindow(page, "#32770");
    if (!dialog || windowTitle(dialog) != kQuestion)
        return;
    files.push_back(windowText(GetDlgItem(dialog, 106)) + windowText(GetDlgItem(dialog, 104)));
    postCommand(dialog, kNo);
    waitForWindowGone(dialog);
}

// Waits for the program's end, answering the questions that come meanwhile as
// unexpected; gives their files.
TLines waitForEndWithoutQuestions(Process& uninstaller, HWND page, const std::function<void()>& eachTime = nullptr)
{
    TLines unexpected;
    waitUntil([&] {
        if (eachTime)
            eachTime();
        answerUnexpectedQuestion(page, unexpected);
        return !uninstaller.running();
    }, "the program's end", 30000);
    return unexpected;
}

void expectCentred(HWND dialog)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const RECT box = windowRect(dialog);
    EXPECT_NEAR((work.left + work.right) / 2, (box.left + box.right) / 2, 2);
    EXPECT_NEAR((work.top + work.bottom) / 2, (box.top + box.bottom) / 2, 2);
}

bool valueIs(const std::string& key, const std::string& name, DWORD type, const std::string& bytes)
{
    DWORD actualType = 0;
    std::string actual;
    return undotest::ReadValue(key, name, actualType, actual) && actualType == type && actual == bytes;
}

int counter(const std::string& file)
{
    DWORD value = 0;
    return readRegistryDword(kSharedDllsPath, file, value) ? static_cast<int>(value) : -1;
}

// Next on the first page, with the uninstall choice that it starts with, and on the
// confirmation page.
void PassTheWizard(const Process& uninstaller)
{
    HWND start = waitForPage(uninstaller, kStartPage);
    EXPECT_TRUE(buttonChecked(GetDlgItem(start, 106)));
    postCommand(start, 102);
    postCommand(waitForPage(uninstaller, kReadyPage), 102);
}

// A product in its own temp folder, its registry removed at the end, the held file closed.
class UndoE2ETest : public ::testing::Test {
protected:
    TSampleProduct Install(TSampleOptions options = {})
    {
        options.Root = root_.path();
        options.HelperFolder = undotest::BuiltFile("").substr(0, undotest::BuiltFile("").size() - 1);
        options.UninstallExe = programFromEnvironment("UNINSTALL_EXE");
        options.StandIn = programFromEnvironment("VLM_STANDIN_EXE");
        options.Id = undotest::UniqueSuffix();
        product_ = InstallSampleProduct(options);
        installed_ = true;
        SetEnvironmentVariableA("VLM_STANDIN_RECORD", product_.GacRecord.c_str());
        return product_;
    }
    void HoldBusyFile()
    {
        busy_ = CreateFileA(product_.Busy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, busy_);
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("VLM_STANDIN_RECORD", nullptr);
        if (busy_ != INVALID_HANDLE_VALUE)
            CloseHandle(busy_);
        if (installed_)
            RemoveSampleRegistry(product_);
    }
    // The uninstaller's record lines in a record file.
    static TLines Records(const std::string& file)
    {
        TLines lines;
        const std::string text = readFileOr(file, "");
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, text.find('|', start) - start));
        return lines;
    }
    // The CreateDirs folders that are still there, by name: after the undo only the
    // product's own folder, which holds the uninstaller.
    static TLines FoldersLeft(const TSampleProduct& p)
    {
        TLines left;
        for (const std::string& folder : p.CreatedFolders) {
            if (folderExists(folder))
                left.push_back(folder);
        }
        return left;
    }
    // What the stages other than the fonts' show of their work when the fonts' stage
    // announces its change: the earlier stages done, the later ones not begun. Each
    // item is a stage out of its place.
    static TLines StagesOutOfPlaceAtTheFontChange(const TSampleProduct& p)
    {
        TLines wrong;
        if (Records(p.PreRunRecord).empty() || !fileExists(p.GacRecord))
            wrong.push_back("stage 0 (PreRunApp, SharedAssemblies) has not run");
        if (fileExists(p.Menu + "\\Sample.lnk"))
            wrong.push_back("stage 1 (Shortcuts) has not run");
        if (!valueIs(p.RegBase + "\\Settings", "Str", REG_SZ, std::string("old text") + '\0') ||
            registryKeyExists(p.RegBase + "\\Created") || readFileOr(p.Ini, "") != p.IniAfterUndo)
            wrong.push_back("stage 2 (AddReg, CreateKeys, AddIni) has not run");
        if (registryValueExists(p.FontsKey, p.FontFace))
            wrong.push_back("the font is still registered");
        if (fileExists(p.ServerMark))
            wrong.push_back("stage 4 (RegServers) has run already");
        if (!fileExists(p.Product + "\\app.exe"))
            wrong.push_back("stage 5 (CopyFiles) has run already");
        if (!Records(p.RunAppRecord).empty())
            wrong.push_back("stage 6 (RunApp) has run already");
        return wrong;
    }
    // What every successful undo leaves behind, whichever mode ran it.
    void ExpectUndone(const TSampleProduct& p, TFontChangeWatcher& fonts)
    {
        for (const std::string& file : p.ProductFiles)
            EXPECT_FALSE(fileExists(file)) << file;
        EXPECT_TRUE(fileExists(p.Common + "\\notes.txt"));
        EXPECT_TRUE(fileExists(p.Menu + "\\Other.lnk"));
        const std::string settings = p.RegBase + "\\Settings";
        EXPECT_TRUE(valueIs(settings, "Str", REG_SZ, std::string("old text") + '\0'));
        EXPECT_TRUE(valueIs(settings, "Exp", REG_EXPAND_SZ, std::string("%SystemRoot%\\old") + '\0'));
        EXPECT_TRUE(valueIs(settings, "Bin", REG_BINARY, std::string("\x00\x01\xfe\xff", 4)));
        const DWORD number = 3000000000u;
        EXPECT_TRUE(valueIs(settings, "Num", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)));
        EXPECT_TRUE(valueIs(settings, "Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5)));
        EXPECT_TRUE(valueIs(settings, "Untouched", REG_SZ, std::string("stays") + '\0'));
        EXPECT_FALSE(registryValueExists(settings, "Added"));
        EXPECT_FALSE(registryKeyExists(p.RegBase + "\\Created"));
        EXPECT_EQ(p.IniAfterUndo, readFile(p.Ini));
        EXPECT_FALSE(registryValueExists(p.FontsKey, p.FontFace));
        EXPECT_GE(fonts.count(), 1);
        EXPECT_TRUE(fileExists(p.ServerMark)) << "DllUnregisterServer did not run";
        const std::string gacutil = readFileOr(p.GacRecord, "");
        EXPECT_EQ("\"" + p.Product + "\\gacutil.exe\" /ur " + p.Assembly, gacutil.substr(0, gacutil.find('\n')));
        EXPECT_EQ(TLines{"\"record=" + p.PreRunRecord + "\" pre"}, Records(p.PreRunRecord));
        waitUntil([&] { return Records(p.RunAppRecord).size() == 2; }, "both RunApp entries");
        EXPECT_EQ(0u, Records(p.RunAppRecord)[0].find("\"record=" + p.RunAppRecord + "\" run"));
        EXPECT_EQ("\"record=" + p.RunAppRecord + "\" nowait", Records(p.RunAppRecord)[1]);
        // The clean-up after success: this product's key only.
        EXPECT_FALSE(registryKeyExists(p.UninstallKey));
        EXPECT_TRUE(registryKeyExists(p.OtherKey));
        EXPECT_TRUE(registryKeyExists(std::string(kUninstallRoot).substr(0, std::string(kUninstallRoot).size() - 1)));
        EXPECT_FALSE(fileExists(p.Log));
        EXPECT_FALSE(fileExists(p.Companion));
    }

    TempFolder root_{"undo-e2e"};
    TSampleProduct product_;
    bool installed_ = false;
    HANDLE busy_ = INVALID_HANDLE_VALUE;
};

TEST_F(UndoE2ETest, UninstallFromTheWizardUndoesEverythingAndDeletesTheUninstaller)
{
    TSampleOptions options;
    const std::string release = root_ / "release-runapp";
    options.RunAppWait = release;
    const TSampleProduct p = Install(options);
    HoldBusyFile();
    TFontChangeWatcher fonts;

    Process uninstaller = Process::start(p.Uninstaller, "", root_.path());
    PassTheWizard(uninstaller);
    HWND page = waitForPage(uninstaller, kProgressPage);

    // Counters 0, 1 and none ask; 2 and 3 count down without a question.
    TAsked first = waitForQuestion(page);
    EXPECT_EQ(p.SharedFiles[S0], first.file);
    EXPECT_EQ(page, GetWindow(first.dialog, GW_OWNER));
    expectCentred(first.dialog);
    EXPECT_EQ(std::vector<int>{300}, visibleMarks(page));
    EXPECT_FALSE(isEnabled(page)) << "the question does not disable the page it belongs to";
    postCommand(first.dialog, kYes);
    waitForWindowGone(first.dialog);
    TAsked second = waitForQuestion(page);
    EXPECT_EQ(p.SharedFiles[S1], second.file);
    clickButton(GetDlgItem(second.dialog, kNo));
    waitForWindowGone(second.dialog);
    TAsked third = waitForQuestion(page);
    EXPECT_EQ(p.SharedFiles[SN], third.file);
    // The question sets no focus of its own: the key goes to its default button, Yes.
    pressKey(GetDlgItem(third.dialog, kYes), VK_ESCAPE);
    waitForWindowGone(third.dialog);

    // The RunApp stand-in runs: every stage but the last is done, and the page takes no
    // command and no close while it still repaints.
    waitUntil([&] { return !Records(p.RunAppRecord).empty(); }, "the RunApp stand-in");
    waitUntil([&] { return visibleMarks(page) == marksUpTo(312); }, "the marks of stages 0 to 5 and 6 running");
    EXPECT_EQ(94, progressPosition(GetDlgItem(page, 106))) << "33 of 35 steps: both RunApp entries to come";
    EXPECT_EQ("Finishing", windowText(GetDlgItem(page, 105)));
    for (int id : {IDCANCEL, 101, 102, 103})
        postCommand(page, id);
    PostMessageA(page, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageA(page, WM_CLOSE, 0, 0);
    waitForRepaint(page);
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_TRUE(topWindows(uninstaller.id(), "#32770", kDonePage).empty());
    EXPECT_EQ(marksUpTo(312), visibleMarks(page));
    writeFile(release, "");

    HWND done = waitForPage(uninstaller, kDonePage);
    ExpectUndone(p, fonts);
    // A folder left here would keep the self-deletion below waiting for nothing.
    ASSERT_EQ(TLines{p.Product}, FoldersLeft(p)) << "the folders left after the undo";
    // Shared files: Yes deleted s0 and its counter; No and Esc kept s1 and sn as they were.
    EXPECT_FALSE(fileExists(p.SharedFiles[S0]));
    EXPECT_EQ(-1, counter(p.SharedFiles[S0]));
    const int expectedCounters[] = {-1, 1, 1, 2, -1, 1};
    for (int i = S1; i <= SX; ++i) {
        EXPECT_TRUE(fileExists(p.SharedFiles[static_cast<size_t>(i)])) << p.SharedFiles[static_cast<size_t>(i)];
        EXPECT_EQ(expectedCounters[i], counter(p.SharedFiles[static_cast<size_t>(i)]));
    }
    // The held file waits for the next restart.
    EXPECT_TRUE(fileExists(p.Busy));
    DWORD type = 0;
    std::string renames;
    ASSERT_TRUE(undotest::ReadValue("HKLM\\System\\CurrentControlSet\\Control\\Session Manager",
                                    "PendingFileRenameOperations", type, renames));
    EXPECT_NE(std::string::npos, renames.find("\\??\\" + p.Busy + std::string(1, '\0') + '\0'));

    postCommand(done, 102);
    EXPECT_EQ(0u, uninstaller.waitForExit());
    waitUntil([&] { return !fileExists(p.Uninstaller) && !folderExists(p.Product); },
              "the self-deletion of the uninstaller and its folder", 30000);
}

TEST_F(UndoE2ETest, RollbackUndoesWithoutWizardAndKeepsTheUninstaller)
{
    const TSampleProduct p = Install();
    // The order of the stages, seen from the fonts' stage while the sender waits.
    std::mutex fontChangeMutex;
    bool fontChangeSeen = false;
    TLines outOfPlace;
    TFontChangeWatcher fonts([&] {
        std::lock_guard<std::mutex> lock(fontChangeMutex);
        if (!fontChangeSeen)
            outOfPlace = StagesOutOfPlaceAtTheFontChange(p);
        fontChangeSeen = true;
    });
    Process uninstaller = Process::start(p.Uninstaller, "\"" + p.Log + "\" /rollback", root_.path());
    HWND page = waitForPage(uninstaller, kProgressPage);
    EXPECT_TRUE(topWindows(uninstaller.id(), "#32770", kStartPage).empty());
    TAsked first = waitForQuestion(page);
    EXPECT_EQ(p.SharedFiles[S0], first.file);
    postCommand(first.dialog, kYesToAll);
    waitForWindowGone(first.dialog);
    bool finalPage = false;
    const TLines unexpected = waitForEndWithoutQuestions(uninstaller, page, [&] {
        finalPage = finalPage || !topWindows(uninstaller.id(), "#32770", kDonePage).empty();
    });
    EXPECT_EQ(TLines{}, unexpected) << "questions after Yes to all";
    EXPECT_FALSE(finalPage);
    EXPECT_EQ(0u, uninstaller.waitForExit());
    {
        std::lock_guard<std::mutex> lock(fontChangeMutex);
        EXPECT_TRUE(fontChangeSeen);
        EXPECT_EQ(TLines{}, outOfPlace) << "stages out of their place when the font was removed";
    }
    ExpectUndone(p, fonts);
    EXPECT_EQ(TLines{p.Product}, FoldersLeft(p)) << "the folders left after the undo";
    // Yes to all: every shared file of counter 1 or less went without a further question.
    for (int i : {S0, S1, SN}) {
        EXPECT_FALSE(fileExists(p.SharedFiles[static_cast<size_t>(i)]));
        EXPECT_EQ(-1, counter(p.SharedFiles[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(1, counter(p.SharedFiles[S2]));
    EXPECT_EQ(2, counter(p.SharedFiles[S3]));
    // No self-deletion in rollback mode.
    EXPECT_TRUE(fileExists(p.Uninstaller));
    EXPECT_TRUE(folderExists(p.Product));
}

TEST_F(UndoE2ETest, AFailingPreRunAppChangesNothing)
{
    TSampleOptions options;
    options.PreRunFails = true;
    const TSampleProduct p = Install(options);
    Process uninstaller = Process::start(p.Uninstaller, "\"" + p.Log + "\" /rollback", root_.path());
    EXPECT_EQ(0u, uninstaller.waitForExit(20000));
    EXPECT_EQ(TLines{"\"record=" + p.PreRunRecord + "\" pre exit=3"}, Records(p.PreRunRecord));
    for (const std::string& file : p.ProductFiles)
        EXPECT_TRUE(fileExists(file)) << file;
    EXPECT_TRUE(fileExists(p.Log));
    EXPECT_TRUE(fileExists(p.Companion));
    EXPECT_TRUE(registryKeyExists(p.UninstallKey));
    EXPECT_EQ(0, counter(p.SharedFiles[S0]));
}

TEST_F(UndoE2ETest, AFailingRunAppLeavesTheUndoneUndoneButTheKeyInPlace)
{
    TSampleOptions options;
    options.RunAppFails = true;
    options.SharedFiles = false;
    const TSampleProduct p = Install(options);
    Process uninstaller = Process::start(p.Uninstaller, "", root_.path());
    PassTheWizard(uninstaller);
    bool finalPage = false;
    waitUntil([&] {
        finalPage = finalPage || !topWindows(uninstaller.id(), "#32770", kDonePage).empty();
        return !uninstaller.running();
    }, "the end of the failed uninstall", 30000);
    EXPECT_FALSE(finalPage);
    for (const std::string& file : p.ProductFiles)
        EXPECT_FALSE(fileExists(file)) << file;
    EXPECT_EQ(TLines{p.Product}, FoldersLeft(p)) << "the folders left after the undo";
    EXPECT_FALSE(fileExists(p.Log)) << "CreateDirs deletes the log";
    EXPECT_TRUE(fileExists(p.Companion));
    EXPECT_TRUE(registryKeyExists(p.UninstallKey));
    EXPECT_TRUE(fileExists(p.Uninstaller));
}

TEST_F(UndoE2ETest, TheWindows98FamilyUsesItsFontsKeyAndWininit)
{
    const std::string appDefaults = "HKCU\\Software\\Wine\\AppDefaults\\Uninst98.exe";
    setRegistryString(appDefaults, "Version", "win98");
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string wininit = std::string(windows) + "\\wininit.ini";
    const std::string wininitBefore = readFileOr(wininit, "");
    const bool hadWininit = fileExists(wininit);

    TSampleOptions options;
    options.UninstallerName = "Uninst98.exe";
    options.Win9xFonts = true;
    const TSampleProduct p = Install(options);
    HoldBusyFile();
    TFontChangeWatcher fonts;
    Process uninstaller = Process::start(p.Uninstaller, "\"" + p.Log + "\" -RollBack", root_.path());
    HWND page = waitForPage(uninstaller, kProgressPage);
    TAsked first = waitForQuestion(page);
    postCommand(first.dialog, kNoToAll);
    waitForWindowGone(first.dialog);
    EXPECT_EQ(TLines{}, waitForEndWithoutQuestions(uninstaller, page)) << "questions after No to all";
    EXPECT_EQ(0u, uninstaller.waitForExit());
    const std::string wininitAfter = readFileOr(wininit, "");
    if (hadWininit)
        writeFile(wininit, wininitBefore);
    else
        DeleteFileA(wininit.c_str());
    deleteRegistryTree(appDefaults);

    ExpectUndone(p, fonts);
    EXPECT_EQ(TLines{p.Product}, FoldersLeft(p)) << "the folders left after the undo";
    char shortBusy[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(p.Busy.c_str(), shortBusy, MAX_PATH), 0u);
    EXPECT_NE(std::string::npos, wininitAfter.find("[Rename]")) << wininitAfter;
    EXPECT_NE(std::string::npos, wininitAfter.find(std::string("NUL=") + shortBusy)) << wininitAfter;
    // No to all: every shared file of counter 1 or less stays, its counter as it was.
    for (int i : {S0, S1, SN})
        EXPECT_TRUE(fileExists(p.SharedFiles[static_cast<size_t>(i)]));
    EXPECT_EQ(0, counter(p.SharedFiles[S0]));
    EXPECT_EQ(1, counter(p.SharedFiles[S1]));
    EXPECT_EQ(-1, counter(p.SharedFiles[SN]));
}

// Eight counted lines: four PreRunApp entries, of which the second and the fourth wait,
// and four shortcuts.
TEST(UndoProgressE2ETest, TheBarShowsEighthsRoundedHalfToEven)
{
    TempFolder folder("undo-bar");
    const std::string program = folder / "Uninstall.exe";
    copyFile(programFromEnvironment("UNINSTALL_EXE"), program);
    const std::string standIn = programFromEnvironment("VLM_STANDIN_EXE");
    const std::string record = folder / "record.txt";
    const std::string releaseA = folder / "release-a";
    const std::string releaseB = folder / "release-b";
    auto entry = [&](const std::string& words) {
        return "\"" + standIn + "\",\"record=" + record + "\" " + words + ",,0,Step,1,1";
    };
    const std::string log = folder / "install.log";
    writeFile(log, undotest::LogOf({
        {"Strings", {"AppID=VellumarkBar-" + undotest::UniqueSuffix()}},
        {"Dialog.DLG_UNINSTALL", {"Caption=Bar test"}},
        {"PreRunApp", {"1=" + entry("e1"), "2=" + entry("e2 \"wait=" + releaseA + "\""), "3=" + entry("e3"),
                       "4=" + entry("e4 \"wait=" + releaseB + "\"")}},
        {"Shortcuts", {folder / "a=1", folder / "b=1", folder / "c=1", folder / "d=1"}},
    }));
    auto recorded = [&](const std::string& word) {
        return readFileOr(record, "").find("\" " + word) != std::string::npos;
    };
    Process uninstaller = Process::start(program, "\"" + log + "\" /rollback", folder.path());
    HWND page = waitForTopWindow(uninstaller.id(), "#32770", "Bar test");
    HWND bar = GetDlgItem(page, 106);
    waitUntil([&] { return recorded("e2"); }, "the second entry");
    EXPECT_EQ(12, progressPosition(bar));
    EXPECT_EQ(std::make_pair(0, 100), progressRange(bar));
    EXPECT_EQ(std::vector<int>{300}, visibleMarks(page));
    writeFile(releaseA, "");
    waitUntil([&] { return recorded("e4"); }, "the fourth entry");
    EXPECT_EQ(38, progressPosition(bar));
    writeFile(releaseB, "");
    EXPECT_EQ(0u, uninstaller.waitForExit(20000));
    EXPECT_FALSE(fileExists(log));
}

// A rollback of a log of the given sections by a copy of the uninstaller in `folder`,
// which the test drives with `drive` while it runs; the run must end by itself.
void RunRollback(const TempFolder& folder, const std::vector<std::pair<std::string, TLines>>& sections,
                 const std::function<void(const Process& uninstaller)>& drive = nullptr)
{
    const std::string program = folder / "Uninstall.exe";
    copyFile(programFromEnvironment("UNINSTALL_EXE"), program);
    std::vector<std::pair<std::string, std::vector<std::string>>> log = {
        // Status texts in forms of one string conversion beyond the plain "%s".
        {"Strings", {"AppID=VellumarkRollback-" + undotest::UniqueSuffix(), "10=Deleting %0:-20.200s",
                     "11=Registry: %S", "18=Shared file %.300s"}},
        {"Dialog.DLG_UNINSTALL", {"Caption=Rollback test"}},
        {"Dialog.DLG_DELSHARED", {"Caption=" + std::string(kQuestion)}},
    };
    log.insert(log.end(), sections.begin(), sections.end());
    writeFile(folder / "install.log", undotest::LogOf(log));
    Process uninstaller = Process::start(program, "\"" + folder / "install.log" + "\" /rollback", folder.path());
    if (drive)
        drive(uninstaller);
    EXPECT_EQ(0u, uninstaller.waitForExit(20000));
    EXPECT_FALSE(fileExists(folder / "install.log")) << "the undo failed";
}

// A value name with a lone quote is a name like any other; a quoted one keeps its
// backslash. Nothing is written under the root of HKEY_CURRENT_USER instead.
TEST(UndoRegistryE2ETest, AddRegNamesWithQuotesReachTheirValues)
{
    TempFolder folder("undo-quotes");
    undotest::TScratchKey scratch("undo-quotes");
    const std::string app = scratch / "App";
    for (const char* name : {"Don't ask", "a\\b"})
        undotest::WriteValue(app, name, REG_SZ, std::string("installed") + '\0');
    const std::string lone = app + "\\Don't ask";
    const std::string balanced = app + "\\'a\\b'";
    RunRollback(folder, {{"AddReg", {lone + "=1,old", balanced + "=1,restored"}}});
    const bool strayLone = registryValueExists("HKCU", lone);
    const bool strayBalanced = registryValueExists("HKCU", balanced);
    for (const std::string& stray : {lone, balanced})
        DeleteRegValue("HKCU", stray);

    EXPECT_TRUE(valueIs(app, "Don't ask", REG_SZ, std::string("old") + '\0'));
    EXPECT_TRUE(valueIs(app, "a\\b", REG_SZ, std::string("restored") + '\0'));
    EXPECT_FALSE(strayLone) << "written under the root of HKEY_CURRENT_USER";
    EXPECT_FALSE(strayBalanced);
}

// The measured case: Common\s1.dll, counter 3, covered only by the mask Common\*.dll,
// both relative to the uninstaller's folder. It stays and keeps its counter; s2.dll,
// answered Yes, goes with the mask's other file.
TEST(UndoSharedE2ETest, AMaskNeverTakesAKeptSharedFile)
{
    TempFolder folder("undo-shared-mask");
    const std::string common = "Common-" + undotest::UniqueSuffix();
    CreateDirectoryA((folder / common).c_str(), nullptr);
    const std::string s1 = common + "\\s1.dll";
    const std::string s2 = common + "\\s2.dll";
    for (const std::string& file : {s1, s2, common + "\\other.dll"})
        writeFile(folder / file, "x");
    setRegistryDword(kSharedDllsPath, s1, 3);
    setRegistryDword(kSharedDllsPath, s2, 1);
    std::string asked;
    RunRollback(folder,
                {{"SharedFiles", {s1 + "=1", s2 + "=1"}}, {"CopyFiles", {s2 + "=1", common + "\\*.dll=1"}}},
                [&](const Process& uninstaller) {
                    // The question by its caption: which window owns it is not looked at here.
                    HWND question = waitForTopWindow(uninstaller.id(), "#32770", kQuestion);
                    asked = windowText(GetDlgItem(question, 106)) + windowText(GetDlgItem(question, 104));
                    postCommand(question, kYes);
                });
    const int s1Counter = counter(s1);
    const int s2Counter = counter(s2);
    for (const std::string& file : {s1, s2})
        DeleteRegValue(kSharedDllsPath, file);

    EXPECT_EQ(s2, asked);
    EXPECT_TRUE(fileExists(folder / s1));
    EXPECT_EQ(3, s1Counter);
    EXPECT_FALSE(fileExists(folder / s2));
    EXPECT_EQ(-1, s2Counter);
    EXPECT_FALSE(fileExists(folder / common + "\\other.dll"));
}

}  // namespace
