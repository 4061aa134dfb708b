// The main window with many rows, the file name panel and the idle editor: a large menu
// opens within the work area with every row in its place, a long path shows whole, and
// an editor that nobody uses costs no processor time.
#include "editorSession.h"
#include "e2eProcTimes.h"

#include "jsUtil.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace e2e;

namespace {

RECT workArea()
{
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

bool scrolls(HWND panel) { return (GetWindowLongA(panel, GWL_STYLE) & WS_VSCROLL) != 0; }

TEST(LargeMenu, SixtyRowsOpenWithinTheWorkAreaEachInItsPlaceAndCloseGivesTheSizeBack)
{
    EditorSession editor;
    int threeRows = editor.height();
    EXPECT_FALSE(scrolls(editor.panel()));
    std::string path = editor.pathIn("sixty.js");
    std::vector<TMenuItem> items = numberedItems(60);
    writeFile(path, buildMenuCode(items));
    editor.open(path);
    editor.waitForRowCount(60);
    ASSERT_TRUE(editor.showsNoBox());

    RECT work = workArea(), window = windowRect(editor.main());
    EXPECT_EQ(window.bottom - window.top, work.bottom - work.top);
    EXPECT_GE(window.top, work.top);
    EXPECT_LE(window.bottom, work.bottom);
    // The status bar still sits at the bottom of the window, on the screen.
    RECT status = windowRect(editor.statusBar()), client = clientRectOnScreen(editor.main());
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.bottom - status.top, 19);
    EXPECT_TRUE(scrolls(editor.panel()));

    std::vector<RowTexts> rows = editor.rows();
    ASSERT_EQ(rows.size(), 60u);
    std::vector<HWND> frames = editor.rowFrames();
    for (size_t k = 0; k < 60; ++k) {
        EXPECT_EQ(rows[k], (RowTexts{std::to_string(k + 1), items[k].caption, items[k].url})) << k;
        EXPECT_EQ(windowText(frames[k]), "iFrame" + std::to_string(k));
        POINT at = editor.rowPosition(k);
        EXPECT_EQ(at.x, 2);
        EXPECT_EQ(at.y, 18 + 21 * static_cast<int>(k));
    }
    // The last row lies below the visible part of the panel until it is scrolled to.
    EXPECT_GT(windowRect(frames[59]).bottom, clientRectOnScreen(editor.panel()).bottom);
    EXPECT_EQ(editor.memo(), buildMenuCode(items));   // nothing changed on the way in

    editor.send(IDM_FILE_CLOSE);
    EXPECT_TRUE(editor.rowFrames().empty());
    EXPECT_EQ(editor.height(), threeRows - 3 * 21);
    EXPECT_FALSE(scrolls(editor.panel()));
    editor.send(IDM_FILE_NEW);
    EXPECT_EQ(editor.rows().size(), 3u);
    EXPECT_EQ(editor.height(), threeRows);
    EXPECT_EQ(editor.rowPosition(2).y, 18 + 2 * 21);
}

TEST(LargeMenu, DeletingTheLastRowsOfAMenuScrolledToItsEndKeepsTheRowsTogether)
{
    EditorSession editor;
    int threeRows = editor.height();
    std::string path = editor.pathIn("fifty.js");
    writeFile(path, buildMenuCode(numberedItems(50)));
    editor.open(path);
    editor.waitForRowCount(50);
    ASSERT_TRUE(editor.showsNoBox());
    HWND panel = editor.panel();
    SendMessageA(panel, WM_VSCROLL, SB_BOTTOM, 0);   // as the scroll bar does
    RECT work = workArea();
    int workHeight = work.bottom - work.top;
    // From 50 rows down past the last height that needs scrolling: the last row stays at
    // the bottom of the panel while it scrolls, and the rows sit in their places after.
    for (size_t n = 50; n > 35; --n) {
        clickButton(editor.rowControl(n - 1, IDC_ITEM_DELETE));
        editor.waitForRowCount(n - 1);
        ASSERT_TRUE(editor.showsNoBox());
        size_t rows = n - 1;
        EXPECT_EQ(editor.height(), std::min(workHeight, threeRows + 21 * (static_cast<int>(rows) - 3))) << rows;
        std::vector<HWND> frames = editor.rowFrames();
        int firstTop = editor.rowPosition(0).y;
        for (size_t k = 0; k < rows; ++k) {
            EXPECT_EQ(editor.rowPosition(k).y, firstTop + 21 * static_cast<int>(k)) << rows << " " << k;
            EXPECT_EQ(windowText(frames[k]), "iFrame" + std::to_string(k)) << rows << " " << k;
        }
        RECT last = windowRect(frames.back()), inside = clientRectOnScreen(panel);
        EXPECT_LE(last.bottom, inside.bottom) << rows;
        if (!scrolls(panel)) {
            EXPECT_EQ(firstTop, 18) << rows;
        }
    }
    EXPECT_FALSE(scrolls(panel));
    EXPECT_EQ(editor.rows().back().caption, "Entry 35");
}

TEST(EditorStatusBar, TheFileNamePanelRunsToTheRightEdgeAndShowsASixtyCharacterPathWhole)
{
    EditorSession editor;
    std::string folder = editor.folder();
    ASSERT_LT(folder.size(), 50u);
    std::string stem = "menu-of-the-web-site-with-a-long-name";
    std::string path = editor.pathIn(stem.substr(0, 60 - folder.size() - 1 - 3) + ".js");
    ASSERT_EQ(path.size(), 60u);
    editor.post(IDM_FILE_SAVEAS);
    confirmFileDialog(editor.waitForFileDialog(), path);
    ASSERT_TRUE(editor.showsNoBox());
    EXPECT_EQ(editor.fileNamePanel(), path);

    HWND bar = editor.statusBar();
    RECT first = statusBarPartRect(bar, 0), second = statusBarPartRect(bar, 1), client;
    GetClientRect(bar, &client);
    EXPECT_EQ(first.right - first.left, 50);   // the first panel keeps its width
    EXPECT_GE(second.left, first.right);
    EXPECT_EQ(second.right, client.right);
    int width = second.right - second.left;
    // Room for 60 characters of the window's font ("MS Sans Serif" at 8 points: 5 pixels
    // on average) with the panel's borders and margins.
    const int kAverageCharWidth = 5, kMargins = 8;
    EXPECT_GE(width, 60 * kAverageCharWidth + kMargins);
    // And the path itself, when the system has that font (a stand-in may be wider).
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE text = {};
    GetTextExtentPoint32A(dc, path.c_str(), static_cast<int>(path.size()), &text);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    std::cout << "path of 60 characters in " << face << ": " << text.cx << " px; panel " << width << " px\n";
    if (std::string(face) == "MS Sans Serif") {
        EXPECT_LE(text.cx + kMargins, width);
    }
}

TEST(EditorIdle, AnIdleEditorWithThePointerElsewhereUsesNoMeasurableProcessorTime)
{
    // A copy of the program of its own: its Linux process is then the only one that runs
    // that path, while other tests run the editor of the build.
    TempFolder programFolder("vlmedit-idle");
    EditorSession editor(programFolder.path());
    const int linuxPid = wineProcessOf(programFolder / "vlmedit.exe");
    RECT window = windowRect(editor.main());
    POINT away = {window.right + 40, window.bottom + 40};
    if (away.x >= GetSystemMetrics(SM_CXSCREEN) || away.y >= GetSystemMetrics(SM_CYSCREEN))
        away = {0, 0};
    ASSERT_TRUE(SetCursorPos(away.x, away.y));
    waitUntil([&] { return !statusBarIsSimple(editor.statusBar()); }, "no hint in the status bar");
    ASSERT_TRUE(editor.showsNoBox());
    HANDLE process = editor.process().handle();
    // Start-up work (the first painting and what follows it) ends first.
    double startUp = linuxProcessSeconds(linuxPid);
    ASSERT_GT(startUp, 0.0) << "the editor's start-up took no processor time: not its process";
    double settled = startUp;
    waitUntil(
        [&] {
            double before = linuxProcessSeconds(linuxPid);
            if (WaitForSingleObject(process, 500) != WAIT_TIMEOUT)
                return true;
            settled = linuxProcessSeconds(linuxPid);
            return settled == before;
        },
        "the editor's start-up work to end", 30000);
    // Long enough for a poll of ten times a second (the editor's old idle timer) to take
    // several ticks of the system's 10 ms accounting.
    const DWORD spanMs = 20000;
    ASSERT_EQ(WaitForSingleObject(process, spanMs), static_cast<DWORD>(WAIT_TIMEOUT)) << "the editor ended";
    double used = linuxProcessSeconds(linuxPid) - settled;
    double share = 100.0 * used / (spanMs / 1000.0);
    std::cout << "idle editor: " << used * 1000.0 << " ms of processor time in " << spanMs << " ms (" << share
              << "% of one core), start-up " << startUp * 1000.0 << " ms\n";
    RecordProperty("idle_processor_ms", std::to_string(used * 1000.0));
    EXPECT_LT(share, 0.1);
}

}  // namespace
