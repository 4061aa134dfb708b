// The file commands: Save, Save As, Open and their failures, and the reader's failures
// as the window shows them.
#include "editorSession.h"

#include "jsUtil.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using namespace e2e;

namespace {

// What the three rows of a new document hold, for predicting the bytes of a first save.
// kPlaceholder is defined in another source file but is constant-initialized, so it is set before
// this list is built.
const std::vector<TMenuItem> kFreshItems = {
    {"Item1 Caption", kPlaceholder}, {"Item2 Caption", kPlaceholder}, {"Item3 Caption", kPlaceholder}};
// The quotes and the ampersand are there so that a round trip through the menu code also covers
// characters special to markup.
const std::vector<TMenuItem> kTwoItems = {{"Home", "http://www.example.com/"}, {"Say \"hi\"", "http://a/?x=1&y=2"}};

// Tools that need a document: expected enabled after a successful open and disabled once the
// document is closed.
const int kDocumentTools[] = {IDM_FILE_SAVE,      IDM_FILE_SAVEAS,     IDM_ACTION_CREATEITEM,
                              IDM_ACTION_SORT,    IDM_ACTION_PREVIEW,  IDM_HTML_INSERT};

// Drops the index text, so a comparison with expected items covers captions, links and their
// order.
std::vector<TMenuItem> itemsOf(const std::vector<RowTexts>& rows)
{
    std::vector<TMenuItem> items;
    for (const RowTexts& row : rows)
        items.push_back({row.caption, row.url});
    return items;
}

// The state after a rejected file: no rows, an empty name panel and the document tools disabled,
// while the commands that can start or fetch something else stay enabled.
void expectClosedDocument(const EditorSession& editor)
{
    EXPECT_TRUE(editor.rowFrames().empty());
    EXPECT_EQ(editor.fileNamePanel(), "");
    for (int id : kDocumentTools)
        EXPECT_FALSE(editor.toolEnabled(id)) << id;
    for (int id : {IDM_FILE_NEW, IDM_FILE_OPEN, IDM_HTML_READ, IDM_HTML_REMOVE})
        EXPECT_TRUE(editor.toolEnabled(id)) << id;
}

TEST(EditorFiles, SaveOfANewDocumentAsksForANameAndWritesTheExactMenuCode)
{
    EditorSession editor;
    editor.post(IDM_FILE_SAVE);
    HWND dialog = editor.waitForFileDialog();
    EXPECT_EQ(fileDialogName(dialog), "untitled.js");
    // Typed without an extension: the default extension is added, as on Windows.
    confirmFileDialog(dialog, editor.pathIn("menu"));
    ASSERT_TRUE(editor.showsNoBox());
    std::string path = editor.pathIn("menu.js");
    ASSERT_TRUE(fileExists(path));
    EXPECT_FALSE(fileExists(editor.pathIn("menu")));
    std::string bytes = readFile(path);
    EXPECT_EQ(bytes, buildMenuCode(kFreshItems));
    // The file ends right after the menu code. A final line break would matter, because opening a
    // file that has one makes the document count as changed.
    EXPECT_NE(bytes.back(), '\n');
    EXPECT_EQ(editor.fileNamePanel(), path);
    EXPECT_EQ(editor.memo(), bytes);

    // Now named: Save writes in place without a dialog.
    setText(editor.rowControl(0, IDC_ITEM_NAME), "Renamed");
    // Sending is possible because no dialog is expected now; a box coming up would make this call
    // fail.
    editor.send(IDM_FILE_SAVE);
    std::vector<TMenuItem> items = kFreshItems;
    items[0].caption = "Renamed";
    EXPECT_EQ(readFile(path), buildMenuCode(items));
}

TEST(EditorFiles, SaveAsKeepsItsOwnLastNameAndAsksBeforeOverwriting)
{
    EditorSession editor;
    std::string first = editor.pathIn("first.js");
    editor.post(IDM_FILE_SAVEAS);
    confirmFileDialog(editor.waitForFileDialog(), first);
    ASSERT_TRUE(editor.showsNoBox());
    // Created after the first save, so the second Save As meets an existing file and has something
    // to ask about.
    writeFile(editor.pathIn("other.js"), "old");
    editor.post(IDM_FILE_SAVEAS);
    HWND dialog = editor.waitForFileDialog();
    // Searches instead of comparing whole strings, so a suggestion with or without the folder
    // passes.
    EXPECT_NE(fileDialogName(dialog).find("first.js"), std::string::npos);
    std::string question;
    confirmFileDialog(dialog, editor.pathIn("other.js"), IDYES, &question);
    EXPECT_FALSE(question.empty());
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(readFile(editor.pathIn("other.js")), buildMenuCode(kFreshItems));
    EXPECT_EQ(editor.fileNamePanel(), editor.pathIn("other.js"));
}

TEST(EditorFiles, AFileNamedLikeUntitledInAFolderIsSavedInPlace)
{
    EditorSession editor;
    std::string path = editor.pathIn("untitled.js");
    writeFile(path, buildMenuCode(kTwoItems));
    editor.open(path);
    ASSERT_TRUE(editor.showsNoBox());
    setText(editor.rowControl(0, IDC_ITEM_NAME), "Start");
    editor.send(IDM_FILE_SAVE);   // no dialog: only the bare name counts as untitled
    std::vector<TMenuItem> items = kTwoItems;
    items[0].caption = "Start";
    EXPECT_EQ(readFile(path), buildMenuCode(items));
}

TEST(EditorFiles, OpenedFileCountsAsUnchangedExactlyWhenTheWriterReproducesIt)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool asks;
    };
    const std::string code = buildMenuCode(kTwoItems);
    const Case cases[] = {
        {"as saved", code, false},
        {"with a final CR LF", code + "\r\n", true},
        {"with a final LF", code + "\n", true},
    };
    // A new session for each case keeps the name, text and changed state of one case out of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession editor;
        std::string path = editor.pathIn("menu.js");
        writeFile(path, c.bytes);
        editor.open(path);
        ASSERT_TRUE(editor.showsNoBox());
        EXPECT_EQ(itemsOf(editor.rows()), kTwoItems);
        EXPECT_EQ(editor.rows()[1].index, "2");
        EXPECT_EQ(editor.fileNamePanel(), path);
        // Both altered endings are expected to show as CR LF in the memo: a lone final LF turns
        // into CR LF there, while the exact code gets nothing added.
        EXPECT_EQ(editor.memo(), c.asks ? code + "\r\n" : code);
        for (int id : kDocumentTools)
            EXPECT_TRUE(editor.toolEnabled(id)) << id;
        // Saving is left to the unchanged case, so the other two reach New with the file still as
        // it was opened.
        if (!c.asks) {
            editor.send(IDM_FILE_SAVE);   // saved again: the same text
            EXPECT_EQ(readFile(path), code);
        }
        editor.post(IDM_FILE_NEW);
        if (c.asks) {
            MessageBoxInfo box = editor.waitForBox();
            EXPECT_EQ(box.text, kUnsavedQuestion);
            answerMessageBox(box, IDNO);
        }
        ASSERT_TRUE(editor.showsNoBox());
        // Answering No keeps the opened file and its name; where nothing was asked, New has
        // already replaced it with "untitled.js".
        EXPECT_EQ(editor.fileNamePanel(), c.asks ? path : "untitled.js");
    }
}

