// The reader and the reference decoder against a plain model that follows their rules
// step by step: it cuts the text from its front and searches again from the start each
// time (quadratic, but obviously the rules). The real ones remember their searches.
#include "hexUtil.h"
#include "jsUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Thrown by the model where the real decoder throws EConvertError. BadHex below stands for
// EBadHexDigit, so a mismatch in the kind of failure also fails the tests.
struct NotANumber {};
struct BadHex {};

// Leading blanks, an optional sign, decimal digits or hex digits after $, x, X, 0x, 0X.
int referenceValue(const std::u16string& t)
{
    size_t i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    bool minus = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        minus = t[i++] == u'-';
    int base = 10;
    // Needs a character after the 0, so a lone "0" stays decimal. The two-character prefix is
    // tested first, or "0x41" would stop at the x as a bad decimal digit.
    if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X'))
        base = 16, i += 2;
    else if (i < t.size() && (t[i] == u'$' || t[i] == u'x' || t[i] == u'X'))
        base = 16, ++i;
    // Catches an empty text as well as a bare sign or prefix such as "-" or "$".
    if (i == t.size())
        throw NotANumber();
    // Cannot overflow: modelDecode passes at most 5 characters, the 8-unit window less "&#" and
    // ";".
    long v = 0;
    for (; i < t.size(); ++i) {
        char16_t c = t[i];
        int d = c >= u'0' && c <= u'9' ? c - u'0'
                : base == 16 && c >= u'a' && c <= u'f' ? c - u'a' + 10
                : base == 16 && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
        if (d < 0)
            throw NotANumber();
        v = v * base + d;
    }
    return static_cast<int>(minus ? -v : v);
}

// "&#" with no ";" among its 8 units is left where it stands and never looked at again.
std::string modelDecode(const std::string& text)
{
    std::u16string w = ansiToWide(text);
    // Positions of the "&#" given up on. They stay valid because the search takes the first one
    // not listed, so a replacement only ever changes text behind them.
    std::set<size_t> left;
    for (;;) {
        // Starting again from the front finds references that a replacement has just formed:
        // "&&#35;65;" becomes "&#65;" and then "A".
        size_t a = 0;
        while ((a = w.find(u"&#", a)) != std::u16string::npos && left.count(a))
            ++a;
        if (a == std::u16string::npos)
            break;
        std::u16string window = w.substr(a, 8);
        size_t b = window.find(u';');
        if (b == std::u16string::npos) {
            left.insert(a);
            continue;
        }
        // Only the low 16 bits are kept, so "&#65601;" gives 65 and "&#-1;" gives 0xFFFF. The ";"
        // cannot come before index 2, so b - 2 does not wrap.
        char16_t unit = static_cast<char16_t>(referenceValue(window.substr(2, b - 2)) & 0xFFFF);
        w.replace(a, b + 1, 1, unit);
    }
    return wideToAnsi(w);
}

// Upper-case digits are refused, so "3C" throws.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw BadHex();
}

// Drops the text up to and including the first match. Without a match it drops orFirst characters,
// which the callers set to the search length less one; a shorter text just becomes empty.
void eraseThrough(std::string& s, const std::string& search, size_t orFirst)
{
    size_t at = s.find(search);
    s.erase(0, at == std::string::npos ? orFirst : at + search.size());
}

