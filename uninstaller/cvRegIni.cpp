// Registry access by path text: each operation opens the key it needs, does one thing
// and closes the key again on every path out.
#include "cvRegIni.h"

#include "cvFileUtils.h"
#include "cvHandles.h"
#include "cvStrUtils.h"

namespace {

// RegOpenKeyExA of the path text's key with the access mask; true when it opened.
bool openKey(TRegKeyHandle& key, const std::string& path, REGSAM access)
{
    HKEY root;
    std::string subKey;
    ParseRegPath(path, root, subKey);
    if (RegOpenKeyExA(root, subKey.c_str(), 0, access, key.put()) == ERROR_SUCCESS)
        return true;
    key.release();   // whatever a failed call left there is no key
    return false;
}

// RegCreateKeyA: opens the key, or creates it with every missing parent.
bool createKey(TRegKeyHandle& key, const std::string& path)
{
    HKEY root;
    std::string subKey;
    ParseRegPath(path, root, subKey);
    if (RegCreateKeyA(root, subKey.c_str(), key.put()) == ERROR_SUCCESS)
        return true;
    key.release();
    return false;
}

const char kCrLf[] = "\r\n";

// True when the key has at least one subkey (or cannot be opened to tell).
bool hasSubKeys(const std::string& path)
{
    TRegKeyHandle key;
    if (!openKey(key, path, KEY_READ))
        return false;
    char name[1024];
    DWORD length = sizeof name;
    return RegEnumKeyExA(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
}

// The key named by the path, deleted by name from its parent with `deleter`.
bool deleteKeyByName(const std::string& keyPath, TRegKeyDeleter deleter)
{
    const std::string::size_type slash = LastBackslash(keyPath);
    const std::string name = slash == std::string::npos ? keyPath : keyPath.substr(slash + 1);
    const std::string parentPath = slash == std::string::npos ? std::string() : keyPath.substr(0, slash);
    // An empty name would make the system delete the parent key itself.
    if (name.empty())
        return false;
    TRegKeyHandle parent;
    return openKey(parent, parentPath, KEY_WRITE) && deleter(parent.get(), name.c_str()) == ERROR_SUCCESS;
}

// REG_MULTI_SZ data of the lines: each line ended by a NUL, then one more NUL.
std::string multiStringData(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + kCrLf;
    joined = RemoveChar(joined, '\n');
    for (char& c : joined) {
        if (c == '\r')
            c = '\0';
    }
    joined += '\0';
    return joined;
}

// The text's lines: breaks at CR LF, lone CR and lone LF; a break at the very end adds
// no empty line; a NUL ends the text.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type end = text.find('\0');
    if (end == std::string::npos)
        end = text.size();
    std::string::size_type i = 0;
    while (i < end) {
        std::string::size_type lineEnd = text.find_first_of(kCrLf, i);
        if (lineEnd == std::string::npos || lineEnd > end)
            lineEnd = end;
        lines.push_back(text.substr(i, lineEnd - i));
        i = lineEnd;
        if (i < end && text[i] == '\r')
            ++i;
        if (i < end && text[i] == '\n')
            ++i;
    }
    return lines;
}

// The value's bytes of a REG_SZ, REG_EXPAND_SZ or REG_MULTI_SZ value; false on failure.
bool readRegBytes(const std::string& path, const std::string& name, std::string& bytes)
{
    DWORD size = GetRegValueSize(path, name);
    std::string buffer(size, '\0');
    if (!ReadRegRaw(path, name, size ? &buffer[0] : nullptr, size))
        return false;
    buffer.resize(size);
    bytes.swap(buffer);
    return true;
}

}  // namespace

std::string::size_type LastBackslash(const std::string& text, UINT codePage)
{
    std::string::size_type last = std::string::npos;
    const char* start = text.c_str();
    for (const char* p = start; *p; p = CharNextExA(static_cast<WORD>(codePage), p, 0)) {
        if (*p == '\\')
            last = static_cast<std::string::size_type>(p - start);
    }
    return last;
}

void ParseRegPath(const std::string& path, HKEY& root, std::string& subKey)
{
    static const struct {
        const char* abbreviation;
        HKEY key;
    } kRoots[] = {
        {"HKCR", HKEY_CLASSES_ROOT},
        {"HKCU", HKEY_CURRENT_USER},
        {"HKLM", HKEY_LOCAL_MACHINE},
        {"HKU", HKEY_USERS},
    };
    subKey = StripTrailingBackslash(path);
    const std::string first = TextBeforeChar(subKey, '\\');
    root = HKEY_CURRENT_USER;
    for (const auto& entry : kRoots) {
        if (SameTextAscii(first, entry.abbreviation)) {
            root = entry.key;
            subKey.erase(0, first.size() < subKey.size() ? first.size() + 1 : subKey.size());
            return;
        }
    }
}

DWORD GetRegValueType(const std::string& path, const std::string& name)
{
    TRegKeyHandle key;
    DWORD type = 0;
    if (!openKey(key, path, KEY_READ) ||
        RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return type;
}

DWORD GetRegValueSize(const std::string& path, const std::string& name)
{
    DWORD size = 0;
    return ReadRegRaw(path, name, nullptr, size) ? size : 0;
}

bool ReadRegRaw(const std::string& path, const std::string& name, void* data, DWORD& size)
{
    TRegKeyHandle key;
    if (!openKey(key, path, KEY_READ)) {
        size = 0;
        return false;
    }
    return RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, static_cast<BYTE*>(data), &size) ==
           ERROR_SUCCESS;
}

bool ReadRegAlloc(const std::string& path, const std::string& name, std::vector<unsigned char>& data)
{
    data.clear();
    DWORD size = 0;
    if (!ReadRegRaw(path, name, nullptr, size))
        return false;
    std::vector<unsigned char> buffer(size);
    if (!ReadRegRaw(path, name, buffer.data(), size))
        return false;
    buffer.resize(size);
    data.swap(buffer);
    return true;
}