TEST(EditorFiles, CancellingOrRefusingTheOpenLeavesTheDocument)
{
    EditorSession editor;
    std::vector<RowTexts> rows = editor.rows();
    editor.post(IDM_FILE_OPEN);
    cancelFileDialog(editor.waitForFileDialog());
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(editor.rows(), rows);
    EXPECT_EQ(editor.fileNamePanel(), "untitled.js");

    setText(editor.rowControl(0, IDC_ITEM_NAME), "Edited");
    editor.post(IDM_FILE_OPEN);
    // No must end the command before its file dialog. The next check would see that dialog too,
    // since it looks for dialogs as well as boxes.
    answerMessageBox(editor.waitForBox(), IDNO);
    EXPECT_TRUE(editor.showsNoBox());   // no dialog after No
    EXPECT_EQ(editor.rows()[0].caption, "Edited");
}

TEST(EditorFiles, AcceptingTheOfferToCreateAFileEndsInCannotOpen)
{
    EditorSession editor;
    std::string memo = editor.memo();
    std::vector<RowTexts> rows = editor.rows();
    editor.post(IDM_FILE_OPEN);
    std::string question;
    // The typed name has no extension and no such file exists, so the dialog itself asks about
    // creating "newmenu.js". Yes merely passes the path on; the program then fails to open it.
    confirmFileDialog(editor.waitForFileDialog(), editor.pathIn("newmenu"), IDYES, &question);
    EXPECT_FALSE(question.empty());
    std::string path = editor.pathIn("newmenu.js");
    editor.dismissNotice("Cannot open file " + path + ".", true);
    ASSERT_TRUE(editor.showsNoBox());
    // The name panel already shows the failed path, although rows and memo keep the old document
    // and no file was created.
    EXPECT_EQ(editor.fileNamePanel(), path);
    EXPECT_EQ(editor.rows(), rows);
    EXPECT_EQ(editor.memo(), memo);
    EXPECT_FALSE(fileExists(path));
}

