// The real uninstaller's wizard end to end: its command line, main window, pages and
// their ways out, the repair road with a stand-in setup program, the browse page with
// the folder browser, the refusal of a product id that names no key of its own, the
// failures that end a run in the error box, and the focus of every fresh page.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <string>

#include "e2eDriver.h"
#include "wizardSession.h"
#include "wizardTestLog.h"

using namespace e2e;
using namespace wizardtest;

namespace {

const char kBoxTitle[] = "Corvane Uninstaller";

// ---- getting to a page ----

void ChooseAndGoOn(HWND startPage, int radio)
{
    clickButton(child(startPage, radio));
    waitUntil([&] { return buttonChecked(child(startPage, radio)); }, "the choice on the first page");
    LeavePage(startPage, 102);
}

HWND GoToBeforeUninstall(TWizardSession& session)
{
    ChooseAndGoOn(session.WaitForPage(kStartCaption), 106);
    return session.WaitForPage(kBeforeUninstallCaption);
}

HWND GoToBeforeRepair(TWizardSession& session)
{
    ChooseAndGoOn(session.WaitForPage(kStartCaption), 107);
    return session.WaitForPage(kBeforeRepairCaption);
}

HWND GoToBrowse(TWizardSession& session)
{
    LeavePage(GoToBeforeRepair(session), 102);
    return session.WaitForPage(kBrowseCaption);
}

// A session whose every page can be reached: repair allowed, the recorded setup program
// missing, so that the repair road passes the browse page.
void PrepareEveryPage(TWizardSession& session)
{
    session.WriteCompanion();
    session.WriteKeyValue("InstallSourceFile", session / "gone\\setup.exe");
}

// The stand-in setup program in a folder of the session, recording its command line.
class TStandInSetup {
public:
    TStandInSetup(TWizardSession& session, const std::string& folderName)
        : folder_(session / folderName), record_(session / "setup-record.txt")
    {
        CreateDirectoryA(folder_.c_str(), nullptr);
        copyFile(programFromEnvironment("VLM_STANDIN_EXE"), path());
        SetEnvironmentVariableA("VLM_STANDIN_RECORD", record_.c_str());
    }
    ~TStandInSetup() { SetEnvironmentVariableA("VLM_STANDIN_RECORD", nullptr); }
    const std::string& folder() const { return folder_; }
    std::string path() const { return folder_ + "\\setup.exe"; }
    // The command line it was started with (the first of its two recorded lines).
    std::string WaitForCommandLine()
    {
        // The stand-in renames its record into place; under Wine the renaming handle may
        // still hold it for a moment, and a record that cannot be read yet is not there yet.
        std::string text;
        waitUntil([&] { return !(text = readFileOr(record_, "")).empty(); }, "the setup program's record",
                  kPageTimeoutMs);
        return text.substr(0, text.find('\n'));
    }

private:
    std::string folder_;
    std::string record_;
};

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// ---- command line ----

TEST(WizardCommandLineTest, LogPathAndMode)
{
    struct Case {
        const char* arguments;
        const char* missingLog;  // the log named in the error box, or null when the log is found
        bool wizard;             // the first page comes (else: a rollback, ended without a page)
    };
    const Case cases[] = {
        {"", nullptr, true},
        {"logs\\product.log", nullptr, true},  // relative to the program's folder
        {"nolog.log", "nolog.log", false},
        {"/rollback", "/rollback", false},     // the switch alone is the log's name
        {"logs\\product.log -ROLLBACK", nullptr, false},
        {"logs\\product.log /RollBack", nullptr, false},
        {"logs\\product.log -x /rollBACK", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TWizardSession session;
        CreateDirectoryA((session / "logs").c_str(), nullptr);
        copyFile(session.logPath(), session / "logs\\product.log");
        Process& program = session.Start(c.arguments);
        if (c.missingLog) {
            MessageBoxInfo box = waitForMessageBox(program.id(), kPageTimeoutMs);
            EXPECT_EQ(kBoxTitle, box.title);
            EXPECT_EQ(std::string("Installation log file ") + c.missingLog + " not found!", box.text);
            answerMessageBox(box, IDOK);
        } else if (c.wizard) {
            clickButton(child(session.WaitForPage(kStartCaption), 103));
        }
        session.ExpectExitCodeZero();
        EXPECT_TRUE(fileExists(session.logPath()));
    }
}

TEST(WizardCommandLineTest, LogThatCannotBeOpenedEndsInTheErrorBox)
{
    TWizardSession session;
    // Held open without sharing: the program finds the file but its reader cannot open it.
    HANDLE lock = CreateFileA(session.logPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    Process& program = session.Start();
    MessageBoxInfo box = waitForMessageBox(program.id(), kPageTimeoutMs);
    EXPECT_EQ(kBoxTitle, box.title);
    EXPECT_NE(std::string::npos, box.text.find("Cannot open file")) << box.text;
    EXPECT_TRUE(box.hasIcon);
    answerMessageBox(box, IDOK);
    session.ExpectExitCodeZero();
    CloseHandle(lock);
}

TEST(WizardMainWindowTest, CarriesTheCaptionAndTheTaskbarButtonAndOwnsThePages)
{
    TWizardSession session;
    session.Start();
    HWND page = session.WaitForPage(kStartCaption);
    HWND main = session.MainWindow();
    EXPECT_EQ(kMainCaption, windowTitle(main));
    EXPECT_TRUE(isVisible(main));
    // A visible unowned window without WS_EX_TOOLWINDOW is what gets a taskbar button.
    EXPECT_EQ(nullptr, GetWindow(main, GW_OWNER));
    EXPECT_EQ(0, GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_SYSMENU), style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CHILD));
    EXPECT_EQ(0x203u, GetClassLongA(main, GCL_STYLE));
    EXPECT_EQ(main, GetWindow(page, GW_OWNER));
    clickButton(child(page, 103));
    session.ExpectExitCodeZero();
}

// ---- the first page ----

TEST(WizardStartPageTest, RepairNeedsTheCompanionFileAndNoNoRepair)
{
    struct Case {
        bool companion;
        int noRepair;  // -1: no value
        bool repairEnabled;
    };
    const Case cases[] = {{false, -1, false}, {true, -1, true}, {true, 1, false}, {true, 2, true}, {true, 0, true},
                          {false, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.companion) + " NoRepair " + std::to_string(c.noRepair));
        TWizardSession session;
        if (c.companion)
            session.WriteCompanion();
        if (c.noRepair >= 0)
            session.WriteKeyDword("NoRepair", static_cast<DWORD>(c.noRepair));
        session.Start();
        HWND page = session.WaitForPage(kStartCaption);
        EXPECT_EQ(c.repairEnabled, isEnabled(child(page, 107)));
        EXPECT_EQ(c.repairEnabled, isEnabled(child(page, 110)));
        EXPECT_TRUE(isEnabled(child(page, 106)));
        EXPECT_FALSE(isEnabled(child(page, 101))) << "Back is disabled on the first page";
        EXPECT_TRUE(buttonChecked(child(page, 106)));
        EXPECT_FALSE(buttonChecked(child(page, 107)));
        EXPECT_EQ("&Repair", windowText(child(page, 107)));
        clickButton(child(page, 103));
        session.ExpectExitCodeZero();
    }
}

