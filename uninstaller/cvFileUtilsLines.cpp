// Text lines through a plain file handle (the handle line I/O of unit cvFileUtils).
#include "cvFileUtils.h"

#include <cstring>

#include "cvStrUtils.h"

HANDLE OpenFileHandle(const std::string& path, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition,
                      DWORD flagsAndAttributes)
{
    return CreateFileA(path.c_str(), desiredAccess, shareMode, nullptr, creationDisposition, flagsAndAttributes,
                       nullptr);
}

void CloseFileHandle(HANDLE& handle)
{
    CloseHandle(handle);
    handle = nullptr;
}

// Moving by zero bytes from the current place only reports the position. It is kept in 32 signed
// bits, so positions and sizes must stay below 2 GB.
int32_t FilePosition(HANDLE handle)
{
    return static_cast<int32_t>(SetFilePointer(handle, 0, nullptr, FILE_CURRENT));
}

bool AtEndOfFile(HANDLE handle)
{
    return FilePosition(handle) >= static_cast<int32_t>(GetFileSize(handle, nullptr));
}

// True with an empty `line` can mean an empty line or the end of the file, so callers ask
// AtEndOfFile beforehand. After false, `line` may hold part of the text.
bool ReadTextLine(HANDLE handle, std::string& line)
{
    line.clear();
    char chunk[100];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, chunk, sizeof chunk, &got, nullptr))
            return false;
        if (got == 0)
            return true;
        std::string bytes(chunk, got);
        line += RemoveChar(TextBeforeChar(bytes, '\r'), '\n');
        const void* cr = std::memchr(chunk, '\r', got);
        // With 100 bytes read and the CR at offset 10, 100 - 11 = 89 bytes belong to later lines.
        // An LF after the CR is among them and is removed when the next line is read.
        if (cr) {
            // Stand right after the CR for the next line.
            LONG back = static_cast<LONG>(got) - static_cast<LONG>(static_cast<const char*>(cr) - chunk + 1);
            if (back > 0 && SetFilePointer(handle, -back, nullptr, FILE_CURRENT) == INVALID_SET_FILE_POINTER &&
                GetLastError() != NO_ERROR)
                return false;
            return true;
        }
    }
}

void WriteTextLine(HANDLE handle, const std::string& text)
{
    std::string line = text + "\r\n";
    DWORD wrote = 0;
    WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
}