TEST(EditorFiles, MenuCodeWithUpperCaseHexIsRejectedAndTheDocumentClosed)
{
    EditorSession editor;
    std::string code = buildMenuCode(kTwoItems);
    // Skips the 7 characters of menu="f so that start is the first hex digit; end is the closing
    // quote. The marker and the tail stay as they were.
    size_t start = code.find("menu=\"f") + 7, end = code.find('"', start);
    // Only the letters change: "3c6f" becomes "3C6F". The cast to unsigned char is needed because
    // toupper is undefined for negative values other than EOF.
    std::transform(code.begin() + start, code.begin() + end, code.begin() + start,
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    std::string path = editor.pathIn("upper.js");
    writeFile(path, code);
    editor.open(path);
    MessageBoxInfo box = editor.waitForBox();
    EXPECT_EQ(box.title, "Vellumark");
    EXPECT_EQ(box.text, kOpenErrorMessage);
    EXPECT_FALSE(box.hasIcon);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    answerMessageBox(box, IDOK);
    ASSERT_TRUE(editor.showsNoBox());   // the open ends silently
    expectClosedDocument(editor);
    // The memo still holds the rejected text even though the document counts as closed.
    EXPECT_EQ(editor.memo(), code);
}

TEST(EditorFiles, AReferenceThatIsNoNumberShowsTheConversionFailure)
{
    EditorSession editor;
    std::string path = editor.pathIn("reference.js");
    // The caption stops right after "&#", so the number to convert is empty, which is why the
    // message quotes ''.
    writeFile(path, buildMenuCode({{"ends in &#", "http://x/"}}));
    editor.open(path);
    MessageBoxInfo box = editor.waitForBox();
    EXPECT_EQ(box.text, "'' is not a valid integer value.");
    EXPECT_TRUE(box.hasIcon);
    answerMessageBox(box, IDOK);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_TRUE(editor.rowFrames().empty());
    // Unlike the rejected hex text, this failure leaves the file name in the panel, though no rows
    // remain.
    EXPECT_EQ(editor.fileNamePanel(), path);
}

TEST(EditorFiles, UnsupportedOptionsAreReportedWhereTheyStand)
{
    EditorSession editor;
    std::string markup = buildMenuMarkup({{"one", "u1"}});
    size_t end = markup.find("</object>");
    // The options stand between the first and second item, which shows what is read before and
    // after the message. "Width" brings up no box of its own.
    markup.insert(end, "<param name=\"Frame\" value=\"x\"><param name=\"Width\" value=\"5\">"
                       "<param name=\"Item2\" value=\"two;u2\">");
    std::string path = editor.pathIn("frame.js");
    // The code is put together by hand because buildMenuCode takes items only and has no place for
    // extra options.
    writeFile(path, std::string(kMenuCodeMarker) + "\r\nmenu=\"f" + textToHex(markup) + kMenuCodeTail);
    editor.open(path);
    MessageBoxInfo box = editor.waitForBox();
    EXPECT_EQ(box.text, "Version 1.1 don't support option \"Frame\".");
    // Counted while the box is still open: reading pauses at the option, and the second item
    // appears after OK.
    EXPECT_EQ(editor.rowFrames().size(), 1u);   // the item before it is already there
    answerMessageBox(box, IDOK);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(itemsOf(editor.rows()), (std::vector<TMenuItem>{{"one", "u1"}, {"two", "u2"}}));
    EXPECT_TRUE(editor.toolEnabled(IDM_FILE_SAVE));
}

TEST(EditorFiles, SaveOverAReadOnlyFileReportsCannotCreate)
{
    EditorSession editor;
    std::string path = editor.pathIn("menu.js");
    const std::string code = buildMenuCode(kTwoItems);
    writeFile(path, code);
    editor.open(path);
    ASSERT_TRUE(editor.showsNoBox());
    // Set after the open, so the document is loaded normally and just the write back to the same
    // path fails.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    setText(editor.rowControl(0, IDC_ITEM_NAME), "Changed");
    editor.post(IDM_FILE_SAVE);
    editor.dismissNotice("Cannot create file " + path + ".", true);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(editor.fileNamePanel(), path);
    EXPECT_EQ(readFile(path), code);
}

TEST(EditorFiles, SaveAsOverAHiddenFileReportsCannotCreateAndKeepsTheName)
{
    EditorSession editor;
    std::string path = editor.pathIn("hidden.js");
    writeFile(path, "old");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    editor.post(IDM_FILE_SAVEAS);
    // Yes answers the dialog's overwrite question; the failure comes afterwards, from the
    // program's own attempt to create the file.
    confirmFileDialog(editor.waitForFileDialog(), path, IDYES);
    MessageBoxInfo box = editor.waitForBox();
    EXPECT_EQ(box.text, "Cannot create file " + path + ".");
    answerMessageBox(box, IDOK);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(readFile(path), "old");
    // A failed Save As does not take over the chosen name, so the document remains untitled.
    EXPECT_EQ(editor.fileNamePanel(), "untitled.js");
}

TEST(EditorFiles, AfterCloseAMenuReadFromHtmlHasNoNameAndSaveAsksForOne)
{
    EditorSession editor;
    std::string page = editor.pathIn("page.htm");
    writeFile(page, "<html></html>\r\n\r\n<script>\r\n" + buildMenuCode(kTwoItems) + "\r\n</script>\r\n");
    // The fresh document is unchanged, so closing it asks nothing and can be sent. It also clears
    // the name, which the read from HTML does not set again.
    editor.send(IDM_FILE_CLOSE);
    editor.post(IDM_HTML_READ);
    confirmFileDialog(editor.waitForFileDialog(), page);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(itemsOf(editor.rows()), kTwoItems);
    EXPECT_EQ(editor.fileNamePanel(), "");
    // With an empty name Save has no path to write to and brings up the dialog, so it is posted.
    editor.post(IDM_FILE_SAVE);
    HWND dialog = editor.waitForFileDialog();
    confirmFileDialog(dialog, editor.pathIn("read.js"));
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(readFile(editor.pathIn("read.js")), buildMenuCode(kTwoItems));
}

}  // namespace
