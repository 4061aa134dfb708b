// The program that tests start in place of another: a setup program, gacutil, a
// PreRunApp or RunApp entry, a program the uninstaller waits for, the browser that the
// editor's preview starts. It records how it was started, may hold the file it was
// given, waits to be released and ends with the exit code asked for.
//
// Steered by switches when the test writes its command line (several entries of one
// run then each carry their own; the environment is ignored):
//   test_standin.exe "record=FILE" [exit=N] [wait=FILE] [words...]
//     appends one line "parameters|folder" to FILE (the command line after the
//     program's name, and the current folder), waits until the wait FILE exists (exit
//     code 98 after 60 s), then ends with exit code N (0 when not given).
// Otherwise steered by its environment, as when a program of ours makes its command line:
//   VLM_STANDIN_RECORD   file replaced at each start by "command line\nfolder"
//   VLM_STANDIN_RECORDS  folder that receives that record of each start as
//                        start-<process id>.txt
//   VLM_STANDIN_HOLD_MS  opens the file its parameters name (a browser's page) for
//                        reading, denying deletion and writing to everyone else, copies
//                        it to start-<process id>.page in VLM_STANDIN_RECORDS, and holds
//                        it open for this many milliseconds before it goes on
//   VLM_STANDIN_RELEASE  file whose appearance it waits for before it ends (exit code 99
//                        after 15 s)
//   VLM_STANDIN_EXIT     its exit code (decimal; 0 when unset)
// Records that replace a file are written under a temporary name and renamed into
// place, so that a reader never sees half a record; the page's copy is written before
// the record, so that a test that sees the record can read both.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// What one start is to do, from its command line or from its environment.
struct TStandInOrders {
    std::string appendRecord;    // the log of starts that gets one line
    std::string record;          // the record replaced by this start's
    std::string recordFolder;    // the folder of one record per start
    bool holdsFile = false;      // opens its parameters as a file and holds it
    DWORD holdMs = 0;
    std::string release;         // the file that ends the wait
    DWORD releaseLimitMs = 0;
    int unreleasedExitCode = 0;  // when the release never came
    int exitCode = 0;
};

const char kRecordSwitch[] = "record=";
const char kExitSwitch[] = "exit=";
const char kWaitSwitch[] = "wait=";

bool StartsWith(const std::string& text, const char* head)
{
    return text.compare(0, std::char_traits<char>::length(head), head) == 0;
}

std::string Environment(const char* name)
{
    char buffer[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The command line after the program's name, blanks in front removed.
std::string Parameters(const char* commandLine)
{
    const char* p = commandLine;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

TStandInOrders OrdersFromSwitches()
{
    TStandInOrders orders;
    orders.appendRecord = __argv[1] + std::char_traits<char>::length(kRecordSwitch);
    orders.releaseLimitMs = 60000;
    orders.unreleasedExitCode = 98;
    for (int i = 2; i < __argc; ++i) {
        const std::string word = __argv[i];
        if (StartsWith(word, kExitSwitch))
            orders.exitCode = std::atoi(word.c_str() + std::char_traits<char>::length(kExitSwitch));
        else if (StartsWith(word, kWaitSwitch))
            orders.release = word.substr(std::char_traits<char>::length(kWaitSwitch));
    }
    return orders;
}

TStandInOrders OrdersFromEnvironment()
{
    TStandInOrders orders;
    orders.record = Environment("VLM_STANDIN_RECORD");
    orders.recordFolder = Environment("VLM_STANDIN_RECORDS");
    const std::string hold = Environment("VLM_STANDIN_HOLD_MS");
    orders.holdsFile = !hold.empty();
    orders.holdMs = static_cast<DWORD>(std::strtoul(hold.c_str(), nullptr, 10));
    orders.release = Environment("VLM_STANDIN_RELEASE");
    orders.releaseLimitMs = 15000;
    orders.unreleasedExitCode = 99;
    orders.exitCode = std::atoi(Environment("VLM_STANDIN_EXIT").c_str());
    return orders;
}

TStandInOrders Orders()
{
    if (__argc >= 2 && StartsWith(__argv[1], kRecordSwitch))
        return OrdersFromSwitches();
    return OrdersFromEnvironment();
}

std::string CurrentFolder()
{
    char folder[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, folder);
    return std::string(folder, n);
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

// Writes `bytes` as `path` whole or not at all: under a temporary name first, then
// renamed over whatever was there.
void WriteRecord(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".tmp";
    if (WriteWhole(temp, bytes))
        MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Adds `line` at the end of the log `path` in one write; other starts may append too.
void AppendRecord(const std::string& path, const std::string& line)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadOpen(HANDLE file)
{
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

// Waits until `release` exists; false when `limitMs` passed first.
bool WaitForRelease(const std::string& release, DWORD limitMs)
{
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(release.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > limitMs)
            return false;
        Sleep(10);
    }
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const TStandInOrders orders = Orders();
    const char* commandLine = GetCommandLineA();
    const std::string parameters = Parameters(commandLine);
    const std::string stem = orders.recordFolder + "\\start-" + std::to_string(GetCurrentProcessId());

    HANDLE held = INVALID_HANDLE_VALUE;
    if (orders.holdsFile) {
        held = CreateFileA(parameters.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held != INVALID_HANDLE_VALUE && !orders.recordFolder.empty())
            WriteWhole(stem + ".page", ReadOpen(held));
    }

    if (!orders.appendRecord.empty())
        AppendRecord(orders.appendRecord, parameters + "|" + CurrentFolder() + "\r\n");
    const std::string record = std::string(commandLine) + "\n" + CurrentFolder();
    if (!orders.record.empty())
        WriteRecord(orders.record, record);
    if (!orders.recordFolder.empty())
        WriteRecord(stem + ".txt", record);

    if (orders.holdsFile)
        Sleep(orders.holdMs);
    int exitCode = orders.exitCode;
    if (!orders.release.empty() && !WaitForRelease(orders.release, orders.releaseLimitMs))
        exitCode = orders.unreleasedExitCode;
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    return exitCode;
}
