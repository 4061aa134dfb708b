// What the real uninstaller's pages look like on the screen: the page size that the
// template's dialog units give with the prefix's "MS Sans Serif", banners that fill
// their owner-drawn statics, and no GDI object left behind by a walk through the pages.
// Alone on the display (RUN_SERIAL): the pixels read are those of the page.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2eDriver.h"
#include "wizardSession.h"
#include "wizardTestLog.h"

using namespace e2e;
using namespace wizardtest;

namespace {

// Dialog base units of "MS Sans Serif" 8 pt as the dialog manager computes them: the
// average width of the 52 letters, rounded, and the font's height.
SIZE DialogBaseUnits(std::string& face, LONG& height)
{
    HDC screen = GetDC(nullptr);
    LOGFONTA record = {};
    record.lfHeight = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    lstrcpyA(record.lfFaceName, "MS Sans Serif");
    HFONT font = CreateFontIndirectA(&record);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(screen, &metrics);
    char faceName[LF_FACESIZE] = "";
    GetTextFaceA(screen, LF_FACESIZE, faceName);
    SIZE letters = {};
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32A(screen, alphabet, 52, &letters);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    face = faceName;
    height = metrics.tmHeight;
    return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

const COLORREF kWhite = RGB(255, 255, 255);

TEST(WizardLookTest, PageSizeComesFromTheTemplatesDialogUnits)
{
    std::string face;
    LONG height = 0;
    const SIZE units = DialogBaseUnits(face, height);
    ASSERT_EQ("MS Sans Serif", face) << "the prefix lacks Wine's own fonts";
    ASSERT_EQ(13, height);

    TWizardSession session;
    session.WriteCompanion();
    session.Start();
    for (int step = 0; step < 2; ++step) {
        HWND page = session.WaitForPage(step == 0 ? kStartCaption : kBeforeUninstallCaption);
        RECT client = {};
        GetClientRect(page, &client);
        EXPECT_EQ(MulDiv(334, units.cx, 4), client.right) << step;
        EXPECT_EQ(MulDiv(223, units.cy, 8), client.bottom) << step;
        LeavePage(page, step == 0 ? 102 : 103);
    }
    session.ExpectExitCodeZero();
}

TEST(WizardLookTest, BannersFillTheirStaticsUnstretched)
{
    TWizardSession session;
    session.Start();
    HWND start = session.WaitForPage(kStartCaption);
    // The left banner: 189 pixels wide, the rest of its static white, its full height drawn.
    RECT left = clientRectOnScreen(child(start, 100));
    // Its last pixel row is the last to be painted.
    waitUntil([&] { return ScreenPixel(left.left + 189, left.bottom - 1) == kWhite; }, "the left banner drawn");
    EXPECT_NE(kWhite, ScreenPixel(left.left, left.top));
    EXPECT_GE(316, left.bottom - left.top) << "the bitmap covers the static's height";
    EXPECT_NE(kWhite, ScreenPixel(left.left, left.bottom - 1));
    EXPECT_NE(kWhite, ScreenPixel(left.left + 188, left.bottom - 1));
    EXPECT_EQ(kWhite, ScreenPixel(left.right - 1, left.bottom - 1)) << "not stretched: white beyond the bitmap";
    SavePagePicture(start, "DLG_START");

    LeavePage(start, 102);
    HWND page = session.WaitForPage(kBeforeUninstallCaption);
    RECT top = clientRectOnScreen(child(page, 100));
    EXPECT_GE(502, top.right - top.left);
    EXPECT_GE(64, top.bottom - top.top);
    waitUntil([&] { return ScreenPixel(top.right - 1, top.bottom - 1) != kWhite; }, "the top banner drawn");
    for (POINT corner : {POINT{top.left, top.top}, POINT{top.right - 1, top.top}, POINT{top.left, top.bottom - 1},
                         POINT{top.right - 1, top.bottom - 1}})
        EXPECT_NE(kWhite, ScreenPixel(corner.x, corner.y)) << corner.x - top.left << "," << corner.y - top.top;
    // The title is drawn over the banner in black.
    RECT title = clientRectOnScreen(child(page, 400));
    bool dark = false;
    for (int x = title.left; x < title.left + 60 && !dark; ++x)
        for (int y = title.top; y < title.bottom && !dark; ++y)
            dark = ScreenPixel(x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(dark) << "the title's black text over the banner";
    SavePagePicture(page, "DLG_BEFOREUNINSTALL");
    clickButton(child(page, 103));
    session.ExpectExitCodeZero();
}

DWORD GdiObjects(HANDLE process) { return GetGuiResources(process, GR_GDIOBJECTS); }

TEST(WizardLookTest, WalkThroughEveryPageLeavesNoGdiObjectBehind)
{
    TWizardSession session;
    session.WriteCompanion();
    session.WriteKeyValue("InstallSourceFile", session / "gone\\setup.exe");
    Process& program = session.Start();
    HWND start = session.WaitForPage(kStartCaption);
    const DWORD atStart = GdiObjects(program.handle());
    DWORD afterFirstRound = 0;
    for (int round = 0; round < 3; ++round) {
        clickButton(child(start, 107));
        LeavePage(start, 102);
        HWND repair = session.WaitForPage(kBeforeRepairCaption);
        if (round == 0)
            SavePagePicture(repair, "DLG_BEFOREREPAIR");
        LeavePage(repair, 102);
        HWND browse = session.WaitForPage(kBrowseCaption);
        if (round == 0)
            SavePagePicture(browse, "DLG_BROWSEFORSETUP");
        LeavePage(browse, 101);
        LeavePage(session.WaitForPage(kBeforeRepairCaption), 101);
        start = session.WaitForPage(kStartCaption);
        clickButton(child(start, 106));
        LeavePage(start, 102);
        LeavePage(session.WaitForPage(kBeforeUninstallCaption), 101);
        start = session.WaitForPage(kStartCaption);
        if (round == 0)
            afterFirstRound = GdiObjects(program.handle());
    }
    const DWORD atEnd = GdiObjects(program.handle());
    clickButton(child(start, 103));
    session.ExpectExitCodeZero();
    if (atStart == 0)
        GTEST_SKIP() << "GetGuiResources counts no GDI objects here (Wine 8 answers 0)";
    EXPECT_EQ(afterFirstRound, atEnd) << "at the first page: " << atStart;
}

}  // namespace
