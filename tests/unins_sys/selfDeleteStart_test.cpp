// The self-deleting batch file must run wherever it lies: the command interpreter
// expands %NAME% of a defined variable in the command line that starts it, so a batch
// path holding such a text named another, missing file and nothing was ever deleted.
#include "cvUtils2.h"

#include "e2eDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string HelperBesideTest(const std::string& name)
{
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, n);
    return path.substr(0, path.find_last_of('\\') + 1) + name;
}

// Polls `done` every 50 ms until it holds or `limitMs` has passed.
template <typename Done>
bool PollFor(Done done, DWORD limitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (done())
            return true;
        if (GetTickCount() - start > limitMs)
            return false;
        Sleep(50);
    }
}

bool BatchFileIn(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.bat").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

TEST(SelfDeleteStart, CommandLineNamesThePathOnlyWhenTheInterpreterLeavesItAlone)
{
    EXPECT_EQ(BatchStartCommandLine("C:\\Apps\\0123ABCD.bat", "C:\\Apps\\"), "\"C:\\Apps\\0123ABCD.bat\"");
    std::string line = BatchStartCommandLine("C:\\50% %TEMP%\\0123ABCD.bat", "C:\\50% %TEMP%\\");
    EXPECT_EQ(line.find('%'), std::string::npos) << line;
    const std::string tail = "\" /c \"0123ABCD.bat\"";
    ASSERT_GT(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
}

TEST(SelfDeleteStart, BatchBesideAFolderNamedWithAVariableRuns)
{
    ASSERT_GT(GetEnvironmentVariableA("PATH", nullptr, 0), 0u);   // a variable the interpreter knows
    e2e::TempFolder temp("vlm-selfdelete-start");
    const std::string parent = temp / "apps %PATH% 100%";
    const std::string folder = parent + "\\Tool";
    ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string program = folder + "\\Uninstall.exe";
    ASSERT_TRUE(CopyFileA(HelperBesideTest("unins_selfdelete_standin.exe").c_str(), program.c_str(), FALSE));

    // The stand-in writes and starts the batch file, then ends once told to.
    const std::string eventName = "VellumarkSelfDeleteStart-" + std::to_string(GetCurrentProcessId());
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_TRUE(go);
    std::string commandLine = "\"" + program + "\" " + eventName;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                               &startup, &process));
    CloseHandle(process.hThread);
    EXPECT_TRUE(PollFor([&] { return BatchFileIn(parent) || WaitForSingleObject(process.hProcess, 0) == 0; },
                        10000));
    SetEvent(go);
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(go);
    EXPECT_EQ(exitCode, 0u);

    EXPECT_TRUE(PollFor([&] { return !e2e::fileExists(program) && !BatchFileIn(parent); }, 15000))
        << "program or batch file still there";
    EXPECT_TRUE(PollFor([&] { return !e2e::folderExists(folder); }, 5000)) << "folder still there";
    EXPECT_TRUE(e2e::folderExists(parent));
}

}  // namespace