TEST(WizardStartPageTest, NextWithoutAChoiceShowsTheFirstPageAgain)
{
    TWizardSession session;
    session.Start();
    HWND first = session.WaitForPage(kStartCaption);
    SendMessageTimeoutA(child(first, 106), BM_SETCHECK, BST_UNCHECKED, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    clickButton(child(first, 102));
    HWND again = nullptr;
    waitUntil(
        [&] {
            for (HWND page : topWindows(session.process().id(), "#32770", kStartCaption))
                if (page != first)
                    again = page;
            return again != nullptr;
        },
        "the first page anew");
    EXPECT_FALSE(buttonChecked(child(again, 106)));
    EXPECT_FALSE(buttonChecked(child(again, 107)));
    waitForWindowGone(first);
    PressEsc(again);
    session.ExpectExitCodeZero();
}

// ---- every page's ways out ----

TEST(WizardPagesTest, CancelEscAndTheCloseBoxEndTheRunWithNothingChanged)
{
    struct Page {
        const char* caption;
        std::function<HWND(TWizardSession&)> reach;
    };
    const Page pages[] = {
        {kStartCaption, [](TWizardSession& s) { return s.WaitForPage(kStartCaption); }},
        {kBeforeUninstallCaption, GoToBeforeUninstall},
        {kBeforeRepairCaption, GoToBeforeRepair},
        {kBrowseCaption, GoToBrowse},
    };
    struct Way {
        const char* name;
        std::function<void(HWND)> leave;
    };
    const Way ways[] = {
        {"Cancel", [](HWND page) { clickButton(child(page, 103)); }},
        {"Esc", PressEsc},
        {"close box", PressCloseBox},
    };
    for (const Page& page : pages) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(page.caption) + ", " + way.name);
            TWizardSession session;
            PrepareEveryPage(session);
            session.Start();
            way.leave(page.reach(session));
            session.ExpectExitCodeZero();
            EXPECT_TRUE(fileExists(session.logPath()));
            EXPECT_TRUE(fileExists(session / "install.sss"));
            EXPECT_TRUE(registryKeyExists(session.keyPath()));
            EXPECT_TRUE(fileExists(session / "Uninstall.exe"));
        }
    }
}

