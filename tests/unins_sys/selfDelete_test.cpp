// The self-deleting batch file: its place and lines, and end to end with a stand-in
// uninstaller in a folder whose name holds a blank, a non-ASCII character and "%".
#include "cvUtils2.h"

#include "sysTestUtil.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(SelfDeleteBatch, LiesBesideTheProgramFolderAndRemovesIt)
{
    const std::string program = "C:\\Apps\\Tool\\Uninstall.exe";
    EXPECT_EQ(SelfDeleteBatchFolder(program), "C:\\Apps\\");
    EXPECT_EQ(SelfDeleteBatchLines(program, "C:\\Apps\\1G04A7GE.bat"),
              (Lines{":try", "del \"C:\\Apps\\Tool\\Uninstall.exe\"",
                     "if exist \"C:\\Apps\\Tool\\Uninstall.exe\" goto try", "rd \"C:\\Apps\\Tool\"",
                     "del \"C:\\Apps\\1G04A7GE.bat\""}));
    EXPECT_EQ(SelfDeleteBatchFolder("C:\\Tool\\Uninstall.exe"), "C:\\");
    EXPECT_EQ(SelfDeleteBatchLines("\\\\server\\share\\Tool\\U.exe", "\\\\server\\share\\B.bat")[3],
              "rd \"\\\\server\\share\\Tool\"");
}

TEST(SelfDeleteBatch, NeverRemovesADriveRoot)
{
    // A program in a root folder: the batch lies in that root and deletes the program
    // file and itself only.
    const struct {
        const char* program;
        const char* folder;
        const char* batch;
    } cases[] = {
        {"C:\\Uninstall.exe", "C:\\", "C:\\00000000.bat"},
        {"\\\\server\\share\\Uninstall.exe", "\\\\server\\share\\", "\\\\server\\share\\00000000.bat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelfDeleteBatchFolder(c.program), c.folder) << c.program;
        const std::string quoted = std::string("\"") + c.program + "\"";
        EXPECT_EQ(SelfDeleteBatchLines(c.program, c.batch),
                  (Lines{":try", "del " + quoted, "if exist " + quoted + " goto try",
                         std::string("del \"") + c.batch + "\""}))
            << c.program;
    }
}

TEST(SelfDeleteBatch, PercentSignsAreReadLiterally)
{
    Lines lines = SelfDeleteBatchLines("C:\\50% off\\%PATH%\\U.exe", "C:\\50% off\\B%1.bat");
    EXPECT_EQ(lines[1], "del \"C:\\50%% off\\%%PATH%%\\U.exe\"");
    EXPECT_EQ(lines[3], "rd \"C:\\50%% off\\%%PATH%%\"");
    EXPECT_EQ(lines[4], "del \"C:\\50%% off\\B%%1.bat\"");
}

TEST(SelfDeleteBatch, WritesLinesInTheOemCodePage)
{
    e2e::TempFolder folder("vlm-oem");
    std::string path = folder / "lines.txt";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteOemLine("a\xE9", file);
    WriteOemLine("", file);
    CloseHandle(file);
    std::string oem(1, '\xE9');
    CharToOemBuffA(oem.c_str(), &oem[0], 1);
    EXPECT_EQ(e2e::readFileOr(path, ""), "a" + oem + "\r\n\r\n");
    // A file open for reading only cannot be written: the input/output error.
    file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_THROW(WriteOemLine("x", file), EInOutError);
    CloseHandle(file);
}

// The batch file's bytes as the ANSI lines converted to the OEM code page: é (E9 in the
// Western ANSI code page) is 82 in the OEM code pages 437 and 850.
std::string ExpectedOemBytes(const Lines& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    for (char& c : bytes) {
        if (c == '\xE9')
            c = '\x82';
    }
    return bytes;
}

std::string Doubled(const std::string& path)
{
    std::string out;
    for (char c : path)
        out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

// The names of the .bat files in the folder.
std::vector<std::string> BatchFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.bat").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// A .bat file of the folder that is not among `before`, or "" while there is none.
std::string NewBatchFileIn(const std::string& folder, const std::vector<std::string>& before)
{
    for (const std::string& name : BatchFilesIn(folder))
        if (std::find(before.begin(), before.end(), name) == before.end())
            return name;
    return std::string();
}

bool IsUniqueBatchName(const std::string& name)
{
    if (name.size() != 12 || name.substr(8) != ".bat")
        return false;
    for (char c : name.substr(0, 8)) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'V')))
            return false;
    }
    return true;
}

// One run of a stand-in uninstaller at `program`: the batch file it wrote into
// `batchFolder` (name and bytes, read while the program still runs) and its exit code.
struct TSelfDeleteRun {
    std::string batchName;
    std::string bytes;
    DWORD exitCode = 1;
    DWORD processId = 0;  // the stand-in's
};

