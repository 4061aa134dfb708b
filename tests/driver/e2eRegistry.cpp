// Registry set-up and checks for tests; key paths like "HKCU\Software\X".
#include "e2eDriver.h"
#include "e2eInternal.h"

namespace e2e {

namespace {

// Owns an open registry key.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    // Where the open and create calls store the handle. Use it once per object, since a key
    // already held would be overwritten without being closed.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

struct KeyPath {
    HKEY root;
    std::string subKey;
};

// "HKCU\Software\X" gives HKEY_CURRENT_USER and "Software\X"; "HKCU" alone gives an empty subKey.
// The letter case of the root does not matter, and an unknown root throws.
KeyPath splitKeyPath(const std::string& keyPath)
{
    static const struct {
        const char* name;
        HKEY root;
    } roots[] = {
        {"HKCU", HKEY_CURRENT_USER},        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKLM", HKEY_LOCAL_MACHINE},       {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCR", HKEY_CLASSES_ROOT},        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKU", HKEY_USERS},                {"HKEY_USERS", HKEY_USERS},
    };
    size_t slash = keyPath.find('\\');
    std::string rootName = keyPath.substr(0, slash);
    for (const auto& root : roots)
        if (lstrcmpiA(rootName.c_str(), root.name) == 0)
            return {root.root, slash == std::string::npos ? "" : keyPath.substr(slash + 1)};
    throw std::runtime_error("unknown registry root in \"" + keyPath + "\"");
}

void check(LONG result, const std::string& what)
{
    // The Reg functions return their error code instead of setting the last error, so it is put
    // where lastErrorText() looks for it.
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        throw std::runtime_error(what + ": " + detail::lastErrorText());
    }
}

void createKey(const std::string& keyPath, RegistryKey& key)
{
    KeyPath path = splitKeyPath(keyPath);
    check(RegCreateKeyExA(path.root, path.subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
          "cannot create registry key " + keyPath);
}

// False for every failure to open, a missing key or denied access alike; only an unknown root
// throws.
bool openKey(const std::string& keyPath, REGSAM access, RegistryKey& key)
{
    KeyPath path = splitKeyPath(keyPath);
    return RegOpenKeyExA(path.root, path.subKey.c_str(), 0, access, key.out()) == ERROR_SUCCESS;
}

// RegDeleteKeyA refuses a key that still has subkeys, so the tree is emptied from the leaves up.
// Values need no step of their own: they go with their key.
void deleteSubKeys(HKEY key)
{
    char name[256];
    for (;;) {
        DWORD length = sizeof name;
        // Index 0 each time: deleting the first subkey moves the next one into its place, and a
        // rising index would skip keys.
        if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return;
        RegistryKey sub;
        if (RegOpenKeyExA(key, name, 0, KEY_ALL_ACCESS, sub.out()) == ERROR_SUCCESS)
            deleteSubKeys(sub.get());
        // A failed deletion has to throw, or index 0 would give the same name again without end.
        check(RegDeleteKeyA(key, name), std::string("cannot delete registry key ") + name);
    }
}

}  // namespace

void setRegistryString(const std::string& keyPath, const std::string& name, const std::string& value)
{
    RegistryKey key;
    createKey(keyPath, key);
    // REG_SZ data counts its ending NUL, hence size() + 1: "abc" is stored as 4 bytes.
    check(RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1)),
          "cannot set registry value " + keyPath + "\\" + name);
}

void setRegistryDword(const std::string& keyPath, const std::string& name, DWORD value)
{
    RegistryKey key;
    createKey(keyPath, key);
    check(RegSetValueExA(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
          "cannot set registry value " + keyPath + "\\" + name);
}

// value changes only when the result is true. False covers a missing key, a missing value and one
// that is not a string; a REG_EXPAND_SZ comes back with its variables unexpanded.
bool readRegistryString(const std::string& keyPath, const std::string& name, std::string& value)
{
    RegistryKey key;
    if (!openKey(keyPath, KEY_QUERY_VALUE, key))
        return false;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // Stored strings need not end with a NUL; the spare zero byte makes sure that c_str() below
    // finds one.
    std::string bytes(size + 1, '\0');
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&bytes[0]), &size) !=
        ERROR_SUCCESS)
        return false;
    value = bytes.c_str();
    return true;
}

// value counts only when the result is true, as the type is checked after the call has filled it.
// Data of more than 4 bytes makes the call fail.
bool readRegistryDword(const std::string& keyPath, const std::string& name, DWORD& value)
{
    RegistryKey key;
    if (!openKey(keyPath, KEY_QUERY_VALUE, key))
        return false;
    DWORD type = 0;
    DWORD size = sizeof value;
    return RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD;
}

bool registryValueExists(const std::string& keyPath, const std::string& name)
{
    RegistryKey key;
    return openKey(keyPath, KEY_QUERY_VALUE, key) &&
           RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool registryKeyExists(const std::string& keyPath)
{
    RegistryKey key;
    return openKey(keyPath, KEY_READ, key);
}

void deleteRegistryTree(const std::string& keyPath)
{
    KeyPath path = splitKeyPath(keyPath);
    if (path.subKey.empty())
        throw std::runtime_error("refusing to delete the registry root " + keyPath);
    {
        // The inner block closes the key before the key itself is deleted. One that cannot be
        // opened, such as a missing one, ends the call without an error.
        RegistryKey key;
        if (!openKey(keyPath, KEY_ALL_ACCESS, key))
            return;
        deleteSubKeys(key.get());
    }
    check(RegDeleteKeyA(path.root, path.subKey.c_str()), "cannot delete registry key " + keyPath);
}

namespace {

const char kSessionManager[] = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";

}  // namespace

std::vector<std::string> pendingRenameEntries()
{
    std::vector<std::string> entries;
    RegistryKey key;
    if (!openKey(kSessionManager, KEY_QUERY_VALUE, key))
        return entries;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), kPendingRenames, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return entries;
    std::string bytes(size, '\0');
    if (size > 0 && RegQueryValueExA(key.get(), kPendingRenames, nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&bytes[0]), &size) != ERROR_SUCCESS)
        return entries;
    bytes.resize(size);
    size_t start = 0;
    // Entries come in pairs of source and target, an empty target meaning deletion. The bytes A 0
    // 0 B 0 C 0 0 split into "A", "", "B", "C", "": five entries, so the last one is only the end
    // of the list and is dropped below, which leaves two pairs.
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        entries.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    // A double NUL ends the list; the empty target of a deletion stays as "".
    while (!entries.empty() && entries.back().empty() && entries.size() % 2 == 1)
        entries.pop_back();
    return entries;
}

// Rewrites the list without the pairs whose source path contains folder_ (letter case counts) and
// keeps the others in their order. Failures to read or write are passed over, as a destructor must
// not throw.
PendingRenamesOf::~PendingRenamesOf()
{
    const std::vector<std::string> all = pendingRenameEntries();
    std::string keep;
    bool dropped = false;
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
        if (all[i].find(folder_) != std::string::npos) {
            dropped = true;
            continue;
        }
        keep += all[i] + '\0' + all[i + 1] + '\0';
    }
    if (!dropped)
        return;
    keep += '\0';
    RegistryKey key;
    if (openKey(kSessionManager, KEY_SET_VALUE, key))
        RegSetValueExA(key.get(), kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(keep.data()),
                       static_cast<DWORD>(keep.size()));
}

}  // namespace e2e
