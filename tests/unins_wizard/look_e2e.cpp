// What the real uninstaller's pages look like on the screen: on each of the six pages the
// size that the template's dialog units give with the prefix's "MS Sans Serif" and the
// banner's own bitmap pixels, unstretched; and no GDI object left behind by walks
// through the pages.
// Alone on the display (RUN_SERIAL): the pixels read are those of the page.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2eDriver.h"
#include "gdiObjects.h"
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

// A bitmap resource of the program file, read as data: its pixels, top row first.
ScreenPixels ProgramBitmap(const char* name)
{
    HMODULE program = LoadLibraryExA(programFromEnvironment("UNINSTALL_EXE").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    if (!program)
        throw std::runtime_error("cannot read the program file");
    HBITMAP bitmap = LoadBitmapA(program, name);
    ScreenPixels picture;
    BITMAP size = {};
    if (bitmap && GetObjectA(bitmap, sizeof size, &size)) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size.bmWidth;
        info.bmiHeader.biHeight = -size.bmHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<DWORD> bits(static_cast<size_t>(size.bmWidth) * static_cast<size_t>(size.bmHeight));
        HDC screen = GetDC(nullptr);
        if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.bmHeight), bits.data(), &info, DIB_RGB_COLORS)) {
            picture.width = size.bmWidth;
            picture.height = size.bmHeight;
            for (DWORD pixel : bits)  // DIB pixels are 0x00RRGGBB
                picture.pixels.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        }
        ReleaseDC(nullptr, screen);
    }
    if (bitmap)
        DeleteObject(bitmap);
    FreeLibrary(program);
    if (picture.pixels.empty())
        throw std::runtime_error(std::string("the program file has no bitmap ") + name);
    return picture;
}

bool Inside(const RECT& rect, LONG x, LONG y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The first pixel of the banner static on the screen that is neither the bitmap's pixel
// at the same place nor, beyond the bitmap, white; pixels under the page's other
// controls (the title and subtitle drawn over the banner) are left out. "" when none.
std::string FirstBannerDifference(HWND page, const ScreenPixels& bitmap)
{
    HWND banner = child(page, 100);
    const RECT area = clientRectOnScreen(banner);
    std::vector<RECT> covered;
    for (HWND control = GetWindow(page, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT))
        if (control != banner && IsWindowVisible(control))
            covered.push_back(windowRect(control));
    const ScreenPixels screen = captureScreen(area);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            bool hidden = false;
            for (const RECT& control : covered)
                hidden = hidden || Inside(control, area.left + x, area.top + y);
            if (hidden)
                continue;
            const COLORREF expected = x < bitmap.width && y < bitmap.height ? bitmap.at(x, y) : kWhite;
            if (screen.at(x, y) != expected) {
                std::ostringstream text;
                text << "at " << x << "," << y << " of the banner: " << std::hex << screen.at(x, y) << " instead of "
                     << expected;
                return text.str();
            }
        }
    return "";
}

// Waits until the banner shows the bitmap; the last difference seen when it never does.
std::string BannerDifference(HWND page, const ScreenPixels& bitmap)
{
    std::string difference;
    try {
        waitUntil([&] { return (difference = FirstBannerDifference(page, bitmap)).empty(); }, "the banner drawn",
                  5000);
    } catch (const E2EWaitError&) {
    }
    return difference;
}

// A session whose run shows all six pages: repair allowed with the recorded setup
// program missing (the browse page), and a RunApp entry whose stand-in holds the
// progress page until it is released.
class TEveryPageSession {
public:
    TEveryPageSession()
        : standIn_("unins-look-runapp"), release_(standIn_ / "release"),
          session_(std::nullopt, {"[RunApp]", "1=\"" + (standIn_ / "standin.exe") + "\",,,0,,1,0"})
    {
        copyFile(programFromEnvironment("VLM_STANDIN_EXE"), standIn_ / "standin.exe");
        session_.WriteCompanion();
        session_.WriteKeyValue("InstallSourceFile", session_ / "gone\\setup.exe");
        SetEnvironmentVariableA("VLM_STANDIN_RELEASE", release_.c_str());
    }
    TEveryPageSession(const TEveryPageSession&) = delete;
    TEveryPageSession& operator=(const TEveryPageSession&) = delete;
    ~TEveryPageSession()
    {
        // A walk cut short leaves no stand-in waiting.
        writeFile(release_, "");
        SetEnvironmentVariableA("VLM_STANDIN_RELEASE", nullptr);
    }

    // Walks from the first page through the repair road to the browse page and back, then
    // through the uninstall to the final page, and hands every page to `look` once it is
    // visible and running; the run ends with exit code 0.
    void Walk(const std::function<void(HWND page, const char* name)>& look)
    {
        session_.Start();
        HWND start = session_.WaitForPage(kStartCaption);
        look(start, "DLG_START");
        Choose(start, 107);
        LeavePage(start, 102);
        HWND repair = session_.WaitForPage(kBeforeRepairCaption);
        look(repair, "DLG_BEFOREREPAIR");
        LeavePage(repair, 102);
        HWND browse = session_.WaitForPage(kBrowseCaption);
        look(browse, "DLG_BROWSEFORSETUP");
        LeavePage(browse, 101);
        LeavePage(session_.WaitForPage(kBeforeRepairCaption), 101);
        start = session_.WaitForPage(kStartCaption);
        Choose(start, 106);
        LeavePage(start, 102);
        HWND confirmation = session_.WaitForPage(kBeforeUninstallCaption);
        look(confirmation, "DLG_BEFOREUNINSTALL");
        clickButton(child(confirmation, 102));
        HWND progress = session_.WaitForPage(kProgressCaption);
        look(progress, "DLG_UNINSTALL");
        EXPECT_TRUE(IsWindowVisible(progress)) << "the stand-in still holds the progress page";
        writeFile(release_, "");
        HWND finished = session_.WaitForPage(kFinishedCaption);
        look(finished, "DLG_UNINSTALLSUCCEEDED");
        LeavePage(finished, 102);
        session_.ExpectExitCodeZero();
    }

private:
    static void Choose(HWND start, int radio)
    {
        clickButton(child(start, radio));
        waitUntil([&] { return buttonChecked(child(start, radio)); }, "the choice on the first page");
    }

