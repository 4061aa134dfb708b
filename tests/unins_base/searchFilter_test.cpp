// The match filter of the file search on entries of chosen attributes, including bits
// that Wine never reports for real files (FILE_ATTRIBUTE_NORMAL, TEMPORARY and above).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "cvFileFind.h"

namespace {

struct FilterCase {
    DWORD attributes;  // of the entry
    DWORD include;     // as SearchFirst sets it: 0 becomes 63
    DWORD exclude;
    const char* name;
    bool wanted;
};

// The filter decides on the entry in FindData. A wanted entry fills the record and gives
// 0; an unwanted one makes the filter look for the next entry, which fails on a record
// without an open search (ERROR_INVALID_HANDLE), so the result tells the decision.
TEST(SearchMatchTest, IncludeMaskCountsOnlyTheSixDosAttributes)
{
    const FilterCase cases[] = {
        {FILE_ATTRIBUTE_NORMAL, 63, 0, "a.txt", true},  // 63 takes any entry
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE, 0, "a.txt", false},
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL, 0, "a.txt", false},
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY, 0, "a.txt", false},
        {FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_TEMPORARY, 0, "a.txt", false},
        {FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE, 0,
         "a.txt", true},
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE, 0, "a.txt", true},
        {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_ARCHIVE, 0, "a.txt", false},
        {FILE_ATTRIBUTE_ARCHIVE, 63, FILE_ATTRIBUTE_ARCHIVE, "a.txt", false},
        {FILE_ATTRIBUTE_DIRECTORY, 63, 0, ".", false},
        {FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY, 0, "..", false},
    };
    for (const FilterCase& c : cases) {
        TSearchRecEx rec;
        rec.Folder = "C:\\x\\";
        rec.IncludeMask = c.include;
        rec.ExcludeMask = c.exclude;
        rec.FindData.dwFileAttributes = c.attributes;
        std::strcpy(rec.FindData.cFileName, c.name);
        const DWORD result = SearchMatch(rec);
        if (c.wanted) {
            EXPECT_EQ(0u, result) << c.attributes << " " << c.include << "/" << c.exclude;
            EXPECT_EQ(c.attributes, rec.Attributes);
            EXPECT_EQ(std::string("C:\\x\\") + c.name, rec.FullPath);
        } else {
            EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), result)
                << c.attributes << " " << c.include << "/" << c.exclude;
            EXPECT_EQ("", rec.FullPath);
        }
    }
}

}  // namespace
