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

// The number of a reference as the class library's integer conversion reads it. The
// conversion takes single-byte text; a code unit outside ASCII is never part of an
// integer, so a number that holds one fails without being converted. The number is at
// most five code units long, so its value always fits; the code unit keeps its low 16 bits.
char16_t referenceCodeUnit(const std::u16string& number)
{
    std::string text = wideToAnsi(number);
    if (std::any_of(number.begin(), number.end(), [](char16_t unit) { return unit > 127; }))
        throw EConvertError(text);
    return static_cast<char16_t>(forms::strToInt(text) & 0xFFFF);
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
        char16_t unit = referenceCodeUnit(rest.substr(i + 2, semicolon - i - 2));
        i = semicolon;
        rest[i] = unit;
        if (!done.empty() && done.back() == u'&' && rest[i] == u'#') {
            done.pop_back();
            rest[--i] = u'&';
        }
    }
    return wideToAnsi(done);
}