// Under Wine every process that the test starts, and the batch's interpreter that the
// stand-in starts, writes to the test's own output (ctest's pipe), so ctest waits for
// the last of them, not only for the test program. The stand-in is therefore ended when
// it outlives its limit: its batch can then delete it and end too.
void EndStandIn(HANDLE process, DWORD& exitCode)
{
    if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process, 255);
        WaitForSingleObject(process, 5000);
    }
    GetExitCodeProcess(process, &exitCode);
}

TSelfDeleteRun RunSelfDelete(const std::string& program, const std::string& batchFolder, size_t lineCount)
{
    TSelfDeleteRun run;
    const std::vector<std::string> before = BatchFilesIn(batchFolder);
    const std::string eventName = "VellumarkSelfDeleteGo-" + systest::UniqueSuffix();
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    if (!go)
        return run;
    std::string folder = program.substr(0, program.find_last_of('\\') + 1);
    std::string commandLine = "\"" + program + "\" " + eventName;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        CloseHandle(go);
        return run;
    }
    CloseHandle(process.hThread);
    run.processId = process.dwProcessId;

    // The batch file waits in its loop while the program runs. It may be seen before its
    // lines are written: wait for all of them.
    systest::WaitFor([&] {
        run.batchName = NewBatchFileIn(batchFolder, before);
        run.bytes = run.batchName.empty() ? std::string() : e2e::readFileOr(batchFolder + "\\" + run.batchName, "");
        size_t lineEnds = 0;
        for (size_t at = run.bytes.find("\r\n"); at != std::string::npos; at = run.bytes.find("\r\n", at + 2))
            ++lineEnds;
        return lineEnds >= lineCount || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
    }, 20000);
    SetEvent(go);
    EndStandIn(process.hProcess, run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(go);
    return run;
}

bool CodePagesAsExpected() { return GetACP() == 1252 && (GetOEMCP() == 437 || GetOEMCP() == 850); }

class SelfDeleteEndToEnd : public ::testing::TestWithParam<bool> {};

TEST_P(SelfDeleteEndToEnd, DeletesProgramBatchAndEmptyFolder)
{
    const bool otherFiles = GetParam();
    ASSERT_TRUE(CodePagesAsExpected()) << "code pages " << GetACP() << "/" << GetOEMCP();
    e2e::TempFolder parent("vlm-selfdelete");
    const std::string folder = parent / "tool \xE9 %PATH% 50%";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string program = folder + "\\Uninstall.exe";
    ASSERT_TRUE(CopyFileA(systest::HelperPath("unins_selfdelete_standin.exe").c_str(), program.c_str(), FALSE));
    const std::string kept = folder + "\\kept.txt";
    if (otherFiles)
        e2e::writeFile(kept, "stays");

    TSelfDeleteRun run = RunSelfDelete(program, parent.path(), 5);
    ASSERT_FALSE(run.batchName.empty()) << "no batch file; stand-in exit code " << run.exitCode;
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(IsUniqueBatchName(run.batchName)) << run.batchName;
    const std::string batch = parent / run.batchName;
    EXPECT_EQ(run.bytes, ExpectedOemBytes({":try", "del \"" + Doubled(program) + "\"",
                                           "if exist \"" + Doubled(program) + "\" goto try",
                                           "rd \"" + Doubled(folder) + "\"", "del \"" + Doubled(batch) + "\""}));

    EXPECT_TRUE(systest::WaitFor(
        [&] { return !e2e::fileExists(program) && !e2e::fileExists(batch); }, 20000))
        << "program or batch file still there";
    if (otherFiles) {
        EXPECT_TRUE(e2e::folderExists(folder));
        EXPECT_EQ(e2e::readFileOr(kept, ""), "stays");
    } else {
        EXPECT_TRUE(systest::WaitFor([&] { return !e2e::folderExists(folder); }, 5000)) << "folder still there";
    }
    EXPECT_TRUE(e2e::folderExists(parent.path()));
}

INSTANTIATE_TEST_SUITE_P(Folder, SelfDeleteEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithOtherFiles") : std::string("Empty");
                         });

// A drive letter whose root is a folder of the test: VLM_ROOT_DRIVE names one that the
// test run has made (a drive link of the Wine prefix); otherwise DefineDosDevice makes one
// for the lifetime of the object where the system supports it.
class TRootDrive {
public:
    explicit TRootDrive(const std::string& folder)
    {
        char preset[8] = "";
        DWORD n = GetEnvironmentVariableA("VLM_ROOT_DRIVE", preset, sizeof preset);
        if (n == 2 && preset[1] == ':') {
            drive_ = preset;
            return;
        }
        for (char letter = 'Q'; letter <= 'Y'; ++letter) {
            std::string drive = std::string(1, letter) + ":";
            if (GetDriveTypeA((drive + "\\").c_str()) != DRIVE_NO_ROOT_DIR)
                continue;
            if (DefineDosDeviceA(0, drive.c_str(), folder.c_str())) {
                drive_ = drive;
                defined_ = true;
            }
            break;
        }
    }
    TRootDrive(const TRootDrive&) = delete;
    TRootDrive& operator=(const TRootDrive&) = delete;
    ~TRootDrive()
    {
        if (defined_)
            DefineDosDeviceA(DDD_REMOVE_DEFINITION, drive_.c_str(), nullptr);
    }
    const std::string& drive() const { return drive_; }

private:
    std::string drive_;
    bool defined_ = false;
};

