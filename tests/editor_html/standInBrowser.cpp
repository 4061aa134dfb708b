// A stand-in for the browser in the preview tests. Started in place of iexplore.exe with
// the page's path as its parameters, it
//   - opens the page for reading, denying deletion to everyone else, and copies its
//     bytes to <log>\browser-<pid>.page;
//   - records its whole command line in <log>\browser-<pid>.cmd (written last, under a
//     temporary name first, so that a test that sees it can read both files);
//   - keeps the page open for VLM_BROWSER_HOLD_MS milliseconds (3000 when unset), so
//     that clean-up attempts during that time fail, then closes it and ends.
// <log> is the folder named by VLM_BROWSER_LOG, or the program's own folder.
#include <windows.h>

#include <string>

namespace {

std::string environmentValue(const char* name)
{
    char buffer[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::string logFolder()
{
    std::string folder = environmentValue("VLM_BROWSER_LOG");
    if (folder.empty()) {
        char self[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
        folder.assign(self, n);
        folder.erase(folder.find_last_of('\\'));
    }
    return folder;
}

// The command line after the program's own name, blanks in front removed.
std::string parameters(const char* commandLine)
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

bool writeWhole(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::string readOpen(HANDLE file)
{
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const std::string folder = logFolder();
    const std::string stem = folder + "\\browser-" + std::to_string(GetCurrentProcessId());
    const char* commandLine = GetCommandLineA();
    const std::string page = parameters(commandLine);

    HANDLE file = CreateFileA(page.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        writeWhole(stem + ".page", readOpen(file));

    if (writeWhole(stem + ".tmp", commandLine))
        MoveFileA((stem + ".tmp").c_str(), (stem + ".cmd").c_str());

    std::string hold = environmentValue("VLM_BROWSER_HOLD_MS");
    Sleep(hold.empty() ? 3000 : static_cast<DWORD>(strtoul(hold.c_str(), nullptr, 10)));
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return 0;
}
