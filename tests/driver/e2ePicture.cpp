// Screen pictures of windows, for looking at a layout after a test.
#include "e2eDriver.h"
#include "e2eInternal.h"

namespace e2e {

namespace {

// Owns the screen DC.
class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ~ScreenDc() { ReleaseDC(nullptr, dc_); }
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// Owns a memory DC and the bitmap selected into it; restores the old bitmap first.
class MemoryBitmap {
public:
    MemoryBitmap(HDC screen, int width, int height)
        : dc_(CreateCompatibleDC(screen)), bitmap_(CreateCompatibleBitmap(screen, width, height))
    {
        if (!dc_ || !bitmap_)
            throw std::runtime_error("cannot make a bitmap for a window picture");
        old_ = SelectObject(dc_, bitmap_);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    ~MemoryBitmap()
    {
        if (dc_ && old_)
            SelectObject(dc_, old_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    // GetDIBits wants the bitmap out of any DC.
    void deselect()
    {
        if (old_)
            SelectObject(dc_, old_);
        old_ = nullptr;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

// Another process's window cannot be printed (PrintWindow gives black under Wine), so
// the picture is the screen area the window covers.
void saveWindowPicture(HWND window, const std::string& bmpPath)
{
    RECT rect = windowRect(window);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        throw std::runtime_error("window " + detail::describeWindow(window) + " has no area to picture");
    ScreenDc screen;
    MemoryBitmap picture(screen.get(), width, height);
    if (!BitBlt(picture.dc(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY))
        throw std::runtime_error("BitBlt of the screen failed: " + detail::lastErrorText());

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up, as BMP files store it
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    header.biSizeImage = rowBytes * static_cast<DWORD>(height);
    std::string pixels(header.biSizeImage, '\0');
    BITMAPINFO info = {};
    info.bmiHeader = header;
    picture.deselect();
    if (!GetDIBits(screen.get(), picture.bitmap(), 0, static_cast<UINT>(height), &pixels[0], &info, DIB_RGB_COLORS))
        throw std::runtime_error("GetDIBits failed for a window picture");

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += pixels;
    writeFile(bmpPath, bytes);
}

}  // namespace e2e
