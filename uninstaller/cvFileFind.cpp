// File search with attribute filters over FindFirstFileA / FindNextFileA.
#include "cvFileFind.h"

#include "cvFileUtils.h"

#include <cstring>

namespace {

// Walks a directory listing and passes on the entries that fit two attribute masks. SearchFirst
// and SearchNext each load one raw entry into FindData, then SearchMatch tests it and moves on
// until isWanted accepts one. The record carries the masks, folder and handle from call to call,
// so SearchNext needs a record whose SearchFirst gave 0.
const DWORD kAnyEntry = 63;

bool isWanted(const TSearchRecEx& rec)
{
    // Only the six DOS attributes can make an entry wanted: NORMAL, TEMPORARY and the
    // other higher bits never match an include mask other than 63.
    const DWORD attributes = rec.FindData.dwFileAttributes;
    if (rec.IncludeMask != kAnyEntry && (attributes & rec.IncludeMask & kAnyEntry) == 0)
        return false;
    // Exclusion beats inclusion: with include 16 and exclude 2, attributes 18 are refused and 48
    // are accepted.
    if ((attributes & rec.ExcludeMask) != 0)
        return false;
    const char* name = rec.FindData.cFileName;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

}  // namespace

TSearchRecEx::~TSearchRecEx() { SearchClose(*this); }

DWORD SearchMatch(TSearchRecEx& rec)
{
    // The entry already in FindData is tested before another is fetched; otherwise the first one
    // found would be lost.
    while (!isWanted(rec)) {
        if (!FindNextFileA(rec.FindHandle, &rec.FindData))
            return GetLastError();
    }
    FILETIME local;
    WORD dosDate = 0;
    WORD dosTime = 0;
    FileTimeToLocalFileTime(&rec.FindData.ftLastWriteTime, &local);
    FileTimeToDosDateTime(&local, &dosDate, &dosTime);
    // With the date in the high half, a later time gives a larger number.
    rec.DosTime = (static_cast<DWORD>(dosDate) << 16) | dosTime;
    rec.FileSize = rec.FindData.nFileSizeLow;
    rec.Attributes = rec.FindData.dwFileAttributes;
    rec.FoundName = rec.FindData.cFileName;
    rec.FullPath = rec.Folder + rec.FoundName;
    return 0;
}

DWORD SearchFirst(const std::string& mask, DWORD includeAttributes, DWORD excludeAttributes,
                  TSearchRecEx& rec)
{
    // Closes a search still open in a reused record, whose handle would otherwise be overwritten
    // and leak.
    SearchClose(rec);
    rec.Folder = DirectoryPart(mask);
    rec.IncludeMask = includeAttributes == 0 ? kAnyEntry : includeAttributes;
    rec.ExcludeMask = excludeAttributes;
    rec.FindHandle = FindFirstFileA(mask.c_str(), &rec.FindData);
    if (rec.FindHandle == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD result = SearchMatch(rec);
    if (result != 0)
        SearchClose(rec);
    return result;
}

DWORD SearchNext(TSearchRecEx& rec)
{
    if (!FindNextFileA(rec.FindHandle, &rec.FindData))
        return GetLastError();
    return SearchMatch(rec);
}

void SearchClose(TSearchRecEx& rec)
{
    if (rec.FindHandle != INVALID_HANDLE_VALUE)
        FindClose(rec.FindHandle);
    // The reset makes a second call, or the destructor after it, do nothing.
    rec.FindHandle = INVALID_HANDLE_VALUE;
}
