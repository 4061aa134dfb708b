// Path and file routines of the uninstaller (unit cvFileUtils): trailing backslashes,
// directories, short paths, deletion now and at the next restart, unique file names.
// Free routines without state; they report failure by their results, except the
// "wininit.ini" rewrite of the Windows 9x family, which raises EInOutError.
#pragma once

#include <windows.h>

#include "cvHandles.h"   // TKernelHandle

#include <functional>
#include <stdexcept>
#include <string>

// An input/output failure of a file operation; code() is the system's error code.
class EInOutError : public std::runtime_error {
public:
    EInOutError(DWORD code, const std::string& what) : std::runtime_error(what), code_(code) {}
    DWORD code() const { return code_; }

private:
    DWORD code_;
};

// The I/O errors of failed file operations, built here only. `code` is the system's error
// code; 0, which a failure should not give, becomes ERROR_GEN_FAILURE.
// The run-time's form: "I/O error <code>", followed by ": " and `detail` when one is given.
EInOutError InOutError(DWORD code, const std::string& detail = std::string());
// A form with its own message, such as the INI reader's "Cannot open file <path>".
EInOutError InOutErrorWithText(DWORD code, const std::string& message);

// The path up to and including its last "\" or ":" (never the second byte of a
// double-byte character); "" when it has neither.
std::string DirectoryPart(const std::string& path);
// The extension of the path's last component, point included; empty without one.
std::string PathExtension(const std::string& path);
// The path with the extension of its last component replaced, or `extension` appended
// when it has none ("C:\Menu\App 1.5" with ".lnk" gives "C:\Menu\App 1.lnk").
std::string ChangeExtension(const std::string& path, const std::string& extension);

// The path with "\" appended when it is not empty and its last byte is not "\".
std::string AddTrailingBackslash(const std::string& path);
// The path without its last character when that character is "\" (never the second
// byte of a double-byte character); at most one character goes.
std::string StripTrailingBackslash(const std::string& path);

// True when the path's attributes can be read and include FILE_ATTRIBUTE_DIRECTORY.
bool IsDirectory(const std::string& path);
// Creates the directory and every missing parent (relative paths against the current
// directory); failures are not reported.
void MakeDirectoryPath(const std::string& path);
// The short form of the path (GetShortPathNameA), or the path unchanged when the system
// gives none or it does not fit 260 characters.
std::string ShortPathOrSame(const std::string& path);
// The path made absolute against the current directory (GetFullPathNameA, asked for the
// size it needs, so any length), or the path unchanged when the system gives none.
std::string FullPathOrSame(const std::string& path);

// Sets the file's attributes to FILE_ATTRIBUTE_NORMAL, then deletes it; true when deleted.
bool ForceDeleteFile(const std::string& path);

// True when FindFirstFileA finds an entry of that name that is no directory.
bool FileExistsNoDir(const std::string& path);

// Schedules the file's deletion at the next restart of Windows. A missing file or a
// directory: nothing. NT family: MoveFileExA with MOVEFILE_DELAY_UNTIL_REBOOT, result
// not looked at. 9x family: a "NUL=" line for the file's short path in the "[Rename]"
// section of "wininit.ini" in the Windows folder (ScheduleDeleteInWininit); raises
// EInOutError when that file cannot be rewritten, the old file then being whole.
void DeleteFileOnReboot(const std::string& path);

// Steps of the "wininit.ini" rewrite, reported to an observer before each is done.
enum class TWininitStep { MoveToBackup, CreateNew, ReadBackup, WriteNew, CloseNew };
// Called before each step; a test makes a step fail by throwing EInOutError from it.
using TWininitStepObserver = std::function<void(TWininitStep)>;

// The 9x family's deletion entry for an existing full path: "NUL=" and its short form.
std::string WininitDeleteEntry(const std::string& fullPath);
// Adds `entry` as the last line of the first "[Rename]" section of the INI file
// `wininitPath` (header written at the end when there is none; every other line comes
// back trimmed of characters below 33, in its order). The old file is kept as the
// backup beside it (extension ".bak") until the new one is closed; on any failure
// the old file is put back under its own name, whole, and EInOutError is raised.
// An older backup is never taken for the old file.
void ScheduleDeleteInWininit(const std::string& wininitPath, const std::string& entry,
                             const TWininitStepObserver& observer = {});

// The unique name for a moment: day code (3 base-32 digits of Y*365 + Y div 4 + D,
// Y = year mod 10, D = day of the year) and time code (5 base-32 digits of the
// centiseconds since midnight), then the extension.
std::string UniqueNameForTime(const SYSTEMTIME& time, const std::string& extension);
// A file name (without the folder) that names neither a file nor a directory in the
// folder at the moment of the test; `clock` gives the local time of each try.
std::string MakeUniqueFileNameWith(const std::string& folder, const std::string& extension,
                                   const std::function<SYSTEMTIME()>& clock);
// MakeUniqueFileNameWith the local time (GetLocalTime).
std::string MakeUniqueFileName(const std::string& folder, const std::string& extension);

// ---- handle line I/O ----
// The INI reader's line input and output on file handles is declared below this line
// (implemented in its own unit source).

#include <cstdint>

// CreateFileA without security attributes or template; returns what CreateFileA gives
// (INVALID_HANDLE_VALUE on failure). Callers take every handle not greater than 0
// (FileHandleIsOpen false) as a failure.
HANDLE OpenFileHandle(const std::string& path, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition,
                      DWORD flagsAndAttributes);
// Closes the handle and sets the variable to 0.
void CloseFileHandle(HANDLE& handle);
// True for a handle greater than 0: neither 0 nor INVALID_HANDLE_VALUE.
inline bool FileHandleIsOpen(HANDLE handle) { return reinterpret_cast<intptr_t>(handle) > 0; }
// The current position (SetFilePointer by 0 from the current position).
int32_t FilePosition(HANDLE handle);
// True when FilePosition is not less than GetFileSize (signed comparison).
bool AtEndOfFile(HANDLE handle);
// Reads one line, 100 bytes at a time: the bytes up to the next CR, every LF dropped;
// the position then stands right after the CR. At the end of the file the line holds
// what was read. False when a read (or the seek back) fails: the line is then no data.
bool ReadTextLine(HANDLE handle, std::string& line);
// Writes the text and CR LF in one write; a failed write is ignored.
void WriteTextLine(HANDLE handle, const std::string& text);

// The path's file-name part: the text after DirectoryPart (after its last "\" or ":");
// the whole path when it has neither.
std::string FileNamePart(const std::string& path);
