// File utilities on real files in temp folders.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "cvFileUtils.h"
#include "e2eDriver.h"
#include "wininitCases.h"

using e2e::CurrentFolderScope;
using e2e::TempFolder;
using e2e::fileExists;
using e2e::readFile;
using e2e::writeFile;

namespace {

TEST(BackslashTest, AddAndStrip)
{
    // The empty string stays empty, as a lone backslash would name the root of the current drive.
    // A path that already ends in a backslash gets no second one.
    const std::pair<const char*, const char*> adds[] = {{"", ""}, {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"a\\b", "a\\b\\"}};
    for (const auto& c : adds)
        EXPECT_EQ(c.second, AddTrailingBackslash(c.first)) << c.first;
    // Exactly one backslash goes, so two at the end leave one. A drive root gets no special
    // treatment: "C:\" becomes "C:", which means the drive's current directory and no longer its
    // root.
    const std::pair<const char*, const char*> strips[] = {
        {"C:\\", "C:"}, {"a\\\\", "a\\"}, {"", ""}, {"abc", "abc"}, {"\\", ""}};
    for (const auto& c : strips)
        EXPECT_EQ(c.second, StripTrailingBackslash(c.first)) << c.first;
}

TEST(DirectoryTest, IsDirectoryTellsFoldersFromFilesAndMissingPaths)
{
    TempFolder dir("unins-isdir");
    writeFile(dir / "file.txt", "x");
    EXPECT_TRUE(IsDirectory(dir.path()));
    // A trailing backslash must not change the answer, since callers may pass folders in either
    // form.
    EXPECT_TRUE(IsDirectory(dir.path() + "\\"));
    EXPECT_FALSE(IsDirectory(dir / "file.txt"));
    EXPECT_FALSE(IsDirectory(dir / "missing"));
    EXPECT_FALSE(IsDirectory(""));
}

TEST(DirectoryTest, MakeDirectoryPathCreatesMissingParentsOuterFirst)
{
    TempFolder dir("unins-mkdir");
    const std::string deep = dir / "outer\\inner\\leaf";
    // The trailing backslash must not lead to an attempt to create a further level with an empty
    // name.
    MakeDirectoryPath(deep + "\\");
    EXPECT_TRUE(IsDirectory(dir / "outer"));
    EXPECT_TRUE(IsDirectory(dir / "outer\\inner"));
    EXPECT_TRUE(IsDirectory(deep));

    // An existing directory, a drive and a drive root do nothing (and do not fail).
    writeFile(deep + "\\keep.txt", "k");
    MakeDirectoryPath(deep);
    // The file inside proves that the existing folder was left in place and not made anew.
    EXPECT_EQ("k", readFile(deep + "\\keep.txt"));
    MakeDirectoryPath("C:");
    MakeDirectoryPath("C:\\");
    MakeDirectoryPath("");
}

TEST(DirectoryTest, RelativePathIsMadeBelowTheCurrentDirectory)
{
    TempFolder dir("unins-mkrel");
    // Locals are destroyed in reverse order, so this scope ends before the temp folder does;
    // Windows does not remove a folder that is a process's current directory.
    CurrentFolderScope inDir(dir.path());
    MakeDirectoryPath("one\\two");
    EXPECT_TRUE(IsDirectory(dir / "one\\two"));
}

TEST(ShortPathTest, ExistingLongNameGetsItsShortFormMissingPathStays)
{
    TempFolder dir("unins-short");
    const std::string longName = dir / "a long file name.text";
    writeFile(longName, "x");
    // Needs a volume that keeps 8.3 names; elsewhere the long name has no other form and the next
    // check fails. The whole path is searched for blanks, so the folders above the file have to be
    // shortened as well.
    const std::string shortName = ShortPathOrSame(longName);
    EXPECT_NE(longName, shortName);
    EXPECT_EQ(std::string::npos, shortName.find(' ')) << shortName;
    // Reading through the short name shows that it leads to the same file.
    EXPECT_EQ("x", readFile(shortName));

    const std::string missing = dir / "no such long file name.text";
    EXPECT_EQ(missing, ShortPathOrSame(missing));
}

TEST(ForceDeleteFileTest, DeletesWhateverTheAttributes)
{
    TempFolder dir("unins-fdel");
    const std::string path = dir / "locked.txt";
    writeFile(path, "x");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // Shows that the attributes really stand in the way, so the success on the next line comes
    // from clearing them.
    EXPECT_FALSE(DeleteFileA(path.c_str())) << "a read-only file should resist a plain delete";
    EXPECT_TRUE(ForceDeleteFile(path));
    EXPECT_FALSE(fileExists(path));
    // The file is gone by now, and a missing file counts as a failure, not as already done. A
    // folder is refused as well and must survive the attempt.
    EXPECT_FALSE(ForceDeleteFile(path));
    EXPECT_FALSE(ForceDeleteFile(dir.path()));
    EXPECT_TRUE(IsDirectory(dir.path()));
}

TEST(ForceDeleteFileTest, FileInUseIsNotDeleted)
{
    TempFolder dir("unins-fdelopen");
    const std::string path = dir / "open.txt";
    writeFile(path, "x");
    // The handle shares reading but not deletion, so a delete fails with a sharing violation
    // whatever the attributes are.
    HANDLE open = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, open);
    EXPECT_FALSE(ForceDeleteFile(path));
    // Closed before the temp folder goes, because the open file would keep the folder from being
    // removed.
    CloseHandle(open);
    EXPECT_TRUE(fileExists(path));
}

