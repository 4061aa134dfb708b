// Real pointer and keyboard input: hints in the status bar, the spin button, the
// shortcut keys, the edit actions and the delete button clicked with the pointer.
#include "editorSession.h"

#include "resource.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

void pointAt(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    ASSERT_TRUE(SetCursorPos(client.x, client.y));
}

std::string simpleText(const EditorSession& editor)
{
    std::vector<std::string> texts = statusBarTexts(editor.statusBar());
    return statusBarIsSimple(editor.statusBar()) && !texts.empty() ? texts[0] : std::string();
}

TEST(EditorInput, PointingShowsTheLongHintInTheStatusBarAndMovingAwayRestoresIt)
{
    EditorSession editor;
    RECT button = toolButtonRect(editor.toolBar(), IDM_FILE_SAVEAS);
    pointAt(editor.toolBar(), {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    waitUntil([&] { return simpleText(editor) == "Saves the active file with a new name"; }, "the Save As hint");

    HWND remove = editor.rowControl(0, IDC_ITEM_DELETE);
    pointAt(remove, {10, 10});
    waitUntil([&] { return simpleText(editor) == "Delete"; }, "the delete button's hint");

    RECT panel = windowRect(editor.main());
    ASSERT_TRUE(SetCursorPos(panel.left - 40 > 0 ? panel.left - 40 : panel.right + 40, panel.top + 40));
    waitUntil([&] { return !statusBarIsSimple(editor.statusBar()); }, "the hint to go");
    EXPECT_EQ(editor.fileNamePanel(), "untitled.js");
}

TEST(EditorInput, SpinButtonStaysBetweenZeroAndOneHundred)
{
    EditorSession editor;
    HWND index = editor.rowControl(0, IDC_ITEM_INDEX);
    auto waitFor = [&](const char* text) {
        waitUntil([&] { return windowText(index) == text; }, std::string("the index ") + text);
    };
    setText(index, "99");
    pressKey(index, VK_UP);
    waitFor("100");
    pressKey(index, VK_UP);     // stays at the maximum, so one step down is 99
    pressKey(index, VK_DOWN);
    waitFor("99");
    setText(index, "1");
    pressKey(index, VK_DOWN);
    waitFor("0");
    pressKey(index, VK_DOWN);   // stays at the minimum
    pressKey(index, VK_UP);
    waitFor("1");
    setText(index, "150");      // typed above the maximum: unchanged until the button is used
    EXPECT_EQ(windowText(index), "150");
}

TEST(EditorInput, ShortcutKeysRunTheirActions)
{
    EditorSession editor;
    HWND caption = editor.rowControl(0, IDC_ITEM_NAME);
    pressKey(caption, VK_F3);
    editor.waitForRowCount(4);
    // Ctrl+N on the changed document asks first.
    pressKey(caption, 'N', {VK_CONTROL});
    MessageBoxInfo box = editor.waitForBox();
    EXPECT_EQ(box.text, kUnsavedQuestion);
    answerMessageBox(box, IDYES);
    ASSERT_TRUE(editor.showsNoBox());   // New has ended
    ASSERT_EQ(editor.rowFrames().size(), 3u);
    // F4 sorts the fresh rows, which are in order already: nothing to report.
    setText(editor.rowControl(0, IDC_ITEM_INDEX), "9");
    pressKey(editor.rowControl(1, IDC_ITEM_NAME), VK_F4);
    waitUntil([&] { return editor.rows()[2].index == "9"; }, "the sorted rows");
    EXPECT_TRUE(editor.showsNoBox());
}

}  // namespace

namespace {

void setClipboardText(const char* text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
        size_t size = strlen(text) + 1;
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
        memcpy(GlobalLock(memory), text, size);
        GlobalUnlock(memory);
        SetClipboardData(CF_TEXT, memory);
    }
    CloseClipboard();
}

std::string clipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(EditorInput, EditActionsFollowTheFocusedFieldAndItsSelection)
{
    EditorSession editor;
    setClipboardText(nullptr);
    HWND caption = editor.rowControl(0, IDC_ITEM_NAME);
    HWND tools = editor.toolBar();
    auto waitForState = [&](int id, bool enabled, const char* what) {
        waitUntil([&] { return toolButtonEnabled(tools, id) == enabled; }, what);
    };
    focusWindow(caption);
    SendMessageA(caption, EM_SETSEL, 0, 0);
    waitForState(IDM_EDIT_CUT, false, "Cut disabled without a selection");
    EXPECT_FALSE(toolButtonEnabled(tools, IDM_EDIT_COPY));
    EXPECT_FALSE(toolButtonEnabled(tools, IDM_EDIT_PASTE));
    EXPECT_FALSE(toolButtonEnabled(tools, IDM_EDIT_UNDO));

    SendMessageA(caption, EM_SETSEL, 0, 5);   // "Item1"
    waitForState(IDM_EDIT_CUT, true, "Cut enabled with a selection");
    EXPECT_TRUE(toolButtonEnabled(tools, IDM_EDIT_COPY));
    pressKey(caption, 'X', {VK_CONTROL});
    waitUntil([&] { return windowText(caption) == " Caption"; }, "the selection cut");
    EXPECT_EQ(clipboardText(), "Item1");
    waitForState(IDM_EDIT_PASTE, true, "Paste enabled with text on the clipboard");
    waitForState(IDM_EDIT_UNDO, true, "Undo enabled after the cut");
    pressKey(caption, 'Z', {VK_CONTROL});
    waitUntil([&] { return windowText(caption) == "Item1 Caption"; }, "the cut undone");
}

}  // namespace

