// INI access by file name (the INI side of unit cvRegIni): the cache of open INI files.
//
// Threads: the undo worker and the main thread both call these operations. One lock
// covers the cache and every object in it; each operation holds it from its start to
// its end (a scope guard releases it on every path, an exception included), and objects
// never leave an operation. No operation sends a message or waits for a thread, so a
// thread waits at most for one operation of the other: one parse, or FlushAllIni's
// write-back of every changed file.
#include "cvRegIni.h"

#include <map>
#include <memory>

#include "cvIniFile.h"

namespace {

class TCacheLock {
public:
    TCacheLock() { InitializeCriticalSection(&section_); }
    ~TCacheLock() { DeleteCriticalSection(&section_); }
    TCacheLock(const TCacheLock&) = delete;
    TCacheLock& operator=(const TCacheLock&) = delete;
    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class THeldLock {
public:
    explicit THeldLock(TCacheLock& lock) : lock_(lock) { lock_.Enter(); }
    ~THeldLock() { lock_.Leave(); }
    THeldLock(const THeldLock&) = delete;
    THeldLock& operator=(const THeldLock&) = delete;

private:
    TCacheLock& lock_;
};

// Keys are upper-cased names, so byte order keeps the list sorted and finds a name in
// any letter case.
using TIniCache = std::map<std::string, std::unique_ptr<TcvIniFile>>;

// The unit's state; its end writes back whatever the cache still holds.
struct TIniCacheUnit {
    TCacheLock Lock;
    TIniCache IniCache;
    ~TIniCacheUnit();
};

TIniCacheUnit& unit()
{
    static TIniCacheUnit state;
    return state;
}

// Frees the objects one by one, in key order. The entry leaves the cache before its
// object is freed, so nothing half-freed stays reachable.
void freeAll(TIniCache& cache)
{
    while (!cache.empty()) {
        std::unique_ptr<TcvIniFile> object = std::move(cache.begin()->second);
        cache.erase(cache.begin());
        object.reset();
    }
}

TIniCacheUnit::~TIniCacheUnit()
{
    THeldLock held(Lock);
    try {
        freeAll(IniCache);
    } catch (...) {
        // The program is ending; nothing is left to report to.
    }
}

std::string upperCased(const std::string& name)
{
    std::string key = name;
    if (!key.empty())
        CharUpperBuffA(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

void dropCachedLocked(const std::string& key)
{
    TIniCache& cache = unit().IniCache;
    auto it = cache.find(key);
    if (it == cache.end())
        return;
    std::unique_ptr<TcvIniFile> object = std::move(it->second);
    cache.erase(it);
    object.reset();
}

// The cached object for the file; called with the lock held. A writable request drops a
// read-only object first. Throws EInOutError when the file cannot be opened; nothing is
// then added.
TcvIniFile& GetCachedIni(const std::string& fileName, bool readOnly)
{
    std::string key = upperCased(fileName);
    TIniCache& cache = unit().IniCache;
    auto it = cache.find(key);
    if (it != cache.end() && it->second->ReadOnly && !readOnly) {
        dropCachedLocked(key);
        it = cache.end();
    }
    if (it == cache.end()) {
        std::unique_ptr<TcvIniFile> object = TcvIniFile::CreateEx(key, readOnly, true, true, true, true);
        it = cache.emplace(key, std::move(object)).first;
    }
    return *it->second;
}

}  // namespace

void DropCachedIni(const std::string& fileName)
{
    THeldLock held(unit().Lock);
    dropCachedLocked(upperCased(fileName));
}

void FlushAllIni()
{
    THeldLock held(unit().Lock);
    freeAll(unit().IniCache);
}

std::string ReadIniText(const std::string& fileName, const std::string& section, const std::string& key,
                        const std::string& defaultValue)
{
    THeldLock held(unit().Lock);
    return GetCachedIni(fileName, true).GetValue(section, key, defaultValue);
}

void ReadIniKeys(const std::string& fileName, const std::string& section, std::vector<std::string>& list)
{
    THeldLock held(unit().Lock);
    GetCachedIni(fileName, true).GetKeys(section, list);
}

void ReadIniSectionLines(const std::string& fileName, const std::string& section, std::vector<std::string>& list)
{
    THeldLock held(unit().Lock);
    GetCachedIni(fileName, true).GetSectionLines(section, list);
}

bool WriteIniText(const std::string& fileName, const std::string& section, const std::string& key,
                  const std::string& value)
{
    // An empty key would make SetValue drop the whole section.
    if (key.empty())
        return false;
    THeldLock held(unit().Lock);
    GetCachedIni(fileName, false).SetValue(section, key, value);
    return true;
}

bool DeleteIniKey(const std::string& fileName, const std::string& section, const std::string& key)
{
    THeldLock held(unit().Lock);
    return GetCachedIni(fileName, false).DropKey(section, key);
}
