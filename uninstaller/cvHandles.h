// Owners of the system's handles (unit cvHandles): one small type per handle kind, each
// freeing what it holds exactly once, when it goes out of scope or is reset. None can be
// copied; ownership moves with std::move, and the moved-from owner then holds nothing.
//
// Each owner: constructor from the raw handle, get(), release() (gives up ownership and
// returns the handle, which the caller then frees), reset(raw = none) (frees the handle
// held so far, then takes `raw`), explicit bool (a handle is held), Close() (frees now;
// false when the system reports a failure, true when nothing was held) and put() (frees
// what is held and gives the address for a system call that returns a new handle).
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shtypes.h>

#include <utility>

// The owner of one handle; `Traits` names the handle type, its "none" value, which values
// count as none and how the handle is freed.
template <class Traits>
class TOwnedHandle {
public:
    using THandle = typename Traits::THandle;

    TOwnedHandle() noexcept = default;
    explicit TOwnedHandle(THandle handle) noexcept : handle_(handle) {}
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;
    TOwnedHandle(TOwnedHandle&& other) noexcept : handle_(other.release()) {}
    TOwnedHandle& operator=(TOwnedHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~TOwnedHandle() { Close(); }

    THandle get() const noexcept { return handle_; }
    bool valid() const noexcept { return !Traits::IsNone(handle_); }
    explicit operator bool() const noexcept { return valid(); }

    THandle release() noexcept
    {
        THandle handle = handle_;
        handle_ = Traits::None();
        return handle;
    }
    // Taking the handle already held frees nothing.
    void reset(THandle handle = Traits::None()) noexcept
    {
        THandle old = handle_;
        handle_ = handle;
        if (old != handle && !Traits::IsNone(old))
            Traits::Free(old);
    }
    bool Close() noexcept
    {
        THandle old = release();
        return Traits::IsNone(old) || Traits::Free(old);
    }
    THandle* put() noexcept
    {
        Close();
        return &handle_;
    }

private:
    THandle handle_ = Traits::None();
};

struct TKernelHandleTraits {
    using THandle = HANDLE;
    static HANDLE None() noexcept { return nullptr; }
    static bool IsNone(HANDLE handle) noexcept { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
    static bool Free(HANDLE handle) noexcept { return CloseHandle(handle) != FALSE; }
};

struct TRegKeyTraits {
    using THandle = HKEY;
    static HKEY None() noexcept { return nullptr; }
    static bool IsNone(HKEY key) noexcept { return key == nullptr; }
    static bool Free(HKEY key) noexcept { return RegCloseKey(key) == ERROR_SUCCESS; }
};

struct TLibraryTraits {
    using THandle = HMODULE;
    static HMODULE None() noexcept { return nullptr; }
    static bool IsNone(HMODULE module) noexcept { return module == nullptr; }
    static bool Free(HMODULE module) noexcept { return FreeLibrary(module) != FALSE; }
};

struct TItemIdListTraits {
    using THandle = LPITEMIDLIST;
    static LPITEMIDLIST None() noexcept { return nullptr; }
    static bool IsNone(LPITEMIDLIST items) noexcept { return items == nullptr; }
    static bool Free(LPITEMIDLIST items) noexcept
    {
        CoTaskMemFree(items);
        return true;
    }
};

struct TGdiObjectTraits {
    using THandle = HGDIOBJ;
    static HGDIOBJ None() noexcept { return nullptr; }
    static bool IsNone(HGDIOBJ object) noexcept { return object == nullptr; }
    static bool Free(HGDIOBJ object) noexcept { return DeleteObject(object) != FALSE; }
};

struct TMemoryDCTraits {
    using THandle = HDC;
    static HDC None() noexcept { return nullptr; }
    static bool IsNone(HDC dc) noexcept { return dc == nullptr; }
    static bool Free(HDC dc) noexcept { return DeleteDC(dc) != FALSE; }
};

// A kernel handle (file, process, thread, event); both nullptr and INVALID_HANDLE_VALUE
// stand for no handle.
using TKernelHandle = TOwnedHandle<TKernelHandleTraits>;
// An open registry key (RegCloseKey). The predefined roots are never given to one.
using TRegKeyHandle = TOwnedHandle<TRegKeyTraits>;
// A loaded library (FreeLibrary).
using TLibraryHandle = TOwnedHandle<TLibraryTraits>;
// An item id list that the shell allocated (CoTaskMemFree).
using TItemIdList = TOwnedHandle<TItemIdListTraits>;

// A memory device context made with CreateCompatibleDC (DeleteDC).
using TMemoryDC = TOwnedHandle<TMemoryDCTraits>;

// A GDI object made by the program: font, bitmap, brush, pen (DeleteObject). It must not
// be selected into a device context when it is freed (TSelectGuard below restores first).
class TGdiObject : public TOwnedHandle<TGdiObjectTraits> {
public:
    using TOwnedHandle::TOwnedHandle;
    // The object as its own kind, e.g. as<HFONT>() for WM_SETFONT.
    template <class H>
    H as() const noexcept
    {
        return static_cast<H>(get());
    }
};

// A COM interface pointer; Release is called once for the reference it holds.
template <class T>
class TComPtr {
public:
    TComPtr() noexcept = default;
    explicit TComPtr(T* pointer) noexcept : p_(pointer) {}
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    TComPtr(TComPtr&& other) noexcept : p_(other.release()) {}
    TComPtr& operator=(TComPtr&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~TComPtr() { reset(); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    T* release() noexcept
    {
        T* pointer = p_;
        p_ = nullptr;
        return pointer;
    }
    void reset(T* pointer = nullptr) noexcept
    {
        T* old = p_;
        p_ = pointer;
        if (old && old != pointer)
            old->Release();
    }
    T** put() noexcept
    {
        reset();
        return &p_;
    }

private:
    T* p_ = nullptr;
};

// A window's device context (GetDC), given back with ReleaseDC to the same window. A
// null window means the screen's context.
class TWindowDC {
public:
    TWindowDC() noexcept = default;
    explicit TWindowDC(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    TWindowDC(TWindowDC&& other) noexcept : window_(other.window_), dc_(other.release()) {}
    TWindowDC& operator=(TWindowDC&& other) noexcept
    {
        if (this != &other) {
            reset();
            window_ = other.window_;
            dc_ = other.release();
        }
        return *this;
    }
    ~TWindowDC() { reset(); }

    HDC get() const noexcept { return dc_; }
    HWND window() const noexcept { return window_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }
    // Gives up the context; the caller releases it with ReleaseDC(window(), dc).
    HDC release() noexcept
    {
        HDC dc = dc_;
        dc_ = nullptr;
        return dc;
    }
    // Releases the context held so far.
    void reset() noexcept
    {
        if (dc_)
            ReleaseDC(window_, dc_);
        dc_ = nullptr;
    }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// Selects an object into a device context and selects the one it replaced back when the
// guard goes out of scope, on every path out of the drawing. Neither copied nor moved:
// it belongs to the scope that draws.
class TSelectGuard {
public:
    TSelectGuard(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(SelectObject(dc, object)) {}
    TSelectGuard(const TSelectGuard&) = delete;
    TSelectGuard& operator=(const TSelectGuard&) = delete;
    ~TSelectGuard()
    {
        if (old_ && old_ != HGDI_ERROR)
            SelectObject(dc_, old_);
    }
    // False when the selection failed (nothing to restore then).
    explicit operator bool() const noexcept { return old_ && old_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ old_;
};
