// The kernel handle owner and the directory part of paths.
#include "cvFileUtils.h"

#include "e2eDriver.h"

#include <gtest/gtest.h>

namespace {

HANDLE openExclusive(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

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
    EXPECT_FALSE(again.valid());
    again.reset(openExclusive(path));
    EXPECT_TRUE(again.valid()) << "reset closed the first handle";
    EXPECT_TRUE(again.Close());
    EXPECT_FALSE(again.valid());
    EXPECT_TRUE(again.Close()) << "nothing held: nothing to fail";
}

TEST(KernelHandle, NoHandleEitherWay)
{
    EXPECT_FALSE(TKernelHandle().valid());
    EXPECT_FALSE(TKernelHandle(INVALID_HANDLE_VALUE).valid());
    TKernelHandle none(INVALID_HANDLE_VALUE);
    EXPECT_TRUE(none.Close());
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
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryPart(c.path), c.folder) << c.path;
}