TEST(WizardPagesTest, BackLeadsToThePageBeforeWithTheChoiceKept)
{
    TWizardSession session;
    PrepareEveryPage(session);
    session.Start();
    LeavePage(GoToBeforeUninstall(session), 101);
    HWND start = session.WaitForPage(kStartCaption);
    EXPECT_TRUE(buttonChecked(child(start, 106)));

    ChooseAndGoOn(start, 107);
    LeavePage(session.WaitForPage(kBeforeRepairCaption), 101);
    start = session.WaitForPage(kStartCaption);
    EXPECT_TRUE(buttonChecked(child(start, 107))) << "repair is still selected";
    EXPECT_FALSE(buttonChecked(child(start, 106)));

    LeavePage(start, 102);
    LeavePage(session.WaitForPage(kBeforeRepairCaption), 102);
    LeavePage(session.WaitForPage(kBrowseCaption), 101);
    HWND repair = session.WaitForPage(kBeforeRepairCaption);
    EXPECT_EQ("Ready to repair", windowText(child(repair, 400)));
    clickButton(child(repair, 103));
    session.ExpectExitCodeZero();
}

TEST(WizardPagesTest, NextOnTheUninstallConfirmationUndoesAndShowsTheFinalPage)
{
    // The log records nothing to undo, so the undo succeeds at once: the product's key and
    // the log go, and the final page follows the progress page.
    TWizardSession session;
    session.WriteKeyValue("DisplayName", "Wizard Test");
    session.Start();
    HWND confirmation = GoToBeforeUninstall(session);
    EXPECT_EQ("Ready to uninstall", windowText(child(confirmation, 400)));
    EXPECT_EQ("Wizard Test is about to be removed.\rNothing has been changed yet.", windowText(child(confirmation, 401)));
    PressEnter(child(confirmation, 102));
    HWND finished = session.WaitForPage(kFinishedCaption);
    EXPECT_FALSE(registryKeyExists(session.keyPath()));
    EXPECT_FALSE(fileExists(session.logPath()));
    LeavePage(finished, 102);
    session.ExpectExitCodeZero();
}

// ---- repair ----

