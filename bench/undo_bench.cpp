// The undo of CopyFiles against a plain DeleteFileA loop over the same kind of files in
// the same folder, and the processor time of an idle progress page.
//   undo_bench.exe [Uninstall.exe undo_recorder.exe]
// 1. In this process: 10,000 files, once deleted by UndoCopyFiles from a log of 10,000
//    CopyFiles lines (status texts formatted, no page), once by DeleteFileA.
// 2. With the program's path: the real uninstaller in rollback mode on a log of 1,000
//    such lines, from its start to its end (progress page, worker, clean-up), against the
//    same loop over 1,000 files.
// 3. With the recorder's path as well: the progress page while the worker waits for a
//    PreRunApp program, its processor time over 10 s.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Uninstall.h"
#include "UninstallSections.h"
#include "cvRegIni.h"

namespace {

const int kFiles = 10000;
// The real program sends two messages to its page per file: fewer files there.
const int kProgramFiles = 1000;

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

std::string TempFolder(const std::string& stem)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + stem + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void WriteText(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string FileName(const std::string& folder, int i) { return folder + "\\file" + std::to_string(i) + ".dat"; }

void MakeFiles(const std::string& folder, int count = kFiles)
{
    for (int i = 0; i < count; ++i)
        WriteText(FileName(folder, i), "x");
}

// The log of the product whose files are the folder's: 10,000 CopyFiles lines.
std::string CopyFilesLog(const std::string& folder, const std::string& extra, int count = kFiles)
{
    std::string log = "[Strings]\r\nAppID=VellumarkBench" + std::to_string(GetCurrentProcessId()) +
                      "\r\n10=Deleting %s\r\n" + extra + "[CopyFiles]\r\n";
    for (int i = 0; i < count; ++i)
        log += FileName(folder, i) + "=1\r\n";
    return log;
}

double PlainDeleteLoop(const std::string& folder, int count = kFiles)
{
    MakeFiles(folder, count);
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < count; ++i)
        DeleteFileA(FileName(folder, i).c_str());
    return SecondsSince(start);
}

double UndoInProcess(const std::string& folder)
{
    MakeFiles(folder);
    LogFileName = folder + "\\install.log";
    WriteText(LogFileName, CopyFilesLog(folder, ""));
    SectionLines.reset(new TTextList);
    KeptSharedFiles.reset(new TTextList);
    StepsTotal = kFiles;
    const TClock::time_point start = TClock::now();
    UndoCopyFiles();
    const double seconds = SecondsSince(start);
    FlushAllIni();
    DeleteFileA(LogFileName.c_str());
    return seconds;
}

double UndoByProgram(const std::string& folder, const std::string& program)
{
    MakeFiles(folder, kProgramFiles);
    const std::string log = folder + "\\install.log";
    WriteText(log, CopyFilesLog(folder, "[Dialog.DLG_UNINSTALL]\r\nCaption=Bench\r\n", kProgramFiles));
    std::string commandLine = "\"" + program + "\" \"" + log + "\" /rollback";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const TClock::time_point start = TClock::now();
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return -1;
    WaitForSingleObject(info.hProcess, INFINITE);
    const double seconds = SecondsSince(start);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return seconds;
}

double ProcessorSeconds(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

void IdlePage(const std::string& folder, const std::string& program, const std::string& recorder)
{
    const std::string release = folder + "\\release";
    const std::string record = folder + "\\record.txt";
    const std::string log = folder + "\\idle.log";
    WriteText(log, "[Strings]\r\nAppID=VellumarkBenchIdle\r\n[Dialog.DLG_UNINSTALL]\r\nCaption=Idle\r\n"
                   "[PreRunApp]\r\n1=\"" + recorder + "\",\"" + record + "\" \"wait=" + release +
                   "\",,0,Waiting,1,1\r\n");
    std::string commandLine = "\"" + program + "\" \"" + log + "\" /rollback";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return;
    // The page is up and idle once the worker's program has started.
    while (GetFileAttributesA(record.c_str()) == INVALID_FILE_ATTRIBUTES)
        Sleep(10);
    Sleep(500);
    const double before = ProcessorSeconds(info.hProcess);
    const TClock::time_point start = TClock::now();
    Sleep(10000);
    const double used = ProcessorSeconds(info.hProcess) - before;
    const double wall = SecondsSince(start);
    std::printf("idle progress page: %.3f s processor time over %.1f s: %.2f%% of a core\n", used, wall,
                100.0 * used / wall);
    WriteText(release, "");
    WaitForSingleObject(info.hProcess, 30000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    DeleteFileA(release.c_str());
    DeleteFileA(record.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = TempFolder("undo_bench");
    const double plain = PlainDeleteLoop(folder);
    const double undo = UndoInProcess(folder);
    std::printf("%d files: DeleteFileA loop %.3f s, UndoCopyFiles %.3f s, ratio %.2f\n", kFiles, plain, undo,
                undo / plain);
    if (argc >= 2) {
        const double plainAgain = PlainDeleteLoop(folder, kProgramFiles);
        const double program = UndoByProgram(folder, argv[1]);
        std::printf("%d files: DeleteFileA loop %.3f s, Uninstall.exe rollback (start to end) %.3f s, ratio %.2f\n",
                    kProgramFiles, plainAgain, program, program / plainAgain);
    }
    if (argc >= 3)
        IdlePage(folder, argv[1], argv[2]);
    RemoveDirectoryA(folder.c_str());
    return 0;
}
