// End-to-end tests of the HTML menu commands (Insert, Read, Remove) and of the preview,
// on the real vlmedit.exe under Wine, through its file dialog and message boxes.
//
// Each test runs its own copy of the program in a folder of its own (the preview page
// goes beside the program). The preview starts the tests' stand-in program as the
// browser, which the suite puts in place of the prefix's iexplore.exe for its run and
// takes out again after.
#include "e2eDriver.h"
#include "editorSession.h"
#include "jsUtil.h"
#include "jsUtilBlock.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

using namespace e2e;

namespace {

// The rows that every test sets; their markup is written out by hand in runMenuCode.js,
// which runs the saved samples in Node.
const std::vector<TMenuItem> kSampleRows = {
    {"Home", "http://www.example.com/"},
    {"Say \"hi\"; <b>&", "http://a/?x=1&y=2"},
    {"Caf\xe9", "http://www.example.com/caf\xe9"},
};

// The last three lines of the messages for a file whose menu cannot be found.
const std::string kNoMenuReasons =
    "Reasons:\r\n"
    "1. There is no menu. Or,\r\n"
    "2. The menu is modified without using Vellumark, so it can not be identified.";

std::string environmentValue(const char* name)
{
    char buffer[2048];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::string systemFolder()
{
    char folder[MAX_PATH];
    UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, n);
}

// Puts the stand-in browser in place of iexplore.exe and makes Wine load it rather than
// its own (the loader takes an override from the registry for programs started from
// Windows); restores both at the end.
class StandInBrowserInstall {
public:
    StandInBrowserInstall()
        : target_(systemFolder() + "\\iexplore.exe"), backup_(target_ + ".vlmtest")
    {
        std::string standIn = programFromEnvironment("VLM_STANDIN_EXE");
        if (!fileExists(backup_) && fileExists(target_))
            copyFile(target_, backup_);
        copyFile(standIn, target_);
        setRegistryString(std::string("HKCU\\") + kOverrides, "iexplore.exe", "native");
    }
    ~StandInBrowserInstall()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kOverrides, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "iexplore.exe");
            RegCloseKey(key);
        }
        if (fileExists(backup_)) {
            CopyFileA(backup_.c_str(), target_.c_str(), FALSE);
            DeleteFileA(backup_.c_str());
        }
    }
    StandInBrowserInstall(const StandInBrowserInstall&) = delete;
    StandInBrowserInstall& operator=(const StandInBrowserInstall&) = delete;

private:
    static constexpr const char* kOverrides = "Software\\Wine\\DllOverrides";   // under HKCU
    std::string target_, backup_;
};

std::string sampleFolder();

// For the whole run: the stand-in browser in place, and an empty sample folder.
class SuiteEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        browser_.reset(new StandInBrowserInstall);
        sampleFolder();
    }
    void TearDown() override { browser_.reset(); }

private:
    std::unique_ptr<StandInBrowserInstall> browser_;
};

const ::testing::Environment* const kSuiteEnvironment = ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

// What the stand-in browser recorded of one start.
struct BrowserStart {
    DWORD processId = 0;
    std::string commandLine;
    std::string pageBytes;
};

