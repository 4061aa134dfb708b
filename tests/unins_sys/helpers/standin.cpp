// Stand-in program for the run-and-wait tests, steered by its environment:
//   VLM_STANDIN_RECORD   file that receives the command line and current folder (two lines)
//   VLM_STANDIN_RELEASE  file whose appearance it waits for before it ends (99 after 15 s)
//   VLM_STANDIN_EXIT     its exit code (decimal; 0 when unset)
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string Environment(const char* name)
{
    char buffer[1024];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

void Record(const std::string& path)
{
    char folder[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, folder);
    std::string text = std::string(GetCommandLineA()) + "\n" + std::string(folder, n);
    std::string temp = path + ".tmp";
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::string record = Environment("VLM_STANDIN_RECORD");
    if (!record.empty())
        Record(record);
    std::string release = Environment("VLM_STANDIN_RELEASE");
    if (!release.empty()) {
        DWORD start = GetTickCount();
        while (GetFileAttributesA(release.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (GetTickCount() - start > 15000)
                return 99;
            Sleep(10);
        }
    }
    return std::atoi(Environment("VLM_STANDIN_EXIT").c_str());
}