namespace {

// Puts the pointer back where it was: the next program's window would open under it.
class PointerRestore {
public:
    PointerRestore() { GetCursorPos(&where_); }
    PointerRestore(const PointerRestore&) = delete;
    PointerRestore& operator=(const PointerRestore&) = delete;
    ~PointerRestore() { SetCursorPos(where_.x, where_.y); }

private:
    POINT where_ = {};
};

// The delete button of the last row, clicked with the pointer again and again: the
// clicked frame outlives its own click, takes the place of the row before it, and the
// program lives on with the rows and the file that it should have.
TEST(EditorInput, DeletingTheLastRowByItsOwnButtonKeepsTheClickedFrame)
{
    PointerRestore pointer;
    EditorSession editor;
    const size_t kRows = 6;
    for (size_t k = 3; k < kRows; ++k)
        editor.send(IDM_ACTION_CREATEITEM);
    std::vector<RowTexts> texts;
    for (size_t k = 0; k < kRows; ++k) {
        texts.push_back({std::to_string(k + 1), "Row " + std::to_string(k), "http://row/" + std::to_string(k)});
        setText(editor.rowControl(k, IDC_ITEM_INDEX), texts[k].index);
        setText(editor.rowControl(k, IDC_ITEM_NAME), texts[k].caption);
        setText(editor.rowControl(k, IDC_ITEM_URL), texts[k].url);
    }
    int height = editor.height();
    for (size_t n = kRows; n > 1; --n) {
        SCOPED_TRACE(std::to_string(n) + " rows");
        std::vector<HWND> frames = editor.rowFrames();
        ASSERT_EQ(frames.size(), n);
        HWND clicked = frames[n - 1];
        HWND button = child(clicked, IDC_ITEM_DELETE);
        clickAt(button, 10, 10);
        editor.waitForRowCount(n - 1);
        ASSERT_TRUE(editor.showsNoBox()) << "the program answers";
        EXPECT_TRUE(IsWindow(clicked));
        EXPECT_TRUE(IsWindow(button));
        EXPECT_FALSE(IsWindow(frames[n - 2])) << "the frame of the row before it goes instead";
        std::vector<HWND> kept(frames.begin(), frames.begin() + (n - 2));
        kept.push_back(clicked);
        EXPECT_EQ(editor.rowFrames(), kept);
        EXPECT_EQ(windowText(clicked), "iFrame" + std::to_string(n - 2));
        EXPECT_EQ(editor.rowPosition(n - 2).y, 18 + 21 * static_cast<int>(n - 2));
        texts.pop_back();
        EXPECT_EQ(editor.rows(), texts);
        EXPECT_EQ(editor.height(), height - 21 * static_cast<int>(kRows - (n - 1)));
    }
    clickAt(editor.rowControl(0, IDC_ITEM_DELETE), 10, 10);
    editor.dismissNotice("The last item can not be deleted", false);
    ASSERT_TRUE(editor.showsNoBox());

    // What is left is saved as it shows.
    std::string path = editor.pathIn("left.js");
    editor.post(IDM_FILE_SAVEAS);
    confirmFileDialog(editor.waitForFileDialog(), path);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(readFile(path), buildMenuCode({{"Row 0", "http://row/0"}}));
    EXPECT_TRUE(editor.process().running());
}

}  // namespace
