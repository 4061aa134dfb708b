// File search with masks and attribute filters on a folder of known content.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>

#include "cvFileFind.h"
#include "e2eDriver.h"

using e2e::CurrentFolderScope;
using e2e::TempFolder;
using e2e::writeFile;

namespace {

using Names = std::set<std::string>;

// A folder with a plain, a hidden, a read-only and an attribute-less (NORMAL) file and a
// subfolder with a file of its own.
class FileFindTest : public ::testing::Test {
protected:
    FileFindTest() : dir_("unins-find")
    {
        // The five bytes are what the FileSize check expects. Contents are written before the
        // attributes are set, because a read-only file can no longer be opened for writing.
        writeFile(dir_ / "plain.txt", "12345");
        writeFile(dir_ / "hidden.dat", "");
        writeFile(dir_ / "readonly.txt", "");
        writeFile(dir_ / "normal.bin", "");
        CreateDirectoryA((dir_ / "subdir").c_str(), nullptr);
        writeFile(dir_ / "subdir\\inner.txt", "");
        SetFileAttributesA((dir_ / "plain.txt").c_str(), FILE_ATTRIBUTE_ARCHIVE);
        SetFileAttributesA((dir_ / "hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
        SetFileAttributesA((dir_ / "readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
        // Windows gives a new file the archive bit; setting NORMAL clears it, which leaves a file
        // with none of the six bits of mask 63.
        SetFileAttributesA((dir_ / "normal.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // Every match of the search, by found name; checks FullPath on the way.
    Names search(const std::string& mask, DWORD include, DWORD exclude, DWORD* firstResult = nullptr)
    {
        // A set makes the comparison independent of the order in which the file system lists its
        // entries.
        Names names;
        TSearchRecEx rec;
        DWORD result = SearchFirst(mask, include, exclude, rec);
        // Kept apart because the loop overwrites result; without it a caller could not tell a
        // failed first search from one that ended later.
        if (firstResult)
            *firstResult = result;
        while (result == 0) {
            EXPECT_EQ(rec.Folder + rec.FoundName, rec.FullPath);
            names.insert(rec.FoundName);
            result = SearchNext(rec);
        }
        // Also reached when the first search failed; closing is then a no-op, which
        // FailedFirstSearchIsClosedAlready checks.
        SearchClose(rec);
        return names;
    }

    // The files with the archive bit. A file whose only attribute is NORMAL is passed
    // over by an include mask other than 63; Wine reports the archive bit for every file,
    // so there the attribute-less file is among them.
    Names archived()
    {
        Names names = {"plain.txt", "hidden.dat", "readonly.txt"};
        if (GetFileAttributesA((dir_ / "normal.bin").c_str()) & FILE_ATTRIBUTE_ARCHIVE)
            names.insert("normal.bin");
        return names;
    }

    // The framework builds a new fixture for each test, so a test may change these files without
    // affecting the next one.
    TempFolder dir_;
};

TEST_F(FileFindTest, MasksAndAttributeFilters)
{
    struct Case {
        const char* mask;
        DWORD include;
        DWORD exclude;
        Names expected;
    };
    // An include mask of 0 counts as 63, so the second and third cases expect the same names. One
    // shared bit is enough to be included, as READONLY | HIDDEN finds a file of each kind, and one
    // shared bit is enough to be excluded. Exclude mask 24 is 16 + 8, and its 16 is the directory
    // bit that drops subdir.
    const Case cases[] = {
        {"*", 0, 24, {"plain.txt", "hidden.dat", "readonly.txt", "normal.bin"}},  // files only, as the undo asks
        {"*", 0, 0, {"plain.txt", "hidden.dat", "readonly.txt", "normal.bin", "subdir"}},
        {"*", 63, 0, {"plain.txt", "hidden.dat", "readonly.txt", "normal.bin", "subdir"}},
        {"*.txt", 0, 24, {"plain.txt", "readonly.txt"}},
        {"*", FILE_ATTRIBUTE_DIRECTORY, 0, {"subdir"}},
        {"*", FILE_ATTRIBUTE_HIDDEN, 0, {"hidden.dat"}},
        {"*", 0, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY, {"plain.txt", "normal.bin"}},
        {"*", FILE_ATTRIBUTE_ARCHIVE, 0, archived()},
        {"*", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0, {"hidden.dat", "readonly.txt"}},
        {"?lain.*", 0, 24, {"plain.txt"}},
        {"subdir\\*", 0, 24, {"inner.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, search(dir_ / c.mask, c.include, c.exclude)) << c.mask << " " << c.include << "/" << c.exclude;
}

TEST_F(FileFindTest, DotEntriesNeverComeBack)
{
    // The dot entries are directories, so 16 asks for exactly their kind, while 0 and 63 let
    // everything through; they must be dropped under all three.
    for (DWORD include : {0u, 16u, 63u}) {
        Names names = search(dir_ / "subdir\\*", include, 0);
        EXPECT_EQ(0u, names.count(".")) << include;
        EXPECT_EQ(0u, names.count("..")) << include;
    }
    DWORD first = 0;
    // Only the dot entries can match here, since inner.txt does not start with a dot. The first
    // search itself must therefore fail instead of returning success with an entry that has to be
    // skipped.
    EXPECT_TRUE(search(dir_ / "subdir\\.*", 16, 0, &first).empty());
    EXPECT_NE(0u, first);
}

TEST_F(FileFindTest, MatchFieldsComeFromTheEntry)
{
    // A known last-write time: 2021-06-15 10:20:30 local.
    SYSTEMTIME local{};
    local.wYear = 2021;
    local.wMonth = 6;
    local.wDay = 15;
    local.wHour = 10;
    local.wMinute = 20;
    local.wSecond = 30;
    FILETIME localFile;
    FILETIME utc;
    SystemTimeToFileTime(&local, &localFile);
    // This conversion uses the time zone offset in force now, not the one for June 2021. The
    // expected local time comes back only if the opposite conversion uses the current offset too.
    LocalFileTimeToFileTime(&localFile, &utc);
    // The right to write attributes is all that SetFileTime needs, so the contents and the size of
    // 5 stay untouched.
    HANDLE file = CreateFileA((dir_ / "plain.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    SetFileTime(file, nullptr, nullptr, &utc);
    CloseHandle(file);

    TSearchRecEx rec;
    ASSERT_EQ(0u, SearchFirst(dir_ / "plain.txt", 0, 24, rec));
    EXPECT_EQ(dir_.path() + "\\", rec.Folder);
    EXPECT_EQ("plain.txt", rec.FoundName);
    EXPECT_EQ(dir_ / "plain.txt", rec.FullPath);
    EXPECT_EQ(5u, rec.FileSize);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE), rec.Attributes);
    // A DOS date packs years since 1980, month and day: 41 << 9 is 0x5200, and 6 << 5 with 15 adds
    // 0xCF, giving 0x52CF. The time packs hour, minute and half seconds: 0x5000, 0x280 and 15 give
    // 0x528F. With the date in the high word, DosTime is 0x52CF528F. Seconds have a step of two,
    // so an even value such as 30 loses nothing.
    const WORD dosDate = ((2021 - 1980) << 9) | (6 << 5) | 15;
    const WORD dosTime = (10 << 11) | (20 << 5) | (30 / 2);
    EXPECT_EQ((static_cast<DWORD>(dosDate) << 16) | dosTime, rec.DosTime);
    EXPECT_EQ(24u, rec.ExcludeMask);
    // The search was started with include 0, and the record holds the mask really used.
    EXPECT_EQ(63u, rec.IncludeMask);
    SearchClose(rec);
}

TEST_F(FileFindTest, MaskWithoutFolderGivesBareNames)
{
    CurrentFolderScope inDir(dir_.path());
    TSearchRecEx rec;
    ASSERT_EQ(0u, SearchFirst("plain.*", 0, 24, rec));
    EXPECT_EQ("", rec.Folder);
    EXPECT_EQ("plain.txt", rec.FullPath);
    SearchClose(rec);

    // A drive without a backslash means that drive's current directory, so this search finds the
    // file only when the temp folder is on drive C. The colon belongs to Folder, and no backslash
    // is added, as that would turn the path into one below the root.
    ASSERT_EQ(0u, SearchFirst("C:plain.*", 0, 24, rec));
    EXPECT_EQ("C:", rec.Folder);
    SearchClose(rec);
}

TEST_F(FileFindTest, FailedFirstSearchIsClosedAlready)
{
    TSearchRecEx rec;
    // Only a directory matches, and directories are excluded.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), SearchFirst(dir_ / "sub*", 0, 16, rec));
    EXPECT_EQ(INVALID_HANDLE_VALUE, rec.FindHandle);
    SearchClose(rec);  // does nothing

    const DWORD missingFolder = SearchFirst(dir_ / "nowhere\\*", 0, 0, rec);
    EXPECT_TRUE(missingFolder == ERROR_PATH_NOT_FOUND || missingFolder == ERROR_FILE_NOT_FOUND) << missingFolder;
    EXPECT_EQ(INVALID_HANDLE_VALUE, rec.FindHandle);
    // An existing folder where nothing fits the mask gives ERROR_FILE_NOT_FOUND, whereas entries
    // that fit but are filtered out give ERROR_NO_MORE_FILES as above.
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), SearchFirst(dir_ / "*.none", 0, 0, rec));
}

// Unlike a failed first search, running out of matches later leaves the handle open, so a caller
// whose first search succeeded must close it.
TEST_F(FileFindTest, SearchStaysOpenAfterTheLastMatchUntilClosed)
{
    TSearchRecEx rec;
    ASSERT_EQ(0u, SearchFirst(dir_ / "plain.txt", 0, 0, rec));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), SearchNext(rec));
    EXPECT_NE(INVALID_HANDLE_VALUE, rec.FindHandle);
    SearchClose(rec);
    EXPECT_EQ(INVALID_HANDLE_VALUE, rec.FindHandle);
}

}  // namespace
