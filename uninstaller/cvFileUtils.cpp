// Path and file routines, and the 9x family's "wininit.ini" rewrite that schedules a
// deletion at the next restart.
#include "cvFileUtils.h"

#include "cvStrUtils.h"
#include "cvUtils.h"

#include <vector>

namespace {

// Takes paths apart, wraps the Windows file calls and arranges deletions at the next restart.
// DeleteFileOnReboot leaves the work to the system on the NT family; otherwise
// ScheduleDeleteInWininit moves the INI file to a backup, reads it back with readWholeFile and
// splitTextLines, has renameSectionText put the entry in, and writes the result. The backup may go
// only after the new file is closed. Failures in that rewrite become EInOutError carrying the
// system's last error, so this helper must run straight after the failed call.
[[noreturn]] void raiseInOutError(const std::string& what) { throw InOutError(GetLastError(), what); }

// Start of the last character of the text in the ANSI code page (a double-byte
// character's lead byte); npos for an empty text.
size_t lastCharStart(const std::string& text)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        last = i;
        // A lead byte with nothing after it counts as a character of its own, so the step never
        // passes the end of the text.
        i += (IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    }
    return last;
}

bool isSectionHeader(const std::string& line)
{
    // Expects a trimmed line, as a blank after "]" would hide the header. A lone "[" is no header,
    // because its last character is not "]".
    return !line.empty() && line.front() == '[' && line.back() == ']';
}

// The file's lines as the text-file reader gives them: a line ends at CR (an LF right
// after it belongs to the line end), Ctrl-Z ends the file.
std::vector<std::string> splitTextLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string data = bytes.substr(0, bytes.find('\x1A'));
    size_t start = 0;
    // A line end at the very end of the data adds no empty line: "a", CR, LF, "b", CR, LF gives
    // just "a" and "b".
    while (start < data.size()) {
        size_t cr = data.find('\r', start);
        if (cr == std::string::npos) {
            lines.push_back(data.substr(start));
            break;
        }
        lines.push_back(data.substr(start, cr - start));
        start = cr + 1;
        if (start < data.size() && data[start] == '\n')
            ++start;
    }
    return lines;
}

// The new file's text: the old lines trimmed, with the entry as the last line of the
// first "[Rename]" section (or a new section at the end).
std::string renameSectionText(const std::vector<std::string>& oldLines, const std::string& entry)
{
    std::string text;
    auto writeLine = [&text](const std::string& line) { text += line + "\r\n"; };
    bool entered = false;
    bool written = false;
    for (size_t i = 0; i < oldLines.size(); ++i) {
        const std::string line = TrimBlanksAndControls(oldLines[i]);
        const bool lastLine = i + 1 == oldLines.size();
        // Runs before the current line is written, so the entry lands above the next header. The
        // "[Rename]" header itself does not trigger it, since entered is set further down.
        if (entered && !written && isSectionHeader(line)) {
            writeLine(entry);
            written = true;
        }
        if (!line.empty())
            writeLine(line);
        if (SameTextAscii(line, "[Rename]"))
            entered = true;
        // An empty line or the end of the file also closes the section. For "[Rename]", "NUL=A",
        // "", "[X]" the entry follows "NUL=A", and the empty line is written after it by the last
        // step of the loop.
        if (entered && !written && (line.empty() || lastLine)) {
            writeLine(entry);
            written = true;
        }
        if (line.empty())
            writeLine(line);
    }
    // Testing entered is enough: once the section has been met, the last line at the latest has
    // written the entry.
    if (!entered) {
        writeLine("[Rename]");
        writeLine(entry);
    }
    return text;
}