// What the root test puts in the drive's root, which no temp folder removes: the files
// go on every way out of the test, so that no batch file is left looping on a program
// that stays (nor found by a later run) and nothing of the test outlives it.
class TRootLeftovers {
public:
    explicit TRootLeftovers(std::vector<std::string> files) : files_(std::move(files)) {}
    TRootLeftovers(const TRootLeftovers&) = delete;
    TRootLeftovers& operator=(const TRootLeftovers&) = delete;
    ~TRootLeftovers()
    {
        for (const std::string& file : files_)
            DeleteFileA(file.c_str());
    }
    void add(const std::string& file) { files_.push_back(file); }

private:
    std::vector<std::string> files_;
};

TEST(SelfDeleteEndToEndRoot, DeletesOnlyTheProgramFromADriveRoot)
{
    ASSERT_TRUE(CodePagesAsExpected()) << "code pages " << GetACP() << "/" << GetOEMCP();
    e2e::TempFolder target("vlm-root");
    TRootDrive drive(target.path());
    if (drive.drive().empty() || !e2e::folderExists(drive.drive() + "\\"))
        GTEST_SKIP() << "no drive letter for a test folder here";
    const std::string root = drive.drive() + "\\";
    const std::string other = root + "other.txt";
    e2e::writeFile(other, "stays");
    ASSERT_TRUE(e2e::fileExists(other));
    const std::string program = root + "Uninstall.exe";
    TRootLeftovers leftovers({other, program});
    ASSERT_TRUE(CopyFileA(systest::HelperPath("unins_selfdelete_standin.exe").c_str(), program.c_str(), FALSE));

    TSelfDeleteRun run = RunSelfDelete(program, drive.drive(), 4);
    ASSERT_FALSE(run.batchName.empty()) << "no batch file in the root; exit code " << run.exitCode;
    const std::string batch = root + run.batchName;
    leftovers.add(batch);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.bytes, ExpectedOemBytes({":try", "del \"" + program + "\"", "if exist \"" + program + "\" goto try",
                                           "del \"" + batch + "\""}));
    EXPECT_TRUE(systest::WaitFor(
        [&] { return !e2e::fileExists(program) && !e2e::fileExists(batch); }, 20000))
        << "program or batch file still there";
    EXPECT_EQ(e2e::readFileOr(other, ""), "stays");
}

// The processes whose parent is `parent` (the stand-in): the batch's interpreter.
std::vector<DWORD> ChildProcessesOf(DWORD parent)
{
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != 0)
            children.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return children;
}

// Installers copy from read-only media, so the uninstaller may be read-only: "del" refuses
// such a file, and the batch would spin in its loop for ever.
TEST(SelfDeleteEndToEndReadOnly, DeletesAReadOnlyProgramAndLeavesNoInterpreterRunning)
{
    e2e::TempFolder parent("vlm-selfdelete-ro");
    const std::string folder = parent / "tool";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string program = folder + "\\Uninstall.exe";
    ASSERT_TRUE(CopyFileA(systest::HelperPath("unins_selfdelete_standin.exe").c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(SetFileAttributesA(program.c_str(), FILE_ATTRIBUTE_READONLY));

    TSelfDeleteRun run = RunSelfDelete(program, parent.path(), 5);
    ASSERT_FALSE(run.batchName.empty()) << "no batch file; stand-in exit code " << run.exitCode;
    EXPECT_EQ(run.exitCode, 0u);
    const std::string batch = parent / run.batchName;
    EXPECT_TRUE(systest::WaitFor(
        [&] { return !e2e::fileExists(program) && !e2e::fileExists(batch) && !e2e::folderExists(folder); }, 20000))
        << "program, batch file or folder still there";
    EXPECT_TRUE(systest::WaitFor([&] { return ChildProcessesOf(run.processId).empty(); }, 20000))
        << "the batch's interpreter still runs";

    // Whatever is left of a failed run goes: a looping interpreter, then the program.
    for (DWORD child : ChildProcessesOf(run.processId)) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, child);
        if (process) {
            TerminateProcess(process, 255);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    SetFileAttributesA(program.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(program.c_str());
    DeleteFileA(batch.c_str());
}

}  // namespace