TEST(WizardRepairTest, RecordedSetupProgramGetsRepairAndTheProductId)
{
    TWizardSession session;
    session.WriteCompanion();
    TStandInSetup setup(session, "source");
    session.WriteKeyValue("InstallSourceFile", setup.path());
    session.Start();
    clickButton(child(GoToBeforeRepair(session), 102));
    EXPECT_TRUE(EndsWith(setup.WaitForCommandLine(), " -repair " + session.appId()));
    session.ExpectExitCodeZero();
    EXPECT_TRUE(fileExists(session.logPath())) << "a repair deletes nothing";
    EXPECT_TRUE(registryKeyExists(session.keyPath()));
}

TEST(WizardBrowseTest, StartsAtTheRecordedFolderAndAcceptsOnlyAFolderWithTheSetupProgram)
{
    TWizardSession session;
    PrepareEveryPage(session);
    TStandInSetup setup(session, "new place");
    session.Start();
    HWND page = GoToBrowse(session);
    HWND field = child(page, 106);
    EXPECT_EQ(session / "gone\\", windowText(field)) << "the recorded folder with its trailing backslash";
    EXPECT_EQ("Folder of the setup program:", windowText(child(page, 105)));

    // Next and Enter in the field: the same test, the same warning.
    struct Try {
        const char* name;
        std::function<void()> confirm;
    };
    const Try tries[] = {
        {"Next", [&] { clickButton(child(page, 102)); }},
        {"Enter in the field", [&] { PressEnter(field); }},
    };
    for (const Try& t : tries) {
        SCOPED_TRACE(t.name);
        MessageBoxInfo box;
        t.confirm();
        box = waitForOwnedMessageBox(page, kPageTimeoutMs);
        EXPECT_EQ(kBoxTitle, box.title);
        EXPECT_EQ(kSetupMissingWarning, box.text);
        answerMessageBox(box, IDOK);
        EXPECT_TRUE(isVisible(page)) << "the browse page stays";
    }
    setText(field, setup.folder());  // without a trailing backslash
    PressEnter(field);
    EXPECT_TRUE(EndsWith(setup.WaitForCommandLine(), " -repair " + session.appId()));
    session.ExpectExitCodeZero();
}

TEST(WizardBrowseTest, FolderBrowserShowsTheLogsTextsAndItsFolderLandsInTheField)
{
    TWizardSession session;
    PrepareEveryPage(session);
    const std::string pickFolder = session / "pick";
    CreateDirectoryA(pickFolder.c_str(), nullptr);
    CreateDirectoryA((pickFolder + "\\inner").c_str(), nullptr);
    session.Start();
    HWND page = GoToBrowse(session);
    HWND field = child(page, 106);
    setText(field, pickFolder);
    clickButton(child(page, 107));
    HWND browser = waitForOwnedWindow(page, "#32770", kPageTimeoutMs);
    EXPECT_EQ(kBrowserCaption, windowTitle(browser));
    bool promptShown = false;
    for (HWND label : childrenOfClass(browser, "Static"))
        promptShown = promptShown || windowText(label) == kBrowserPrompt;
    EXPECT_TRUE(promptShown) << describeTree(browser);

    std::vector<HWND> trees = childrenOfClass(browser, "SysTreeView32");
    ASSERT_EQ(1u, trees.size()) << describeTree(browser);
    HWND tree = trees.front();
    waitUntil([&] { return treeSelection(tree) && treeItemText(tree, treeSelection(tree)) == "pick"; },
              "the start folder selected in the browser", kPageTimeoutMs);
    HTREEITEM start = treeSelection(tree);
    expandTreeItem(tree, start);
    HTREEITEM inner = nullptr;
    waitUntil([&] { return (inner = findTreeChild(tree, start, "inner")) != nullptr; }, "the subfolder in the tree");
    selectTreeItem(tree, inner);
    postCommand(browser, IDOK);
    waitForWindowGone(browser, kPageTimeoutMs);
    waitForText(field, pickFolder + "\\inner");
    clickButton(child(page, 103));
    session.ExpectExitCodeZero();
}

