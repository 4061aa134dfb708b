// File search with attribute filters (unit cvFileFind): walks the directory entries that
// match a mask, never yields "." and "..", and gives each match with its full path.
// Calling order: SearchFirst; while the result is 0, read the record and SearchNext;
// then SearchClose once (also after a failed SearchFirst, when it does nothing).
#pragma once

#include <windows.h>

#include <string>

// One search in progress and its current match. The record owns its search handle:
// it is not copyable, and a handle still open when it goes is closed.
struct TSearchRecEx {
    DWORD DosTime = 0;         // last-write time, local, DOS time low half, DOS date high half
    DWORD FileSize = 0;        // low 32 bits of the size
    DWORD Attributes = 0;      // the match's attributes as the system gives them
    std::string Folder;        // directory part of the mask (up to its last "\" or ":")
    std::string FoundName;     // the match's file name
    std::string FullPath;      // Folder followed by FoundName
    DWORD IncludeMask = 63;    // a match has at least one of these (63: any entry)
    DWORD ExcludeMask = 0;     // a match has none of these
    HANDLE FindHandle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA FindData{};

    TSearchRecEx() = default;
    TSearchRecEx(const TSearchRecEx&) = delete;
    TSearchRecEx& operator=(const TSearchRecEx&) = delete;
    ~TSearchRecEx();
};

// Starts a search for `mask` (include 0 means any entry) and finds its first match.
// 0 on a match, else the system's error code, the search then being closed already.
DWORD SearchFirst(const std::string& mask, DWORD includeAttributes, DWORD excludeAttributes,
                  TSearchRecEx& rec);
// Finds the next match: 0, or the system's error code (ERROR_NO_MORE_FILES at the end;
// the search stays open until SearchClose).
DWORD SearchNext(TSearchRecEx& rec);
// Closes the search handle when one is open.
void SearchClose(TSearchRecEx& rec);
// The match filter on the entry in FindData: skips unwanted entries with FindNextFileA
// and fills the record from the first wanted one. 0, or the system's error code.
DWORD SearchMatch(TSearchRecEx& rec);