std::vector<std::string> filesIn(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The sample folder of the Node test ("" when not given), emptied at the first call.
std::string sampleFolder()
{
    static std::string folder;
    if (folder.empty()) {
        std::string unix = environmentValue("VLM_SAMPLE_DIR");
        if (unix.empty())
            return folder;
        folder = windowsPath(unix);
        removeTree(folder);
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder;
}

void keepSample(const std::string& name, const std::string& bytes)
{
    std::string folder = sampleFolder();
    if (!folder.empty())
        writeFile(folder + "\\" + name, bytes);
}

std::string blockLines(const std::string& code)
{
    return "<script>\r\n" + code + "\r\n</script>\r\n";
}

// One running editor whose program lives in a folder of its own.
class EditorHtml : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = makeTempFolder("vlmhtml");
        folder_ = work_ + "\\prog";
        log_ = work_ + "\\log";
        CreateDirectoryA(folder_.c_str(), nullptr);
        CreateDirectoryA(log_.c_str(), nullptr);
        // The browser records each start in the log folder and holds its page for 3 s.
        SetEnvironmentVariableA("VLM_STANDIN_RECORDS", log_.c_str());
        SetEnvironmentVariableA("VLM_STANDIN_HOLD_MS", "3000");
    }

    void TearDown() override
    {
        editor_.reset();   // ends the program
        waitForBrowsersToEnd();   // a browser still holding a page would keep it
        removeTree(work_);
    }

    // Starts a copy of the program that lives in `folder` and gives its rows the sample texts.
    void startEditor(const std::string& folder)
    {
        editor_.reset(new EditorSession(folder));
        setRows(kSampleRows);
    }
    void startEditor() { startEditor(folder_); }

    void setRows(const std::vector<TMenuItem>& items)
    {
        ASSERT_EQ(editor_->rowFrames().size(), items.size());
        for (size_t k = 0; k < items.size(); ++k) {
            setText(editor_->rowControl(k, IDC_ITEM_NAME), items[k].caption);
            setText(editor_->rowControl(k, IDC_ITEM_URL), items[k].url);
        }
    }

    std::vector<TMenuItem> rows() const
    {
        std::vector<TMenuItem> items;
        for (const RowTexts& row : editor_->rows())
            items.push_back({row.caption, row.url});
        return items;
    }
    std::vector<std::string> rowIndexes() const
    {
        std::vector<std::string> indexes;
        for (const RowTexts& row : editor_->rows())
            indexes.push_back(row.index);
        return indexes;
    }

    // Runs a command that asks for an HTML file, and chooses `path` in its dialog.
    void runOnFile(int command, const char* title, const std::string& path)
    {
        editor_->post(command);
        chooseFile(title, path);
    }
    void chooseFile(const char* title, const std::string& path)
    {
        confirmFileDialog(waitForFileDialog(editor_->process().id(), title), path);
    }

    void expectNoBox() { EXPECT_TRUE(editor_->showsNoBox()) << "a box is open"; }

    MessageBoxInfo expectBox(const std::string& title, const std::string& text)
    {
        MessageBoxInfo box = editor_->waitForBox();
        EXPECT_EQ(box.title, title);
        EXPECT_EQ(box.text, text);
        return box;
    }
    void answerUnsavedQuestion() { answerMessageBox(expectBox("Confirm", kUnsavedQuestion), IDYES); }

    // New right after shows no question exactly when the rows count as unchanged.
    void expectRowsCountAsUnchanged()
    {
        editor_->post(IDM_FILE_NEW);
        expectNoBox();
    }

    std::string htmlFile(const std::string& name, const std::string& bytes)
    {
        std::string path = editor_->pathIn(name);
        writeFile(path, bytes);
        return path;
    }

    // The stand-in renames its record into place. Under Wine the record is still open for
    // a moment after the rename, by the handle that renamed it; a record that cannot be
    // opened for that reason is not there yet.
    static bool recordComplete(const std::string& path)
    {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return GetLastError() != ERROR_SHARING_VIOLATION;
        CloseHandle(file);
        return true;
    }

    std::vector<BrowserStart> browserStarts() const
    {
        std::vector<BrowserStart> starts;
        // start-<process id>.txt: the command line, then the current folder.
        for (const std::string& name : filesIn(log_, "start-*.txt")) {
            if (!recordComplete(log_ + "\\" + name))
                continue;
            BrowserStart s;
            s.processId = std::stoul(name.substr(6));
            const std::string record = readFile(log_ + "\\" + name);
            s.commandLine = record.substr(0, record.find('\n'));
            std::string page = log_ + "\\" + name.substr(0, name.size() - 4) + ".page";
            if (fileExists(page))
                s.pageBytes = readFile(page);
            starts.push_back(s);
        }
        return starts;
    }

    std::vector<BrowserStart> waitForBrowserStarts(size_t count) const
    {
        waitUntil([&] { return browserStarts().size() >= count; },
                  std::to_string(count) + " browser start(s)");
        return browserStarts();
    }

    void waitForBrowsersToEnd() const
    {
        for (const BrowserStart& s : browserStarts()) {
            HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, s.processId);
            if (process) {
                WaitForSingleObject(process, 10000);
                CloseHandle(process);
            }
        }
    }

    std::vector<std::string> pagesIn(const std::string& folder) const { return filesIn(folder, "vlmp*.htm"); }

    std::string work_, folder_, log_;
    std::unique_ptr<EditorSession> editor_;
};

// ---- Insert ---------------------------------------------------------------------------------

