// Registry access by path text and INI access by file name (unit cvRegIni).
// Both sides name their targets by text, do one thing per call and report failure
// by their results; none of them raises an error.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// ---- registry by path text ----
// A registry path text is a root abbreviation (HKCR, HKCU, HKLM, HKU, any letter case),
// a backslash and the subkey path; a text whose first component is none of the four is
// a subkey path under HKEY_CURRENT_USER. One trailing backslash is ignored. A value is
// named apart from its key; the empty name is the key's default value. Every operation
// opens the keys it needs and closes them before it returns.

// Root key and subkey path of a path text; never fails.
void ParseRegPath(const std::string& path, HKEY& root, std::string& subKey);

// The value's registry type code (REG_SZ, ...); 0 when the key or value is missing.
DWORD GetRegValueType(const std::string& path, const std::string& name);
// The value's size in bytes; 0 when the key or value is missing.
DWORD GetRegValueSize(const std::string& path, const std::string& name);
// Reads the value's bytes into `data` (which may be null to fetch the size alone).
// `size` holds the buffer's size on entry and the value's size on return. False when
// the key or value is missing or the buffer is too small.
bool ReadRegRaw(const std::string& path, const std::string& name, void* data, DWORD& size);
// The value's bytes in a new buffer; false and an empty buffer on failure.
bool ReadRegAlloc(const std::string& path, const std::string& name, std::vector<unsigned char>& data);
// The value as text by its type: REG_SZ and REG_EXPAND_SZ without the terminating NUL
// (unexpanded), REG_BINARY as upper-case hex pairs, REG_DWORD as unsigned decimal,
// REG_MULTI_SZ as lines joined by CR LF. Any failure or other type gives `defaultText`;
// for a REG_DWORD that cannot be read, `defaultText` read as a number.
std::string ReadRegAsText(const std::string& path, const std::string& name, const std::string& defaultText);
// The value's bytes as upper-case hex pairs, whatever its type; `defaultText` on failure.
std::string ReadRegBinaryAsHex(const std::string& path, const std::string& name,
                               const std::string& defaultText);
// A value of at most four bytes as a little-endian number, whatever its type; `defaultValue`
// when the key or value is missing or the value is longer.
DWORD ReadRegDword(const std::string& path, const std::string& name, DWORD defaultValue);
// True exactly when the value reads as the number 1; a missing value gives `defaultValue`.
bool ReadRegBool(const std::string& path, const std::string& name, bool defaultValue);
// The names of the key's direct subkeys in enumeration order; empty when it cannot be opened.
void GetSubKeyNames(const std::string& path, std::vector<std::string>& names);

// Sets the value, creating the key and any missing parents. False when the key can be
// neither opened nor created or the value cannot be set.
bool WriteRegRaw(const std::string& path, const std::string& name, DWORD type, const void* data, DWORD size);
bool WriteRegText(const std::string& path, const std::string& name, const std::string& text);
// A REG_MULTI_SZ of the lines: each with its NUL, then one more NUL (no lines: one NUL).
bool WriteRegMultiText(const std::string& path, const std::string& name, const std::vector<std::string>& lines);
// The text split into lines at CR LF, CR or LF (a NUL ends the text), then WriteRegMultiText.
bool WriteRegMultiFromText(const std::string& path, const std::string& name, const std::string& text);
bool WriteRegDword(const std::string& path, const std::string& name, DWORD value);
bool WriteRegBinary(const std::string& path, const std::string& name, const void* data, DWORD size);
// Blanks removed, then each pair of characters one byte (a non-hex pair gives 0, an odd
// last character is ignored), written as REG_BINARY.
bool WriteRegBinaryFromHex(const std::string& path, const std::string& name, const std::string& hex);
// Writes the value from its text form by type code 1, 2, 3, 4 or 7 (see ReadRegAsText);
// any other code writes nothing and gives false.
bool WriteRegFromText(const std::string& path, const std::string& name, DWORD type, const std::string& text);

// Deletes the value; false when the key cannot be opened or the value is missing.
bool DeleteRegValue(const std::string& path, const std::string& name);
// Deletes the key, with all its subkeys first when `recursive` is set (a subkey that
// cannot be deleted does not stop the others). True when the key itself was deleted.
// Without `recursive`, one trailing backslash is ignored and a key that still has
// subkeys stays (false), on every platform. With it the path comes from the product id,
// so a path that ends in a backslash (its key name is empty, as when an empty name was
// appended to a parent path) deletes nothing and gives false. A path that names a root
// key, and a key name that is empty, are never deleted.
bool DeleteRegKey(const std::string& path, bool recursive);
// The system's deletion of a subkey by name (RegDeleteKeyA's form).
typedef LONG(WINAPI* TRegKeyDeleter)(HKEY parent, LPCSTR name);
// DeleteRegKey with the given deletion in place of RegDeleteKeyA.
bool DeleteRegKeyWith(const std::string& path, bool recursive, TRegKeyDeleter deleter);
// Position of the last backslash of the text, read character by character in the code
// page (CP_ACP: the system's ANSI code page), so that the second byte of a double-byte
// character is never taken for one; npos when there is none.
std::string::size_type LastBackslash(const std::string& text, UINT codePage = CP_ACP);

// ---- INI files by name ----
// Reads and writes INI files by file name through a cache of open TcvIniFile objects,
// one per name: a file is parsed once however many texts are read from it, and its
// changes are written back once, when its object is freed (FlushAllIni, DropCachedIni,
// the end of the program). The cache key is the name upper-cased (CharUpperBuffA): names
// that differ only in letter case share an object, a bare name and a full path do not.
// A bare name means the file in the Windows folder. Reads use a read-only object; the
// first write replaces it by a writable one, which holds the file open (others may read
// it) until it is freed. Exception to the rule of this unit: a file that exists but
// cannot be opened raises EInOutError "Cannot open file %s" out of the operation.
// Every operation is atomic with respect to other threads (one lock over the cache and
// its objects, released on every path); none sends messages or waits for a thread.

// Frees the file's cached object (writing back its changes) and removes the entry.
void DropCachedIni(const std::string& fileName);
// Frees every cached object in key order (each writes back its changes); the cache is
// then empty and the next read parses its file again.
void FlushAllIni();
// The key's value, or `defaultValue` when the file, section or key is missing.
std::string ReadIniText(const std::string& fileName, const std::string& section, const std::string& key,
                        const std::string& defaultValue);
// Appends the section's key names to `list`.
void ReadIniKeys(const std::string& fileName, const std::string& section, std::vector<std::string>& list);
// The section's lines merged into `list` (TcvIniFile::GetSectionLines); a missing
// section leaves `list` as it was.
void ReadIniSectionLines(const std::string& fileName, const std::string& section, std::vector<std::string>& list);
// Sets key=value in the section; true. An empty key writes nothing and gives false (the
// object would otherwise drop the whole section).
bool WriteIniText(const std::string& fileName, const std::string& section, const std::string& key,
                  const std::string& value);
// Removes the key's line; true when it had one.
bool DeleteIniKey(const std::string& fileName, const std::string& section, const std::string& key);
