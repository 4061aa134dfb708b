// Loads a 100,000-line INI file (100 sections of 1,000 keys) and looks up every tenth key
// in file order, once through TcvIniFile (load included) and once through the system's
// GetPrivateProfileStringA, and prints both times and their ratio. Also times reading
// the same file line by line with ReadTextLine (100 bytes a read, a seek back per line).
//   ini_bench [SECTIONS KEYS]      other sizes than 100 sections of 1,000 keys
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "cvFileUtils.h"
#include "cvIniFile.h"

namespace {

// The file's size; the command line may give others.
int sectionCount = 100;
int keyCount = 1000;
const int kStep = 10;

std::string sectionName(int s) { return "Section" + std::to_string(s); }
std::string keyName(int k) { return "Key" + std::to_string(k); }
std::string valueOf(int s, int k) { return "Value_" + std::to_string(s) + "_" + std::to_string(k); }

bool writeBenchFile(const std::string& path)
{
    std::string text;
    for (int s = 0; s < sectionCount; ++s) {
        text += "[" + sectionName(s) + "]\r\n";
        for (int k = 0; k < keyCount; ++k)
            text += keyName(k) + "=" + valueOf(s, k) + "\r\n";
    }
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD wrote = 0;
    bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) && wrote == text.size();
    CloseHandle(h);
    std::printf("file: %d sections x %d keys, %d lines, %zu bytes\n", sectionCount, keyCount, sectionCount * (keyCount + 1),
                text.size());
    return ok;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3) {
        sectionCount = std::max(1, std::atoi(argv[1]));
        keyCount = std::max(kStep, std::atoi(argv[2]));
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string path = std::string(temp) + "vlm_ini_bench.ini";
    if (!writeBenchFile(path)) {
        std::printf("cannot write %s\n", path.c_str());
        return 1;
    }
    const int lookups = sectionCount * (keyCount / kStep);
    int wrong = 0;

    auto start = std::chrono::steady_clock::now();
    double load = 0;
    {
        TcvIniFile ini(path, true);
        load = secondsSince(start);
        for (int s = 0; s < sectionCount; ++s)
            for (int k = 0; k < keyCount; k += kStep)
                wrong += ini.GetValue(sectionName(s), keyName(k), "") != valueOf(s, k);
    }
    double ours = secondsSince(start);

    start = std::chrono::steady_clock::now();
    char buffer[256];
    for (int s = 0; s < sectionCount; ++s)
        for (int k = 0; k < keyCount; k += kStep) {
            GetPrivateProfileStringA(sectionName(s).c_str(), keyName(k).c_str(), "", buffer, sizeof buffer,
                                     path.c_str());
            wrong += valueOf(s, k) != buffer;
        }
    double system = secondsSince(start);

    start = std::chrono::steady_clock::now();
    int lines = 0;
    HANDLE h = OpenFileHandle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    std::string line;
    while (FileHandleIsOpen(h) && !AtEndOfFile(h) && ReadTextLine(h, line))
        ++lines;
    if (FileHandleIsOpen(h))
        CloseFileHandle(h);
    double lineByLine = secondsSince(start);

    std::printf("%d lookups, every %dth key in file order\n", lookups, kStep);
    std::printf("TcvIniFile, load included:  %9.3f ms  (%10.0f lookups/s; load %.3f ms)\n", ours * 1e3,
                lookups / ours, load * 1e3);
    std::printf("GetPrivateProfileStringA:   %9.3f ms  (%10.0f lookups/s)\n", system * 1e3, lookups / system);
    std::printf("ratio: TcvIniFile is %.0f times faster\n", system / ours);
    std::printf("reading the %d lines with ReadTextLine alone: %.3f ms\n", lines, lineByLine * 1e3);
    if (wrong)
        std::printf("WRONG VALUES: %d\n", wrong);
    DeleteFileA(path.c_str());
    return wrong ? 1 : 0;
}
