// The section routines on real files, registry keys and INI files that each test makes
// in its own scratch folder and key. Status texts are "<N> %s", so that every line shows
// which text was used for which item; the stand-in page records them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Uninstall.h"
#include "UninstallProgress.h"
#include "UninstallSections.h"
#include "cvRegIni.h"
#include "sampleProduct.h"
#include "undoTestUtil.h"

using namespace undotest;

namespace {

using TLines = std::vector<std::string>;

// Shared base of the section tests. SetUp resets the step counters, which are globals that the
// undo routines raise, and page_ records the status texts; a test then writes a scratch log, calls
// a routine and compares files or keys, statuses and StepsDone.
class SectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StepsDone = 0;
        StepsTotal = 100;
    }
    // The log of one section beside the numbered status texts.
    static std::string Log(const std::string& section, const TLines& lines)
    {
        return LogOf({{"Strings", NumberedStatusTexts()}, {section, lines}});
    }
    const TLines& Statuses() const { return page_.record().StatusTexts; }
    static TLines Sorted(TLines lines)
    {
        // The order in which a mask finds files depends on the file system, so both sides are
        // sorted before they are compared.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    TRecordingPage page_;
};

// ---- CopyFiles ----

TEST_F(SectionTest, CopyFilesDeletesFilesAndMasksWithHelpCompanions)
{
    e2e::TempFolder app("undo-copy");
    const std::string f = app.path();
    CreateDirectoryA((f + "\\help").c_str(), nullptr);
    CreateDirectoryA((f + "\\d.dll").c_str(), nullptr);  // a directory that the mask matches
    for (const char* name : {"a.dll", "b.dll", "readonly.txt", "keep.dat", "help\\x.hlp", "help\\x.gid",
                             "help\\x.fts", "help\\y.HLP", "help\\y.GID", "help\\other.gid", "solo.Hlp",
                             "solo.fts", "solo.gid.bak"})
        e2e::writeFile(f + "\\" + name, "x");
    SetFileAttributesA((f + "\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    // Five lines give five steps, whatever they match. *.dll takes a.dll and b.dll but not the
    // directory d.dll, and missing.txt counts as a step without a status.
    TScratchLog log(Log("CopyFiles", {f + "\\*.dll=1", f + "\\readonly.txt=1", f + "\\help\\*.hlp=1",
                                      f + "\\solo.Hlp=1", f + "\\missing.txt=1"}));
    UndoCopyFiles();

    // other.gid goes though there is no other.hlp: the line help\*.hlp also covers help\*.gid and
    // help\*.fts. For solo.Hlp the companions are solo.gid and solo.fts, so solo.gid.bak stays.
    for (const char* gone : {"a.dll", "b.dll", "readonly.txt", "help\\x.hlp", "help\\x.gid", "help\\x.fts",
                             "help\\y.HLP", "help\\y.GID", "help\\other.gid", "solo.Hlp", "solo.fts"})
        EXPECT_FALSE(e2e::fileExists(f + "\\" + gone)) << gone;
    EXPECT_TRUE(e2e::fileExists(f + "\\keep.dat"));
    EXPECT_TRUE(e2e::fileExists(f + "\\solo.gid.bak"));
    EXPECT_TRUE(e2e::folderExists(f + "\\d.dll"));
    EXPECT_EQ(5, StepsDone);
    EXPECT_EQ(Sorted({"10 " + f + "\\a.dll", "10 " + f + "\\b.dll", "10 " + f + "\\readonly.txt",
                      "10 " + f + "\\help\\x.hlp", "10 " + f + "\\help\\y.HLP", "10 " + f + "\\help\\x.gid",
                      "10 " + f + "\\help\\y.GID", "10 " + f + "\\help\\other.gid", "10 " + f + "\\help\\x.fts",
                      "10 " + f + "\\solo.Hlp", "10 " + f + "\\solo.fts"}),
              Sorted(Statuses()));
}

TEST_F(SectionTest, CopyFilesSchedulesAFileInUseAndGoesOn)
{
    e2e::TempFolder app("undo-busy");
    const std::string busy = app / "busy.dll";
    const std::string next = app / "next.dll";
    e2e::writeFile(busy, "x");
    e2e::writeFile(next, "x");
    e2e::PendingRenamesOf cleanup(app.path());
    {
        // Share mode 0 bars every other open, deletion included, as long as the handle lives, so
        // it must be closed after UndoCopyFiles, not before.
        HANDLE held = CreateFileA(busy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        TScratchLog log(Log("CopyFiles", {busy + "=1", next + "=1"}));
        UndoCopyFiles();
        CloseHandle(held);
    }
    EXPECT_TRUE(e2e::fileExists(busy));
    EXPECT_FALSE(e2e::fileExists(next));
    EXPECT_EQ(2, StepsDone);
    const TLines renames = e2e::pendingRenameEntries();
    const auto scheduled = std::find(renames.begin(), renames.end(), "\\??\\" + busy);
    ASSERT_NE(renames.end(), scheduled) << "no pending deletion of " << busy;
    ASSERT_NE(renames.end(), scheduled + 1);
    EXPECT_EQ("", *(scheduled + 1)) << "a deletion has no target";
}

TEST_F(SectionTest, CopyFilesAndRegServersSkipSharedFilesThatStay)
{
    e2e::TempFolder app("undo-kept");
    const std::string kept = app / "shared.dll";
    const std::string own = app / "own.dll";
    e2e::writeFile(kept, "x");
    e2e::writeFile(own, "x");
    TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                           {"CopyFiles", {kept + "=1", own + "=1"}},
                           {"RegServers", {kept + "=1"}}}));
    // The list's name part decides, in any letter case.
    KeptSharedFiles->push_back(app.path() + "\\SHARED.DLL=anything");
    UndoCopyFiles();
    UndoComServers();
    EXPECT_TRUE(e2e::fileExists(kept));
    EXPECT_FALSE(e2e::fileExists(own));
    // Two CopyFiles lines and one RegServers line make three steps: a skipped file still counts,
    // but gets no status.
    EXPECT_EQ(3, StepsDone);
    EXPECT_EQ(TLines{"10 " + own}, Statuses());
}

