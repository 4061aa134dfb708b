// Temp folders and small file helpers for the uninstaller's base unit tests.
#pragma once

#include <windows.h>

#include <string>

namespace unins_test {

// A new empty folder under the temp folder, removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(const std::string& stem);
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    // The folder without a trailing backslash.
    const std::string& path() const { return path_; }
    // The folder, a backslash and the name.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Deletes the folder and everything in it, whatever the attributes.
void removeTree(const std::string& folder);
void writeBytes(const std::string& path, const std::string& bytes);
// The file's bytes; throws std::runtime_error when it cannot be read.
std::string readBytes(const std::string& path);
bool fileExists(const std::string& path);

// Makes the current directory `folder` while it lives, then puts the old one back.
class CurrentDirScope {
public:
    explicit CurrentDirScope(const std::string& folder);
    CurrentDirScope(const CurrentDirScope&) = delete;
    CurrentDirScope& operator=(const CurrentDirScope&) = delete;
    ~CurrentDirScope();

private:
    std::string previous_;
};

}  // namespace unins_test
