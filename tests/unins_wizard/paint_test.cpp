// Painting of the uninstaller's pages in this process: the banner and the owner-drawn
// labels drawn into memory and compared pixel by pixel, and the GDI objects of a walk
// through every page with many repaints.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Uninstall.h"
#include "UninstallPages.h"
#include "UninstallTexts.h"
#include "cvRegIni.h"
#include "cvUtils.h"
#include "e2eDriver.h"
#include "gdiObjects.h"
#include "wizardTestLog.h"

using namespace wizardtest;

namespace {

// ---- pictures in memory ----

// A 32-bit top-down picture selected into a memory context, filled with one colour.
class TMemoryPicture {
public:
    TMemoryPicture(int width, int height, COLORREF fill) : width_(width), height_(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<const DWORD*>(bits);
        if (!dc_ || !bitmap_)
            throw std::runtime_error("cannot make a picture in memory");
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all = {0, 0, width, height};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    TMemoryPicture(const TMemoryPicture&) = delete;
    TMemoryPicture& operator=(const TMemoryPicture&) = delete;
    ~TMemoryPicture()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF at(int x, int y) const
    {
        GdiFlush();
        const DWORD pixel = bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const DWORD* bits_ = nullptr;
};

// The first pixel where two pictures of one size differ, as text; "" when none does.
std::string FirstDifference(const TMemoryPicture& drawn, const TMemoryPicture& expected)
{
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.at(x, y) != expected.at(x, y)) {
                std::ostringstream text;
                text << std::hex << "at " << std::dec << x << "," << y << ": " << std::hex << drawn.at(x, y)
                     << " instead of " << expected.at(x, y);
                return text.str();
            }
    return "";
}

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);

// The standard log, named by LogFileName while the test runs, and an uninstall key that
// does not exist (no repair).
class TPaintLog {
public:
    TPaintLog() : folder_("unins-paint")
    {
        static int serial = 0;
        path_ = folder_ / ("install" + std::to_string(++serial) + ".log");
        e2e::writeFile(path_, StandardLog("PaintTestProduct"));
        LogFileName = path_;
        UninstallKey = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PaintTestProduct";
    }
    TPaintLog(const TPaintLog&) = delete;
    TPaintLog& operator=(const TPaintLog&) = delete;
    ~TPaintLog()
    {
        DestroyPreviousPage();
        DropCachedIni(path_);
        LogFileName.clear();
        UninstallKey.clear();
    }
    std::string operator/(const std::string& name) const { return folder_ / name; }

private:
    e2e::TempFolder folder_;
    std::string path_;
};

TEST(BannerDrawingTest, CopiesTheBitmapUnstretchedAndWhiteBeyondIt)
{
    // Wider than the bitmap (502 by 64) and not as high, placed off the corner: what lies
    // outside the rectangle keeps its red.
    TMemoryPicture drawn(620, 70, kRed);
    const RECT area = {10, 4, 610, 60};
    DrawBannerArea(drawn.dc(), area, "TopBanner");

    TMemoryPicture expected(620, 70, kRed);
    RECT inside = area;
    FillRect(expected.dc(), &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBITMAP banner = LoadBitmapA(GetModuleHandleA(nullptr), "TopBanner");
    ASSERT_TRUE(banner);
    BITMAP size = {};
    GetObjectA(banner, sizeof size, &size);
    EXPECT_EQ(502, size.bmWidth);
    EXPECT_EQ(64, size.bmHeight);
    HDC source = CreateCompatibleDC(expected.dc());
    HGDIOBJ old = SelectObject(source, banner);
    BitBlt(expected.dc(), area.left, area.top, size.bmWidth, area.bottom - area.top, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(banner);

    EXPECT_EQ("", FirstDifference(drawn, expected));
    EXPECT_NE(kWhite, drawn.at(area.left, area.top)) << "the bitmap's corner is drawn";
    EXPECT_EQ(kWhite, drawn.at(area.left + 502, area.top)) << "white beyond the bitmap";
}

// A label drawn by DrawLabelText, and the same text written by TextOut (which knows no
// "&" prefixes) in the font of the spec and its colour.
TEST(LabelDrawingTest, AmpersandsAreDrawnAsPlainCharacters)
{
    TPaintLog log;
    struct Case {
        const char* text;
        const char* spec;
        COLORREF colour;
    };
    const Case cases[] = {
        {"Tom & Jerry && Co: &Save", "MS Sans Serif,10,0,B", RGB(0, 0, 0)},  // the pages' title font
        {"&A&&B&", "MS Sans Serif,8,255", RGB(255, 0, 0)},
    };
    for (const Case& c : cases) {
        TMemoryPicture drawn(300, 24, kWhite);
        DrawLabelText(drawn.dc(), RECT{0, 0, 300, 24}, c.text, c.spec, false);

        TMemoryPicture expected(300, 24, kWhite);
        const TFontSpec spec = ParseFontSpec(c.spec);
        LOGFONTA record = BuildLogFont(spec.Face, spec.Size, spec.Styles);
        HFONT font = CreateFontIndirectA(&record);
        HGDIOBJ old = SelectObject(expected.dc(), font);
        SetTextColor(expected.dc(), c.colour);
        SetBkMode(expected.dc(), TRANSPARENT);
        TextOutA(expected.dc(), 0, 0, c.text, lstrlenA(c.text));
        SelectObject(expected.dc(), old);
        DeleteObject(font);

        bool ink = false;
        for (int x = 0; x < expected.width() && !ink; ++x)
            for (int y = 0; y < expected.height() && !ink; ++y)
                ink = expected.at(x, y) == c.colour;
        EXPECT_TRUE(ink) << c.text;
        EXPECT_EQ("", FirstDifference(drawn, expected)) << c.text;
    }
}

// ---- GDI objects ----

// WM_DRAWITEM requests that the page thread's window procedures are sent.
std::atomic<int> DrawRequests{0};

LRESULT CALLBACK CountDrawRequests(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_DRAWITEM)
        ++DrawRequests;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class TDrawRequestCounter {
public:
    TDrawRequestCounter() : hook_(SetWindowsHookExA(WH_CALLWNDPROC, CountDrawRequests, nullptr, GetCurrentThreadId()))
    {
        if (!hook_)
            throw std::runtime_error("cannot hook the window procedures");
    }
    TDrawRequestCounter(const TDrawRequestCounter&) = delete;
    TDrawRequestCounter& operator=(const TDrawRequestCounter&) = delete;
    ~TDrawRequestCounter() { UnhookWindowsHookEx(hook_); }

private:
    HHOOK hook_;
};

struct TWalkPage {
    const char* name;
    const char* caption;
    int ownerDrawn;  // controls that draw themselves on each repaint
    int leaveBy;     // the button that ends the page; 0: the worker's end (PageResult)
};

const TWalkPage kEveryPage[] = {
    {"DLG_START", kStartCaption, 1, 103},
    {"DLG_BEFOREUNINSTALL", kBeforeUninstallCaption, 3, 103},
    {"DLG_BEFOREREPAIR", kBeforeRepairCaption, 3, 103},
    {"DLG_BROWSEFORSETUP", kBrowseCaption, 3, 103},
    {"DLG_UNINSTALL", kProgressCaption, 3, 0},
    {"DLG_UNINSTALLSUCCEEDED", kFinishedCaption, 3, 102},
};

const int kRepaints = 10;

// Shows the page on this thread while a second one repaints it whole kRepaints times,
// each time until its owner-drawn controls have been asked to draw, and then ends it.
// What the page raised and the thread's failure come back as text.
std::string ShowAndRepaint(const TWalkPage& walkPage)
{
    std::string failure;
    std::thread driver([&] {
        try {
            HWND page = e2e::waitForTopWindow(GetCurrentProcessId(), "#32770", walkPage.caption);
            e2e::waitUntil([&] { return PrevPageWnd == page; }, "the page's loop");
            for (int i = 0; i < kRepaints; ++i) {
                const int before = DrawRequests;
                RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                e2e::waitUntil([&] { return DrawRequests - before >= walkPage.ownerDrawn; }, "the page repainted");
            }
            if (walkPage.leaveBy)
                e2e::clickButton(e2e::child(page, walkPage.leaveBy));
            else
                PageResult = PageNext;
        } catch (const std::exception& error) {
            failure = error.what();
            PageResult = PageCancel;
        }
    });
    std::string raised;
    try {
        ShowWizardPage(walkPage.name);
    } catch (const std::exception& error) {
        raised = error.what();
    }
    driver.join();
    return raised + failure;
}

TEST(PageGdiTest, WalkThroughEveryPageWithRepaintsGivesBackEveryObject)
{
    TPaintLog log;
    MainWnd = nullptr;
    OwnerWindow = nullptr;
    WorkerThread = nullptr;
    RunMode = ModeUninstall;
    SetupFileName = log / "gone\\setup.exe";
    TDrawRequestCounter drawRequests;

    {
        const TGdiObjects before = GdiObjectsOf(GetCurrentProcess());
        HFONT font = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        ASSERT_EQ(TotalOf(before) + 1, TotalOf(GdiObjectsOf(GetCurrentProcess()))) << "the table shows a font made";
        DeleteObject(font);
        ASSERT_EQ(before, GdiObjectsOf(GetCurrentProcess())) << "and its deletion";
    }
    // The first walk fills what the system keeps once made (the pages' shared icons, the
    // cached device contexts of windows); every later walk gives back all it makes.
    std::vector<TGdiObjects> afterWalks;
    for (int walk = 0; walk < 3; ++walk) {
        for (const TWalkPage& page : kEveryPage)
            ASSERT_EQ("", ShowAndRepaint(page)) << page.name;
        DestroyPreviousPage();
        PumpMessages();
        afterWalks.push_back(GdiObjectsOf(GetCurrentProcess()));
    }
    for (size_t walk = 1; walk < afterWalks.size(); ++walk)
        EXPECT_EQ(afterWalks[0], afterWalks[walk]) << "walk " << walk << ": " << Describe(afterWalks[walk])
                                                  << "after the first: " << Describe(afterWalks[0]);
    EXPECT_LE(3 * kRepaints * 16, DrawRequests) << "every page was repainted";
}

}  // namespace
