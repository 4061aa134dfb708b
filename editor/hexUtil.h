// Hex and numeric character-reference codecs of the menu code.
// Functions of 8-bit text alone; code page conversions use the system's ANSI code page.
#pragma once

#include "forms/sysUtils.h"

#include <stdexcept>
#include <string>

// The text in the system's ANSI code page as UTF-16 code units, and back; "" stays "".
std::u16string ansiToWide(const std::string& text);
std::string wideToAnsi(const std::u16string& wide);

// A character of the hex text that is not one of 0-9, a-f. The menu reader turns it
// into the open-error message; the window code decides what follows.
class EBadHexDigit : public std::runtime_error {
public:
    explicit EBadHexDigit(char digit);
    char digit() const { return digit_; }

private:
    char digit_;
};

// A reference whose number is no integer fails as the class library's integer
// conversion does: "'%s' is not a valid integer value" with that text.
using forms::EConvertError;

// Lower-case hex digits of n, most significant first, no leading zeros; "" for n <= 0.
std::string intToHexDigits(long long n);
// Two lower-case hex digits per byte.
std::string textToHex(const std::string& text);
// Value of a text of lower-case hex digits; throws EBadHexDigit at any other character.
long long hexDigitsToInt(const std::string& text);
// One byte per pair of hex digits; an odd last digit is ignored. Throws EBadHexDigit.
std::string hexToText(const std::string& text);
// Item-value encoding: '"' -> "&#34;", ';' -> ' ', code units above 127 -> "&#N;".
std::string encodeEntities(const std::string& text);
// Numeric character references "&#N;" (";" within 8 code units of "&#") replaced by
// their characters. Throws EConvertError when N is not an integer as forms::strToInt
// reads it. A "&#" without such a ";" stays as it is.
std::string decodeEntities(const std::string& text);
