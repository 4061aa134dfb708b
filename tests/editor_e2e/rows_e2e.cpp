// The item rows: Create Item, Sort Items, the delete button and the key filters.
#include "editorSession.h"

#include "resource.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// Gives the rows these index and caption texts (the link becomes "u" + caption).
void setRows(const EditorSession& editor, const std::vector<std::pair<std::string, std::string>>& rows)
{
    // Writes to rows that already exist, from the top: a list longer than the rows on show needs
    // Create Item first, and rows beyond a shorter list keep their texts.
    for (size_t k = 0; k < rows.size(); ++k) {
        setText(editor.rowControl(k, IDC_ITEM_INDEX), rows[k].first);
        setText(editor.rowControl(k, IDC_ITEM_NAME), rows[k].second);
        setText(editor.rowControl(k, IDC_ITEM_URL), "u" + rows[k].second);
    }
}

// Applies the same "u" + caption rule as setRows, so a link that parts from its caption during a
// sort or a delete makes the comparison fail.
std::vector<RowTexts> expected(const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::vector<RowTexts> texts;
    for (const auto& row : rows)
        texts.push_back({row.first, row.second, "u" + row.second});
    return texts;
}

// The tests follow this with a wait for the new row count or for the notice, and read the rows
// after that.
void clickDelete(const EditorSession& editor, size_t row) { clickButton(editor.rowControl(row, IDC_ITEM_DELETE)); }

// Names in the order of rowFrames, so a gap or a swap in the numbering after a delete shows up as
// a mismatch.
std::vector<std::string> frameNames(const EditorSession& editor)
{
    std::vector<std::string> names;
    for (HWND frame : editor.rowFrames())
        names.push_back(windowText(frame));
    return names;
}

TEST(ItemRows, CreateItemAppendsARowBelowAndGrowsTheWindow)
{
    EditorSession editor;
    int height = editor.height();
    setText(editor.rowControl(0, IDC_ITEM_INDEX), "4");   // the new index is the position, taken or not
    editor.send(IDM_ACTION_CREATEITEM);
    ASSERT_EQ(editor.rowFrames().size(), 4u);
    EXPECT_EQ(editor.rows()[3], (RowTexts{"4", "Item4 Caption", kPlaceholder}));
    EXPECT_EQ(windowText(editor.rowFrames()[3]), "iFrame3");
    // Rows start at 18 and are 21 pixels apart, so the fourth stands at 18 + 3 * 21 = 81; the
    // window grows by that same 21.
    EXPECT_EQ(editor.rowPosition(3).y, 81);
    EXPECT_EQ(editor.height(), height + 21);
}

// Each case overwrites the three rows of one session, so every sort starts from what setRows wrote
// and not from the previous result.
TEST(ItemRows, SortOrdersTheTextsByIndexAndKeepsEqualIndexesInOrder)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> before, after;
    };
    // The second case has two rows of index 2 whose captions tell whether they kept their order.
    // The third needs a comparison by number: as text, "10" would come before "9".
    const Case cases[] = {
        {{{"3", "c"}, {"1", "a"}, {"2", "b"}}, {{"1", "a"}, {"2", "b"}, {"3", "c"}}},
        {{{"2", "first two"}, {"1", "one"}, {"2", "second two"}}, {{"1", "one"}, {"2", "first two"}, {"2", "second two"}}},
        {{{"10", "ten"}, {"9", "nine"}, {"-1", "minus"}}, {{"-1", "minus"}, {"9", "nine"}, {"10", "ten"}}},
    };
    EditorSession editor;
    std::vector<HWND> frames = editor.rowFrames();
    for (const Case& c : cases) {
        setRows(editor, c.before);
        editor.send(IDM_ACTION_SORT);
        EXPECT_EQ(editor.rows(), expected(c.after));
        EXPECT_EQ(editor.rowFrames(), frames);   // the frames stay, the texts move
    }
}

TEST(ItemRows, SortStopsAtAnEmptyIndexWithThePassSoFarDone)
{
    EditorSession editor;
    // A new document has three rows and the case below fills four.
    editor.send(IDM_ACTION_CREATEITEM);
    setRows(editor, {{"3", "c"}, {"1", "a"}, {"", "empty"}, {"0", "zero"}});
    // Posted, so that the test can go on and answer the box that the sort puts up.
    editor.post(IDM_ACTION_SORT);
    editor.dismissNotice("'' is not a valid integer value.", true);
    ASSERT_TRUE(editor.showsNoBox());
    // The first exchange was made; the second comparison read the empty field.
    EXPECT_EQ(editor.rows(), expected({{"1", "a"}, {"3", "c"}, {"", "empty"}, {"0", "zero"}}));
}