// ---- a product id that names no key of its own ----

TEST(WizardProductIdTest, UndoIsRefusedBeforeAnythingChanges)
{
    const std::string victim = UniqueProductId("VlmVictim");
    const std::string victimKey = kUninstallKeyRoot + victim;
    struct Case {
        std::string appId;
        const char* road;
    };
    const Case cases[] = {
        {"", "wizard"},           {"", "rollback"},           {"..", "wizard"},
        {"..", "rollback"},       {victim + "\\Sub", "wizard"}, {victim + "\\Sub", "rollback"},
        {"..\\" + victim, "wizard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId + " by the " + c.road);
        setRegistryString(victimKey + "\\Sub", "DisplayName", "Another product");
        {
            TWizardSession session(c.appId);
            session.WriteCompanion();
            const bool wizard = std::string(c.road) == "wizard";
            Process& program = session.Start(wizard ? "" : "install.log -rollback");
            if (wizard)
                clickButton(child(GoToBeforeUninstall(session), 102));
            MessageBoxInfo box = waitForMessageBox(program.id(), kPageTimeoutMs);
            EXPECT_EQ(kBoxTitle, box.title);
            EXPECT_NE(std::string::npos, box.text.find("AppID=\"" + c.appId + "\"")) << box.text;
            EXPECT_NE(std::string::npos, box.text.find("Nothing has been removed")) << box.text;
            EXPECT_TRUE(box.hasIcon);
            answerMessageBox(box, IDOK);
            session.ExpectExitCodeZero();
            EXPECT_TRUE(fileExists(session.logPath()));
            EXPECT_TRUE(fileExists(session / "install.sss"));
            EXPECT_TRUE(fileExists(session / "Uninstall.exe"));
        }
        EXPECT_TRUE(registryKeyExists(victimKey + "\\Sub"));
        EXPECT_TRUE(registryKeyExists(kUninstallKeyRoot));
        deleteRegistryTree(victimKey);
    }
}

// ---- the repair hand-over, the browse page without a recorded setup program ----

// An environment variable of this test process (and so of the programs it starts) for
// the scope's life.
class TEnvironmentScope {
public:
    TEnvironmentScope(const char* name, const std::string& value) : name_(name)
    {
        SetEnvironmentVariableA(name, value.c_str());
    }
    TEnvironmentScope(const TEnvironmentScope&) = delete;
    TEnvironmentScope& operator=(const TEnvironmentScope&) = delete;
    ~TEnvironmentScope() { SetEnvironmentVariableA(name_, nullptr); }

private:
    const char* name_;
};

// A process handle that is closed at the end of scope.
class TProcessHandle {
public:
    explicit TProcessHandle(HANDLE handle) : handle_(handle) {}
    TProcessHandle(const TProcessHandle&) = delete;
    TProcessHandle& operator=(const TProcessHandle&) = delete;
    ~TProcessHandle()
    {
        if (handle_)
            CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    bool ended() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE handle_;
};

// The process of that file name that `parentId` started; none when there is no such.
HANDLE OpenChildProcess(DWORD parentId, const char* exeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    HANDLE found = nullptr;
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parentId && _stricmp(entry.szExeFile, exeName) == 0)
            found = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

TEST(WizardRepairTest, UninstallerEndsWhileTheSetupProgramStillRuns)
{
    TWizardSession session;
    session.WriteCompanion();
    TStandInSetup setup(session, "source");
    const std::string release = session / "setup-release";
    TEnvironmentScope waitForRelease("VLM_STANDIN_RELEASE", release);
    session.WriteKeyValue("InstallSourceFile", setup.path());
    Process& program = session.Start();
    clickButton(child(GoToBeforeRepair(session), 102));
    EXPECT_TRUE(EndsWith(setup.WaitForCommandLine(), " -repair " + session.appId()));
    TProcessHandle setupProcess(OpenChildProcess(program.id(), "setup.exe"));
    ASSERT_TRUE(setupProcess.get()) << "the setup program that the uninstaller started";
    // The setup program runs until it is released: the uninstaller must end before it.
    waitUntil([&] { return !program.running() || setupProcess.ended(); }, "the end of either program",
              kPageTimeoutMs);
    EXPECT_FALSE(program.running());
    EXPECT_FALSE(setupProcess.ended()) << "the uninstaller waited for the setup program";
    writeFile(release, "");
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(setupProcess.get(), kPageTimeoutMs));
    DWORD setupExit = 0;
    GetExitCodeProcess(setupProcess.get(), &setupExit);
    EXPECT_EQ(0u, setupExit) << "99: it ended on its own, unreleased";
    session.ExpectExitCodeZero();
}

TEST(WizardBrowseTest, WithoutARecordedSetupProgramNoFolderIsAccepted)
{
    struct Case {
        const char* name;
        bool key;  // the uninstall key exists, without InstallSourceFile
    };
    const Case cases[] = {{"no InstallSourceFile", true}, {"no uninstall key", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWizardSession session;
        session.WriteCompanion();
        if (c.key)
            session.WriteKeyValue("DisplayName", "Wizard Test");
        TStandInSetup setup(session, "source");
        session.Start();
        HWND page = GoToBrowse(session);
        HWND field = child(page, 106);
        EXPECT_EQ("", windowText(field));
        // Folders that exist, one of them with a setup program: the file looked for has
        // no name, so none of them is accepted, by Next nor by Enter.
        for (const std::string& folder : {setup.folder(), setup.folder() + "\\", session.folder()}) {
            for (bool enter : {false, true}) {
                SCOPED_TRACE(folder + (enter ? ", Enter" : ", Next"));
                setText(field, folder);
                if (enter)
                    PressEnter(field);
                else
                    clickButton(child(page, 102));
                MessageBoxInfo box = waitForOwnedMessageBox(page, kPageTimeoutMs);
                EXPECT_EQ(kSetupMissingWarning, box.text);
                answerMessageBox(box, IDOK);
                EXPECT_TRUE(isVisible(page)) << "the browse page stays";
            }
        }
        LeavePage(page, 101);
        clickButton(child(session.WaitForPage(kBeforeRepairCaption), 103));
        session.ExpectExitCodeZero();
        EXPECT_FALSE(fileExists(session / "setup-record.txt")) << "no setup program was started";
    }
}

// ---- failures on the way ----

TEST(WizardFailureTest, FolderBrowserFailureEndsTheRunInTheErrorBoxAfterTheCleanUp)
{
    TWizardSession session;
    PrepareEveryPage(session);
    Process& program = session.Start();
    HWND page = GoToBrowse(session);
    clickButton(child(page, 107));
    HWND browser = waitForOwnedWindow(page, "#32770", kPageTimeoutMs);
    std::vector<HWND> trees = childrenOfClass(browser, "SysTreeView32");
    ASSERT_EQ(1u, trees.size()) << describeTree(browser);
    HWND tree = trees.front();
    // The root, My Computer, has no path in the file system: confirming it fails.
    std::vector<HTREEITEM> roots;
    waitUntil([&] { return !(roots = treeChildren(tree, nullptr)).empty(); }, "the browser's root", kPageTimeoutMs);
    selectTreeItem(tree, roots.front());
    waitUntil([&] { return treeSelection(tree) == roots.front(); }, "the root selected");
    postCommand(browser, IDOK);
    MessageBoxInfo box = waitForMessageBox(program.id(), kPageTimeoutMs);
    EXPECT_EQ(kBoxTitle, box.title);
    EXPECT_FALSE(box.text.empty());
    EXPECT_TRUE(box.hasIcon);
    EXPECT_FALSE(IsWindow(page)) << "the clean-up destroyed the page before the box";
    EXPECT_EQ(session.MainWindow(), GetWindow(box.window, GW_OWNER));
    answerMessageBox(box, IDOK);
    session.ExpectExitCodeZero();
    EXPECT_TRUE(fileExists(session.logPath()));
    EXPECT_TRUE(registryKeyExists(session.keyPath()));
}

// Hides the dialog resource of that name in a program file: its name in the resource
// directory (a length and UTF-16 letters) gets the letter before its last one, which
// keeps the directory's order, so the other pages are still found.
void HideDialogResource(const std::string& program, const std::string& name)
{
    std::string entry(1, static_cast<char>(name.size()));
    entry += '\0';
    for (char letter : name)
        entry += std::string{letter, '\0'};
    std::string bytes = readFile(program);
    const size_t at = bytes.find(entry);
    ASSERT_NE(std::string::npos, at) << name;
    ASSERT_EQ(std::string::npos, bytes.find(entry, at + 1)) << name;
    --bytes[at + entry.size() - 2];
    writeFile(program, bytes);
}

TEST(WizardFailureTest, PageThatCannotBeMadeEndsTheRunBeforeAnyUndo)
{
    for (const char* name : {"DLG_BEFOREUNINSTALL", "DLG_UNINSTALL"}) {
        SCOPED_TRACE(name);
        TWizardSession session;
        session.WriteKeyValue("DisplayName", "Wizard Test");
        HideDialogResource(session / "Uninstall.exe", name);
        Process& program = session.Start();
        ChooseAndGoOn(session.WaitForPage(kStartCaption), 106);
        if (std::string(name) == "DLG_UNINSTALL")
            clickButton(child(session.WaitForPage(kBeforeUninstallCaption), 102));
        MessageBoxInfo box = waitForMessageBox(program.id(), kPageTimeoutMs);
        EXPECT_EQ(kBoxTitle, box.title);
        EXPECT_NE(std::string::npos, box.text.find(name)) << box.text;
        answerMessageBox(box, IDOK);
        session.ExpectExitCodeZero();
        EXPECT_TRUE(fileExists(session.logPath())) << "nothing was undone";
        EXPECT_TRUE(registryKeyExists(session.keyPath()));
    }
}

// ---- the focus of a fresh page ----

// The id of the control that has the keyboard focus in the page's thread; 0 for none or
// for a window that is no child of the page.
int FocusedId(HWND page)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(page, nullptr), &info) || !info.hwndFocus ||
        GetParent(info.hwndFocus) != page)
        return 0;
    return GetDlgCtrlID(info.hwndFocus);
}