// ---- unique names ----

SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms)
{
    // Zeroed first, so the day of the week stays 0 and is not worked out from the date.
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = ms;
    return time;
}

TEST(UniqueNameTest, DayAndTimeCodesForFixedMoments)
{
    struct Case {
        SYSTEMTIME time;
        const char* expected;
    };
    // A name is three base-32 digits for the day and five for the time in hundredths of a second.
    // 12:34:56.789 is 4529678 hundredths, which is 4A7GE; the last millisecond digit is cut off,
    // not rounded. D is the day of the year, and the offset added to it fits the year's last digit
    // times 1461 / 4, rounded down. For 2024 that is 4 * 1461 / 4 = 1461, so 15 March with D = 75
    // gives 1536, or 1G0. For 2023 it is 1095, and 1095 + 60 = 1155 is 143.
    const Case cases[] = {
        {at(2024, 3, 15, 12, 34, 56, 789), "1G04A7GE.bat"},
        {at(2024, 3, 1, 0, 0, 0, 0), "1FI00000.bat"},   // leap year: D = 61
        {at(2023, 3, 1, 0, 0, 0, 0), "14300000.bat"},   // D = 60
        {at(2000, 3, 1, 0, 0, 0, 9), "01T00000.bat"},   // 2000 is a leap year; 9 ms is 0 cs
        {at(2100, 3, 1, 0, 0, 0, 10), "01S00001.bat"},  // 2100 is not
        {at(2020, 1, 1, 0, 0, 0, 0), "00100000.bat"},
        {at(2029, 12, 31, 23, 59, 59, 999), "3I487LFV.bat"},  // largest day and time codes
    };
    // The largest values still fit their digits: 2029-12-31 is 3287 + 365 = 3652, or 3I4, and the
    // last hundredth of a day is 8639999, or 87LFV. Since only the last digit of the year counts,
    // day codes repeat after ten years.
    for (const Case& c : cases) {
        const std::string name = UniqueNameForTime(c.time, ".bat");
        EXPECT_EQ(c.expected, name) << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay;
    }
    EXPECT_EQ("1G04A7GE", UniqueNameForTime(at(2024, 3, 15, 12, 34, 56, 789), ""));
}

TEST(UniqueNameTest, TakenNamesAreSkippedUntilTheClockMovesOn)
{
    TempFolder dir("unins-unique");
    // In hundredths the four readings end in 78, 78, 79 and 80. The first two give the same taken
    // name, the third gives another taken name, and the fourth is free.
    std::vector<SYSTEMTIME> ticks = {at(2024, 3, 15, 12, 34, 56, 789), at(2024, 3, 15, 12, 34, 56, 789),
                                     at(2024, 3, 15, 12, 34, 56, 799), at(2024, 3, 15, 12, 34, 56, 809)};
    const std::string taken1 = UniqueNameForTime(ticks[0], ".bat");
    const std::string taken2 = UniqueNameForTime(ticks[2], ".bat");
    writeFile(dir / taken1, "file");
    // A folder blocks a name just as a file does, so the check for a free name must not look at
    // files alone.
    CreateDirectoryA((dir / taken2).c_str(), nullptr);
    size_t calls = 0;
    // The clock is read anew for each try, and the vector has no fifth entry, so the search must
    // end by the fourth reading. The folder only serves to look for taken names; the result is the
    // bare name.
    const std::string name = MakeUniqueFileNameWith(dir.path() + "\\", ".bat", [&] { return ticks[calls++]; });
    EXPECT_EQ(UniqueNameForTime(ticks[3], ".bat"), name);
    EXPECT_EQ(4u, calls);
}

