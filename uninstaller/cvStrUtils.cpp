// Small text routines: every one takes its arguments by value and returns a new value.
#include "cvStrUtils.h"

#include <windows.h>

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts both letter cases, with "a" and "A" both giving 10. The -1 for every other byte is what
// TryTextToInt tests to refuse a text.
int hexDigitValue(char c)
{
    if (isDecimalDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits of an unsigned value in a base from 2 to 36, most significant first.
std::string unsignedDigits(uint32_t value, uint32_t base)
{
    const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text;
    // The body runs before the test, so 0 gives "0" and not empty text. Digits come out lowest
    // first, hence the insertion at the front: 26 in base 16 yields "A" (26 % 16 = 10), then "1",
    // giving "1A".
    do {
        text.insert(text.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

}  // namespace

TCharSet CharSetOf(const std::string& chars)
{
    TCharSet set;
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise become a huge
    // index, and bitset::set throws for an index of 256 or more.
    for (char c : chars)
        set.set(static_cast<unsigned char>(c));
    return set;
}

std::string AnsiToOemText(const std::string& text)
{
    if (text.empty())
        return text;
    std::string oem(text.size(), '\0');
    // The length is passed explicitly, so no terminator is needed and a NUL inside the text does
    // not end the conversion.
    CharToOemBuffA(text.data(), &oem[0], static_cast<DWORD>(text.size()));
    return oem;
}

std::string ReplaceAllText(const std::string& text, const std::string& pattern,
                           const std::string& replacement)
{
    // An empty pattern would be found at every position without moving `from` forward, so the loop
    // below would never end.
    if (pattern.empty())
        return text;
    std::string result;
    size_t from = 0;
    // Matches do not overlap. With "aaa", pattern "aa" and replacement "b", the match at 0 sets
    // `from` to 2, nothing more is found, and the remaining "a" is appended: "ba".
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
        result.append(text, from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::string RemoveChar(const std::string& text, char c)
{
    std::string result;
    result.reserve(text.size());
    for (char ch : text)
        if (ch != c)
            result += ch;
    return result;
}

std::string RemoveSpaces(const std::string& text) { return RemoveChar(text, ' '); }

std::string TrimBlanksAndControls(const std::string& text)
{
    // Both ends move inward but never cross: a text of blanks alone stops with first equal to last
    // and gives empty text. The unsigned casts keep bytes above 127 from comparing as negative and
    // being trimmed.
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

bool SameTextAscii(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool SameTextAscii(const std::string& a, const std::string& b)
{
    return SameTextAscii(a.data(), a.size(), b.data(), b.size());
}

std::string PadLeftWith(char fill, const std::string& text, int length)
{
    // This test must precede the subtraction below, which is unsigned and would wrap for a text
    // longer than `length`. It also sends a negative length back as the plain text.
    if (length <= static_cast<int>(text.size()))
        return text;
    return std::string(static_cast<size_t>(length) - text.size(), fill) + text;
}

// When `c` is absent, find gives npos, and substr with that count takes the whole text.
std::string TextBeforeChar(const std::string& text, char c) { return text.substr(0, text.find(c)); }

std::string TextUpToChar(const std::string& text, char c) { return TextBeforeChar(text, c); }

std::string TextAfterChar(const std::string& text, char c)
{
    size_t at = text.find(c);
    // With `c` as the last character, at + 1 equals the size, which substr accepts and answers
    // with empty text.
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

std::string NamePart(const std::string& line) { return TextBeforeChar(line, '='); }

// Only the first "=" splits the line: "a=b=c" has the name "a" and the value "b=c".
std::string ValuePart(const std::string& line) { return TextAfterChar(line, '='); }

std::string UnquoteIfQuoted(const std::string& text, char quote)
{
    if (text.empty() || text[0] != quote)
        return text;
    std::string result;
    size_t i = 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            // Looking one character ahead tells a doubled quote from the closing one. With a
            // single quote, 'it''s' x gives it's: the pair adds one quote, the next lone quote
            // ends the result, and " x" is dropped.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                result += quote;
                i += 2;
                continue;
            }
            return result;  // the closing quote; the rest is dropped
        }
        result += text[i++];
    }
    // The quote never closed: the last character stands in the closing quote's place.
    if (!result.empty())
        result.pop_back();
    return result;
}

bool TryTextToInt(const std::string& text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    bool signSeen = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        signSeen = true;
        ++i;
    }
    // "$" counts only without a sign; "-$10" falls through to the decimal loop, which refuses the
    // "$".
    if (i < text.size() && text[i] == '$' && !signSeen) {
        ++i;
        if (i == text.size())
            return false;
        uint32_t pattern = 0;
        for (; i < text.size(); ++i) {
            int digit = hexDigitValue(text[i]);
            // Checked before the multiplication: above 0x0FFFFFFF another digit would push the top
            // bits out of 32. Counting by value rather than by digits lets leading zeros pass in
            // any number.
            if (digit < 0 || pattern > 0x0FFFFFFFu)
                return false;
            pattern = pattern * 16 + static_cast<uint32_t>(digit);
        }
        value = static_cast<int32_t>(pattern);
        return true;
    }
    // Refuses an empty text, blanks alone and a sign alone.
    if (i == text.size())
        return false;
    // The negative range reaches one further, so "-2147483648" is accepted while "2147483648" is
    // not. Testing after each digit keeps the magnitude small enough that the next step cannot
    // overflow 64 bits.
    const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!isDecimalDigit(text[i]))
            return false;
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        if (magnitude > limit)
            return false;
    }
    // Negated in 64 bits because 2147483648 has no positive int32_t form.
    value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return true;
}

std::string IntToHexText(int32_t value, int minDigits)
{
    return PadLeftWith('0', unsignedDigits(static_cast<uint32_t>(value), 16), minDigits);
}

int32_t HexTextToInt(const std::string& text)
{
    int32_t value = 0;
    // "FF" becomes "$FF" and gives 255. A sign ends up behind the "$", so "-FF" fails and gives 0.
    std::string number = text.find('$') == std::string::npos ? "$" + text : text;
    return TryTextToInt(number, value) ? value : 0;
}

std::string IntToBaseText(int32_t value, int minDigits, int base)
{
    // The base limits protect unsignedDigits: base 0 would divide by zero, base 1 would never
    // bring the value down to 0, and above 36 the digit table would be overrun.
    if (value < 0 || base < 2 || base > 36)
        return std::string();
    return PadLeftWith('0', unsignedDigits(static_cast<uint32_t>(value), static_cast<uint32_t>(base)), minDigits);
}

int CompareTextsByLocale(const char* a, size_t aLength, const char* b, size_t bLength, bool ignoreCase)
{
    if (aLength == 0 || bLength == 0)
        return aLength == bLength ? 0 : (aLength == 0 ? -1 : 1);
    // CompareStringA answers 1, 2 or 3 for less, equal and greater; taking off CSTR_EQUAL, which
    // is 2, turns that into -1, 0 or 1.
    return CompareStringA(LOCALE_USER_DEFAULT, ignoreCase ? NORM_IGNORECASE : 0, a, static_cast<int>(aLength), b,
                          static_cast<int>(bLength)) -
           CSTR_EQUAL;
}

int CompareNamesIgnoringCase(const std::string& a, const std::string& b)
{
    return CompareTextsByLocale(a.data(), a.size(), b.data(), b.size(), true);
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) { return CompareNamesIgnoringCase(a, b) == 0; }

std::vector<std::string> CommandLineParamsOf(const std::string& commandLine)
{
    std::vector<std::string> params;
    size_t i = 0;
    bool programName = true;
    while (i < commandLine.size()) {
        while (i < commandLine.size() && static_cast<unsigned char>(commandLine[i]) <= ' ')
            ++i;
        if (i == commandLine.size())
            break;
        std::string param;
        bool quoted = false;
        // Quotes toggle grouping anywhere in a parameter and are not copied, so /d"a b"c arrives
        // as /da bc. A quote left open runs to the end of the text.
        for (; i < commandLine.size() && (quoted || static_cast<unsigned char>(commandLine[i]) > ' '); ++i) {
            if (commandLine[i] == '"')
                quoted = !quoted;
            else
                param += commandLine[i];
        }
        // The first item is the program name and is dropped. A bare "" still counts as a parameter
        // and is stored as empty text.
        if (!programName)
            params.push_back(param);
        programName = false;
    }
    return params;
}

std::vector<std::string> CommandLineParams()
{
    const char* commandLine = GetCommandLineA();
    return CommandLineParamsOf(commandLine ? commandLine : "");
}

bool HasSwitchIn(const std::vector<std::string>& params, const std::string& name,
                 const TCharSet& switchChars, bool ignoreCase)
{
    for (const std::string& param : params) {
        // The size test also keeps param[0] from being read in an empty parameter.
        if (param.size() < 2 || !switchChars.test(static_cast<unsigned char>(param[0])))
            continue;
        if (CompareTextsByLocale(param.data() + 1, param.size() - 1, name.data(), name.size(), ignoreCase) == 0)
            return true;
    }
    return false;
}

bool HasCommandSwitch(const std::string& name, const TCharSet& switchChars, bool ignoreCase)
{
    return HasSwitchIn(CommandLineParams(), name, switchChars, ignoreCase);
}

bool HasCommandSwitch(const std::string& name) { return HasCommandSwitch(name, CharSetOf("-/"), true); }

std::string ExtractQuotedField(int fieldNumber, const std::string& text, const TCharSet& delimiters)
{
    const int wanted = fieldNumber < 1 ? 1 : fieldNumber;
    int field = 1;
    char openQuote = 0;
    std::string current;
    // Quotes are tracked in skipped fields too, so a delimiter inside them does not shift the
    // count. For a,'b,c',d and field 2, the quoted comma is kept, the next one ends the loop, and
    // un-quoting turns 'b,c' into b,c. A doubled quote closes and reopens the stretch at once, so
    // it stays within the field.
    for (char c : text) {
        if (openQuote) {
            if (c == openQuote)
                openQuote = 0;
        } else if (c == '"' || c == '\'') {
            openQuote = c;
        } else if (delimiters.test(static_cast<unsigned char>(c))) {
            if (field == wanted)
                break;
            ++field;
            continue;
        }
        if (field == wanted)
            current += c;
    }
    // Too few delimiters were met, so the wanted field does not exist.
    if (field != wanted)
        return std::string();
    return UnquoteIfQuoted(current, '\'');
}

uint32_t ParseUnsignedDef(const std::string& text, uint32_t defaultValue)
{
    int32_t whole = 0;
    if (TryTextToInt(text, whole))
        return static_cast<uint32_t>(whole);
    if (text.empty())
        return defaultValue;
    int32_t head = 0;
    int32_t last = 0;
    // Values above 2147483647 fail the signed read, so the last digit is split off and both pieces
    // are read separately. "4294967295" gives 429496729 and 5, and 429496729 * 10 + 5 restores the
    // value in unsigned arithmetic. A single character that is no digit leaves an empty head,
    // which fails and gives the default.
    if (!TryTextToInt(text.substr(0, text.size() - 1), head) || !TryTextToInt(text.substr(text.size() - 1), last))
        return defaultValue;
    return static_cast<uint32_t>(head) * 10u + static_cast<uint32_t>(last);
}

std::string UnsignedToText(uint32_t value) { return unsignedDigits(value, 10); }

std::string IntToUnsignedText(int32_t value) { return UnsignedToText(static_cast<uint32_t>(value)); }