// ---- Shortcuts ----

TEST_F(SectionTest, ShortcutsGoAsLnkAndPif)
{
    e2e::TempFolder menu("undo-menu");
    const std::string m = menu.path();
    for (const char* name : {"App 1.lnk", "App 1.pif", "App 1.5", "Other.lnk", "Readme.pif", "Keep.txt"})
        e2e::writeFile(m + "\\" + name, "x");
    SetFileAttributesA((m + "\\Other.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
    // The extension is replaced, not added to: App 1.5 leads to App 1.lnk and App 1.pif, so the
    // file App 1.5 itself stays. Readme has no extension and leads to Readme.pif. The text after =
    // does not matter.
    TScratchLog log(Log("Shortcuts", {m + "\\App 1.5=1", m + "\\Other.lnk=", m + "\\Readme=1", m + "\\Gone.lnk=1"}));
    UndoShortcuts();
    for (const char* gone : {"App 1.lnk", "App 1.pif", "Other.lnk", "Readme.pif"})
        EXPECT_FALSE(e2e::fileExists(m + "\\" + gone)) << gone;
    EXPECT_TRUE(e2e::fileExists(m + "\\App 1.5"));
    EXPECT_TRUE(e2e::fileExists(m + "\\Keep.txt"));
    EXPECT_EQ(4, StepsDone);
    // The status shows the logged name, not the deleted files, and appears even for Gone.lnk,
    // which does not exist.
    EXPECT_EQ((TLines{"14 " + m + "\\App 1.5", "14 " + m + "\\Other.lnk", "14 " + m + "\\Readme",
                      "14 " + m + "\\Gone.lnk"}),
              Statuses());
}

// ---- AddReg and CreateKeys ----

TEST_F(SectionTest, AddRegRestoresOldDataByTypeAndDeletesNewValues)
{
    TScratchKey scratch("undo-addreg");
    const std::string k = scratch.path();
    for (const char* name : {"Str", "Exp", "Bin", "Num", "Multi", "New", "with\\backslash", "Unknown", "Commas"})
        WriteValue(k, name, REG_SZ, std::string("installed") + '\0');
    // An empty value name is the key's default value; the log line below reaches it with a key
    // path that ends in a backslash.
    WriteValue(k + "\\Sub", "", REG_SZ, std::string("installed") + '\0');

    // Each line is key, backslash, value name, then = with the type and the old data. Quotes keep
    // a backslash or comma from splitting the text. Type 9 is none of the types that the undo
    // restores, so Unknown keeps its installed data.
    TScratchLog log(Log("AddReg", {
        k + "\\Str=1,'old text'",
        k + "\\Exp=2,%SystemRoot%\\x",
        k + "\\Bin=3,0A0B FF",
        k + "\\Num=4,4294967295",
        k + "\\Multi=7,a||b",
        k + "\\New=0,data that is not used",
        k + "\\'with\\backslash'=1,q",
        k + "\\Sub\\=1,default",
        k + "\\Unknown=9,x",
        k + "\\Commas=1,'a,b'",
    }));
    UndoRegistry();

    // Exact bytes, terminators included. 0A0B FF gives three bytes with or without blanks between
    // the pairs; 4294967295 is the largest 32-bit number, hence four FF bytes, which a signed
    // conversion would not reach; a||b becomes a, zero, b, zero and a last zero, five bytes, so
    // its length is given explicitly.
    const struct {
        const char* key;
        const char* name;
        DWORD type;
        std::string bytes;
    } expected[] = {
        {"", "Str", REG_SZ, std::string("old text") + '\0'},
        {"", "Exp", REG_EXPAND_SZ, std::string("%SystemRoot%\\x") + '\0'},
        {"", "Bin", REG_BINARY, "\x0a\x0b\xff"},
        {"", "Num", REG_DWORD, std::string("\xff\xff\xff\xff", 4)},
        {"", "Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        {"", "with\\backslash", REG_SZ, std::string("q") + '\0'},
        {"\\Sub", "", REG_SZ, std::string("default") + '\0'},
        {"", "Unknown", REG_SZ, std::string("installed") + '\0'},
        {"", "Commas", REG_SZ, std::string("a,b") + '\0'},
    };
    for (const auto& e : expected) {
        DWORD type = 0;
        std::string bytes;
        ASSERT_TRUE(ReadValue(k + e.key, e.name, type, bytes)) << e.name;
        EXPECT_EQ(e.type, type) << e.name;
        EXPECT_EQ(e.bytes, bytes) << e.name;
    }
    EXPECT_FALSE(e2e::registryValueExists(k, "New"));
    EXPECT_EQ(10, StepsDone);
    ASSERT_EQ(10u, Statuses().size());
    EXPECT_EQ("11 " + k + "\\Str", Statuses()[0]);
    EXPECT_EQ("11 " + k + "\\'with\\backslash'", Statuses()[6]);
}

TEST_F(SectionTest, CreateKeysGoDeepestFirstAndKeysWithOtherSubkeysStay)
{
    TScratchKey scratch("undo-keys");
    const std::string k = scratch.path();
    for (const char* key : {"App\\Sub\\Deep", "Busy\\NotOurs", "Other"})
        WriteValue(k + "\\" + key, "v", REG_SZ, std::string("1") + '\0');
    // Given out of order. The expected order is descending by path, which puts a key after its own
    // subkeys: App\Sub\Deep, App\Sub, App. Busy is tried and gets its status, but NotOurs, which
    // the log does not name, keeps it.
    TScratchLog log(Log("CreateKeys", {k + "\\App=1", k + "\\App\\Sub\\Deep=1", k + "\\Busy=x", k + "\\App\\Sub=1"}));
    UndoRegistry();
    EXPECT_FALSE(e2e::registryKeyExists(k + "\\App"));
    EXPECT_TRUE(e2e::registryKeyExists(k + "\\Busy\\NotOurs"));
    EXPECT_TRUE(e2e::registryKeyExists(k + "\\Other"));
    EXPECT_EQ((TLines{"12 " + k + "\\Busy", "12 " + k + "\\App\\Sub\\Deep", "12 " + k + "\\App\\Sub",
                      "12 " + k + "\\App"}),
              Statuses());
    EXPECT_EQ(4, StepsDone);
}

// ---- AddIni ----

TEST_F(SectionTest, AddIniRestoresEntriesAndLeavesTheRestByteForByte)
{
    e2e::TempFolder app("undo-ini");
    const std::string ini = app / "app.ini";
    e2e::writeFile(ini,
                   "; settings of the app\r\n"
                   "[Main]\r\n"
                   "Colour = green\r\n"
                   "  ; a comment inside\r\n"
                   "Size=10\r\n"
                   "Added=yes\r\n"
                   "\r\n"
                   "[Other]\r\n"
                   "Key=1\r\n"
                   "Colour=green\r\n");
    // Empty text after = removes the entry; a line without an entry name changes nothing but still
    // counts as a step and shows its status. The quotes around Other are not part of the section's
    // name.
    TScratchLog log(Log("AddIni", {
        ini + ",Main,Colour=blue",
        ini + ",Main,Added=",
        ini + ",Main,=ignored",
        ini + ",'Other',Key=2",
    }));
    UndoIni();
    // Only the touched lines differ: "Colour = green" is rewritten without its blanks, the Added
    // line is gone, and the Colour of [Other] keeps green because the section is part of the
    // match.
    EXPECT_EQ("; settings of the app\r\n"
              "[Main]\r\n"
              "Colour=blue\r\n"
              "  ; a comment inside\r\n"
              "Size=10\r\n"
              "\r\n"
              "[Other]\r\n"
              "Key=2\r\n"
              "Colour=green\r\n",
              e2e::readFile(ini));
    EXPECT_EQ(4, StepsDone);
    EXPECT_EQ(TLines(4, "13 " + ini), Statuses());
}

TEST_F(SectionTest, EmptyAddIniWritesNothingBack)
{
    e2e::TempFolder app("undo-noini");
    const std::string ini = app / "pending.ini";
    e2e::writeFile(ini, "[A]\r\nK=old\r\n");
    TScratchLog log(Log("Other", {"x=1"}));
    // WriteIniText changes the cached copy alone, so the file still holds "old". UndoIni must not
    // flush when it has no lines of its own.
    ASSERT_TRUE(WriteIniText(ini, "A", "K", "changed"));
    UndoIni();
    EXPECT_EQ("[A]\r\nK=old\r\n", e2e::readFile(ini)) << "the cached change was written back";
    EXPECT_TRUE(Statuses().empty());
    FlushAllIni();
    EXPECT_EQ("[A]\r\nK=changed\r\n", e2e::readFile(ini));
}

// ---- CreateDirs ----

TEST_F(SectionTest, CreateDirsDeleteTheLogAndRemoveEmptyDirectoriesDeepestFirst)
{
    e2e::TempFolder app("undo-dirs");
    const std::string a = app / "A";
    for (const std::string& dir : {a, a + "\\B", a + "\\B\\C", app / "Full"})
        CreateDirectoryA(dir.c_str(), nullptr);
    e2e::writeFile(app / "Full\\file.txt", "x");
    // The log lists A before its subfolders, yet A can go only once B and C are gone. Full holds a
    // file, so its removal fails; it still gets its status and its step.
    TScratchLog log(Log("CreateDirs", {a + "=1", a + "\\B\\C=1", app / "Full=1", a + "\\B=1"}));
    UndoDirectories();
    // The sample product keeps its log in the product's own folder, which could not be removed
    // with the log still inside.
    EXPECT_FALSE(e2e::fileExists(log.logPath()));
    EXPECT_FALSE(e2e::folderExists(a));
    EXPECT_TRUE(e2e::folderExists(app / "Full"));
    EXPECT_EQ((TLines{"15 " + app / "Full", "15 " + a + "\\B\\C", "15 " + a + "\\B", "15 " + a}), Statuses());
    EXPECT_EQ(4, StepsDone);
    // The log's content is still served from memory.
    LoadSectionLines("CreateDirs");
    EXPECT_EQ(4u, SectionLines->size());
}

// The log is deleted only when there are folders to remove; an empty section leaves it and counts
// no step.
TEST_F(SectionTest, EmptyCreateDirsLeavesTheLog)
{
    TScratchLog log(Log("CreateDirs", {}));
    UndoDirectories();
    EXPECT_TRUE(e2e::fileExists(log.logPath()));
    EXPECT_EQ(0, StepsDone);
}

// ---- RegFonts ----

// A top-level window of this thread that counts WM_FONTCHANGE.
class FontChangeListener {
public:
    FontChangeListener()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "UndoTestFontListener";
        RegisterClassA(&windowClass);
        // A real top-level window is needed, since broadcasts do not reach child or message-only
        // windows. It stays hidden, as WS_VISIBLE is not set.
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        Count = 0;
    }
    ~FontChangeListener() { DestroyWindow(window_); }
    static int Count;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_FONTCHANGE)
            ++Count;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND window_;
};
int FontChangeListener::Count = 0;

// A copy of the test font whose face is called `face`.
void WriteRenamedFont(const std::string& path, const std::string& face)
{
    sample::WriteRenamedFont(BuiltFile("undoTestFont.ttf"), path, face);
}

TEST_F(SectionTest, RegFontsRemoveTheFontAndItsRegistration)
{
    e2e::TempFolder fonts("undo-fonts");
    const std::string own = fonts / "own.ttf";
    const std::string shared = fonts / "shared.ttf";
    WriteRenamedFont(own, "UndoOwn1");
    WriteRenamedFont(shared, "UndoShr1");
    ASSERT_GT(AddFontResourceA(own.c_str()), 0);
    ASSERT_GT(AddFontResourceA(shared.c_str()), 0);
    const std::string fontsKey = FontsKeyPath(false);
    const std::string ownFace = "Undo Test Own " + UniqueSuffix() + " (TrueType)";
    const std::string sharedFace = "Undo Test Shared " + UniqueSuffix() + " (TrueType)";
    WriteValue(fontsKey, ownFace, REG_SZ, own + '\0');
    WriteValue(fontsKey, sharedFace, REG_SZ, shared + '\0');

    FontChangeListener listener;
    {
        TScratchLog log(Log("RegFonts", {ownFace + "=" + own, sharedFace + "=" + shared}));
        KeptSharedFiles->push_back(shared + "=1");
        UndoFonts();
    }
    EXPECT_FALSE(e2e::registryValueExists(fontsKey, ownFace));
    EXPECT_TRUE(e2e::registryValueExists(fontsKey, sharedFace));
    // RemoveFontResourceA succeeds only for a font that is still loaded, so failure proves that
    // the undo unloaded it. The call on the shared font must succeed, and unloads it for the
    // clean-up.
    EXPECT_FALSE(RemoveFontResourceA(own.c_str())) << "the font resource was still loaded";
    EXPECT_TRUE(RemoveFontResourceA(shared.c_str())) << "the shared font was removed";
    // One WM_FONTCHANGE for the one removed font; the kept font adds a step but no status.
    EXPECT_EQ(1, FontChangeListener::Count);
    EXPECT_EQ(TLines{"17 " + ownFace}, Statuses());
    EXPECT_EQ(2, StepsDone);
    DeleteRegValue(fontsKey, sharedFace);
}

TEST(FontsKeyTest, TheFamilyChoosesTheKey)
{
    EXPECT_EQ("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts\\", FontsKeyPath(true));
    EXPECT_EQ("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts\\", FontsKeyPath(false));
}

// ---- RegServers ----

TEST_F(SectionTest, RegServersCallTheServersUnregistration)
{
    // Clears what an earlier run in this process may have left, which would let the check below
    // pass by itself.
    SetEnvironmentVariableA("VLM_UNREGISTERED", nullptr);
    const std::string server = BuiltFile("unins_undo_com.dll");
    // The server that does not exist stands second; it gets its status and step like the other,
    // and the routine must return normally.
    TScratchLog log(Log("RegServers", {server + "=1", "C:\\no such server.dll=1"}));
    UndoComServers();
    char called[64] = "";
    GetEnvironmentVariableA("VLM_UNREGISTERED", called, sizeof called);
    EXPECT_STREQ("undo", called);
    EXPECT_EQ((TLines{"16 " + server, "16 C:\\no such server.dll"}), Statuses());
    EXPECT_EQ(2, StepsDone);
}

// ---- SharedAssemblies ----

TEST_F(SectionTest, AssembliesGoThroughGacutilWithTheWholeValue)
{
    TScratchLog log(Log("SharedAssemblies", {"1=My.Assembly, Version=1.0.0.0, Culture=neutral, PublicKeyToken=abc"}));
    e2e::copyFile(e2e::programFromEnvironment("VLM_STANDIN_EXE"), log / "gacutil.exe");
    const std::string record = log / "gacutil.txt";
    SetEnvironmentVariableA("VLM_STANDIN_RECORD", record.c_str());
    UndoAssemblies();
    SetEnvironmentVariableA("VLM_STANDIN_RECORD", nullptr);
    const std::string recorded = e2e::readFile(record);
    const std::string commandLine = recorded.substr(0, recorded.find('\n'));
    EXPECT_EQ("\"" + log / "gacutil.exe" + "\" /ur My.Assembly, Version=1.0.0.0, Culture=neutral, PublicKeyToken=abc",
              commandLine);
    // The status shows the part before the first comma, while the command gets the whole value,
    // commas and all.
    EXPECT_EQ(TLines{"19 My.Assembly"}, Statuses());
    EXPECT_EQ(1, StepsDone);
}

// ---- PreRunApp and RunApp ----

class RunAppTest : public SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        standin_ = e2e::programFromEnvironment("VLM_STANDIN_EXE");
        SetEnvironmentVariableA("VLM_STANDIN_RECORD", record_.c_str());
    }
    void TearDown() override
    {
        for (const char* name : {"VLM_STANDIN_RECORD", "VLM_STANDIN_EXIT", "VLM_STANDIN_RELEASE"})
            SetEnvironmentVariableA(name, nullptr);
    }
    std::string Recorded() const { return e2e::readFileOr(record_, ""); }

    e2e::TempFolder folder_{"undo-run"};
    std::string record_ = folder_ / "record.txt";
    std::string standin_;
};