TEST(UniqueNameTest, RealClockGivesEightCharactersAndAFreeName)
{
    TempFolder dir("unins-uniqnow");
    const std::string name = MakeUniqueFileName(dir.path(), ".tmp");
    // Eight code characters and the four of ".tmp". Here the folder comes without a trailing
    // backslash, in the test above with one; both forms have to work.
    ASSERT_EQ(12u, name.size()) << name;
    EXPECT_EQ(".tmp", name.substr(8));
    // The base-32 digits run from 0 to 9 and then from A to V, so W to Z must not turn up.
    for (char c : name.substr(0, 8))
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'V')) << name;
    EXPECT_FALSE(fileExists(dir / name));
}

// ---- the "wininit.ini" rewrite on a file of our own ----

const char kEntry[] = "NUL=C:\\NEW.TXT";

TEST(WininitRewriteTest, EntryBecomesTheLastLineOfTheFirstRenameSection)
{
    for (const WininitCase& c : wininitCases(kEntry)) {
        TempFolder dir("unins-wininit");
        const std::string ini = dir / "wininit.ini";
        // A case without an old file leaves the ini missing, and the rewrite then has to create
        // it.
        if (c.hasOld)
            writeFile(ini, c.old);
        ScheduleDeleteInWininit(ini, kEntry);
        EXPECT_EQ(c.expected, readFile(ini)) << c.what;
        // The rewrite moves the old file to this name while it works; after success nothing of it
        // may remain.
        EXPECT_FALSE(fileExists(dir / "wininit.bak")) << c.what;
    }
}

TEST(WininitRewriteTest, TwoFilesInARowStandInCallOrder)
{
    TempFolder dir("unins-wininit2");
    const std::string ini = dir / "wininit.ini";
    writeFile(ini, "[Rename]\r\nNUL=C:\\A\r\n\r\n[x]\r\n");
    ScheduleDeleteInWininit(ini, "NUL=C:\\ONE");
    ScheduleDeleteInWininit(ini, "NUL=C:\\TWO");
    // Each new entry goes behind the existing ones but before the blank line that ends the
    // section, so the blank line and the next section keep their places.
    EXPECT_EQ("[Rename]\r\nNUL=C:\\A\r\nNUL=C:\\ONE\r\nNUL=C:\\TWO\r\n\r\n[x]\r\n", readFile(ini));
}

TEST(InOutErrorTest, TheRunTimesTextAndTheCodeOfTheFailure)
{
    struct Case {
        DWORD code;
        const char* detail;
        DWORD expectedCode;
        const char* expectedText;
    };
    // The detail follows a colon only when there is one. Code 0 becomes ERROR_GEN_FAILURE, which
    // is 31, so that an error object does not claim success.
    const Case cases[] = {
        {ERROR_ACCESS_DENIED, "", 5, "I/O error 5"},
        {ERROR_WRITE_FAULT, "cannot write C:\\w.ini", 29, "I/O error 29: cannot write C:\\w.ini"},
        {ERROR_SUCCESS, "", ERROR_GEN_FAILURE, "I/O error 31"},   // a failure without a code
    };
    for (const Case& c : cases) {
        EInOutError error = InOutError(c.code, c.detail);
        EXPECT_EQ(c.expectedCode, error.code()) << c.expectedText;
        EXPECT_STREQ(c.expectedText, error.what());
    }
    // A caller's own text replaces the "I/O error" wording entirely, but code 0 is replaced in the
    // same way.
    EInOutError own = InOutErrorWithText(ERROR_SUCCESS, "Cannot open file C:\\x.ini");
    EXPECT_EQ(static_cast<DWORD>(ERROR_GEN_FAILURE), own.code());
    EXPECT_STREQ("Cannot open file C:\\x.ini", own.what());
}

