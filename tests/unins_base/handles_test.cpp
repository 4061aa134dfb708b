// The handle owners and the directory part of paths.
#include "cvFileUtils.h"
#include "cvHandles.h"

#include "e2eDriver.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <map>
#include <utility>

namespace {

// Share mode 0 refuses every other open of the path while this handle lives, so whether a second
// call succeeds shows whether the first handle has been closed.
HANDLE openExclusive(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Asking for the flags fails on a closed handle, and that failure is the answer; the flags
// themselves are dropped. The system may reuse handle values, so open nothing between the close
// and this check.
bool kernelHandleIsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

// Handles that are plain numbers; the traits count how often each one is freed.
struct TCountedTraits {
    using THandle = int;
    // One map serves all owners in the process, so counts outlive a test unless it clears them.
    static std::map<int, int>& frees()
    {
        static std::map<int, int> counts;
        return counts;
    }
    static int None() noexcept { return 0; }
    // Only 0 means empty. A negative number counts as held, which lets -9 reach Free and fail
    // there.
    static bool IsNone(int handle) noexcept { return handle == 0; }
    static bool Free(int handle) noexcept
    {
        // Counted before the result is known, so a failed free shows up as well: Free(-9) leaves a
        // count of 1 and returns false.
        ++frees()[handle];
        return handle > 0;   // a negative handle stands for one the system fails to free
    }
};
using TCounted = TOwnedHandle<TCountedTraits>;

// The map's subscript adds a zero entry for a handle not seen yet, so a handle that was never
// freed reads 0.
int freesOf(int handle) { return TCountedTraits::frees()[handle]; }

// A COM object that counts its references.
class TCountedUnknown : public IUnknown {
public:
    // The first reference belongs to the test itself. Release only counts down and deletes
    // nothing, because the object lives on the stack and must stay readable after its owners are
    // gone.
    ULONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

// Counts, while it lives, how often each block of the task allocator is freed.
class TTaskMemoryFrees : public IMallocSpy {
public:
    // COM takes one spy at a time, so registration can fail. The result is kept so that the
    // destructor revokes only a spy that this object registered.
    TTaskMemoryFrees() { registered_ = SUCCEEDED(CoRegisterMallocSpy(this)); }
    // COM holds the address of this very object, so a copy would be a spy that nobody registered
    // but that would still revoke on destruction.
    TTaskMemoryFrees(const TTaskMemoryFrees&) = delete;
    TTaskMemoryFrees& operator=(const TTaskMemoryFrees&) = delete;
    ~TTaskMemoryFrees()
    {
        if (registered_)
            CoRevokeMallocSpy();
    }
    // Counts go by address and add up over the spy's life. An address that the allocator hands out
    // twice carries its old count along, so callers compare with a count taken earlier.
    int of(void* block) const
    {
        const auto found = frees_.find(block);
        return found == frees_.end() ? 0 : found->second;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id == IID_IUnknown || id == IID_IMallocSpy) {
            *object = static_cast<IMallocSpy*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The spy lives on the test's stack: references are not counted.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The hooks that follow pass their arguments or results through unchanged, so the allocator
    // behaves as it would without a spy.
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
    void* STDMETHODCALLTYPE PostAlloc(void* block) override { return block; }
    // Called before the block is freed; the returned pointer is what the allocator then frees.
    // Freeing null is legal and frees nothing, so it is not counted.
    void* STDMETHODCALLTYPE PreFree(void* block, BOOL) override
    {
        if (block)
            ++frees_[block];
        return block;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    // The return value is the size to ask for, so the block has to travel back through newRequest.
    // A reallocation is not counted as a free, even when the block moves.
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** newRequest, BOOL) override
    {
        *newRequest = block;
        return size;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
    void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}

private:
    bool registered_ = false;
    std::map<void*, int> frees_;
};

// A hidden top-level window of this thread, destroyed at the end.
class TPlainWindow {
public:
    TPlainWindow()
    {
        // The zeroed style leaves out CS_OWNDC and CS_CLASSDC, so GetDC hands out common contexts.
        // The WindowDC test needs this, since ReleaseDC has no effect on class or private ones.
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "HandlesTestWindow";
        RegisterClassA(&windowClass);  // fails harmlessly when registered before
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    }
    TPlainWindow(const TPlainWindow&) = delete;
    TPlainWindow& operator=(const TPlainWindow&) = delete;
    ~TPlainWindow() { DestroyWindow(window_); }
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

}  // namespace

TEST(OwnedHandle, FreesEachHandleOnceWhereverItsOwnershipGoes)
{
    // The counts are shared by the whole process, so a repeated run in it would otherwise start
    // with the old ones.
    TCountedTraits::frees().clear();
    {
        TCounted first(1);
        TCounted second(std::move(first));
        EXPECT_FALSE(first) << "moved-from owner holds nothing";
        EXPECT_EQ(second.get(), 1);
        TCounted third(3);
        third = std::move(second);   // 3 is freed, 1 moves on
        EXPECT_EQ(freesOf(3), 1);
        EXPECT_EQ(third.get(), 1);
        // An assignment that freed its old handle before looking at the source would free 1 here
        // and go on holding it; the count of 0 below rules that out.
        third = std::move(third);    // a move onto itself keeps the handle
        EXPECT_EQ(third.get(), 1);
        EXPECT_EQ(freesOf(1), 0);
    }
    EXPECT_EQ(freesOf(1), 1) << "freed once, by the last owner";
    EXPECT_EQ(freesOf(3), 1);

    {
        TCounted given(5);
        EXPECT_EQ(given.release(), 5);
        EXPECT_FALSE(given);
    }
    EXPECT_EQ(freesOf(5), 0) << "a released handle is the caller's";

    {
        TCounted held(6);
        // Freeing the old handle here would leave the owner with a number that is already freed,
        // and its next free would be the second.
        held.reset(6);                 // the same handle: nothing to free
        EXPECT_EQ(freesOf(6), 0);
        held.reset(7);
        EXPECT_EQ(freesOf(6), 1);
        *held.put() = 8;               // put frees 7 and takes what the call writes
        EXPECT_EQ(freesOf(7), 1);
        // Close passes on what Free returns: 8 is positive, so true. It also empties the owner,
        // which is why the count of 8 is still 1 after the next Close and the end of the scope.
        EXPECT_TRUE(held.Close());
        EXPECT_EQ(freesOf(8), 1);
        EXPECT_TRUE(held.Close()) << "nothing held: nothing to fail";
        // -9 is held but cannot be freed. Close still empties the owner, so the destructor has
        // nothing left and the count stays at 1.
        held.reset(-9);
        EXPECT_FALSE(held.Close()) << "the system's failure is reported";
        EXPECT_FALSE(held);
    }
    EXPECT_EQ(freesOf(8), 1);
    EXPECT_EQ(freesOf(-9), 1) << "a failed free is not tried again";
}

TEST(KernelHandle, ClosesWhatItHoldsOnceAndOnEveryWayOut)
{
    e2e::TempFolder folder("vlm-handles");
    const std::string path = folder / "f.txt";
    e2e::writeFile(path, "x");
    {
        TKernelHandle file(openExclusive(path));
        ASSERT_TRUE(file.valid());
        EXPECT_EQ(openExclusive(path), INVALID_HANDLE_VALUE) << "the file is held open";
    }
    TKernelHandle again(openExclusive(path));
    ASSERT_TRUE(again.valid()) << "the owner closed the file at the end of its scope";

    // reset closes the old handle before it takes the new one.
    again.reset(openExclusive(path) /* fails: still held */);
    // The argument is evaluated before reset runs, so the old handle still blocks the file and the
    // open yields INVALID_HANDLE_VALUE. reset then closes the old handle and is left empty, which
    // lets the next open succeed.
    EXPECT_FALSE(again.valid());
    again.reset(openExclusive(path));
    EXPECT_TRUE(again.valid()) << "reset closed the first handle";
    EXPECT_TRUE(again.Close());
    EXPECT_FALSE(again.valid());
    EXPECT_TRUE(again.Close()) << "nothing held: nothing to fail";
}

TEST(KernelHandle, NoHandleEitherWay)
{
    // Win32 has two values for failure: CreateEventA returns null and CreateFileA returns
    // INVALID_HANDLE_VALUE. The owner has to read as empty for both.
    EXPECT_FALSE(TKernelHandle().valid());
    EXPECT_FALSE(TKernelHandle(INVALID_HANDLE_VALUE).valid());
    EXPECT_FALSE(static_cast<bool>(TKernelHandle(INVALID_HANDLE_VALUE)));
    TKernelHandle none(INVALID_HANDLE_VALUE);
    EXPECT_TRUE(none.Close());
}

TEST(KernelHandle, MovedOwnerClosesTheHandleOnceReleasedOneNever)
{
    // The raw value is kept beside the owner so that the handle can still be probed once no owner
    // is left.
    HANDLE raw = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(raw != nullptr);
    {
        TKernelHandle first(raw);
        TKernelHandle second(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_TRUE(kernelHandleIsOpen(raw));
    }
    EXPECT_FALSE(kernelHandleIsOpen(raw));

    HANDLE kept = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        TKernelHandle owner(kept);
        EXPECT_EQ(owner.release(), kept);
    }
    EXPECT_TRUE(kernelHandleIsOpen(kept));
    // release made the test responsible for the event, so it has to be closed by hand.
    CloseHandle(kept);
}

TEST(RegKeyHandle, ClosesTheKeyOnceAtTheEndOfItsLastOwner)
{
    const char subKey[] = "Software\\Vellumark-test\\handles";
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, subKey, &raw), ERROR_SUCCESS);
    {
        TRegKeyHandle first(raw);
        TRegKeyHandle second;
        // Here the owner is move-assigned into an empty one, where the other handle tests mostly
        // move-construct.
        second = std::move(first);
        EXPECT_FALSE(first);
        // With every output left null the call returns no data and serves as a probe: it succeeds
        // on an open key and gives ERROR_INVALID_HANDLE after the close.
        EXPECT_EQ(RegQueryInfoKeyA(second.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(RegQueryInfoKeyA(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_INVALID_HANDLE);
    // The subkey goes first, because RegDeleteKeyA does not delete a key that still has subkeys.
    RegDeleteKeyA(HKEY_CURRENT_USER, subKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vellumark-test");
}

TEST(LibraryHandle, FreesTheLibraryItLoaded)
{
    // A system library that nothing else of this program loads.
    const char name[] = "msimg32.dll";
    // The loader counts references per module. Were the library loaded already, it would stay
    // after the owner's free and the last check could not tell whether that free took place.
    ASSERT_EQ(GetModuleHandleA(name), nullptr);
    {
        TLibraryHandle first(LoadLibraryA(name));
        ASSERT_TRUE(first);
        TLibraryHandle second(std::move(first));
        EXPECT_FALSE(first);
        // GetModuleHandleA adds no reference, so looking does not keep the library loaded.
        EXPECT_EQ(GetModuleHandleA(name), second.get());
    }
    EXPECT_EQ(GetModuleHandleA(name), nullptr);
}

TEST(ComPtr, ReleasesItsOneReferenceOnce)
{
    TCountedUnknown object;
    object.AddRef();   // the owner's reference
    {
        // The pointer takes over the reference added above without adding its own. The count runs
        // 2 here, 3 after AddRef, 2 after Release and 1 at the end of the scope.
        TComPtr<IUnknown> first(&object);
        TComPtr<IUnknown> second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second->AddRef(), 3u);
        second->Release();
        EXPECT_EQ(object.references, 2u);
    }
    EXPECT_EQ(object.references, 1u) << "released once";
    {
        TComPtr<IUnknown> given;
        *given.put() = &object;
        // The reference for the pointer written through put: the count goes from 1 to 2, and stays
        // there because release hands the pointer out without calling Release.
        object.AddRef();
        EXPECT_EQ(given.release(), &object);
    }
    EXPECT_EQ(object.references, 2u) << "a released pointer keeps its reference";
}

TEST(ItemIdList, MovedListStaysUsableAndIsFreedOnce)
{
    // Declared before the lists, so it watches their allocation and is destroyed after them.
    TTaskMemoryFrees frees;
    LPITEMIDLIST raw = nullptr;
    int before = 0;
    {
        TItemIdList first;
        ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_WINDOWS, first.put())));
        raw = first.get();
        // The shell's own blocks freed before may have had the same address.
        before = frees.of(raw);
        TItemIdList second(std::move(first));
        EXPECT_FALSE(first);
        char path[MAX_PATH] = "";
        EXPECT_TRUE(SHGetPathFromIDListA(second.get(), path));
        EXPECT_STRNE(path, "");
        EXPECT_EQ(before, frees.of(raw)) << "freed while its owner still holds it";
    }
    EXPECT_EQ(before + 1, frees.of(raw)) << "the last owner frees the list once";

    TItemIdList kept;
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_WINDOWS, kept.put())));
    LPITEMIDLIST given = kept.release();
    before = frees.of(given);
    kept.reset();
    EXPECT_EQ(before, frees.of(given)) << "a released list is the caller's";
    // The shell allocates item lists with the task allocator, so the released list has to go back
    // there.
    CoTaskMemFree(given);
}