TEST_F(RunAppTest, WaitAndCheckDecideTheResult)
{
    TScratchLog log(Log("Other", {}));
    // Empty or unreadable fields act like 1, so "," and "x,x" behave as "1,1" and exit code 3
    // fails. Check 0 makes a waited-for command succeed even if the program is missing; without
    // waiting, a failed start is still reported.
    const struct {
        const char* exitCode;
        bool missing;     // the program does not exist
        const char* waitAndCheck;
        bool result;
    } cases[] = {
        {"0", false, "1,1", true},  {"3", false, "1,1", false}, {"3", false, "1,0", true},
        {"3", false, ",", false},   {"0", true, "1,1", false},  {"0", true, "1,0", true},
        {"0", true, "0,1", false},  {"3", false, "x,x", false},
    };
    TBoxCloser shellErrors;
    for (const auto& c : cases) {
        SetEnvironmentVariableA("VLM_STANDIN_EXIT", c.exitCode);
        const std::string program = c.missing ? folder_ / "missing.exe" : standin_;
        // The fields are program, arguments, folder, window state, status, wait and check. For the
        // first case the text after the program is ,,,0,,1,1.
        const std::string value = "\"" + program + "\",,,0,,"
                                  + std::string(c.waitAndCheck);
        EXPECT_EQ(c.result, RunLoggedCommand(value)) << value << " exit " << c.exitCode;
    }
    // The shell shows its error box where the program is started to be waited for; for
    // the start without waiting (ShellExecute) it shows none.
    EXPECT_EQ(2, shellErrors.closed());
}

