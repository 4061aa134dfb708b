// The undo through the real program against the file system: Uninstall.exe in rollback
// mode (its progress page on the display, the worker, the clean-up) on a log of N
// CopyFiles lines, beside a bare program that deletes the same N files with DeleteFileA.
// Both are started as processes in the same way and timed from their start to their end,
// in alternating order. Then the processor time of the idle progress page while a RunApp
// stand-in waits, read from the program's Linux process (Wine's GetProcessTimes of
// another process gives the caller's own times).
//   undo_bench [--lines 1000,10000,100000] [--runs 3] [--idle-seconds 10]
//              [--uninstaller PATH] [--standin PATH]
//   undo_bench --delete-files FOLDER COUNT       the bare loop, as the bench starts it
// The uninstaller comes from --uninstaller or UNINSTALL_EXE, the stand-in (test_standin)
// from --standin or beside the uninstaller's build folder. Each figure is min / median /
// max of the runs; the ratio is taken run by run. Exit code 1 when a run left files behind
// or a program could not be run.
#include "e2eDriver.h"
#include "e2eProcTimes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace e2e;

namespace {

using TClock = std::chrono::steady_clock;

const DWORD kLongRunMs = 60 * 60 * 1000;

double SecondsSince(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// The files lie in folders of this many, as a large product's do. Wine looks a new name up
// without regard to case by reading its whole folder, so each file made in one folder costs
// more than the one before, and 100,000 of them would take most of an hour to make. Deleting
// an existing file does not read the folder.
const int kFilesPerFolder = 1000;

std::string PartFolder(const std::string& folder, int i)
{
    return folder + "\\part" + std::to_string(i / kFilesPerFolder);
}

std::string FileName(const std::string& folder, int i)
{
    return PartFolder(folder, i) + "\\file" + std::to_string(i) + ".dat";
}

// The bare loop: what the undo of CopyFiles lines does at the least.
int DeleteFiles(const std::string& folder, int count)
{
    int failed = 0;
    for (int i = 0; i < count; ++i)
        failed += DeleteFileA(FileName(folder, i).c_str()) ? 0 : 1;
    return failed == 0 ? 0 : 1;
}

void MakeFiles(const std::string& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i % kFilesPerFolder == 0)
            CreateDirectoryA(PartFolder(folder, i).c_str(), nullptr);
        writeFile(FileName(folder, i), "x");
    }
}

