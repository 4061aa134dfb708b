// A row's texts whatever bytes they hold: every byte that an item can carry, at the
// start, in the middle and at the end of a caption and a link, through Open and Save,
// Read from HTML, and rows added and typed into by the user.
#include "editorSession.h"

#include "jsUtil.h"
#include "resource.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// The bytes that a row's field holds and the menu code carries back: all but NUL and the
// separator ";", which the writer turns into a blank.
std::vector<unsigned char> itemBytes()
{
    std::vector<unsigned char> bytes;
    for (int b = 0x01; b <= 0xFF; ++b) {
        if (b != ';')
            bytes.push_back(static_cast<unsigned char>(b));
    }
    return bytes;
}

// One item per byte: the byte begins its caption and its link and stands again in their
// middle and at their end.
std::vector<TMenuItem> everyByteItems()
{
    std::vector<TMenuItem> items;
    for (unsigned char b : itemBytes()) {
        std::string c(1, static_cast<char>(b));
        items.push_back({c + "Caption" + c + "x" + c, c + "link" + c + "/" + c});
    }
    // Runs of high bytes, as a name in the ordinal form of resources would begin.
    items.push_back({"\xff\x80" "end", "\xff\xff\xff"});
    items.push_back({"\xff", "\xff\xfe"});
    return items;
}

std::vector<RowTexts> rowsOf(const std::vector<TMenuItem>& items)
{
    std::vector<RowTexts> rows;
    for (size_t k = 0; k < items.size(); ++k)
        rows.push_back({std::to_string(k + 1), items[k].caption, items[k].url});
    return rows;
}

// Where two menu codes part, for a readable failure: the whole texts run to many lines.
::testing::AssertionResult sameBytes(const std::string& written, const std::string& wanted)
{
    if (written == wanted)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < written.size() && at < wanted.size() && written[at] == wanted[at])
        ++at;
    return ::testing::AssertionFailure() << "the file (" << written.size() << " bytes) parts from the expected ("
                                         << wanted.size() << " bytes) at byte " << at << ": \""
                                         << written.substr(at, 40) << "\" instead of \"" << wanted.substr(at, 40)
                                         << "\"";
}

// Some hundred rows are built or read in one handler, which takes long on a busy machine:
// waits until it has returned (a box that it shows counts as returned), then until it
// shows no box.
const DWORD kBigStepMs = 180000;

void waitForTheHandler(const EditorSession& editor)
{
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutA(editor.main(), WM_NULL, 0, 0, SMTO_NORMAL, kBigStepMs, &result))
        << "the editor did not answer";
    ASSERT_TRUE(editor.showsNoBox());
}

// The rows that differ, for a readable failure.
void expectRows(const EditorSession& editor, const std::vector<TMenuItem>& items)
{
    std::vector<RowTexts> shown = editor.rows(), wanted = rowsOf(items);
    ASSERT_EQ(shown.size(), wanted.size());
    int wrong = 0;
    for (size_t k = 0; k < wanted.size() && wrong < 10; ++k) {
        if (!(shown[k] == wanted[k])) {
            ADD_FAILURE() << "row " << k << " shows " << shown[k] << ", not " << wanted[k];
            ++wrong;
        }
    }
}

TEST(RowTexts, AMenuOfEveryByteOpensToItsRowsAndSavesBackByteForByte)
{
    EditorSession editor;
    const std::vector<TMenuItem> items = everyByteItems();
    const std::string code = buildMenuCode(items);
    std::string path = editor.pathIn("bytes.js");
    writeFile(path, code);
    editor.open(path);
    waitForTheHandler(editor);
    expectRows(editor, items);

    writeFile(path, "");
    editor.send(IDM_FILE_SAVE);   // a named file: saved in place
    EXPECT_TRUE(sameBytes(readFile(path), code));
}

TEST(RowTexts, AMenuOfEveryByteReadFromHtmlSavesBackByteForByte)
{
    EditorSession editor;
    const std::vector<TMenuItem> items = everyByteItems();
    const std::string code = buildMenuCode(items);
    std::string page = editor.pathIn("page.htm");
    writeFile(page, "<html>\r\n<body></body>\r\n</html>\r\n\r\n<script>\r\n" + code + "\r\n</script>\r\n");
    editor.post(IDM_HTML_READ);   // the fresh rows are unchanged: no question
    confirmFileDialog(waitForFileDialog(editor.process().id(), "Read menu from HTML"), page);
    waitForTheHandler(editor);
    expectRows(editor, items);

    std::string saved = editor.pathIn("saved.js");
    editor.post(IDM_FILE_SAVEAS);
    confirmFileDialog(editor.waitForFileDialog(), saved);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_TRUE(sameBytes(readFile(saved), code));
}

TEST(RowTexts, RowsAddedAndTypedIntoKeepTheirTextsThroughSaveAndOpen)
{
    EditorSession editor;
    std::vector<TMenuItem> items = {
        {"Item1 Caption", kPlaceholder}, {"Item2 Caption", kPlaceholder}, {"Item3 Caption", kPlaceholder}};
    // Every byte that typing puts into a field (the control characters are editing keys),
    // by turns at the start of a caption and of a link.
    std::vector<std::string> typed;
    for (unsigned char b : itemBytes()) {
        if (b >= 0x20 && b != 0x7F)
            typed.push_back(std::string(1, static_cast<char>(b)));
    }
    for (size_t k = 0; k < typed.size(); k += 2) {
        const std::string& c = typed[k];
        const std::string& u = k + 1 < typed.size() ? typed[k + 1] : typed[0];
        items.push_back({c + "typed" + c, u + "http" + u});
    }
    for (size_t k = 3; k < items.size(); ++k)
        editor.send(IDM_ACTION_CREATEITEM);
    std::vector<HWND> frames = editor.rowFrames();
    ASSERT_EQ(frames.size(), items.size());
    HWND last = nullptr;
    for (size_t k = 3; k < items.size(); ++k) {
        for (int id : {IDC_ITEM_NAME, IDC_ITEM_URL}) {
            last = child(frames[k], id);
            SendMessageA(last, EM_SETSEL, 0, -1);   // what is typed replaces the default text
            typeChars(last, id == IDC_ITEM_NAME ? items[k].caption : items[k].url);
        }
    }
    waitForText(last, items.back().url, kBigStepMs);   // the keys are taken in the order they were posted
    expectRows(editor, items);
    std::string path = editor.pathIn("typed.js");
    editor.post(IDM_FILE_SAVE);   // still untitled: Save asks for a name
    confirmFileDialog(editor.waitForFileDialog(), path);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_TRUE(sameBytes(readFile(path), buildMenuCode(items)));

    editor.post(IDM_FILE_NEW);   // saved: no question
    waitForTheHandler(editor);
    editor.open(path);
    waitForTheHandler(editor);
    expectRows(editor, items);
    editor.send(IDM_FILE_SAVE);
    EXPECT_TRUE(sameBytes(readFile(path), buildMenuCode(items)));
}

}  // namespace