TEST_F(RunAppTest, FieldsReachTheProgramAsWritten)
{
    TScratchLog log(Log("Other", {}));
    const std::string value = "\"" + standin_ + "\",\"quoted arg\" -x,'" + folder_.path() +
                              "',1,\"Running setup %s, please wait\",1,1";
    EXPECT_TRUE(RunLoggedCommand(value));
    // The quotes around the argument survive, and the second recorded line is the working folder,
    // taken from the single-quoted field.
    EXPECT_EQ("\"" + standin_ + "\" \"quoted arg\" -x\n" + folder_.path(), Recorded());
    EXPECT_EQ(TLines{"Running setup %s, please wait"}, Statuses());
}

TEST_F(RunAppTest, WithoutWaitTheShellStartsItAndTheCallReturns)
{
    TScratchLog log(Log("Other", {}));
    const std::string release = folder_ / "release";
    SetEnvironmentVariableA("VLM_STANDIN_RELEASE", release.c_str());
    EXPECT_TRUE(RunLoggedCommand("\"" + standin_ + "\",,,1,,0,1"));
    e2e::waitUntil([&] { return !Recorded().empty(); }, "the program's start");
    e2e::writeFile(release, "");
    TBoxCloser shellErrors;
    // Check 0 does not help here: unlike a missing program that is waited for, a failed start
    // without waiting returns false even so.
    EXPECT_FALSE(RunLoggedCommand("\"" + folder_ / "missing.exe" + "\",,,1,,0,0"));
    EXPECT_EQ(0, shellErrors.closed());
}