int FilesLeft(const std::string& folder, int count)
{
    int left = 0;
    for (int i = 0; i < count; ++i)
        left += GetFileAttributesA(FileName(folder, i).c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
    return left;
}

std::string ProductLog(const std::string& id, const std::string& sections)
{
    return "[Strings]\r\nAppID=VellumarkBench" + id + "\r\n10=Deleting %s\r\n" +
           "[Dialog.DLG_UNINSTALL]\r\nCaption=Bench\r\n" + sections;
}

std::string CopyFilesLog(const std::string& folder, int count)
{
    std::string log = ProductLog(std::to_string(GetCurrentProcessId()), "[CopyFiles]\r\n");
    for (int i = 0; i < count; ++i)
        log += FileName(folder, i) + "=1\r\n";
    return log;
}

// Starts the program and waits for its end: the seconds from the start to the end.
double RunToEnd(const std::string& program, const std::string& arguments, const std::string& folder)
{
    const TClock::time_point start = TClock::now();
    Process process = Process::start(program, arguments, folder, 0);
    process.waitForExit(kLongRunMs);
    return SecondsSince(start);
}

struct TSpread {
    double min, median, max;
};

TSpread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

std::string Format(const TSpread& s, const char* unit)
{
    char text[96];
    std::snprintf(text, sizeof text, "%8.3f /%8.3f /%8.3f %s", s.min, s.median, s.max, unit);
    return text;
}

struct TSettings {
    std::vector<int> lines = {1000, 10000, 100000};
    int runs = 3;
    double idleSeconds = 10.0;
    std::string uninstaller;
    std::string standIn;
};

void CompareUndo(const TSettings& settings, const std::string& self)
{
    TempFolder folder("undo_bench");
    const std::string log = folder / "install.log";
    // One untimed run first: Wine starts its desktop process at the first window of a
    // session, some ten seconds that it spends once, not per undo.
    MakeFiles(folder.path(), 1);
    writeFile(log, CopyFilesLog(folder.path(), 1));
    RunToEnd(settings.uninstaller, "\"" + log + "\" /rollback", folder.path());
    for (int lines : settings.lines) {
        std::vector<double> program, bare, ratio;
        for (int run = 0; run < settings.runs; ++run) {
            double programSeconds = 0, bareSeconds = 0;
            for (int turn = 0; turn < 2; ++turn) {
                MakeFiles(folder.path(), lines);
                // A B, then B A: neither always has the warmer file system.
                if ((turn + run) % 2 == 0) {
                    writeFile(log, CopyFilesLog(folder.path(), lines));
                    programSeconds = RunToEnd(settings.uninstaller, "\"" + log + "\" /rollback", folder.path());
                } else {
                    bareSeconds = RunToEnd(self, "--delete-files \"" + folder.path() + "\" " + std::to_string(lines),
                                           folder.path());
                }
                if (const int left = FilesLeft(folder.path(), lines))
                    throw std::runtime_error(std::to_string(left) + " of " + std::to_string(lines) +
                                             " files were left behind");
            }
            program.push_back(programSeconds);
            bare.push_back(bareSeconds);
            ratio.push_back(programSeconds / bareSeconds);
        }
        const TSpread p = SpreadOf(program), b = SpreadOf(bare);
        std::printf("%6d lines  Uninstall.exe rollback %s  %6.3f ms/line\n", lines, Format(p, "s").c_str(),
                    1000.0 * p.median / lines);
        std::printf("%6d lines  DeleteFileA loop       %s  %6.3f ms/line\n", lines, Format(b, "s").c_str(),
                    1000.0 * b.median / lines);
        std::printf("%6d lines  ratio, run by run      %s\n", lines, Format(SpreadOf(ratio), "").c_str());
        std::fflush(stdout);
    }
}

// The progress page while a RunApp stand-in waits: its processor time over the span.
void IdlePage(const TSettings& settings)
{
    TempFolder folder("undo_bench_idle");
    // A copy of the program of its own, so that its Linux process is found for sure.
    const std::string program = folder / "Uninstall.exe";
    copyFile(settings.uninstaller, program);
    const std::string release = folder / "release";
    const std::string record = folder / "record.txt";
    const std::string log = folder / "idle.log";
    writeFile(log, ProductLog("Idle" + std::to_string(GetCurrentProcessId()),
                              "[RunApp]\r\n1=\"" + settings.standIn + "\",\"record=" + record + "\" \"wait=" + release +
                                  "\",,0,Waiting,1,1\r\n"));
    Process uninstaller = Process::start(program, "\"" + log + "\" /rollback", folder.path(), 0);
    const int linuxPid = wineProcessOf(program);
    waitUntil([&] { return fileExists(record); }, "the RunApp stand-in", 30000);
    // The page's own start-up work ends first: it has been shown, and the worker waits.
    Sleep(1000);
    const double settled = linuxProcessSeconds(linuxPid);
    const TClock::time_point start = TClock::now();
    Sleep(static_cast<DWORD>(settings.idleSeconds * 1000.0));
    const double used = linuxProcessSeconds(linuxPid) - settled;
    const double wall = SecondsSince(start);
    std::printf("idle progress page: %.3f s of processor time in %.1f s: %.2f%% of one core\n", used, wall,
                100.0 * used / wall);
    writeFile(release, "");
    if (uninstaller.waitForExit(30000) != 0)
        throw std::runtime_error("the uninstaller of the idle page failed");
}

std::vector<int> ParseList(const std::string& text)
{
    std::vector<int> values;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        values.push_back(std::max(1, std::atoi(part.c_str())));
    return values;
}

// The program's own path, for starting its bare loop.
std::string OwnPath()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--delete-files")
        return DeleteFiles(argv[2], std::atoi(argv[3]));
    TSettings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--lines")
            settings.lines = ParseList(argv[i + 1]);
        else if (option == "--runs")
            settings.runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--idle-seconds")
            settings.idleSeconds = std::atof(argv[i + 1]);
        else if (option == "--uninstaller")
            settings.uninstaller = windowsPath(argv[i + 1]);
        else if (option == "--standin")
            settings.standIn = windowsPath(argv[i + 1]);
    }
    try {
        if (settings.uninstaller.empty())
            settings.uninstaller = programFromEnvironment("UNINSTALL_EXE");
        if (settings.standIn.empty()) {
            // The build's layout: uninstaller\Uninstall.exe and tests\standin\test_standin.exe.
            const std::string build = settings.uninstaller.substr(0, settings.uninstaller.rfind('\\'));
            settings.standIn = build.substr(0, build.rfind('\\')) + "\\tests\\standin\\test_standin.exe";
        }
        std::printf("uninstaller %s, %d run(s) each, alternated; min / median / max\n", settings.uninstaller.c_str(),
                    settings.runs);
        CompareUndo(settings, OwnPath());
        if (settings.idleSeconds > 0)
            IdlePage(settings);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "undo_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
