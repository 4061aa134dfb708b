// Program unit of the uninstaller: start-up, mode and log.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace {

const char kMessageTitle[] = "Corvane Uninstaller";
const char kDefaultLogName[] = "install.log";

std::string programFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

bool fileExists(const std::string& name)
{
    DWORD attributes = GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// First command-line parameter after the program name, or "" when there is none.
std::string firstParameter()
{
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string first;
    if (args && count > 1) {
        int n = WideCharToMultiByte(CP_ACP, 0, args[1], -1, nullptr, 0, nullptr, nullptr);
        first.resize(n > 0 ? n - 1 : 0);
        WideCharToMultiByte(CP_ACP, 0, args[1], -1, &first[0], n, nullptr, nullptr);
    }
    LocalFree(args);
    return first;
}

void UninstallMain()
{
    InitCommonControls();
    std::string appDir = programFolder();
    SetCurrentDirectoryA(appDir.c_str());
    std::string logFileName = firstParameter();
    if (logFileName.empty())
        logFileName = appDir + kDefaultLogName;
    if (!fileExists(logFileName)) {
        std::string text = "Installation log file " + logFileName + " not found!";
        MessageBoxA(nullptr, text.c_str(), kMessageTitle, MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
        return;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    UninstallMain();
    return 0;
}
