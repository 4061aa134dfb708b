// Files read and written whole, integer conversion and line breaks, with the failures
// that the default handler shows.
#pragma once

#include <stdexcept>
#include <string>

namespace forms {

// "Cannot open file %s": a file that cannot be opened for reading.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const std::string& path) : std::runtime_error("Cannot open file " + path) {}
};

// "Cannot create file %s": a file that cannot be created for writing.
class EFCreateError : public std::runtime_error {
public:
    explicit EFCreateError(const std::string& path) : std::runtime_error("Cannot create file " + path) {}
};

// "'%s' is not a valid integer value": a text that is no integer in the form strToInt
// takes, named in the message.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& text)
        : std::runtime_error("'" + text + "' is not a valid integer value")
    {
    }
};

// The whole content of a file. Throws EFOpenError.
std::string loadFromFile(const std::string& path);
// Creates the file anew with normal attributes and writes the bytes; an existing hidden,
// system or read-only file is refused, as Windows does. Throws EFCreateError.
void saveToFile(const std::string& path, const std::string& bytes);

// A decimal integer, after optional leading blanks and an optional sign; hex digits
// after "$", "x", "X", "0x" or "0X". Anything else, a trailing blank or a value outside
// 32 bits included, throws EConvertError with the text.
int strToInt(const std::string& text);

// Every lone CR and every lone LF becomes CR LF; CR LF stays.
std::string adjustLineBreaks(const std::string& text);

}  // namespace forms