TEST_F(EditorHtml, InsertAppendsTheBlockAfterAnEmptyLine)
{
    startEditor();
    const std::string code = buildMenuCode(kSampleRows);
    const struct { const char* name; const char* bytes; const char* lines; } cases[] = {
        {"two-lines.htm", "L1\r\nL2", "L1\r\nL2\r\n"},
        {"empty.htm", "", ""},
        {"unix.htm", "<html>\n<body>x</body>\n</html>\n", "<html>\r\n<body>x</body>\r\n</html>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = htmlFile(c.name, c.bytes);
        runOnFile(IDM_HTML_INSERT, "Insert menu into HTML", path);
        expectNoBox();
        std::string written = readFile(path);
        EXPECT_EQ(written, std::string(c.lines) + "\r\n" + blockLines(code));
        if (std::string(c.name) == "unix.htm")
            keepSample("inserted.htm", written);
    }
    EXPECT_EQ(rows(), kSampleRows);
    EXPECT_EQ(editor_->fileNamePanel(), "untitled.js");
    // Insert regenerated the code: the edited rows count as unchanged.
    expectRowsCountAsUnchanged();
}

TEST_F(EditorHtml, InsertOverABlockAsksBeforeReplacing)
{
    startEditor();
    const std::string oldCode = buildMenuCode({{"Old", "http://old/"}});
    const std::string original = "<html>\n<body>\n</body>\n</html>\n\n<script>\n" + oldCode + "\n</script>\n";
    std::string path = htmlFile("page.htm", original);

    runOnFile(IDM_HTML_INSERT, "Insert menu into HTML", path);
    MessageBoxInfo box = expectBox("Confirm",
                                   "A menu is already attached to this file.\r\n"
                                   "Do you want to replace it by the new menu?");
    EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
    answerMessageBox(box, IDNO);
    expectNoBox();
    EXPECT_EQ(readFile(path), original) << "No leaves the file byte for byte";

    runOnFile(IDM_HTML_INSERT, "Insert menu into HTML", path);
    answerMessageBox(expectBox("Confirm", box.text), IDYES);
    expectNoBox();
    // The old block's two line breaks stay; the new block goes to the end.
    EXPECT_EQ(readFile(path), "<html>\r\n<body>\r\n</body>\r\n</html>\r\n\r\n\r\n\r\n" +
                                  blockLines(buildMenuCode(kSampleRows)));
}

// ---- Read -----------------------------------------------------------------------------------

TEST_F(EditorHtml, ReadGivesTheRowsOfTheBlock)
{
    startEditor();
    const std::vector<TMenuItem> items = {{"First", "http://one/"}, {"Second \"2\"", "http://two/?a=\xe9"}};
    const std::string page = "<html>\n<script>\n" + buildMenuCode(items) + "\n</script>\n<p>after</p>\n</html>\n";
    std::string path = htmlFile("menu.htm", page);

    // The sample rows are unsaved: Read asks first.
    editor_->post(IDM_HTML_READ);
    answerUnsavedQuestion();
    chooseFile("Read menu from HTML", path);
    expectNoBox();
    EXPECT_EQ(rows(), items);
    EXPECT_EQ(rowIndexes(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(editor_->fileNamePanel(), "untitled.js");
    EXPECT_EQ(readFile(path), page) << "Read never writes";
    expectRowsCountAsUnchanged();
}

TEST_F(EditorHtml, ReadAfterCloseOpensTheDocumentAgain)
{
    startEditor();
    std::string path = htmlFile("menu.htm", "\r\n<script>\r\n" + buildMenuCode({{"A", "a"}}) + "\r\n</script>\r\n");
    editor_->post(IDM_FILE_CLOSE);
    answerUnsavedQuestion();
    expectNoBox();
    ASSERT_FALSE(editor_->toolEnabled(IDM_HTML_INSERT));

    runOnFile(IDM_HTML_READ, "Read menu from HTML", path);
    expectNoBox();
    EXPECT_EQ(rows(), (std::vector<TMenuItem>{{"A", "a"}}));
    EXPECT_EQ(editor_->fileNamePanel(), "");
    EXPECT_TRUE(editor_->toolEnabled(IDM_HTML_INSERT));
    EXPECT_TRUE(editor_->toolEnabled(IDM_ACTION_PREVIEW));
}

TEST_F(EditorHtml, ReadWithoutABlockShowsItsMessage)
{
    startEditor();
    const char* const pages[] = {
        "<html>\r\n</html>\r\n",
        "<SCRIPT>\r\n/*GENERATED BY VELLUMARK 1.1 - DO NOT MODIFY*/\r\nmenu=\"f\"\r\n</SCRIPT>\r\n",
    };
    for (const char* page : pages) {
        std::string path = htmlFile("plain.htm", page);
        editor_->post(IDM_HTML_READ);
        answerUnsavedQuestion();
        chooseFile("Read menu from HTML", path);
        editor_->dismissNotice("Error: Can not find menu in this HTML file.\r\n" + kNoMenuReasons, false);
        expectNoBox();
        EXPECT_EQ(rows(), kSampleRows);
        EXPECT_EQ(readFile(path), page);
    }
}

TEST_F(EditorHtml, ReadOfABadMenuCodeClosesTheDocument)
{
    startEditor();
    // Hex digits in upper case, as a hand edit might leave them.
    std::string code = buildMenuCode({{"A", "a"}});
    size_t hex = code.find("menu=\"f") + 7;
    for (size_t i = hex; i < code.size() - 128; ++i)
        code[i] = static_cast<char>(toupper(static_cast<unsigned char>(code[i])));
    std::string path = htmlFile("bad.htm", "<html>\r\n<script>\r\n" + code + "\r\n</script>\r\n");

    editor_->post(IDM_HTML_READ);
    answerUnsavedQuestion();
    chooseFile("Read menu from HTML", path);
    editor_->dismissNotice("Error: Can not open menu in this file.\r\n" + kNoMenuReasons, false);
    expectNoBox();
    EXPECT_EQ(editor_->rows().size(), 0u);
    EXPECT_EQ(editor_->fileNamePanel(), "");
    EXPECT_FALSE(editor_->toolEnabled(IDM_HTML_INSERT));
}

// ---- Remove ---------------------------------------------------------------------------------

TEST_F(EditorHtml, RemoveCutsTheBlockWhereItStands)
{
    startEditor();
    const std::string code = buildMenuCode({{"A", "a"}});
    // A block moved into the middle, LF breaks.
    std::string path = htmlFile("middle.htm", "<html>\n<body>\n<script>\n" + code + "\n</script>\n<p>after</p>\n</html>\n");
    runOnFile(IDM_HTML_REMOVE, "Remove menu from HTML", path);
    expectNoBox();
    EXPECT_EQ(readFile(path), "<html>\r\n<body>\r\n\r\n<p>after</p>\r\n</html>\r\n");
    EXPECT_EQ(rows(), kSampleRows) << "Remove leaves the rows";

    // Insert then Remove leaves the former lines and two empty lines.
    path = htmlFile("round.htm", "L1\nL2");
    runOnFile(IDM_HTML_INSERT, "Insert menu into HTML", path);
    expectNoBox();
    runOnFile(IDM_HTML_REMOVE, "Remove menu from HTML", path);
    expectNoBox();
    EXPECT_EQ(readFile(path), "L1\r\nL2\r\n\r\n\r\n");
}

TEST_F(EditorHtml, RemoveWithoutABlockShowsItsMessage)
{
    startEditor();
    const std::string page = "<html>\n<script>\nalert(1)\n</script>\n</html>";
    std::string path = htmlFile("plain.htm", page);
    runOnFile(IDM_HTML_REMOVE, "Remove menu from HTML", path);
    editor_->dismissNotice("Error: Can not remove menu from this HTML file.\r\n" + kNoMenuReasons, false);
    expectNoBox();
    EXPECT_EQ(readFile(path), page) << "the file is not written";
}

// ---- files the actions cannot use -------------------------------------------------------------

TEST_F(EditorHtml, FilesWithNulBytesAreRefusedAndLeftAlone)
{
    startEditor();
    // A UTF-16 page that holds a block.
    std::string wide = "\xff\xfe";
    for (char c : htmlTextOf("<html>\n<script>\n" + buildMenuCode({{"A", "a"}}) + "\n</script>\n")) {
        wide += c;
        wide += '\0';
    }
    std::string path = htmlFile("wide.htm", wide);
    const struct { int command; const char* title; } actions[] = {
        {IDM_HTML_INSERT, "Insert menu into HTML"},
        {IDM_HTML_READ, "Read menu from HTML"},
        {IDM_HTML_REMOVE, "Remove menu from HTML"},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.title);
        editor_->post(a.command);
        if (a.command == IDM_HTML_READ)
            answerUnsavedQuestion();
        chooseFile(a.title, path);
        editor_->dismissNotice(nulBytesMessage(path) + ".", true);
        expectNoBox();
        EXPECT_EQ(readFile(path), wide);
        EXPECT_EQ(rows(), kSampleRows);
    }
}

TEST_F(EditorHtml, FilesThatCannotBeOpenedOrCreated)
{
    startEditor();
    std::string missing = editor_->pathIn("missing.htm");
    runOnFile(IDM_HTML_REMOVE, "Remove menu from HTML", missing);
    editor_->dismissNotice("Cannot open file " + missing + ".", true);
    expectNoBox();
    EXPECT_FALSE(fileExists(missing));

    const std::string page = "<html>\n</html>\n";
    std::string readOnly = htmlFile("readonly.htm", page);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    runOnFile(IDM_HTML_INSERT, "Insert menu into HTML", readOnly);
    editor_->dismissNotice("Cannot create file " + readOnly + ".", true);
    expectNoBox();
    EXPECT_EQ(readFile(readOnly), page);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// ---- Preview --------------------------------------------------------------------------------

// "<folder>\vlmpNNNN.htm"
bool isPagePath(const std::string& path, const std::string& folder)
{
    static const std::regex name("vlmp[1-9][0-9]{3}\\.htm");
    return path.size() == folder.size() + 13 && path.compare(0, folder.size() + 1, folder + "\\") == 0 &&
           std::regex_match(path.substr(folder.size() + 1), name);
}

std::string pageParameter(const std::string& commandLine)
{
    size_t end = commandLine.find('"', 1);
    std::string rest = commandLine.substr(end == std::string::npos ? 0 : end + 1);
    return rest.substr(rest.find_first_not_of(' '));
}

// Files put in the places of finished pages stay through more than one clean-up
// interval: no timer is left that would still take them.
void expectFilesStay(const std::vector<std::string>& paths, DWORD forMs)
{
    for (const std::string& path : paths)
        writeFile(path, "x");
    DWORD until = GetTickCount() + forMs;
    while (GetTickCount() < until) {
        for (const std::string& path : paths)
            ASSERT_TRUE(fileExists(path)) << "a clean-up timer still runs for " << path;
        Sleep(50);
    }
    for (const std::string& path : paths)
        DeleteFileA(path.c_str());
}

TEST_F(EditorHtml, PreviewShowsAHiddenPageAndDeletesItAfterTheBrowser)
{
    startEditor();
    editor_->post(IDM_ACTION_PREVIEW);
    BrowserStart start = waitForBrowserStarts(1).at(0);
    std::string page = pageParameter(start.commandLine);
    EXPECT_TRUE(isPagePath(page, folder_)) << start.commandLine;
    EXPECT_NE(start.commandLine.find("iexplore.exe"), std::string::npos) << start.commandLine;
    EXPECT_EQ(pagesIn(folder_).size(), 1u);

    DWORD attributes = GetFileAttributesA(page.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));

    // Exactly two lines, each ending in CR LF.
    const std::string code = buildMenuCode(kSampleRows);
    const std::string marker = "/*GENERATED BY VELLUMARK 1.1 - DO NOT MODIFY*/";
    EXPECT_EQ(start.pageBytes, "<font size=5 face=\"verdana\">Right-click to see you menu</font><script>" + marker +
                                   "\r\n" + code.substr(marker.size() + 2) + "</script>\r\n");
    keepSample("preview.htm", start.pageBytes);

    // The browser holds the page for 3 s, past the first tick at 2 s: as long as it runs,
    // the page stays (each look is taken before the browser is seen still running).
    // After it has let the page go, a later tick deletes it.
    HANDLE browser = OpenProcess(SYNCHRONIZE, FALSE, start.processId);
    ASSERT_TRUE(browser);
    DWORD lookedUntil = GetTickCount() + 10000;
    for (;;) {
        bool there = fileExists(page);
        if (WaitForSingleObject(browser, 0) != WAIT_TIMEOUT)
            break;
        ASSERT_TRUE(there) << "the page went while the browser held it";
        ASSERT_LT(GetTickCount(), lookedUntil) << "the browser did not end";
        Sleep(50);
    }
    CloseHandle(browser);
    waitUntil([&] { return !fileExists(page); }, "the page to be deleted", 6000);

    // Preview regenerated the code: the rows count as unchanged.
    expectRowsCountAsUnchanged();
}

TEST_F(EditorHtml, TwoPreviewsEachDeleteTheirOwnPage)
{
    startEditor();
    editor_->post(IDM_ACTION_PREVIEW);
    editor_->post(IDM_ACTION_PREVIEW);
    std::vector<BrowserStart> starts = waitForBrowserStarts(2);
    ASSERT_EQ(starts.size(), 2u);
    std::string first = pageParameter(starts[0].commandLine), second = pageParameter(starts[1].commandLine);
    EXPECT_NE(first, second);
    EXPECT_TRUE(isPagePath(first, folder_));
    EXPECT_TRUE(isPagePath(second, folder_));
    EXPECT_EQ(pagesIn(folder_).size(), 2u);
    waitUntil([&] { return !fileExists(first) && !fileExists(second); }, "both pages to be deleted", 10000);

    expectFilesStay({first, second}, 2600);
}

TEST_F(EditorHtml, PageDeletedByHandEndsItsTimer)
{
    SetEnvironmentVariableA("VLM_STANDIN_HOLD_MS", "0");
    startEditor();
    DWORD started = GetTickCount();
    editor_->post(IDM_ACTION_PREVIEW);
    std::string page = pageParameter(waitForBrowserStarts(1).at(0).commandLine);
    waitForBrowsersToEnd();
    SetFileAttributesA(page.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(DeleteFileA(page.c_str()));
    // The first tick finds the page gone and ends the timer.
    while (GetTickCount() - started < 3000)
        Sleep(50);
    expectFilesStay({page}, 2600);
}

TEST_F(EditorHtml, EndingTheEditorBeforeTheFirstTickLeavesThePage)
{
    SetEnvironmentVariableA("VLM_STANDIN_HOLD_MS", "0");
    startEditor();
    editor_->post(IDM_ACTION_PREVIEW);
    std::string page = pageParameter(waitForBrowserStarts(1).at(0).commandLine);
    editor_->post(IDM_FILE_EXIT);
    editor_->process().waitForExit();
    EXPECT_TRUE(fileExists(page));
    EXPECT_TRUE(GetFileAttributesA(page.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(EditorHtml, PreviewThatCannotCreateThePageStartsNothing)
{
    std::string blocked = windowsPath(environmentValue("VLM_BLOCKED_DIR"));
    ASSERT_FALSE(blocked.empty()) << "VLM_BLOCKED_DIR is not set";
    startEditor(blocked);
    editor_->post(IDM_ACTION_PREVIEW);
    MessageBoxInfo box = editor_->waitForBox();
    EXPECT_EQ(box.title, "Vellumark");
    EXPECT_TRUE(box.hasIcon);
    const std::string prefix = "Cannot create file ";
    ASSERT_EQ(box.text.compare(0, prefix.size(), prefix), 0) << box.text;
    ASSERT_EQ(box.text.back(), '.');
    EXPECT_TRUE(isPagePath(box.text.substr(prefix.size(), box.text.size() - prefix.size() - 1), blocked)) << box.text;
    answerMessageBox(box, IDOK);
    expectNoBox();
    EXPECT_TRUE(browserStarts().empty()) << "a browser was started";
    // The preview still regenerated the code.
    expectRowsCountAsUnchanged();
}

TEST_F(EditorHtml, BrowserThatCannotStartLeavesNoPage)
{
    // A file that is no program in iexplore.exe's place: the shell cannot start it.
    std::string browser = systemFolder() + "\\iexplore.exe";
    std::string standIn = readFile(browser);
    writeFile(browser, "this is no program\r\n");
    struct Restore {
        std::string path, bytes;
        ~Restore() { writeFile(path, bytes); }
    } restore{browser, standIn};

    startEditor();
    editor_->post(IDM_ACTION_PREVIEW);
    MessageBoxInfo box = editor_->waitForBox();
    EXPECT_TRUE(pagesIn(folder_).empty()) << "the page was not deleted at once";
    EXPECT_EQ(box.title, "Vellumark");
    EXPECT_TRUE(box.hasIcon);
    EXPECT_FALSE(box.text.empty());
    EXPECT_EQ(box.text.find("Cannot create"), std::string::npos) << box.text;
    answerMessageBox(box, IDOK);
    expectNoBox();
    EXPECT_TRUE(browserStarts().empty());
}

}  // namespace