TEST(GdiObject, DeletesTheObjectOnce)
{
    HFONT raw = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_TRUE(raw != nullptr);
    {
        TGdiObject first(raw);
        TGdiObject second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.as<HFONT>(), raw);
        // GetObjectType returns 0 for a handle that is not a live GDI object, so the same call
        // shows the font alive here and gone after the scope.
        EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_FONT));
    }
    EXPECT_EQ(GetObjectType(raw), 0u) << "deleted at the end of the last owner";
}

TEST(MemoryDC, DeletesTheContextOnce)
{
    // A memory context comes from CreateCompatibleDC and ends with DeleteDC, unlike a window's
    // context, which is given back with ReleaseDC.
    HDC raw = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(raw != nullptr);
    {
        TMemoryDC first(raw);
        TMemoryDC second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_MEMDC));
    }
    EXPECT_EQ(GetObjectType(raw), 0u) << "deleted at the end of the last owner";
}

TEST(DrawingGuards, SelectionIsUndoneBeforeTheContextGoes)
{
    // Declared before the contexts and so destroyed after them: GDI does not delete a font that is
    // still selected into a context.
    TGdiObject font(CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
    TWindowDC screen(nullptr);
    ASSERT_TRUE(screen);
    const HGDIOBJ before = GetCurrentObject(screen.get(), OBJ_FONT);
    {
        TSelectGuard selected(screen.get(), font.get());
        EXPECT_TRUE(selected);
        EXPECT_EQ(GetCurrentObject(screen.get(), OBJ_FONT), font.get());
    }
    EXPECT_EQ(GetCurrentObject(screen.get(), OBJ_FONT), before);

    TWindowDC moved(std::move(screen));
    EXPECT_FALSE(screen);
    EXPECT_TRUE(moved);
    // A null window stands for the whole screen, so window() can be null while the owner holds a
    // context; only the owner's own truth value tells whether it is empty.
    EXPECT_EQ(moved.window(), nullptr);
    {
        TSelectGuard failed(nullptr, font.get());
        EXPECT_FALSE(failed) << "no context: nothing selected, nothing to restore";
    }
}

// A common device context that has been given back cannot be given back again: ReleaseDC
// answers 0 for it (and 1, releasing it, for one still held).
TEST(WindowDC, GivesTheContextBackOnceToItsWindow)
{
    TPlainWindow first;
    TPlainWindow other;
    HDC raw = nullptr;
    {
        TWindowDC owner(first.get());
        ASSERT_TRUE(owner);
        raw = owner.get();
        TWindowDC moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.window(), first.get());
        EXPECT_EQ(WindowFromDC(raw), first.get());
    }
    // This call is the probe itself: had the owner kept the context, it would release it and
    // answer 1.
    EXPECT_EQ(0, ReleaseDC(first.get(), raw)) << "the last owner did not give the context back";

    TWindowDC target(first.get());
    HDC replaced = target.get();
    // ReleaseDC needs the window that the context came from, so the assignment has to give the old
    // context back to the first window before it takes over the other window along with its
    // context.
    target = TWindowDC(other.get());
    EXPECT_EQ(target.window(), other.get());
    EXPECT_EQ(0, ReleaseDC(first.get(), replaced)) << "the assignment kept the context it replaced";
    HDC now = target.get();
    target.reset();
    EXPECT_FALSE(target);
    EXPECT_EQ(0, ReleaseDC(other.get(), now)) << "reset did not give the context back";

    TWindowDC given(first.get());
    HDC mine = given.release();
    given.reset();
    EXPECT_EQ(1, ReleaseDC(first.get(), mine)) << "a released context is the caller's";
}

TEST(DirectoryPart, UpToTheLastBackslashOrColon)
{
    const struct { const char* path; const char* folder; } cases[] = {
        {"C:\\a\\b.txt", "C:\\a\\"},
        {"C:\\a\\", "C:\\a\\"},
        {"C:x.txt", "C:"},
        {"C:", "C:"},
        {"name.txt", ""},
        {"", ""},
        {"\\\\server\\share\\f", "\\\\server\\share\\"},
        {"C:\\*.log", "C:\\"},
    };
    // The separator itself is kept. In "C:\\a\\b.txt" the last backslash is at index 4, so five
    // characters remain; "C:x.txt" has only the colon at index 1, which leaves "C:"; "name.txt"
    // has neither and gives an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryPart(c.path), c.folder) << c.path;
}