TEST(WininitRewriteTest, AFailedStepPutsTheOldFileBackWhole)
{
    // The blanks around shell=x show whether the old file comes back byte for byte or only as
    // rewritten lines.
    const std::string old = "[Boot]\r\n  shell=x  \r\n[Rename]\r\nNUL=C:\\A\r\n";
    const TWininitStep steps[] = {TWininitStep::MoveToBackup, TWininitStep::CreateNew, TWininitStep::ReadBackup,
                                  TWininitStep::WriteNew, TWininitStep::CloseNew};
    for (TWininitStep failing : steps) {
        TempFolder dir("unins-wininitfail");
        const std::string ini = dir / "wininit.ini";
        writeFile(ini, old);
        bool reached = false;
        // The rewrite reports its steps to the observer, and an exception thrown from it stands
        // for a failure of that step. The last error is set as well, as a real failed call would
        // leave it.
        auto observer = [&](TWininitStep step) {
            if (step == failing) {
                reached = true;
                SetLastError(ERROR_WRITE_FAULT);
                throw EInOutError(ERROR_WRITE_FAULT, "simulated");
            }
        };
        EXPECT_THROW(ScheduleDeleteInWininit(ini, kEntry, observer), EInOutError) << static_cast<int>(failing);
        // An EInOutError from some other cause would satisfy the check above; this flag proves
        // that the chosen step was really reported.
        EXPECT_TRUE(reached) << static_cast<int>(failing);
        EXPECT_EQ(old, readFile(ini)) << static_cast<int>(failing);
        EXPECT_FALSE(fileExists(dir / "wininit.bak")) << static_cast<int>(failing);
    }
}

TEST(WininitRewriteTest, AFailedStepWithoutOldFileLeavesNoPartialFile)
{
    // The two backup steps are left out because there is no old file to move away or read back.
    // With nothing to restore, undoing means that no ini file exists afterwards.
    for (TWininitStep failing : {TWininitStep::CreateNew, TWininitStep::WriteNew, TWininitStep::CloseNew}) {
        TempFolder dir("unins-wininitnew");
        const std::string ini = dir / "wininit.ini";
        auto observer = [&](TWininitStep step) {
            if (step == failing)
                throw EInOutError(ERROR_WRITE_FAULT, "simulated");
        };
        EXPECT_THROW(ScheduleDeleteInWininit(ini, kEntry, observer), EInOutError);
        EXPECT_FALSE(fileExists(ini)) << static_cast<int>(failing);
    }
}

TEST(WininitRewriteTest, BackupNameThatCannotBeClearedStopsBeforeTouchingTheOldFile)
{
    TempFolder dir("unins-wininitbak");
    const std::string ini = dir / "wininit.ini";
    const std::string old = "[Rename]\r\nNUL=C:\\A\r\n";
    writeFile(ini, old);
    // A folder in the backup's place can be neither deleted nor replaced by the move.
    CreateDirectoryA((dir / "wininit.bak").c_str(), nullptr);
    // With a file inside, the folder also withstands a plain directory removal.
    writeFile(dir / "wininit.bak\\inside.txt", "x");
    // Caught by hand and not with EXPECT_THROW, because the code needs a look too: a failure must
    // not carry 0.
    try {
        ScheduleDeleteInWininit(ini, kEntry);
        ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& error) {
        EXPECT_NE(0u, error.code());
    }
    // The old file must be whole under its own name, since the failure comes before anything has
    // moved.
    EXPECT_EQ(old, readFile(ini));
    EXPECT_TRUE(fileExists(dir / "wininit.bak\\inside.txt"));
}

TEST(WininitRewriteTest, AnOlderBackupIsNeverTakenForTheOldFile)
{
    TempFolder dir("unins-wininitstale");
    const std::string ini = dir / "wininit.ini";
    writeFile(dir / "wininit.bak", "[Rename]\r\nNUL=C:\\STALE\r\n");
    ScheduleDeleteInWininit(ini, kEntry);
    // With no ini file there are no old lines to keep, so the STALE entry from the leftover backup
    // must not slip into the new file.
    EXPECT_EQ("[Rename]\r\nNUL=C:\\NEW.TXT\r\n", readFile(ini));
    EXPECT_FALSE(fileExists(dir / "wininit.bak"));

    // The same when the stale backup cannot even be removed.
    TempFolder dir2("unins-wininitstale");
    const std::string ini2 = dir2 / "wininit.ini";
    CreateDirectoryA((dir2 / "wininit.bak").c_str(), nullptr);
    writeFile(dir2 / "wininit.bak\\x", "[Rename]\r\nNUL=C:\\STALE\r\n");
    // The blocked backup name stops the rewrite in the test above, but here no old file has to
    // move there, so the call must succeed.
    ScheduleDeleteInWininit(ini2, kEntry);
    EXPECT_EQ("[Rename]\r\nNUL=C:\\NEW.TXT\r\n", readFile(ini2));
}

