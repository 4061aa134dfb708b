/*
 * Gives tests scratch folders, whole-file reads and writes, and a temporary change of current
 * directory, all straight on the Win32 ANSI calls. Constructors take hold of a resource and
 * destructors give it back, so a test cleans up even when it leaves early. A directory scope that
 * points into a scratch folder has to end before that folder does, because Windows will not remove
 * a process's current directory. Set-up failures throw, while the clean-up calls leave their
 * results unread.
 */
#include "baseTestUtil.h"

#include <stdexcept>

namespace unins_test {

TempDir::TempDir(const std::string& stem)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps parallel runs apart and the counter keeps folders of one process apart:
    // stem "x" in process 1234 gives x-1234-1, then x-1234-2. A folder left by an earlier process
    // with the same id only costs another turn of the loop.
    static unsigned counter = 0;
    for (;;) {
        path_ = std::string(temp) + stem + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter);
        if (CreateDirectoryA(path_.c_str(), nullptr))
            return;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + path_);
    }
}

TempDir::~TempDir() { removeTree(path_); }

void removeTree(const std::string& folder)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            // Without this the recursion would climb into the parent folder.
            if (name == "." || name == "..")
                continue;
            const std::string full = folder + "\\" + name;
            // A read-only file or folder resists deletion, so the attributes are cleared first.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(find, &data));
        // An open search handle would keep the folder from being removed below.
        FindClose(find);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size())
        throw std::runtime_error("cannot write " + path);
}

std::string readBytes(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path);
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool fileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CurrentDirScope::CurrentDirScope(const std::string& folder)
{
    char buffer[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, buffer);
    previous_ = buffer;
    SetCurrentDirectoryA(folder.c_str());
}

CurrentDirScope::~CurrentDirScope() { SetCurrentDirectoryA(previous_.c_str()); }

}  // namespace unins_test
