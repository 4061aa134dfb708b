// Deletion at the next restart as the Windows 9x family does it: this program runs with
// the Windows 98 version setting for its own name (made by the test setup), so the
// real "wininit.ini" of the Windows folder is rewritten. Whatever was there before is
// put back at the end.
#include <gtest/gtest.h>

#include <windows.h>

#include "cvFileUtils.h"
#include "cvUtils.h"
#include "e2eDriver.h"
#include "wininitCases.h"

using e2e::TempFolder;
using e2e::fileExists;
using e2e::readFile;
using e2e::removeTree;
using e2e::writeFile;

namespace {

std::string wininitPath() { return AddTrailingBackslash(WindowsFolder()) + "wininit.ini"; }
std::string backupPath() { return AddTrailingBackslash(WindowsFolder()) + "wininit.bak"; }

// Keeps the Windows folder's "wininit.ini" as it was, and removes what a test leaves.
class Wininit9xTest : public ::testing::Test {
protected:
    Wininit9xTest() : hadFile_(fileExists(wininitPath())), saved_(hadFile_ ? readFile(wininitPath()) : "") {}
    ~Wininit9xTest() override
    {
        removeTree(backupPath());
        ForceDeleteFile(backupPath());
        if (hadFile_)
            writeFile(wininitPath(), saved_);
        else
            ForceDeleteFile(wininitPath());
    }

    void SetUp() override
    {
        ASSERT_EQ(1, static_cast<int>(OSVersion.Kind == 2)) << "not run as Windows 98: " << OSVersion.Text;
        ForceDeleteFile(wininitPath());
    }

    bool hadFile_;
    std::string saved_;
};

// The setup's version setting "win98" stands for platform 1 (the 9x family), version 4.10.
TEST_F(Wininit9xTest, SystemIsDescribedAsTheSettingSays)
{
    for (const TOSVersion& v : {QueryOSVersion(), OSVersion}) {
        EXPECT_EQ(2, v.Kind) << v.Text;
        EXPECT_EQ(4, v.Major);
        EXPECT_EQ(10, v.Minor);
        EXPECT_EQ("4.10", v.VersionText);
        EXPECT_EQ(0u, v.Text.find("Windows 98 4.10.")) << v.Text;
    }
    EXPECT_FALSE(IsNtFamily());
}

TEST_F(Wininit9xTest, NewEntryStandsWhereEachLayoutWantsIt)
{
    TempFolder dir("unins-9x");
    const std::string file = dir / "file in use.dll";
    writeFile(file, "x");
    const std::string entry = "NUL=" + ShortPathOrSame(file);
    EXPECT_EQ(std::string::npos, entry.find(' ')) << "the entry names the short path: " << entry;
    for (const WininitCase& c : wininitCases(entry)) {
        ForceDeleteFile(wininitPath());
        if (c.hasOld)
            writeFile(wininitPath(), c.old);
        DeleteFileOnReboot(file);
        EXPECT_EQ(c.expected, readFile(wininitPath())) << c.what;
        EXPECT_FALSE(fileExists(backupPath())) << c.what;
    }
    EXPECT_TRUE(fileExists(file));
}

TEST_F(Wininit9xTest, TwoFilesInARowStandInCallOrder)
{
    TempFolder dir("unins-9x2");
    writeFile(dir / "one.dll", "1");
    writeFile(dir / "two.dll", "2");
    writeFile(wininitPath(), "[Rename]\r\nNUL=C:\\OLD.DLL\r\n\r\n[Other]\r\n");
    DeleteFileOnReboot(dir / "one.dll");
    DeleteFileOnReboot(dir / "two.dll");
    EXPECT_EQ("[Rename]\r\nNUL=C:\\OLD.DLL\r\nNUL=" + ShortPathOrSame(dir / "one.dll") + "\r\nNUL=" +
                  ShortPathOrSame(dir / "two.dll") + "\r\n\r\n[Other]\r\n",
              readFile(wininitPath()));
}

TEST_F(Wininit9xTest, MissingFileOrDirectoryChangesNothing)
{
    TempFolder dir("unins-9xnone");
    CreateDirectoryA((dir / "folder").c_str(), nullptr);
    DeleteFileOnReboot(dir / "missing.dll");
    DeleteFileOnReboot(dir / "folder");
    EXPECT_FALSE(fileExists(wininitPath()));

    const std::string old = "[Rename]\r\n  NUL=C:\\A  \r\n";
    writeFile(wininitPath(), old);
    DeleteFileOnReboot(dir / "missing.dll");
    EXPECT_EQ(old, readFile(wininitPath()));
}

TEST_F(Wininit9xTest, FailedRewriteRaisesAndLeavesTheOldFileWhole)
{
    TempFolder dir("unins-9xfail");
    writeFile(dir / "victim.dll", "x");
    const std::string old = "[Boot]\r\n   shell=Explorer.exe   \r\n[Rename]\r\nNUL=C:\\A\r\n";
    writeFile(wininitPath(), old);
    // A folder with content in the backup's place: the old file cannot be moved there.
    CreateDirectoryA(backupPath().c_str(), nullptr);
    writeFile(backupPath() + "\\keep.txt", "k");
    EXPECT_THROW(DeleteFileOnReboot(dir / "victim.dll"), EInOutError);
    EXPECT_EQ(old, readFile(wininitPath()));
    EXPECT_EQ("k", readFile(backupPath() + "\\keep.txt"));
}

TEST_F(Wininit9xTest, NothingGoesToTheNtPendingRenames)
{
    TempFolder dir("unins-9xnt");
    writeFile(dir / "victim.dll", "x");
    DeleteFileOnReboot(dir / "victim.dll");
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                                           KEY_QUERY_VALUE, &key));
    DWORD size = 0;
    std::string data;
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size > 0) {
        data.resize(size);
        RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(&data[0]),
                         &size);
    }
    RegCloseKey(key);
    EXPECT_EQ(std::string::npos, data.find("victim.dll"));
}

}  // namespace