TEST_F(RunAppTest, TheFirstFailingEntryEndsTheSectionWithoutItsStep)
{
    TScratchLog log(Log("RunApp", {
        "a=\"" + standin_ + "\",first,,0,one,1,1",
        "b=\"" + standin_ + "\",second,,0,two,1,1",
        "c=\"" + folder_ / "missing.exe" + "\",third,,0,three,1,1",
        "d=\"" + standin_ + "\",fourth,,0,four,1,1",
    }));
    TBoxCloser shellErrors;
    // false reads the RunApp section. The entry c fails as its program is missing, so d is not
    // started; c has shown its status by then but adds no step, which leaves two.
    EXPECT_FALSE(RunCommandSection(false));
    EXPECT_EQ(1, shellErrors.closed()) << "one error box of the shell for the missing program";
    EXPECT_EQ(2, StepsDone);
    EXPECT_EQ((TLines{"one", "two", "three"}), Statuses());
    EXPECT_NE(std::string::npos, Recorded().find("second")) << Recorded();
}

TEST_F(RunAppTest, SectionsWithoutEntriesSucceed)
{
    TScratchLog log(Log("PreRunApp", {}));
    EXPECT_TRUE(RunCommandSection(true));
    EXPECT_TRUE(RunCommandSection(false));
    EXPECT_EQ(0, StepsDone);
    EXPECT_TRUE(Statuses().empty());
}