TEST(ItemRows, DeletingTheFirstRowMovesTheOthersUp)
{
    EditorSession editor;
    setRows(editor, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    int height = editor.height();
    std::vector<HWND> frames = editor.rowFrames();
    clickDelete(editor, 0);
    editor.waitForRowCount(2);
    EXPECT_EQ(editor.rows(), expected({{"2", "b"}, {"3", "c"}}));
    // The texts move up one row and the last frame is the one destroyed, so the first two window
    // handles stay the same although row "a" was deleted.
    EXPECT_EQ(editor.rowFrames(), (std::vector<HWND>{frames[0], frames[1]}));
    EXPECT_FALSE(IsWindow(frames[2]));
    EXPECT_EQ(frameNames(editor), (std::vector<std::string>{"iFrame0", "iFrame1"}));
    EXPECT_EQ(editor.height(), height - 21);
}

TEST(ItemRows, DeletingTheLastRowKeepsNamesAndPlacesInOrder)
{
    EditorSession editor;
    setRows(editor, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    int height = editor.height();
    clickDelete(editor, 2);
    editor.waitForRowCount(2);
    EXPECT_EQ(editor.rows(), expected({{"1", "a"}, {"2", "b"}}));
    EXPECT_EQ(frameNames(editor), (std::vector<std::string>{"iFrame0", "iFrame1"}));
    EXPECT_EQ(editor.rowPosition(1).y, 39);
    EXPECT_EQ(editor.height(), height - 21);

    // With two rows left, the new one takes number 3, the name iFrame2 and the place 18 + 2 * 21 =
    // 60, all free again after the delete.
    editor.send(IDM_ACTION_CREATEITEM);
    EXPECT_EQ(frameNames(editor), (std::vector<std::string>{"iFrame0", "iFrame1", "iFrame2"}));
    EXPECT_EQ(editor.rows()[2], (RowTexts{"3", "Item3 Caption", kPlaceholder}));
    EXPECT_EQ(editor.rowPosition(2).y, 60);
    // The moved frame's own delete button still works.
    clickDelete(editor, 1);
    // Row "b" went, so the row created above now stands second.
    editor.waitForRowCount(2);
    EXPECT_EQ(editor.rows()[1].caption, "Item3 Caption");
}

TEST(ItemRows, TheOnlyRowCannotBeDeletedAndSortsWithoutReadingItsIndex)
{
    EditorSession editor;
    // Two deletes bring the three rows of a new document down to one.
    clickDelete(editor, 0);
    editor.waitForRowCount(2);
    clickDelete(editor, 0);
    editor.waitForRowCount(1);
    setText(editor.rowControl(0, IDC_ITEM_INDEX), "");
    editor.send(IDM_ACTION_SORT);   // one row: nothing to compare, no failure
    ASSERT_TRUE(editor.showsNoBox());

    clickDelete(editor, 0);
    editor.dismissNotice("The last item can not be deleted", false);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(editor.rowFrames().size(), 1u);
}

TEST(ItemRows, KeyFiltersDropWhatTheFieldsRefuse)
{
    EditorSession editor;
    HWND index = editor.rowControl(0, IDC_ITEM_INDEX);
    setText(index, "");
    // Only 1, 2 and 3 get through: "a", the blank, the minus and "x" are dropped. The backspace
    // passes too and takes the 3 away, which leaves "12".
    typeChars(index, "a1 -2x3\b");
    waitUntil([&] { return windowText(index) == "12"; }, "the index field to read 12");

    HWND caption = editor.rowControl(0, IDC_ITEM_NAME);
    setText(caption, "");
    typeChars(caption, "a;b");
    MessageBoxInfo box = editor.waitForBox();
    EXPECT_EQ(box.title, "Vellumark");
    EXPECT_EQ(box.text, "Semi-colon (;) can not be used.");
    answerMessageBox(box, IDOK);
    // The "b" typed after the refused semicolon must still arrive, so the field is polled until it
    // does.
    waitUntil([&] { return windowText(caption) == "ab"; }, "the caption field to read ab");

    HWND url = editor.rowControl(0, IDC_ITEM_URL);
    typeChars(url, ";");
    answerMessageBox(editor.waitForBox(), IDOK);
    ASSERT_TRUE(editor.showsNoBox());
    // The field was not cleared first, so the untouched default text proves that the semicolon was
    // dropped.
    EXPECT_EQ(windowText(url), kPlaceholder);
}

TEST(ItemRows, PastedTextIsNotFiltered)
{
    EditorSession editor;
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const char text[] = "a;b";
    // The size counts the closing NUL, 4 bytes for "a;b", because CF_TEXT data must end with one.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    memcpy(GlobalLock(memory), text, sizeof text);
    GlobalUnlock(memory);
    // From here the system owns the memory, so the test must not free it.
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
    HWND caption = editor.rowControl(1, IDC_ITEM_NAME);
    HWND index = editor.rowControl(1, IDC_ITEM_INDEX);
    setText(caption, "");
    setText(index, "");
    // Sent and not posted: the paste is done when the call returns, and the texts can be read
    // without waiting.
    SendMessageA(caption, WM_PASTE, 0, 0);
    SendMessageA(index, WM_PASTE, 0, 0);
    EXPECT_EQ(windowText(caption), "a;b");
    // The index field takes letters and a semicolon this way, so code that reads an index cannot
    // count on digits.
    EXPECT_EQ(windowText(index), "a;b");
    EXPECT_TRUE(editor.showsNoBox());
}

}  // namespace