    TempFolder standIn_;
    std::string release_;
    TWizardSession session_;
};

TEST(WizardLookTest, PageSizeComesFromTheTemplatesDialogUnits)
{
    std::string face;
    LONG height = 0;
    const SIZE units = DialogBaseUnits(face, height);
    ASSERT_EQ("MS Sans Serif", face) << "the prefix lacks Wine's own fonts";
    ASSERT_EQ(13, height);

    TEveryPageSession session;
    int pages = 0;
    session.Walk([&](HWND page, const char* name) {
        RECT client = {};
        GetClientRect(page, &client);
        EXPECT_EQ(MulDiv(334, units.cx, 4), client.right) << name;
        EXPECT_EQ(MulDiv(223, units.cy, 8), client.bottom) << name;
        ++pages;
    });
    EXPECT_EQ(6, pages);
}

TEST(WizardLookTest, BannersShowTheirBitmapsUnstretched)
{
    const ScreenPixels leftBanner = ProgramBitmap("LeftBanner");
    const ScreenPixels topBanner = ProgramBitmap("TopBanner");
    ASSERT_EQ(189, leftBanner.width);
    ASSERT_EQ(502, topBanner.width);
    TEveryPageSession session;
    int pages = 0;
    session.Walk([&](HWND page, const char* name) {
        const bool start = std::string(name) == "DLG_START";
        RECT banner = clientRectOnScreen(child(page, 100));
        if (start) {
            EXPECT_LT(leftBanner.width, banner.right - banner.left) << "white beyond the bitmap is looked at";
            EXPECT_GE(leftBanner.height, banner.bottom - banner.top) << "the bitmap covers the static's height";
        } else {
            EXPECT_GE(topBanner.width, banner.right - banner.left) << name;
            EXPECT_GE(topBanner.height, banner.bottom - banner.top) << name;
        }
        EXPECT_EQ("", BannerDifference(page, start ? leftBanner : topBanner)) << name;
        if (!start) {
            // The title is drawn over the banner in black.
            RECT title = clientRectOnScreen(child(page, 400));
            bool dark = false;
            for (int x = title.left; x < title.left + 60 && !dark; ++x)
                for (int y = title.top; y < title.bottom && !dark; ++y)
                    dark = ScreenPixel(x, y) == RGB(0, 0, 0);
            EXPECT_TRUE(dark) << name << ": the title's black text over the banner";
        }
        SavePagePicture(page, name);
        ++pages;
    });
    EXPECT_EQ(6, pages);
}

// The program's objects once ten reads in a row (a good 150 ms) agree: a page that is
// still being shown or painted holds a font for a moment (seen: one font more at one
// read, gone at a later one).
TGdiObjects SettledGdiObjects(HANDLE process)
{
    TGdiObjects last = GdiObjectsOf(process);
    int same = 0;
    waitUntil(
        [&] {
            const TGdiObjects now = GdiObjectsOf(process);
            same = now == last ? same + 1 : 0;
            last = now;
            return same == 10;
        },
        "the program's GDI objects settled");
    return last;
}

// Repaints the page whole a few times; each repaint returns once the page has painted.
void Repaint(HWND page)
{
    for (int i = 0; i < 5; ++i)
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

TEST(WizardLookTest, WalkThroughThePagesLeavesNoGdiObjectBehind)
{
    TWizardSession session;
    session.WriteCompanion();
    session.WriteKeyValue("InstallSourceFile", session / "gone\\setup.exe");
    Process& program = session.Start();
    HWND start = session.WaitForPage(kStartCaption);
    TGdiObjects afterFirstRound;
    for (int round = 0; round < 3; ++round) {
        Repaint(start);
        clickButton(child(start, 107));
        LeavePage(start, 102);
        HWND repair = session.WaitForPage(kBeforeRepairCaption);
        Repaint(repair);
        LeavePage(repair, 102);
        HWND browse = session.WaitForPage(kBrowseCaption);
        Repaint(browse);
        LeavePage(browse, 101);
        LeavePage(session.WaitForPage(kBeforeRepairCaption), 101);
        start = session.WaitForPage(kStartCaption);
        clickButton(child(start, 106));
        LeavePage(start, 102);
        HWND confirmation = session.WaitForPage(kBeforeUninstallCaption);
        Repaint(confirmation);
        LeavePage(confirmation, 101);
        start = session.WaitForPage(kStartCaption);
        // The first round fills what the system keeps once made (shared icons, cached
        // device contexts); every later round gives back all it makes.
        if (round == 0)
            afterFirstRound = SettledGdiObjects(program.handle());
    }
    const TGdiObjects atEnd = SettledGdiObjects(program.handle());
    clickButton(child(start, 103));
    session.ExpectExitCodeZero();
    EXPECT_EQ(afterFirstRound, atEnd) << "after three rounds: " << Describe(atEnd)
                                      << "after the first: " << Describe(afterFirstRound);
}

}  // namespace