// A CreateKeys line may end its key in a backslash; the key it names goes all the same.
TEST_F(SectionTest, CreateKeysIgnoreOneTrailingBackslash)
{
    TScratchKey scratch("undo-keys-slash");
    const std::string k = scratch.path();
    for (const char* key : {"App\\Sub", "Vendor\\NotOurs"})
        WriteValue(k + "\\" + key, "v", REG_SZ, std::string("1") + '\0');
    TScratchLog log(Log("CreateKeys", {k + "\\App\\=1", k + "\\App\\Sub\\=1", k + "\\Vendor\\=1"}));
    UndoRegistry();
    EXPECT_FALSE(e2e::registryKeyExists(k + "\\App"));
    EXPECT_TRUE(e2e::registryKeyExists(k + "\\Vendor\\NotOurs"));
    EXPECT_EQ(3, StepsDone);
}

// ---- CopyFiles on folders ----

// A folder named by a CopyFiles line without wildcards is no file: it gets no status,
// keeps its attributes and is not left for a restart either.
TEST_F(SectionTest, CopyFilesLeavesAFolderThatALineNamesDirectly)
{
    e2e::TempFolder app("undo-folder");
    const std::string folder = app / "Hidden";
    // The .hlp ending would bring in the handling of help companions, so the second folder checks
    // that path as well.
    const std::string helpFolder = app / "manual.hlp";
    for (const std::string& path : {folder, helpFolder}) {
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)) << path;
    }
    const DWORD before = GetFileAttributesA(folder.c_str());
    ASSERT_NE(0u, before & FILE_ATTRIBUTE_HIDDEN) << "the folder could not be hidden";
    e2e::PendingRenamesOf cleanup(app.path());
    {
        TScratchLog log(Log("CopyFiles", {folder + "=1", helpFolder + "=1"}));
        UndoCopyFiles();
    }
    for (const std::string& path : {folder, helpFolder}) {
        EXPECT_TRUE(e2e::folderExists(path)) << path;
        EXPECT_EQ(before, GetFileAttributesA(path.c_str())) << path;
        for (const std::string& entry : e2e::pendingRenameEntries())
            EXPECT_EQ(std::string::npos, entry.find(path)) << "left for the next restart: " << entry;
    }
    EXPECT_EQ(TLines{}, Statuses());
    EXPECT_EQ(2, StepsDone);
    // Read-only folders can resist deletion, so the attributes are cleared before the scratch
    // folder is removed.
    for (const std::string& path : {folder, helpFolder})
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
