/*
 * Counts the GDI objects of a process by type, reading the handle table straight out of that
 * process's memory. The way goes from the process handle to the process block, from there to the
 * table's address, and then to a copy of the entries, which is tallied into a map. The process may
 * keep running meanwhile, so a count can catch a short-lived object.
 */
#include "gdiObjects.h"

#include <winternl.h>

#include <sstream>
#include <stdexcept>
#include <vector>

namespace wizardtest {

namespace {

// An entry of the table as Wine lays it out (24 bytes in both builds); its type is 0
// when the entry is free.
struct TGdiHandleEntry {
    UINT64 object;
    ULONG owner;
    USHORT unique;
    UCHAR type;
    UCHAR flags;
    UINT64 userPointer;
};
static_assert(sizeof(TGdiHandleEntry) == 24, "the table's entry");
const size_t kGdiHandleCount = 0x10000;
// Where the process block keeps the table's address (GdiSharedHandleTable).
#ifdef _WIN64
const size_t kPebGdiHandleTable = 0xF8;
#else
// Offset and pointer size are those of this build, so the process read must have the same bitness.
const size_t kPebGdiHandleTable = 0x94;
#endif

// A short read counts as a failure too, so callers never work on a half-filled buffer.
void Read(HANDLE process, const void* address, void* buffer, size_t size)
{
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, address, buffer, size, &read) || read != size)
        throw std::runtime_error("cannot read the GDI handle table");
}

}  // namespace

TGdiObjects GdiObjectsOf(HANDLE process)
{
    using TQueryProcess = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<TQueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic = {};
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
        throw std::runtime_error("cannot find the process block");
    const void* table = nullptr;
    Read(process, reinterpret_cast<const BYTE*>(basic.PebBaseAddress) + kPebGdiHandleTable, &table, sizeof table);
    if (!table)
        throw std::runtime_error("the process has no GDI handle table");
    std::vector<TGdiHandleEntry> entries(kGdiHandleCount);
    // One read of 65536 entries of 24 bytes, 1572864 bytes together.
    Read(process, table, entries.data(), entries.size() * sizeof(TGdiHandleEntry));
    TGdiObjects objects;
    for (const TGdiHandleEntry& entry : entries)
        if (entry.type != 0)
            ++objects[entry.type];
    return objects;
}

int TotalOf(const TGdiObjects& objects)
{
    int total = 0;
    for (const auto& kind : objects)
        total += kind.second;
    return total;
}

std::string Describe(const TGdiObjects& objects)
{
    std::ostringstream text;
    for (const auto& kind : objects)
        text << "type " << kind.first << ": " << kind.second << "; ";
    return text.str();
}

}  // namespace wizardtest