TEST(WininitRewriteTest, EntryNamesTheShortPath)
{
    TempFolder dir("unins-wininitentry");
    const std::string file = dir / "a long file name.text";
    writeFile(file, "x");
    // The file has to exist already, as a missing path has no short form and would keep its
    // blanks.
    const std::string entry = WininitDeleteEntry(file);
    ASSERT_EQ("NUL=", entry.substr(0, 4));
    EXPECT_EQ(std::string::npos, entry.find(' ')) << entry;
    // Skipping the four characters of "NUL=" leaves a path that must lead to the same file.
    EXPECT_EQ("x", readFile(entry.substr(4)));
}

// ---- deletion at restart on the NT family: the rename the system records ----

// The pending renames whose source names a path of the folder.
std::vector<std::string> pendingRenamesIn(const std::string& folder)
{
    std::vector<std::string> found;
    const std::vector<std::string> all = e2e::pendingRenameEntries();
    // The list alternates source and target, so the loop takes two at a time, and the bound i + 1
    // keeps a lone last entry from being read past the end. The folder is looked for anywhere in
    // the source, because the system puts a prefix before the path.
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
        if (all[i].find(folder) != std::string::npos)
            found.push_back(all[i] + " -> \"" + all[i + 1] + "\"");
    }
    return found;
}

TEST(DeleteFileOnRebootTest, NtRecordsThePendingDeletionOfTheFullPath)
{
    OSVERSIONINFOA info{};
    // GetVersionExA fails unless the size is filled in beforehand.
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), info.dwPlatformId);

    TempFolder dir("unins-reboot");
    // The pending renames are kept by the system and outlive the process, so this test's entries
    // must not stay behind. Recording one needs administrator rights.
    e2e::PendingRenamesOf cleanup(dir.path());
    writeFile(dir / "victim.txt", "x");
    {
        CurrentFolderScope inDir(dir.path());
        DeleteFileOnReboot("victim.txt");  // relative: made full against the current directory
    }
    // A deletion is the source name followed by an empty target name.
    const std::vector<std::string> expected{"\\??\\" + (dir / "victim.txt") + " -> \"\""};
    // Comparing the whole list also catches an entry recorded twice.
    EXPECT_EQ(expected, pendingRenamesIn(dir.path()));
    EXPECT_TRUE(fileExists(dir / "victim.txt"));  // nothing happens before the restart
}

TEST(DeleteFileOnRebootTest, MissingFileOrDirectoryRecordsNothing)
{
    TempFolder dir("unins-rebootnone");
    e2e::PendingRenamesOf cleanup(dir.path());
    CreateDirectoryA((dir / "folder").c_str(), nullptr);
    // A missing file and an existing folder are both passed over quietly: no exception, and
    // nothing left for the restart.
    DeleteFileOnReboot(dir / "missing.txt");
    DeleteFileOnReboot(dir / "folder");
    EXPECT_EQ(std::vector<std::string>{}, pendingRenamesIn(dir.path()));
}

TEST(FullPathTest, RelativeAndDottedPathsAreMadeAbsolute)
{
    TempFolder dir("unins-fullpath");
    CurrentFolderScope inDir(dir.path());
    // The dots are resolved in the text alone: neither sub nor C:\a has to exist.
    const std::pair<std::string, std::string> cases[] = {
        {"name.txt", dir / "name.txt"},
        {"sub\\..\\.\\name.txt", dir / "name.txt"},
        {"C:\\a\\.\\b\\..\\c.txt", "C:\\a\\c.txt"},
        {"", ""},  // no path: the system gives none, so the text stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, FullPathOrSame(c.first)) << c.first;
}

}  // namespace
