// Paths, temp folders and files of the end-to-end driver.
#include "e2eDriver.h"
#include "e2eInternal.h"

#include <cstdlib>

namespace e2e {

namespace {

// INVALID_FILE_ATTRIBUTES has every bit set, so a missing path would pass the directory test if it
// were not ruled out first.
bool isDirectory(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Stops at three characters so that a drive root keeps its slash: "Z:\a\" becomes "Z:\a", but
// "Z:\" stays, because "Z:" alone would mean the current folder of that drive.
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

// Reads the whole file into `bytes`; false when it cannot be opened with that sharing.
bool readWhole(const std::string& path, DWORD sharing, std::string& bytes)
{
    detail::KernelHandle file(
        CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return false;
    char chunk[65536];
    // A successful read of 0 bytes marks the end of the file. Appending by count keeps zero bytes
    // in the content.
    for (DWORD got = 0; ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0;)
        bytes.append(chunk, got);
    return true;
}

}  // namespace

std::string windowsPath(const std::string& path)
{
    // Only a leading "/" marks a Unix path; a relative one such as "a/b" comes back with its
    // slashes unchanged.
    if (path.empty() || path[0] != '/')
        return path;
    std::string result = "Z:" + path;
    for (char& c : result)
        if (c == '/')
            c = '\\';
    return result;
}

std::string programFromEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as not set.
    if (!value || !*value)
        throw std::runtime_error(std::string("environment variable ") + variable +
                                 " is not set (run the test through ctest)");
    return windowsPath(value);
}

std::string makeTempFolder(const std::string& stem)
{
    char temp[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof temp, temp);
    // On success n is the length without the terminator; when the buffer is too small it is the
    // size needed. The extra byte in `temp` lets a path of exactly MAX_PATH characters fit.
    if (n == 0 || n > MAX_PATH)
        throw std::runtime_error("GetTempPathA failed: " + detail::lastErrorText());
    std::string base(temp, n);
    if (base.back() != '\\')
        base += '\\';
    // The process id keeps parallel test programs apart; the counter and the tick count
    // make names unique within one.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string folder = base + stem + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++counter) + "-" + std::to_string(GetTickCount() % 100000);
        // Creating the folder is also the test for a free name, so two programs can never both
        // take the same one. Only a name already taken leads to another attempt; other errors
        // throw at once.
        if (CreateDirectoryA(folder.c_str(), nullptr))
            return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create folder " + folder + ": " + detail::lastErrorText());
    }
    throw std::runtime_error("cannot find a free temp folder name for " + stem);
}

void removeTree(const std::string& folderPath)
{
    std::string folder = withoutTrailingSlash(folderPath);
    // A missing path ends here without an error, and so does a path that names a file, which is
    // left alone.
    if (!isDirectory(GetFileAttributesA(folder.c_str())))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // The listing contains these two entries; following them would recurse into the folder
            // itself or climb to its parent.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                // DeleteFileA refuses a read-only file, so the attributes are cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        // The search must be closed before the folder is removed, since an open search handle
        // keeps the folder in use.
        FindClose(search);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Results are not checked here or for the files: an entry that cannot be deleted stays, and
    // its parent folders with it, without an exception.
    RemoveDirectoryA(folder.c_str());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Sharing 0 keeps other programs from opening the file until the handle closes on return, so
    // none reads it half written. CREATE_ALWAYS replaces earlier content.
    detail::KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        throw std::runtime_error("cannot create " + path + ": " + detail::lastErrorText());
    DWORD written = 0;
    // Empty `bytes` leave a file of length zero. A short write counts as a failure.
    if (!bytes.empty() &&
        (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size()))
        throw std::runtime_error("cannot write " + path + ": " + detail::lastErrorText());
}

std::string readFile(const std::string& path)
{
    std::string bytes;
    // An invalid KernelHandle closes nothing, so the last error is still the one from CreateFileA
    // when the message is built.
    if (!readWhole(path, FILE_SHARE_READ | FILE_SHARE_WRITE, bytes))
        throw std::runtime_error("cannot open " + path + ": " + detail::lastErrorText());
    return bytes;
}

std::string readFileOr(const std::string& path, const std::string& unreadable)
{
    std::string bytes;
    // The fallback stands for a failed open only; an existing empty file gives "", so pass an
    // `unreadable` that differs from real content.
    return readWhole(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, bytes) ? bytes : unreadable;
}

bool fileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::string& path)
{
    return isDirectory(GetFileAttributesA(withoutTrailingSlash(path).c_str()));
}

void copyFile(const std::string& from, const std::string& to)
{
    // FALSE lets the copy overwrite an existing target.
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
        throw std::runtime_error("cannot copy " + from + " to " + to + ": " + detail::lastErrorText());
}

CurrentFolderScope::CurrentFolderScope(const std::string& folder)
{
    char buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    // When the buffer is too small, n is the required size including the terminator, hence >=
    // here.
    if (n == 0 || n >= MAX_PATH)
        throw std::runtime_error("GetCurrentDirectoryA failed: " + detail::lastErrorText());
    // Stored before the switch. If the switch fails, the constructor throws, the destructor does
    // not run and the current folder is unchanged.
    previous_.assign(buffer, n);
    if (!SetCurrentDirectoryA(folder.c_str()))
        throw std::runtime_error("cannot make " + folder + " the current folder: " + detail::lastErrorText());
}

// The current folder belongs to the whole process, so nested scopes must end in reverse order.
// Declare a TempFolder before the scope that enters it, so that the process has left the folder
// when it is removed.
CurrentFolderScope::~CurrentFolderScope() { SetCurrentDirectoryA(previous_.c_str()); }

std::string fileName(const std::string& path)
{
    // Both kinds of slash count; a path that ends in one gives "".
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace e2e
