// Owners of the system handles that the editor opens: each frees its handle once, when
// the owner goes or at an explicit reset, and none can be copied, so that every path out
// of a routine frees what it opened and nothing is freed twice.
#pragma once

#include <windows.h>

namespace forms {

// Owns a GDI object (font, bitmap, brush); deletes it once.
template <class Handle>
class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(Handle handle) : handle_(handle) {}
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    ~TGdiObject() { reset(); }
    Handle get() const { return handle_; }
    // Deletes the object held now, if any, and takes `handle`.
    void reset(Handle handle = nullptr)
    {
        if (handle_)
            DeleteObject(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

// Owns a file handle as CreateFileA returns it; closes it once. INVALID_HANDLE_VALUE
// (a failed open) owns nothing.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(HANDLE handle) : handle_(handle) {}
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle() { reset(); }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes the handle held now, if any, and takes `handle`.
    void reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (valid())
            CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The DC of a window's client area (GetDC), released to that window once.
class TWindowDC {
public:
    explicit TWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    ~TWindowDC() { reset(); }
    HDC get() const { return dc_; }
    // Releases the DC now; true when the system took it back, false when it refused or
    // there was none (GetDC failed, or it was released before).
    bool reset()
    {
        if (!dc_)
            return false;
        bool released = ReleaseDC(window_, dc_) == 1;
        dc_ = nullptr;
        return released;
    }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a DC for a while: the object of that kind that the DC had
// before goes back into it once.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;
    ~TSelection() { reset(); }
    // Selects the previous object back now; nothing when the selection failed or was
    // undone before.
    void reset()
    {
        if (previous_ && previous_ != HGDI_ERROR)
            SelectObject(dc_, previous_);
        previous_ = nullptr;
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace forms
