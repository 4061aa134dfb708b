#include "hexUtil.h"

#include <gtest/gtest.h>

TEST(IntToHexDigits, LowerCaseWithoutLeadingZeros)
{
    const struct { long long n; const char* hex; } cases[] = {
        {0, ""}, {-5, ""}, {1, "1"}, {9, "9"}, {10, "a"}, {15, "f"}, {16, "10"}, {255, "ff"}, {4096, "1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(intToHexDigits(c.n), c.hex) << c.n;
}

TEST(TextToHex, TwoDigitsPerByte)
{
    EXPECT_EQ(textToHex(""), "");
    EXPECT_EQ(textToHex("\t"), "09");
    EXPECT_EQ(textToHex(std::string(1, '\0')), "00");
    EXPECT_EQ(textToHex("\xff"), "ff");
    EXPECT_EQ(textToHex("</textarea>"), "3c2f74657874617265613e");
}

TEST(HexToText, PairsAndOddTail)
{
    EXPECT_EQ(hexToText("3c2f"), "</");
    EXPECT_EQ(hexToText("3c2"), "<");   // the odd last digit is ignored
    EXPECT_EQ(hexToText("ff00"), std::string("\xff\0", 2));
    EXPECT_EQ(hexToText(""), "");
}

TEST(HexToText, BadDigitsThrow)
{
    for (const char* bad : {"3C", "zz", "0g", "- ", "a\"", "A0"})
        EXPECT_THROW(hexToText(bad), EBadHexDigit) << bad;
    // The odd last character is never looked at.
    EXPECT_NO_THROW(hexToText("41X"));
}

TEST(HexDigitsToInt, ValuesAndBadDigits)
{
    EXPECT_EQ(hexDigitsToInt(""), 0);
    EXPECT_EQ(hexDigitsToInt("ff"), 255);
    EXPECT_EQ(hexDigitsToInt("1000"), 4096);
    EXPECT_THROW(hexDigitsToInt("F"), EBadHexDigit);
}

TEST(EncodeEntities, ItemValueEncoding)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"plain", "plain"},
        {"say \"hi\"", "say &#34;hi&#34;"},
        {"a;b;", "a b "},
        {"\xe9", "&#233;"},                       // é in the Western European code page
        {"<b>&x", "<b>&x"},                        // markup characters stay
        {"\t\x01", "\t\x01"},                      // control characters stay
        {"\x7f", "\x7f"},                          // DEL is 127: not above 127, so it stays
        {"\x80", "&#8364;"},                       // the euro sign's code unit
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeEntities(c.in), c.out) << c.in;
}

TEST(DecodeEntities, References)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"&#34;", "\""},
        {"&#233;x", "\xe9x"},
        {"a&#65;b&#66;c", "aAbBc"},
        {"&#  65;", "A"},               // leading blanks
        {"&#+65;", "A"},
        {"&#$41;", "A"}, {"&#x41;", "A"}, {"&#X41;", "A"}, {"&#0x41;", "A"},
        {"&#8364;", "\x80"},
        {"no refs", "no refs"},
        {"&#", "&#"},                   // no ";" at all: left in place
        {"&#123456789;", "&#123456789;"},   // ";" outside the 8-unit window
        {"&#1234567;", "&#1234567;"},
        {"&#65", "&#65"},
        // A replacement that forms a new "&#" with the character before it.
        {"&&#35;65;", "A"},
        // A replacement that forms "&#" with the character after it.
        {"&#38;#66;", "B"},
        // "&#" left in place does not stop later references.
        {"&#abcdefgh&#67;", "&#abcdefghC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeEntities(c.in), c.out) << c.in;
}

TEST(DecodeEntities, NotANumberGivesConversionMessage)
{
    const struct { const char* in; const char* message; } cases[] = {
        {"x&#;", "'' is not a valid integer value"},
        {"&#6 5;", "'6 5' is not a valid integer value"},
        {"&#65 ;", "'65 ' is not a valid integer value"},   // trailing blank
        {"&#1a;", "'1a' is not a valid integer value"},
        {"&#$;", "'$' is not a valid integer value"},
        {"&#-;", "'-' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            decodeEntities(c.in);
            ADD_FAILURE() << "no failure for " << c.in;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
