// Small helpers of the uninstaller's system tests: a temp folder in a chosen parent,
// polling that answers true or false, and the helper programs built beside the tests.
// Plain temp folders and whole-file helpers come from the driver library (e2eDriver.h).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "e2eDriver.h"

namespace systest {

// A new empty folder in `parent`, removed with all its content at the end. `name` starts
// the last component; it may hold blanks and other characters.
class TTempFolderIn {
public:
    TTempFolderIn(const std::string& parent, const std::string& name);
    TTempFolderIn(const TTempFolderIn&) = delete;
    TTempFolderIn& operator=(const TTempFolderIn&) = delete;
    ~TTempFolderIn() { e2e::removeTree(path_); }
    // The folder's path without a trailing backslash.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Polls until the condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// The folder of this test program, without a trailing backslash.
std::string TestProgramFolder();
// A helper program or library built beside this test program.
std::string HelperPath(const std::string& fileName);
// A text that no other run uses at the same time (process id and tick count).
std::string UniqueSuffix();

}  // namespace systest