std::string ReadRegAsText(const std::string& path, const std::string& name, const std::string& defaultText)
{
    std::string bytes;
    switch (GetRegValueType(path, name)) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        if (!readRegBytes(path, name, bytes))
            return defaultText;
        if (!bytes.empty())
            bytes.pop_back();
        return bytes;
    case REG_BINARY:
        return ReadRegBinaryAsHex(path, name, defaultText);
    case REG_DWORD:
        return UnsignedToText(ReadRegDword(path, name, ParseUnsignedDef(defaultText, 0)));
    case REG_MULTI_SZ:
        if (!readRegBytes(path, name, bytes))
            return defaultText;
        bytes.resize(bytes.size() > 1 ? bytes.size() - 2 : 0);
        return ReplaceAllText(bytes, std::string(1, '\0'), kCrLf);
    default:
        return defaultText;
    }
}

std::string ReadRegBinaryAsHex(const std::string& path, const std::string& name, const std::string& defaultText)
{
    std::vector<unsigned char> data;
    if (!ReadRegAlloc(path, name, data))
        return defaultText;
    std::string hex;
    for (unsigned char byte : data)
        hex += IntToHexText(byte, 2);
    return hex;
}

DWORD ReadRegDword(const std::string& path, const std::string& name, DWORD defaultValue)
{
    // A shorter value reads as its own bytes with zero high bytes.
    unsigned char bytes[4] = {0, 0, 0, 0};
    DWORD size = sizeof bytes;
    if (!ReadRegRaw(path, name, bytes, size))
        return defaultValue;
    return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
           static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

bool ReadRegBool(const std::string& path, const std::string& name, bool defaultValue)
{
    return ReadRegDword(path, name, defaultValue ? 1 : 0) == 1;
}

void GetSubKeyNames(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    TRegKeyHandle key;
    if (!openKey(key, path, KEY_READ))
        return;
    char name[1024];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return;
        names.emplace_back(name, length);
    }
}

bool WriteRegRaw(const std::string& path, const std::string& name, DWORD type, const void* data, DWORD size)
{
    TRegKeyHandle key;
    return createKey(key, path) &&
           RegSetValueExA(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool WriteRegText(const std::string& path, const std::string& name, const std::string& text)
{
    return WriteRegRaw(path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool WriteRegMultiText(const std::string& path, const std::string& name, const std::vector<std::string>& lines)
{
    std::string data = multiStringData(lines);
    return WriteRegRaw(path, name, REG_MULTI_SZ, data.data(), static_cast<DWORD>(data.size()));
}

bool WriteRegMultiFromText(const std::string& path, const std::string& name, const std::string& text)
{
    return WriteRegMultiText(path, name, splitLines(text));
}

bool WriteRegDword(const std::string& path, const std::string& name, DWORD value)
{
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return WriteRegRaw(path, name, REG_DWORD, bytes, sizeof bytes);
}

bool WriteRegBinary(const std::string& path, const std::string& name, const void* data, DWORD size)
{
    return WriteRegRaw(path, name, REG_BINARY, data, size);
}

bool WriteRegBinaryFromHex(const std::string& path, const std::string& name, const std::string& hex)
{
    std::string digits = RemoveSpaces(hex);
    std::string bytes;
    for (std::string::size_type i = 0; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(HexTextToInt(digits.substr(i, 2)) & 0xFF);
    return WriteRegBinary(path, name, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool WriteRegFromText(const std::string& path, const std::string& name, DWORD type, const std::string& text)
{
    switch (type) {
    case REG_SZ:
        return WriteRegText(path, name, text);
    case REG_EXPAND_SZ:
        // Kept as an expandable string, so that restoring old data restores its type too.
        return WriteRegRaw(path, name, REG_EXPAND_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    case REG_BINARY:
        return WriteRegBinaryFromHex(path, name, text);
    case REG_DWORD:
        return WriteRegDword(path, name, ParseUnsignedDef(text, 0));
    case REG_MULTI_SZ:
        return WriteRegMultiFromText(path, name, text);
    default:
        return false;
    }
}

bool DeleteRegValue(const std::string& path, const std::string& name)
{
    TRegKeyHandle key;
    return openKey(key, path, KEY_WRITE) && RegDeleteValueA(key.get(), name.c_str()) == ERROR_SUCCESS;
}

bool DeleteRegKey(const std::string& path, bool recursive) { return DeleteRegKeyWith(path, recursive, RegDeleteKeyA); }

bool DeleteRegKeyWith(const std::string& path, bool recursive, TRegKeyDeleter deleter)
{
    // A root key is never deleted, whatever the system would make of its name.
    HKEY root;
    std::string subKey;
    ParseRegPath(path, root, subKey);
    if (subKey.empty())
        return false;
    if (!recursive) {
        // The 9x family's RegDeleteKey takes the subkeys with the key; a key that another
        // product has filled since must stay, as the NT family keeps it.
        const std::string keyPath = StripTrailingBackslash(path);
        return !hasSubKeys(keyPath) && deleteKeyByName(keyPath, deleter);
    }

    // The whole tree goes: only for the product's uninstall key. A path whose key name
    // is empty ("...\Uninstall\" with an empty id appended) would otherwise take a whole
    // branch of the registry with it.
    if (StripTrailingBackslash(path).size() != path.size())
        return false;
    std::vector<std::string> children;
    GetSubKeyNames(path, children);
    for (const std::string& child : children)
        DeleteRegKeyWith(AddTrailingBackslash(path) + child, true, deleter);
    return deleteKeyByName(path, deleter);
}