std::string readWholeFile(const std::string& path)
{
    TKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        raiseInOutError("cannot open " + path);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
            raiseInOutError("cannot read " + path);
        // A successful read of 0 bytes marks the end of the file.
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

void notify(const TWininitStepObserver& observer, TWininitStep step)
{
    // Calling an empty std::function would throw, and the observer is optional.
    if (observer)
        observer(step);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int dayOfYear(const SYSTEMTIME& time)
{
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = time.wDay;
    // The month limit keeps the index inside the table. For 1 March 2024 the sum is 1 + 31 + 28 +
    // 1 = 61.
    for (int month = 1; month < time.wMonth && month <= 12; ++month)
        day += monthDays[month - 1] + (month == 2 && isLeapYear(time.wYear) ? 1 : 0);
    return day;
}

}  // namespace

EInOutError InOutErrorWithText(DWORD code, const std::string& message)
{
    return EInOutError(code == ERROR_SUCCESS ? ERROR_GEN_FAILURE : code, message);
}

EInOutError InOutError(DWORD code, const std::string& detail)
{
    // Replaced here as well as in InOutErrorWithText, because the number goes into the message
    // first.
    if (code == ERROR_SUCCESS)
        code = ERROR_GEN_FAILURE;
    std::string message = "I/O error " + std::to_string(code);
    if (!detail.empty())
        message += ": " + detail;
    return InOutErrorWithText(code, message);
}

std::string DirectoryPart(const std::string& path)
{
    // Holds the length of the directory part so far: "C:\a\b.txt" ends with 5, giving "C:\a\".
    size_t end = 0;
    for (size_t i = 0; i < path.size();) {
        if (path[i] == '\\' || path[i] == ':')
            end = i + 1;
        i += (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) ? 2 : 1;
    }
    return path.substr(0, end);
}

std::string PathExtension(const std::string& path)
{
    const size_t start = DirectoryPart(path).size();
    const size_t dot = path.rfind('.');
    // A point before the last component belongs to a folder: "C:\App 1.5\readme" has no extension.
    if (dot == std::string::npos || dot < start)
        return std::string();
    return path.substr(dot);
}

std::string ChangeExtension(const std::string& path, const std::string& extension)
{
    return path.substr(0, path.size() - PathExtension(path).size()) + extension;
}

std::string AddTrailingBackslash(const std::string& path)
{
    if (path.empty() || path.back() == '\\')
        return path;
    return path + '\\';
}

std::string StripTrailingBackslash(const std::string& path)
{
    // When the last character takes two bytes, its start is not the last byte, so a second byte
    // that equals "\" is left alone.
    size_t last = lastCharStart(path);
    if (last == std::string::npos || last + 1 != path.size() || path[last] != '\\')
        return path;
    return path.substr(0, last);
}

bool IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeDirectoryPath(const std::string& path)
{
    if (path.empty())
        return;
    const std::string dir = StripTrailingBackslash(path);
    // Ends the recursion at a drive such as "C:" or at the first parent that exists. For a new
    // "C:\a\b" the calls go down to "C:", then "C:\a" and "C:\a\b" are created in that order.
    if (dir.size() < 3 || IsDirectory(dir))
        return;
    const std::string parent = DirectoryPart(dir);
    if (parent == dir)
        return;
    MakeDirectoryPath(parent);
    CreateDirectoryA(dir.c_str(), nullptr);
}

std::string ShortPathOrSame(const std::string& path)
{
    char buffer[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, and the buffer then holds no path.
    if (length == 0 || length >= MAX_PATH)
        return path;
    return std::string(buffer);
}

std::string FullPathOrSame(const std::string& path)
{
    // The size asked for includes the closing zero, while the length of the successful second call
    // does not; hence success means a length below the size.
    DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::string full(size, '\0');
    DWORD length = GetFullPathNameA(path.c_str(), size, &full[0], nullptr);
    // A length not below the size: the current directory changed between the two calls.
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full;
}

bool ForceDeleteFile(const std::string& path)
{
    // DeleteFileA refuses a read-only file, so the attributes are cleared first. A failure here is
    // ignored, as the deletion's own result decides.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != FALSE;
}

bool FileExistsNoDir(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string WininitDeleteEntry(const std::string& fullPath) { return "NUL=" + ShortPathOrSame(fullPath); }

void ScheduleDeleteInWininit(const std::string& wininitPath, const std::string& entry,
                             const TWininitStepObserver& observer)
{
    const std::string backupPath = ChangeExtension(wininitPath, ".bak");
    // MoveFileA does not replace an existing file, so a leftover backup would make the move below
    // fail.
    ForceDeleteFile(backupPath);
    // The old file goes to the backup name; when it cannot, it is left as it is: writing
    // the new file over it would lose its lines, and a backup still there is older.
    bool hasOld = false;
    if (FileExistsNoDir(wininitPath)) {
        notify(observer, TWininitStep::MoveToBackup);
        // Stands outside the try block: when the move fails, the clean-up there must not delete
        // the old file, which is still under its own name.
        if (!MoveFileA(wininitPath.c_str(), backupPath.c_str()))
            raiseInOutError("cannot move " + wininitPath + " to " + backupPath);
        hasOld = true;
    }
    // From here until the new file is closed the backup is the only copy of the old lines.
    try {
        notify(observer, TWininitStep::CreateNew);
        // Declared inside the try block, so it is destroyed before the handler runs; a handle
        // still open without sharing would block the deletion there.
        TKernelHandle file(CreateFileA(wininitPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            raiseInOutError("cannot create " + wininitPath);
        std::vector<std::string> oldLines;
        if (hasOld) {
            notify(observer, TWininitStep::ReadBackup);
            oldLines = splitTextLines(readWholeFile(backupPath));
        }
        const std::string text = renameSectionText(oldLines, entry);
        notify(observer, TWininitStep::WriteNew);
        DWORD written = 0;
        // A write that succeeds but stores fewer bytes than asked also counts as a failure.
        if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written != text.size())
            raiseInOutError("cannot write " + wininitPath);
        notify(observer, TWininitStep::CloseNew);
        // The close is checked because the backup is deleted after it; a failure here still brings
        // the old file back.
        if (!file.Close())
            raiseInOutError("cannot close " + wininitPath);
    } catch (...) {
        // The partial new file goes; the old one comes back under its own name.
        ForceDeleteFile(wininitPath);
        // Works only after the deletion above has freed the name. Its result is not looked at, and
        // the first error is the one passed on.
        if (hasOld)
            MoveFileA(backupPath.c_str(), wininitPath.c_str());
        throw;
    }
    ForceDeleteFile(backupPath);
}

void DeleteFileOnReboot(const std::string& path)
{
    // Made absolute now, since the current directory of this process means nothing at the restart.
    const std::string fullPath = FullPathOrSame(path);
    // The file must exist at this point for the 9x branch too, because a short path can be had
    // only for an existing file.
    if (!FileExistsNoDir(fullPath))
        return;
    if (IsNtFamily()) {
        // A null target together with this flag asks the system to delete the file instead of
        // moving it.
        MoveFileExA(fullPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return;
    }
    ScheduleDeleteInWininit(AddTrailingBackslash(WindowsFolder()) + "wininit.ini", WininitDeleteEntry(fullPath));
}

std::string UniqueNameForTime(const SYSTEMTIME& time, const std::string& extension)
{
    const int year = time.wYear % 10;
    // 31 December 2023 gives 3 * 365 + 0 + 365 = 1460, or the base-32 digits 1, 13 and 20. The
    // year's last digit alone counts, so codes come round again after ten years.
    const int dayCode = year * 365 + year / 4 + dayOfYear(time);
    // The largest value, one centisecond before midnight, is 8639999, which fits five base-32
    // digits (below 33554432).
    const int timeCode = time.wMilliseconds / 10 + time.wHour * 360000 + time.wMinute * 6000 + time.wSecond * 100;
    return IntToBaseText(dayCode, 3, 32) + IntToBaseText(timeCode, 5, 32) + extension;
}

std::string MakeUniqueFileNameWith(const std::string& folder, const std::string& extension,
                                   const std::function<SYSTEMTIME()>& clock)
{
    const std::string base = AddTrailingBackslash(folder);
    // The name changes only with the clock's centisecond, so after a clash the loop repeats the
    // same name until the clock moves on. A clock that always gives the same time would never let
    // it end.
    for (;;) {
        const std::string name = UniqueNameForTime(clock(), extension);
        const std::string full = base + name;
        if (!FileExistsNoDir(full) && !IsDirectory(full))
            return name;
    }
}

std::string MakeUniqueFileName(const std::string& folder, const std::string& extension)
{
    return MakeUniqueFileNameWith(folder, extension, [] {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return now;
    });
}

std::string FileNamePart(const std::string& path) { return path.substr(DirectoryPart(path).size()); }
