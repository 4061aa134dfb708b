#include "hexUtil.h"

#include <windows.h>

#include <algorithm>

std::u16string ansiToWide(const std::string& text)
{
    if (text.empty())
        return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(&wide[0]), n);
    return wide;
}

std::string wideToAnsi(const std::u16string& wide)
{
    if (wide.empty())
        return {};
    auto w = reinterpret_cast<const wchar_t*>(wide.data());
    int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
    return text;
}

namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw EBadHexDigit(c);
}

// The code units from "&#" in which the reference's ";" must stand: "&#", five digits
// and ";" hold every 16-bit code unit.
const size_t kReferenceWindow = 8;

bool isDecimal(char16_t c) { return c >= u'0' && c <= u'9'; }

int hexValue(char16_t c)
{
    if (isDecimal(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The integer forms the reference decoder accepts: leading blanks, an optional sign,
// then decimal digits, or hex digits after "$", "x", "X", "0x" or "0X". Nothing may
// follow the digits. The value is kept to the low 16 bits, as a code unit holds no more.
bool parseReferenceNumber(const std::u16string& text, long long& value)
{
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        int d = base == 16 ? hexValue(text[i]) : (isDecimal(text[i]) ? text[i] - u'0' : -1);
        if (d < 0)
            return false;
        v = v * base + d;   // at most 5 digits fit the window: no overflow
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

EBadHexDigit::EBadHexDigit(char digit)
    : std::runtime_error(std::string("bad hex digit '") + digit + "'"), digit_(digit)
{
}

std::string intToHexDigits(long long n)
{
    static const char digits[] = "0123456789abcdef";
    std::string result;
    while (n > 0) {
        result.insert(result.begin(), digits[n % 16]);
        n /= 16;
    }
    return result;
}

std::string textToHex(const std::string& text)
{
    std::string hex;
    hex.reserve(text.size() * 2);
    for (unsigned char byte : text) {
        std::string pair = intToHexDigits(byte);
        hex.append(2 - pair.size(), '0');
        hex += pair;
    }
    return hex;
}

long long hexDigitsToInt(const std::string& text)
{
    // Unsigned, so that an over-long text wraps instead of overflowing.
    unsigned long long value = 0, weight = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        value += static_cast<unsigned long long>(hexDigitValue(*it)) * weight;
        weight *= 16;
    }
    return static_cast<long long>(value);
}

std::string hexToText(const std::string& text)
{
    std::string bytes;
    size_t n = text.size() / 2;
    bytes.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Low digit first, as when the pair is read from its last character.
        int low = hexDigitValue(text[2 * i + 1]);
        int high = hexDigitValue(text[2 * i]);
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string encodeEntities(const std::string& text)
{
    std::u16string wide = ansiToWide(text);
    std::u16string out;
    out.reserve(wide.size());
    // One pass in order gives the same as replacing from the last unit to the first:
    // inserted text is never examined again either way.
    for (char16_t unit : wide) {
        if (unit == u'"') {
            out += u"&#34;";
        } else if (unit == u';') {
            out += u' ';
        } else if (unit > 127) {
            for (char c : "&#" + std::to_string(unit) + ";")
                out += static_cast<char16_t>(c);
        } else {
            out += unit;
        }
    }
    return wideToAnsi(out);
}

std::string decodeEntities(const std::string& text)
{
    // The rule is: find the first "&#" of the whole text, replace the reference there by
    // its one code unit, and search again from the start. Everything before the replaced
    // reference is known to hold no "&#", so the scan goes on from there; only the unit
    // before it can pair with a new '#' into a new "&#". `rest` is the unscanned tail,
    // `done` the finished head: the text at any time is done + rest[i..].
    std::u16string rest = ansiToWide(text);
    std::u16string done;
    done.reserve(rest.size());
    size_t i = 0;
    const size_t n = rest.size();
    while (i < n) {
        if (rest[i] != u'&' || i + 1 >= n || rest[i + 1] != u'#') {
            done += rest[i++];
            continue;
        }
        size_t windowEnd = std::min(n, i + kReferenceWindow);
        size_t semicolon = std::find(rest.begin() + i, rest.begin() + windowEnd, u';') - rest.begin();
        if (semicolon == windowEnd) {
            // No ";" near enough: leave this "&#" in place and go on after it.
            done += u"&#";
            i += 2;
            continue;
        }
        std::u16string number = rest.substr(i + 2, semicolon - i - 2);
        long long value = 0;
        if (!parseReferenceNumber(number, value))
            throw EConvertError("'" + wideToAnsi(number) + "' is not a valid integer value");
        i = semicolon;
        rest[i] = static_cast<char16_t>(value & 0xFFFF);
        if (!done.empty() && done.back() == u'&' && rest[i] == u'#') {
            done.pop_back();
            rest[--i] = u'&';
        }
    }
    return wideToAnsi(done);
}
