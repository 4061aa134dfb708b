// Unit tests of the editor's handle owners: each frees its handle exactly once, at the
// end of its scope or at an explicit reset, and gives back what it changed.
#include "forms/owners.h"

#include "e2eDriver.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Checked when compiling: with a copy, two owners would free the same handle.
static_assert(!std::is_copy_constructible<forms::TGdiObject<HFONT>>::value, "owners are not copied");
static_assert(!std::is_copy_constructible<forms::TFileHandle>::value, "owners are not copied");
static_assert(!std::is_copy_constructible<forms::TWindowDC>::value, "owners are not copied");
static_assert(!std::is_copy_constructible<forms::TSelection>::value, "owners are not copied");

// GetHandleInformation fails for a closed handle. The answer holds only until the system gives the
// same value to a new handle, so ask before opening anything else.
bool isOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

// Creates the file when it is missing, but not its folder; in that case the result is
// INVALID_HANDLE_VALUE. Sharing mode 0 keeps others from opening the file while the handle is
// open.
HANDLE openFile(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

TEST(FileHandle, ClosesItsHandleOnceOnResetAndAtTheEnd)
{
    // Declared before the owners, so it is destroyed after them, when no open handle can keep a
    // file from being deleted.
    e2e::TempFolder folder("owners");
    HANDLE first = openFile(folder / "first.txt");
    HANDLE second = openFile(folder / "second.txt");
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    {
        // The inner scope lets the owner's destructor run while the test can still look at the
        // second handle.
        forms::TFileHandle owner(first);
        EXPECT_TRUE(owner.valid());
        EXPECT_EQ(owner.get(), first);
        owner.reset(second);
        EXPECT_FALSE(isOpen(first));
        EXPECT_TRUE(isOpen(second));
        EXPECT_EQ(owner.get(), second);
    }
    EXPECT_FALSE(isOpen(second));
    // A failed open owns nothing.
    forms::TFileHandle failed(openFile(folder / "no such folder\\x.txt"));
    EXPECT_FALSE(failed.valid());
    // A reset of an owner that holds nothing must be harmless and leave it invalid.
    failed.reset();
    EXPECT_FALSE(failed.valid());
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // window.
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { DestroyWindow(window_); }
    HWND window_ = nullptr;
};

TEST_F(WindowTest, WindowDCIsReleasedToItsWindowOnce)
{
    forms::TWindowDC dc(window_);
    ASSERT_NE(dc.get(), nullptr);
    EXPECT_EQ(GetObjectType(dc.get()), static_cast<DWORD>(OBJ_DC));
    // reset reports whether the DC was really released, which makes a second release visible: true
    // the first time, false once the owner is empty.
    EXPECT_TRUE(dc.reset());    // the system took back the DC it gave for this window
    EXPECT_EQ(dc.get(), nullptr);
    EXPECT_FALSE(dc.reset());   // and it is not handed back a second time
}

TEST(Selection, PutsThePreviousObjectBackOnce)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Both fonts are owned outside the selections, as a font must not be deleted while a DC still
    // has it selected.
    forms::TGdiObject<HFONT> font(CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                              DEFAULT_PITCH | FF_DONTCARE, "Arial"));
    forms::TGdiObject<HFONT> other(CreateFontA(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                               DEFAULT_PITCH | FF_DONTCARE, "Arial"));
    // The font a new memory DC starts with; each undo is measured against it.
    HGDIOBJ original = GetCurrentObject(dc, OBJ_FONT);
    {
        forms::TSelection selection(dc, font.get());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font.get());
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), original);

    // The block above tested the undo by the destructor; from here on it is the explicit reset.
    forms::TSelection selection(dc, font.get());
    selection.reset();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), original);
    // Undone once: a later selection stays as it is.
    SelectObject(dc, other.get());
    // With another font selected in between, a reset that restored twice would show up by putting
    // the original in its place.
    selection.reset();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), other.get());
    // Takes the other font out of the DC before its owner deletes it at the end of the test.
    SelectObject(dc, original);
    DeleteDC(dc);
}

}  // namespace
