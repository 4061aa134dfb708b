// Stand-in program for PreRunApp and RunApp entries:
//   undo_recorder.exe RECORD [exit=N] [wait=FILE] [words...]
// appends its command line (after the program's name) and its current folder as one line
// "arguments|folder" to the file RECORD, waits until FILE exists when asked (exit code 98
// after 60 s), then ends with exit code N (0 when not given).
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// The command line after the program's name.
std::string Arguments()
{
    const char* line = GetCommandLineA();
    if (*line == '"') {
        ++line;
        while (*line && *line != '"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && *line != ' ')
            ++line;
    }
    while (*line == ' ')
        ++line;
    return line;
}

void Append(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 2)
        return 97;
    char folder[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, folder);
    Append(__argv[1], Arguments() + "|" + std::string(folder, n) + "\r\n");
    int exitCode = 0;
    for (int i = 2; i < __argc; ++i) {
        const std::string arg = __argv[i];
        if (arg.compare(0, 5, "exit=") == 0)
            exitCode = std::atoi(arg.c_str() + 5);
        if (arg.compare(0, 5, "wait=") == 0) {
            const std::string release = arg.substr(5);
            const DWORD start = GetTickCount();
            while (GetFileAttributesA(release.c_str()) == INVALID_FILE_ATTRIBUTES) {
                if (GetTickCount() - start > 60000)
                    return 98;
                Sleep(10);
            }
        }
    }
    return exitCode;
}
