// An executable COM server stand-in: records its command line in "unregserver.txt"
// beside itself and ends.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string record(path, n);
    record = record.substr(0, record.find_last_of('\\') + 1) + "unregserver.txt";
    std::string commandLine = GetCommandLineA();
    std::string temp = record + ".tmp";
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, commandLine.data(), static_cast<DWORD>(commandLine.size()), &written, nullptr);
    CloseHandle(file);
    // Renamed when complete, so that the test never reads half a record.
    MoveFileA(temp.c_str(), record.c_str());
    return 0;
}
