// Real pointer and keyboard input on a menu taller than the screen's work area, and the
// pictures of the main menu as the user sees them.
#include "editorSession.h"

#include "jsUtil.h"
#include "resource.h"

#include <commctrl.h>
#include <gtest/gtest.h>

using namespace e2e;

namespace {

// A session on a menu of `count` rows opened from a file.
std::string openNumberedMenu(const EditorSession& editor, int count)
{
    std::string path = editor.pathIn("menu" + std::to_string(count) + ".js");
    writeFile(path, buildMenuCode(numberedItems(count)));
    editor.open(path);
    editor.waitForRowCount(static_cast<size_t>(count));
    EXPECT_TRUE(editor.showsNoBox());
    return path;
}

bool whollyInView(const EditorSession& editor, size_t row)
{
    RECT frame = windowRect(editor.rowFrames().at(row)), inside = clientRectOnScreen(editor.panel());
    return frame.top >= inside.top && frame.bottom <= inside.bottom;
}

HWND focusOf(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

TEST(LargeMenuInput, TheWheelScrollsToTheLastRowWhichCanThenBeEditedAndSaved)
{
    EditorSession editor;
    std::string path = openNumberedMenu(editor, 60);
    ASSERT_FALSE(whollyInView(editor, 59));
    HWND panel = editor.panel();
    waitUntil(
        [&] {
            if (whollyInView(editor, 59))
                return true;
            postWheel(panel, {150, 100}, 3);   // over a link field
            editor.showsNoBox();
            return false;
        },
        "the last row scrolled into view", 20000);
    EXPECT_FALSE(whollyInView(editor, 0));

    HWND caption = editor.rowControl(59, IDC_ITEM_NAME);
    clickAt(caption, 10, 10);
    waitUntil([&] { return focusOf(caption) == caption; }, "the focus in the last caption");
    SendMessageA(caption, EM_SETSEL, 0, -1);
    typeKeys(caption, "Last");
    waitForText(caption, "Last");
    editor.send(IDM_FILE_SAVE);   // the opened file is saved in place

    std::vector<TMenuItem> expected = numberedItems(60);
    expected[59].caption = "Last";
    std::vector<TMenuItem> saved;
    for (const TMenuCodeEntry& entry : readMenuCode(readFile(path)))
        saved.push_back(entry.item);
    EXPECT_EQ(saved, expected);
}

TEST(LargeMenuInput, TabIntoARowBelowTheVisiblePartScrollsItIntoView)
{
    EditorSession editor;
    openNumberedMenu(editor, 60);
    size_t below = 0;
    while (whollyInView(editor, below))
        ++below;
    ASSERT_GT(below, 10u);
    // From the link of the last row in view: Tab to its delete button, then into the next row.
    HWND url = editor.rowControl(below - 1, IDC_ITEM_URL);
    pressKey(url, VK_TAB);
    HWND button = editor.rowControl(below - 1, IDC_ITEM_DELETE);
    waitUntil([&] { return focusOf(url) == button; }, "the focus on the delete button");
    pressKey(button, VK_TAB);
    HWND index = editor.rowControl(below, IDC_ITEM_INDEX);
    waitUntil([&] { return focusOf(url) == index; }, "the focus in the next row's index");
    waitUntil([&] { return whollyInView(editor, below); }, "the row scrolled into view");
    // And back up with Shift+Tab once the first row has gone out of view.
    SendMessageA(editor.panel(), WM_VSCROLL, SB_BOTTOM, 0);
    size_t above = 0;
    while (!whollyInView(editor, above + 1))
        ++above;
    HWND first = editor.rowControl(above + 1, IDC_ITEM_INDEX);
    pressKey(first, VK_TAB, {VK_SHIFT});
    waitUntil([&] { return focusOf(first) == editor.rowControl(above, IDC_ITEM_DELETE); },
              "the focus on the delete button above");
    waitUntil([&] { return whollyInView(editor, above); }, "the row above scrolled into view");
}

TEST(LargeMenuInput, PointingAtADeleteButtonShowsItsToolTip)
{
    EditorSession editor;
    openNumberedMenu(editor, 50);
    HWND button = editor.rowControl(20, IDC_ITEM_DELETE);
    RECT r = windowRect(button);
    SetCursorPos(r.left + 2, r.top + 2);   // a move over the button, then a rest on it
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    waitUntil(
        [&] {
            for (HWND tip : topWindows(editor.process().id(), TOOLTIPS_CLASSA))
                if (windowText(tip) == "Delete")
                    return true;
            return false;
        },
        "the tool tip \"Delete\"");
    RECT away = windowRect(editor.main());
    SetCursorPos(away.right + 40 < GetSystemMetrics(SM_CXSCREEN) ? away.right + 40 : 0, 10);
    waitUntil([&] { return topWindows(editor.process().id(), TOOLTIPS_CLASSA).empty(); }, "the tool tip to go");
}

// The pictures of the actions, as the program carries them, 16 x 16 each.
struct Pictures {
    int width = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int picture, int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(picture * 16 + x)];
    }
};

