// Small text routines of the uninstaller (unit cvStrUtils): code-page conversion for
// the command interpreter, replacing and removing characters, name=value lines,
// quoting, number bases, unsigned decimal reading, the command-line switch test and
// the quoted comma fields of install-log lines.
// Every routine is a free function without state: it returns a new value, changes
// none of its arguments and raises no error. Texts are 8-bit ANSI and may hold NULs.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

// A set of 8-bit characters (delimiters of quoted fields, switch characters).
using TCharSet = std::bitset<256>;

// The set of the characters of `chars`.
TCharSet CharSetOf(const std::string& chars);

// The text converted from the ANSI to the OEM code page (CharToOemBuffA over its whole
// length, NULs included); same length as the text.
std::string AnsiToOemText(const std::string& text);

// Every occurrence of `pattern` replaced, left to right and case-sensitively; the search
// resumes behind each replacement. An empty pattern gives the text unchanged.
std::string ReplaceAllText(const std::string& text, const std::string& pattern,
                           const std::string& replacement);

// The text without any occurrence of `c`.
std::string RemoveChar(const std::string& text, char c);
// The text without blanks (the space character only; tabs stay).
std::string RemoveSpaces(const std::string& text);
// The text without the characters of codes 0 to 32 (blank, tab, line ends, Ctrl-Z and the
// other control characters) at both ends.
std::string TrimBlanksAndControls(const std::string& text);

// The byte with an ASCII capital letter lower-cased; every other byte unchanged.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// True when the texts have the same length and their bytes are equal once ASCII letters
// are lower-cased; no locale, so other letters count only when their bytes are equal.
bool SameTextAscii(const char* a, size_t aLength, const char* b, size_t bLength);
bool SameTextAscii(const std::string& a, const std::string& b);

// The text preceded by as many `fill` characters as it lacks to reach `length`;
// never truncated.
std::string PadLeftWith(char fill, const std::string& text, int length);

// The characters before the first `c`; the whole text when `c` does not occur.
std::string TextBeforeChar(const std::string& text, char c);
// Second entry point of TextBeforeChar, with the same behaviour.
std::string TextUpToChar(const std::string& text, char c);
// The characters after the first `c`; empty when `c` does not occur.
std::string TextAfterChar(const std::string& text, char c);

// Name part of a line: the text before the first "=" (the whole line without one).
std::string NamePart(const std::string& line);
// Value part of a line: the text after the first "=" (empty without one).
std::string ValuePart(const std::string& line);

// When the text begins with `quote`: the characters up to the closing quote (a quote not
// followed by another one), each doubled quote taken as one, the rest dropped. A text
// whose quote never closes loses its last character in the closing quote's place.
// Any other text, the empty one included, comes back unchanged.
std::string UnquoteIfQuoted(const std::string& text, char quote);

// The numeric conversion of a whole text into a signed 32-bit value: leading blanks, an
// optional sign followed by decimal digits, or "$" and hexadecimal digits (up to FFFFFFFF,
// read as the signed pattern); nothing may follow. False (value untouched) on failure.
bool TryTextToInt(const std::string& text, int32_t& value);

// Upper-case hexadecimal digits of the value read as unsigned, left-padded with "0"
// to `minDigits`; never truncated (-1 gives FFFFFFFF).
std::string IntToHexText(int32_t value, int minDigits);
// The text read as hexadecimal ("$" put in front unless the text holds one already);
// 0 when the conversion fails.
int32_t HexTextToInt(const std::string& text);
// The digits of a non-negative value in `base` (2 to 36; 10 and up are "A" onwards),
// left-padded with "0" to `minDigits`; a negative value gives empty text.
std::string IntToBaseText(int32_t value, int minDigits, int base);

// The user locale's comparison of two texts (CompareStringA on LOCALE_USER_DEFAULT, NULs
// included), letter case ignored when `ignoreCase` is set: below 0, 0 or above 0. Two
// empty texts are equal, and an empty one comes before any other, without asking the
// system: CompareStringA fails on a length of 0 on some systems.
int CompareTextsByLocale(const char* a, size_t aLength, const char* b, size_t bLength, bool ignoreCase);
// CompareTextsByLocale of two names with letter case ignored.
int CompareNamesIgnoringCase(const std::string& a, const std::string& b);
// True when CompareNamesIgnoringCase finds the names equal.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// The command-line parameters after the program name, as the system's command line
// holds them: separated by blanks and control characters, double quotes group blanks
// and are removed.
std::vector<std::string> CommandLineParams();
// The parameters after the program name of a command-line text, by the same rule.
std::vector<std::string> CommandLineParamsOf(const std::string& commandLine);
// True when a parameter of `params` is a character of `switchChars` followed by `name`
// (parameters of one character never count); the rest is compared with the user
// locale's collation (CompareStringA), case ignored when `ignoreCase` is set.
bool HasSwitchIn(const std::vector<std::string>& params, const std::string& name,
                 const TCharSet& switchChars, bool ignoreCase);
// HasSwitchIn over this process's command-line parameters.
bool HasCommandSwitch(const std::string& name, const TCharSet& switchChars, bool ignoreCase);
// Short form: switch characters "-" and "/", letter case ignored.
bool HasCommandSwitch(const std::string& name);

// Field `fieldNumber` (from 1; 1 or less is the first) of a quoted comma field text:
// delimiters outside a quoted stretch (opened by a double or single quote anywhere,
// closed by the same quote) separate the fields; the field keeps every character, and
// one that begins with a single quote is un-quoted (UnquoteIfQuoted). A missing field
// gives empty text.
std::string ExtractQuotedField(int fieldNumber, const std::string& text, const TCharSet& delimiters);

// Unsigned 32-bit value of a decimal (or "$" hexadecimal) text from 0 to 4294967295;
// "-1" gives 4294967295, ten-digit texts above 4294967295 wrap around; `defaultValue`
// when the text is no number.
uint32_t ParseUnsignedDef(const std::string& text, uint32_t defaultValue);
// Decimal digits of the value read as unsigned, no sign, no leading zeros.
std::string UnsignedToText(uint32_t value);
// Second entry point of UnsignedToText for a signed value (-1 gives 4294967295).
std::string IntToUnsignedText(int32_t value);