std::vector<std::string> modelRead(const std::string& code)
{
    std::string s = code;
    eraseThrough(s, "\"f", 1);
    size_t quote = s.find('"');
    // Removes at most 200 characters from the closing quote on; whatever follows them is still
    // read as hex digits.
    if (quote != std::string::npos)
        s.erase(quote, 200);
    std::string bytes;
    // Stops before an unpaired last digit, which is ignored even if it is not a hex digit.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int low = hexDigit(s[i + 1]);
        bytes += static_cast<char>(hexDigit(s[i]) * 16 + low);
    }
    s = modelDecode(bytes);
    size_t command = s.find("<param name=\"Command\" value=\"Related Topics,menu\">");
    // The command tag is 50 characters long; when it is missing, 49 are dropped all the same.
    s.erase(0, command == std::string::npos ? 49 : command + 50);
    std::vector<std::string> out;
    size_t k;
    while ((k = s.find("<param name=\"")) != std::string::npos) {
        std::string key = s.substr(k + 13, 4);
        if (key == "Item") {
            // This search starts at the front of s, not at k, so an earlier match is taken first.
            // From a tag holding "Open;a.htm" the steps below give item[Open][a.htm].
            eraseThrough(s, "\" value=\"", 8);
            size_t semicolon = s.find(';');
            std::string caption = semicolon == std::string::npos ? "" : s.substr(0, semicolon);
            if (semicolon != std::string::npos)
                s.erase(0, semicolon + 1);
            size_t end = s.find("\">");
            std::string url = end == std::string::npos ? "" : s.substr(0, end);
            out.push_back("item[" + caption + "][" + url + "]");
        } else if (key == "Fram" || key == "Font") {
            out.push_back(key);
        }
        // Runs for unknown keys too and removes at least one character, so the loop ends. If a
        // "\">" stands before the tag, only that much goes and the same tag is read again.
        eraseThrough(s, "\">", 1);
    }
    return out;
}

// Puts the real reader's entries into the model's text form. A failure replaces the whole list, so
// entries read before it are not compared.
std::vector<std::string> realRead(const std::string& code)
{
    std::vector<std::string> out;
    try {
        for (const TMenuCodeEntry& e : readMenuCode(code)) {
            if (e.kind == TMenuCodeEntry::Item)
                out.push_back("item[" + e.item.caption + "][" + e.item.url + "]");
            else
                out.push_back(e.kind == TMenuCodeEntry::FrameOption ? "Fram" : "Font");
        }
    } catch (const EBadHexDigit&) {
        return {"bad hex"};
    } catch (const EConvertError&) {
        return {"not a number"};
    }
    return out;
}

std::vector<std::string> expectedRead(const std::string& code)
{
    try {
        return modelRead(code);
    } catch (const BadHex&) {
        return {"bad hex"};
    } catch (const NotANumber&) {
        return {"not a number"};
    }
}

// Many pieces decode to parts of a reference, so neighbours can form new ones: "&#38;", "&#35;",
// "1", ";" turn into "&#1;".
const char* const kPieces[] = {"&#", ";", "\">", "\"", "\" value=\"", "<param name=\"", "Item", "Fram", "Font",
                               "&#65;", "&#59;", "&#38;", "&#35;", "&&#35;", "&#;", "&#x26;", "&# 7;", "1",
                               "<param name=\"Command\" value=\"Related Topics,menu\">", "\xe9", "&#233;"};

std::string randomText(std::mt19937& rng, int maxPieces)
{
    std::string text;
    int pieces = std::uniform_int_distribution<int>(0, maxPieces)(rng);
    for (int i = 0; i < pieces; ++i)
        text += rng() % 4 == 0 ? std::string(1, static_cast<char>(32 + rng() % 95))
                               : kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
    return text;
}

}  // namespace

TEST(ReaderModel, DecoderAgreesWithTheStepByStepRule)
{
    // The fixed seed repeats the same engine numbers on each run, so a failing text can be
    // reproduced.
    std::mt19937 rng(1812);
    for (int round = 0; round < 20000; ++round) {
        std::string text = randomText(rng, 12);
        std::string expected, actual;
        try {
            expected = modelDecode(text);
        } catch (const NotANumber&) {
            expected = "<not a number>";
        }
        try {
            actual = decodeEntities(text);
        } catch (const EConvertError&) {
            actual = "<not a number>";
        }
        ASSERT_EQ(actual, expected) << "text: " << text;
    }
}

TEST(ReaderModel, ReaderAgreesWithTheStepByStepRule)
{
    std::mt19937 rng(2026);
    for (int round = 0; round < 20000; ++round) {
        std::string markup = randomText(rng, 30);
        // About half the rounds use the full wrapper. The others usually lack the opening "\"f",
        // so one character is dropped and the digit pairs shift: "3c2f" is read as "c2" with "f"
        // left over.
        std::string code = rng() % 2 ? "/*GENERATED BY VELLUMARK 1.1 - DO NOT MODIFY*/\r\nmenu=\"f" + textToHex(markup) +
                                           kMenuCodeTail
                                     : textToHex(markup) + randomText(rng, 3);
        ASSERT_EQ(realRead(code), expectedRead(code)) << "markup: " << markup;
    }
}