Pictures programPictures()
{
    Pictures result;
    HMODULE program = LoadLibraryExA(programFromEnvironment("VLMEDIT_EXE").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!program)
        throw std::runtime_error("cannot load the program's resources");
    HBITMAP strip = static_cast<HBITMAP>(
        LoadImageA(program, MAKEINTRESOURCEA(IDB_ACTIONS), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP info = {};
    GetObjectA(strip, sizeof info, &info);
    result.width = info.bmWidth;
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -16;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    std::vector<DWORD> bits(static_cast<size_t>(info.bmWidth) * 16);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, strip, 0, 16, bits.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(strip);
    FreeLibrary(program);
    for (DWORD pixel : bits)
        result.pixels.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
    return result;
}

const COLORREF kEmpty = RGB(255, 0, 255);   // what the pictures leave empty

// Where picture `index` shows in the screen picture: every pixel that it paints matches.
bool findPicture(const ScreenPixels& screen, const Pictures& pictures, int index, POINT& at)
{
    for (int y = 0; y + 16 <= screen.height; ++y)
        for (int x = 0; x + 16 <= screen.width && x < 64; ++x) {
            bool match = true;
            for (int py = 0; py < 16 && match; ++py)
                for (int px = 0; px < 16 && match; ++px) {
                    COLORREF pixel = pictures.at(index, px, py);
                    match = pixel == kEmpty || screen.at(x + px, y + py) == pixel;
                }
            if (match) {
                at = {x, y};
                return true;
            }
        }
    return false;
}

TEST(MenuPictures, AHighlightedItemShowsItsPictureOnTheHighlightWithAGapBeforeTheCaption)
{
    const int kNewPicture = 6;
    Pictures pictures = programPictures();
    EditorSession editor;
    focusWindow(editor.main());
    // Alt+F as the system hands it on: the File menu opens with its first item, New, highlighted.
    PostMessageA(editor.main(), WM_SYSCOMMAND, SC_KEYMENU, 'f');
    HWND menu = nullptr;
    waitUntil(
        [&] {
            std::vector<HWND> popups = topWindows(editor.process().id(), "#32768");
            menu = popups.empty() ? nullptr : popups[0];
            return menu != nullptr;
        },
        "the File menu");
    POINT at = {};
    ScreenPixels screen;
    COLORREF highlight = 0;
    auto isHighlight = [](COLORREF colour) {
        return colour == GetSysColor(COLOR_HIGHLIGHT) || colour == GetSysColor(COLOR_MENUHILIGHT);
    };
    waitUntil(
        [&] {
            screen = captureScreen(windowRect(menu));
            if (!findPicture(screen, pictures, kNewPicture, at) || at.x < 1)
                return false;
            highlight = screen.at(at.x - 1, at.y);
            return isHighlight(highlight);
        },
        "the New picture drawn as it is on the highlighted item");
    // Where the picture is empty, the highlight shows through; the same highlight fills
    // a gap between the picture and the caption.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (pictures.at(kNewPicture, x, y) == kEmpty) {
                EXPECT_EQ(screen.at(at.x + x, at.y + y), highlight) << x << "," << y;
            }
    int gap = 0;
    auto columnIsHighlight = [&](int x) {
        for (int y = at.y; y < at.y + 16; ++y)
            if (screen.at(x, y) != highlight)
                return false;
        return true;
    };
    while (at.x + 16 + gap < screen.width && columnIsHighlight(at.x + 16 + gap))
        ++gap;
    EXPECT_GE(gap, 3);
    EXPECT_LT(at.x + 16 + gap, screen.width - 20);   // the caption follows
    PostMessageA(editor.main(), WM_CANCELMODE, 0, 0);
}

}  // namespace
