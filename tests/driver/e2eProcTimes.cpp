// Processor time of a program's Linux process, read from /proc through drive Z:.
#include "e2eProcTimes.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace e2e {

namespace {

// Ticks per second of the times in /proc (USER_HZ, fixed at 100 for x86 programs).
const double kTicksPerSecond = 100.0;

std::string procPath(int pid, const char* file) { return "Z:\\proc\\" + std::to_string(pid) + "\\" + file; }

// The whole of a small file, "" when it cannot be read (a process that has ended).
std::string readSmallFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The Linux processes whose command line's first word is the program's path.
std::vector<int> processesRunning(const std::string& programPath)
{
    std::vector<int> found;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot list Z:\\proc: the Linux processes are not visible");
    do {
        const char* name = entry.cFileName;
        if (!std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        const int pid = std::atoi(name);
        const std::string commandLine = readSmallFile(procPath(pid, "cmdline"));
        if (sameIgnoringCase(commandLine.substr(0, commandLine.find('\0')), programPath))
            found.push_back(pid);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return found;
}

}  // namespace

int wineProcessOf(const std::string& programPath, unsigned timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const std::vector<int> found = processesRunning(programPath);
        if (found.size() > 1)
            throw std::runtime_error(std::to_string(found.size()) + " Wine processes run " + programPath);
        if (found.size() == 1)
            return found[0];
        if (GetTickCount() - start > timeoutMs)
            throw std::runtime_error("no Wine process runs " + programPath);
        Sleep(15);
    }
}

double linuxProcessSeconds(int linuxPid)
{
    const std::string stat = readSmallFile(procPath(linuxPid, "stat"));
    // "pid (name) state ..." - the name may hold blanks and parentheses: the fields
    // counted from the last ")" on, utime and stime being fields 14 and 15 of the line.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        throw std::runtime_error("cannot read " + procPath(linuxPid, "stat"));
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::strtoull(field.c_str(), nullptr, 10);
        if (number == 15)
            system = std::strtoull(field.c_str(), nullptr, 10);
    }
    if (!fields)
        throw std::runtime_error("short line in " + procPath(linuxPid, "stat"));
    return static_cast<double>(user + system) / kTicksPerSecond;
}

}  // namespace e2e
