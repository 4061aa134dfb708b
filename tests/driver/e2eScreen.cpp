// Screen pixels, status bar part rectangles, the mouse wheel and processor time: what the
// tests of a window's looks, reach and idle cost read.
#include "e2eDriver.h"
#include "e2eInternal.h"

#include <commctrl.h>

namespace e2e {

// Rows lie one after another from the top: in a picture 10 wide, (3, 2) is pixels[2 * 10 + 3],
// that is pixels[23].
COLORREF ScreenPixels::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) + " outside the picture");
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

namespace {

// The pixels of an area of a device context; false when they could not be copied.
bool copyPixels(HDC source, const RECT& area, ScreenPixels& picture)
{
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    if (picture.width <= 0 || picture.height <= 0)
        throw std::runtime_error("an empty area to capture");
    HDC dc = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;   // top row first
    info.bmiHeader.biPlanes = 1;
    // With 32 bits per pixel each row is a whole number of DWORDs, so no padding lies between the
    // rows and the bits can be read as one run of width * height pixels.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (bitmap && dc) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        copied = BitBlt(dc, 0, 0, picture.width, picture.height, source, area.left, area.top, SRCCOPY) != FALSE;
        // GDI may hold drawing calls back in a batch; the copy must be finished before the bits
        // are read directly.
        GdiFlush();
        if (copied) {
            const DWORD* pixel = static_cast<const DWORD*>(bits);
            size_t n = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
            picture.pixels.reserve(n);
            // A COLORREF has red in its lowest byte, so the order turns round: 0x00112233 becomes
            // RGB(0x11, 0x22, 0x33), which is 0x00332211.
            for (size_t i = 0; i < n; ++i)   // DIB pixels are 0x00RRGGBB
                picture.pixels.push_back(RGB((pixel[i] >> 16) & 0xFF, (pixel[i] >> 8) & 0xFF, pixel[i] & 0xFF));
        }
        SelectObject(dc, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    return copied;
}

}  // namespace

// GetDC(nullptr) covers the whole screen, so the area is in screen coordinates.
ScreenPixels captureScreen(const RECT& area)
{
    ScreenPixels picture;
    HDC screen = GetDC(nullptr);
    const bool copied = copyPixels(screen, area, picture);
    ReleaseDC(nullptr, screen);
    if (!copied)
        throw std::runtime_error("cannot copy the screen: " + detail::lastErrorText());
    return picture;
}

ScreenPixels captureDrawnWindow(HWND window)
{
    RECT area;
    if (!GetClientRect(window, &area))
        throw std::runtime_error("no window to capture: " + detail::lastErrorText());
    ScreenPixels picture;
    HDC own = GetDC(window);
    // The window's own context has its origin at the corner of the client area, where
    // GetClientRect starts too, so the area needs no shift. An empty client area makes copyPixels
    // throw.
    const bool copied = own && copyPixels(own, area, picture);
    if (own)
        ReleaseDC(window, own);
    if (!copied)
        throw std::runtime_error("cannot copy the window's pixels: " + detail::lastErrorText());
    return picture;
}

RECT statusBarPartRect(HWND statusBar, int part)
{
    RECT rect = {};
    // SB_GETRECT writes through a pointer that must be valid in the status bar's process: the
    // rectangle is filled there and then read back. It is in the bar's client coordinates.
    detail::RemoteBuffer buffer(statusBar, sizeof rect);
    if (!detail::sendQuery(statusBar, SB_GETRECT, static_cast<WPARAM>(part), buffer.address()))
        throw std::runtime_error("status bar " + detail::describeWindow(statusBar) + " has no part " +
                                 std::to_string(part));
    buffer.read(&rect, sizeof rect);
    return rect;
}

void postWheel(HWND window, POINT client, int notches)
{
    POINT screen = client;
    ClientToScreen(window, &screen);
    HWND under = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    // ChildWindowFromPointEx looks at direct children only, so the search goes down level by level
    // until no deeper window lies at the point. A point outside the window leaves `under` null,
    // and the message then goes to the window itself.
    while (under && under != window) {
        POINT inner = screen;
        ScreenToClient(under, &inner);
        HWND deeper = ChildWindowFromPointEx(under, inner, CWP_SKIPINVISIBLE);
        if (!deeper || deeper == under)
            break;
        window = under;
        under = deeper;
    }
    HWND target = under ? under : window;
    // Positive notches scroll down: 2 gives a delta of -240 in the high word. A wheel message
    // carries screen coordinates, not client ones.
    detail::post(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-notches * WHEEL_DELTA)),
                 MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
}

double processorSeconds(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        throw std::runtime_error("GetProcessTimes failed: " + detail::lastErrorText());
    // A FILETIME counts steps of 100 ns in two 32-bit halves: high * 2^32 + low, divided by 10^7.
    // A low half of 15000000 alone is 1.5 s.
    auto seconds = [](const FILETIME& time) {
        return (static_cast<double>(time.dwHighDateTime) * 4294967296.0 + time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace e2e
