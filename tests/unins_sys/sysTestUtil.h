// Small helpers of the uninstaller's system tests: temp folders that clean up after
// themselves, polling with a limit, files, and the helper programs built beside the tests.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace systest {

// A new empty folder under the temp folder (or `parent`), removed with all its content
// at the end. `name` starts the last component; it may hold blanks and other characters.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& name = "vlm-sys", const std::string& parent = "");
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    ~TTempFolder();
    // The folder's path without a trailing backslash.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Deletes a folder and everything in it; no error when it is missing.
void RemoveTree(const std::string& folder);
// Polls every 10 ms until the condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

std::string ReadFileBytes(const std::string& path);   // "" when it cannot be read
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// The folder of this test program, without a trailing backslash.
std::string TestProgramFolder();
// A helper program or library built beside this test program.
std::string HelperPath(const std::string& fileName);
// A text that no other run uses at the same time (process id and tick count).
std::string UniqueSuffix();

}  // namespace systest