void ExpectFocusOn(HWND page, int id)
{
    int seen = 0;
    try {
        waitUntil([&] { return (seen = FocusedId(page)) == id; }, "the focus on control " + std::to_string(id));
    } catch (const E2EWaitError&) {
    }
    EXPECT_EQ(id, seen) << windowTitle(page);
}

TEST(WizardFocusTest, EveryFreshPageHasTheFocusOnNextButTheBrowsePageOnItsField)
{
    TWizardSession session;
    PrepareEveryPage(session);
    session.Start();
    HWND start = session.WaitForPage(kStartCaption);
    ExpectFocusOn(start, 102);
    ChooseAndGoOn(start, 106);
    HWND confirmation = session.WaitForPage(kBeforeUninstallCaption);
    ExpectFocusOn(confirmation, 102);
    LeavePage(confirmation, 101);
    start = session.WaitForPage(kStartCaption);
    ExpectFocusOn(start, 102);
    ChooseAndGoOn(start, 107);
    HWND repair = session.WaitForPage(kBeforeRepairCaption);
    ExpectFocusOn(repair, 102);
    LeavePage(repair, 102);
    HWND browse = session.WaitForPage(kBrowseCaption);
    ExpectFocusOn(browse, 106);
    clickButton(child(browse, 103));
    session.ExpectExitCodeZero();
}

}  // namespace
