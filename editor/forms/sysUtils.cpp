/*
 * Reads and writes whole files, parses integers and normalises line breaks. Failures to open,
 * create, write or parse leave as exceptions, and the file handles sit in TFileHandle, so a throw
 * halfway still closes them.
 */
#include "sysUtils.h"

#include "owners.h"

#include <windows.h>

namespace forms {

namespace {

// Returns -1 for a character that is no digit of this base: 'a' is 10 in base 16, but in base 10
// it fails d < base.
int digitValue(char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

}  // namespace

std::string loadFromFile(const std::string& path)
{
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        throw EFOpenError(path);
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    // A successful read of 0 bytes marks the end of the file.
    while (ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr) && n > 0)
        bytes.append(buffer, n);
    return bytes;
}

void saveToFile(const std::string& path, const std::string& bytes)
{
    // Windows refuses to replace a hidden, system or read-only file by one created with
    // normal attributes; Wine replaces it. Refuse it here too, so both behave alike.
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing path or a directory passes this check; for a directory CreateFileA then fails,
    // with the same exception.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY)))
        throw EFCreateError(path);
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.valid())
        throw EFCreateError(path);
    DWORD written = 0;
    // A short write counts as a failure too. Empty content needs no write, since CREATE_ALWAYS has
    // already left the file empty.
    if (!bytes.empty() &&
        (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size()))
        throw std::runtime_error("Stream write error");
}

int strToInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        throw EConvertError(text);
    long long value = 0;
    for (; i < text.size(); ++i) {
        int d = digitValue(text[i], base);
        if (d < 0)
            throw EConvertError(text);
        value = value * base + d;
        // Checked after each digit, so value stays far too small to overflow long long. 0x80000000
        // itself passes here because "-2147483648" needs it; without the minus sign the check
        // after the loop refuses it.
        if (value > 0x80000000LL)
            throw EConvertError(text);
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        throw EConvertError(text);
    return static_cast<int>(value);
}

std::string adjustLineBreaks(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            result += "\r\n";
            // The LF of a CR LF pair is consumed here, or it would add a second break: "a\r\r\nb"
            // gives two breaks, not three.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            result += "\r\n";
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace forms
