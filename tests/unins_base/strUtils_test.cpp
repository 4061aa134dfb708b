// Text routines and the dynamic-value choice, by tables of cases.
#include <gtest/gtest.h>

#include <windows.h>

#include "cvArithm.h"
#include "cvFileUtils.h"
#include "cvStrUtils.h"
#include "cvUtils.h"
#include "e2eDriver.h"

namespace {

// The delimiters are passed as a set of characters, so one routine serves commas, semicolons or
// both.
const TCharSet kComma = CharSetOf(",");

// One text appears in several rows with different field numbers, so the failure message below
// names both.
struct FieldCase {
    const char* text;
    // Fields count from 1. Numbers below that give the first field, as the rows with 0 and -3
    // show.
    int field;
    const char* expected;
};

// An apostrophe at the start of a field is a real quote: it protects the commas, is taken off, and
// a doubled one inside stands for one. Further in, as in "a'b,c'd,e", it still protects the comma
// but stays in the result. Double quotes protect commas too and are kept, and an apostrophe
// between them opens nothing.
TEST(ExtractQuotedFieldTest, FieldsByNumberWithQuotesProtectingCommas)
{
    // An empty result has two meanings: the field is there but empty ("a,,c", 2), or the text has
    // too few fields ("a,b", 3). An unclosed double quote runs to the end of the text, so field 2
    // takes the rest and field 3 is empty.
    const FieldCase cases[] = {
        {"a,b,c", 2, "b"},
        {"a,b,c", 0, "a"},
        {"a,b,c", -3, "a"},
        {"a,b,c", 3, "c"},
        {"a,,c", 2, ""},
        {"a,b", 3, ""},
        {"", 1, ""},
        {"'x,y',z", 1, "x,y"},
        {"'x,y',z", 2, "z"},
        {"'it''s',z", 1, "it's"},
        {"'a'b,c", 1, "a"},
        {"a'b,c'd,e", 1, "a'b,c'd"},
        {"a'b,c'd,e", 2, "e"},
        {"a, 'b'", 2, " 'b'"},
        {"\"x,y\",z", 1, "\"x,y\""},
        {"\"x,'y\",z", 2, "z"},
        {"\"a'b\",'c'", 2, "c"},
        {"a,\"never closed,b,c", 2, "\"never closed,b,c"},
        {"a,\"never closed,b,c", 3, ""},
        {"'open,b", 1, "open,"},  // the last character stands in the missing quote's place
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(c.expected, ExtractQuotedField(c.field, c.text, kComma)) << c.text << " field " << c.field;
}

TEST(ExtractQuotedFieldTest, OtherDelimiterSetsSplitOnEachMember)
{
    // Both characters split in the same text, so "a;b,c" has three fields. With the semicolon
    // alone, a comma is ordinary text and "a,b" stays whole.
    const TCharSet delimiters = CharSetOf(",;");
    EXPECT_EQ("b", ExtractQuotedField(2, "a;b,c", delimiters));
    EXPECT_EQ("c", ExtractQuotedField(3, "a;b,c", delimiters));
    EXPECT_EQ("a,b", ExtractQuotedField(1, "a,b;c", CharSetOf(";")));
}

// A text is unquoted when its very first character is the quote. Reading stops at the closing
// quote, so 'abc'def loses "def", while a doubled quote counts as one character: four quotes in a
// row give a single one. A quote further in, as in a'b', changes nothing.
TEST(UnquoteIfQuotedTest, QuotedTextLosesItsQuotesAndTheRest)
{
    const std::pair<const char*, const char*> cases[] = {
        {"'abc'", "abc"}, {"'it''s'", "it's"}, {"''", ""},     {"'abc'def", "abc"},
        {"abc", "abc"},   {"", ""},            {"a'b'", "a'b'"}, {"''''", "'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, UnquoteIfQuoted(c.first, '\'')) << c.first;
    // The quote character is a parameter, so double quotes work the same way.
    EXPECT_EQ("x", UnquoteIfQuoted("\"x\"", '"'));
}

struct UnsignedCase {
    const char* text;
    // Set apart from the number a row might be misread as: 9 where the text is refused or wraps to
    // 0, so a fallback can't be mistaken for a parsed value.
    uint32_t defaultValue;
    uint32_t expected;
};

// Values from 2147483648 up need the full unsigned range. 4294967296 is 2^32 and wraps to 0
// instead of falling back, while a text of eleven digits gives the default. "-1" yields the same
// 32 bits read as unsigned, 4294967295. A leading blank or plus sign is accepted, a trailing blank
// is not.
TEST(ParseUnsignedDefTest, ReadsTheWholeUnsignedRangeAndFallsBackToTheDefault)
{
    const UnsignedCase cases[] = {
        {"0", 9, 0},
        {"2147483647", 0, 2147483647u},
        {"2147483648", 0, 2147483648u},
        {"4294967295", 0, 4294967295u},
        {"4294967296", 9, 0},  // ten digits wrap around
        {"42949672950", 9, 9},
        {"-1", 0, 4294967295u},
        {"$FF", 0, 255},
        {"$ffffffff", 0, 4294967295u},
        {"12a", 9, 9},
        {"1a2", 9, 9},
        {"", 9, 9},
        {" 7", 9, 7},
        {"7 ", 9, 9},
        {"+5", 9, 5},
        {"-", 9, 9},
        {"$", 9, 9},
    };
    for (const UnsignedCase& c : cases)
        EXPECT_EQ(c.expected, ParseUnsignedDef(c.text, c.defaultValue)) << "'" << c.text << "'";
}

// Hexadecimal texts fill 32 bits that are then read as signed, so $FFFFFFFF is -1. Leading zeros
// don't count towards the size: $000000001 is 1, while $100000000 needs a 33rd bit and fails.
// Leading spaces are skipped, but a tab or a trailing space makes the text invalid.
TEST(TryTextToIntTest, WholeTextOrNothing)
{
    const std::pair<const char*, int32_t> good[] = {
        {"0", 0},           {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX}, {"  12", 12},
        {"$10", 16},        {"$FFFFFFFF", -1},          {"$000000001", 1},          {"-0", 0},
        {"$aBc", 0xABC},
    };
    for (const auto& c : good) {
        // 77 is not among the expected numbers, so a call that returned true without storing a
        // value would show up.
        int32_t value = 77;
        EXPECT_TRUE(TryTextToInt(c.first, value)) << c.first;
        EXPECT_EQ(c.second, value) << c.first;
    }
    const char* bad[] = {"", " ", "+", "-", "$", "2147483648", "-2147483649", "$100000000",
                         "12 ", "1$", "-$5", "\t5", "0x10", "5a"};
    for (const char* text : bad) {
        // A refused text must leave the caller's variable as it was, so callers may preset a
        // default in it.
        int32_t value = 77;
        EXPECT_FALSE(TryTextToInt(text, value)) << "'" << text << "'";
        EXPECT_EQ(77, value) << text;
    }
}

TEST(NumberTextTest, HexAndBaseDigits)
{
    // The dollar sign is optional here but must come first. An unreadable text gives 0, which the
    // caller can't tell from a real zero.
    EXPECT_EQ(255, HexTextToInt("ff"));
    EXPECT_EQ(255, HexTextToInt("FF"));
    EXPECT_EQ(16, HexTextToInt("$10"));
    EXPECT_EQ(0, HexTextToInt(""));
    EXPECT_EQ(0, HexTextToInt("1$"));
    EXPECT_EQ(0, HexTextToInt("zz"));
    EXPECT_EQ(-1, HexTextToInt("FFFFFFFF"));

    // The second argument is a minimum width: 255 is padded to 00FF, but -1 keeps its eight digits
    // although two were asked for.
    EXPECT_EQ("FF", IntToHexText(255, 1));
    EXPECT_EQ("00FF", IntToHexText(255, 4));
    EXPECT_EQ("0A", IntToHexText(10, 2));
    EXPECT_EQ("FFFFFFFF", IntToHexText(-1, 2));
    EXPECT_EQ("0", IntToHexText(0, 1));

    // The arguments are value, minimum width and base. 31 is the digit V in base 32 and gets two
    // zeros in front; 1024 is 32 * 32 and gives 100 even at width 1. A negative value gives an
    // empty text without padding.
    EXPECT_EQ("00V", IntToBaseText(31, 3, 32));
    EXPECT_EQ("100", IntToBaseText(1024, 1, 32));
    EXPECT_EQ("000", IntToBaseText(0, 3, 32));
    EXPECT_EQ("0", IntToBaseText(0, 0, 32));
    EXPECT_EQ("", IntToBaseText(-1, 5, 32));
    EXPECT_EQ("Z", IntToBaseText(35, 1, 36));
    EXPECT_EQ("1010", IntToBaseText(10, 2, 2));
    EXPECT_EQ("2147483647", IntToBaseText(INT32_MAX, 1, 10));

    EXPECT_EQ("0", UnsignedToText(0));
    EXPECT_EQ("4294967295", UnsignedToText(0xFFFFFFFFu));
    // The sign bit is read as part of the number, so -1 becomes 2^32 - 1.
    EXPECT_EQ("4294967295", IntToUnsignedText(-1));
    EXPECT_EQ("123", IntToUnsignedText(123));
}

TEST(TextRoutinesTest, ReplacePadSplitAndRemove)
{
    // The search goes on behind the inserted text: "aaa" gives "b" for the first pair and keeps
    // the odd "a". Replacing "a" by "aa" therefore ends with six letters instead of looping. An
    // empty search text changes nothing.
    EXPECT_EQ("ba", ReplaceAllText("aaa", "aa", "b"));
    EXPECT_EQ("aaaaaa", ReplaceAllText("aaa", "a", "aa"));
    EXPECT_EQ("abc", ReplaceAllText("abc", "", "x"));
    EXPECT_EQ("xBx", ReplaceAllText("aBa", "a", "x"));  // case-sensitive
    EXPECT_EQ("AB", ReplaceAllText("AxB", "x", ""));

    EXPECT_EQ("123", PadLeftWith('0', "123", 2));
    EXPECT_EQ("00123", PadLeftWith('0', "123", 5));
    EXPECT_EQ("**", PadLeftWith('*', "", 2));

    // Blanks in the middle go too, but a tab is not a space and stays.
    EXPECT_EQ("ab", RemoveSpaces(" a b "));
    EXPECT_EQ("a\tb", RemoveSpaces("a\t b"));
    EXPECT_EQ("ac", RemoveChar("abcb", 'b'));
    // The lengths are given because a literal holding a zero byte would otherwise be cut at that
    // byte.
    EXPECT_EQ(std::string("a\0b", 3), RemoveChar(std::string("a\0\nb", 4), '\n'));

    // The first equals sign splits the line, so the value may hold more of them. A line without
    // one is all name and has an empty value.
    EXPECT_EQ("name", NamePart("name=value=more"));
    EXPECT_EQ("value=more", ValuePart("name=value=more"));
    EXPECT_EQ("line", NamePart("line"));
    EXPECT_EQ("", ValuePart("line"));
    EXPECT_EQ("", NamePart("=v"));
    EXPECT_EQ("ab", TextBeforeChar("ab\rcd", '\r'));
    // When the character is absent, TextUpToChar returns the whole text and TextAfterChar an empty
    // one.
    EXPECT_EQ("ab", TextUpToChar("ab\rcd", '\r'));
    EXPECT_EQ("abcd", TextUpToChar("abcd", '\r'));
    EXPECT_EQ("", TextAfterChar("abcd", '\r'));
}

TEST(TextRoutinesTest, TrimTakesCodesUpTo32FromBothEndsOnly)
{
    // The rows with high bytes matter where char is signed: \xA0 is then negative, and a plain
    // comparison with 32 would trim it.
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"},
        {"\t\r\nx\x1A", "x"},
        {std::string("\0 x \0", 5), "x"},
        {"\x21!\x21", "\x21!\x21"},   // 33 and up stay
        {"\xA0x\xFF", "\xA0x\xFF"},   // bytes above 127 are no blanks
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, TrimBlanksAndControls(c.first)) << "'" << c.first << "'";
}

TEST(TextRoutinesTest, AsciiComparisonFoldsOnlyAsciiLetters)
{
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    // '@' and '`' are 32 apart, just as 'A' and 'a' are, so a fold that merely flips that bit
    // without a range check would call "@[" and "`{" equal. Zero bytes count as ordinary
    // characters, so the comparison can't stop at the first one.
    const Case cases[] = {
        {"[Rename]", "[RENAME]", true},
        {".EXE", ".exe", true},
        {"", "", true},
        {".exe", ".exe ", false},
        {"@[", "`{", false},              // the bytes beside the letters are not letters
        {"\xC4", "\xE4", false},          // Ä and ä: no locale here
        {std::string("a\0b", 3), std::string("A\0B", 3), true},
        {std::string("a\0b", 3), "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.same, SameTextAscii(c.a, c.b)) << "'" << c.a << "' '" << c.b << "'";
        // Swapping the arguments catches a comparison that looks at the length or folds the case
        // of one side only.
        EXPECT_EQ(c.same, SameTextAscii(c.b, c.a)) << "'" << c.b << "' '" << c.a << "'";
    }
}

TEST(TextRoutinesTest, OemConversionKeepsTheLength)
{
    EXPECT_EQ("", AnsiToOemText(""));
    EXPECT_EQ("plain text", AnsiToOemText("plain text"));
    const std::string accented = "caf\xE9 \xFC";  // é and ü in the Western code page
    const std::string oem = AnsiToOemText(accented);
    // The conversion maps byte to byte. The check on the fourth byte holds just where the system's
    // code pages are the Western ones.
    EXPECT_EQ(accented.size(), oem.size());
    EXPECT_EQ('\x82', oem[3]);  // é in code page 850/437
}

// The whole parameter behind the switch character must be the name, so "/rollback2" doesn't count.
// The last argument tells whether letter case is ignored.
TEST(HasCommandSwitchTest, SwitchCharacterFollowedByTheNameInAnyPosition)
{
    const TCharSet dashSlash = CharSetOf("-/");
    struct Case {
        std::vector<std::string> params;
        bool expected;
    };
    const Case cases[] = {
        {{"/ROLLBACK"}, true},
        {{"-rollback"}, true},
        {{"-RollBack"}, true},
        {{"C:\\log.ini", "/rollback"}, true},
        {{"rollback"}, false},
        {{"-"}, false},
        {{"/rollback2"}, false},
        {{"+rollback"}, false},
        {{}, false},
    };
    // The message needs the test for an empty list, because back() on an empty vector is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, HasSwitchIn(c.params, "rollback", dashSlash, true))
            << (c.params.empty() ? "(none)" : c.params.back());
    EXPECT_FALSE(HasSwitchIn({"/ROLLBACK"}, "rollback", dashSlash, false));
    EXPECT_TRUE(HasSwitchIn({"/rollback"}, "rollback", dashSlash, false));
    EXPECT_TRUE(HasSwitchIn({"+x"}, "x", CharSetOf("+"), true));
}

TEST(HasCommandSwitchTest, ReadsTheCommandLineAProgramWasStartedWith)
{
    // The probe packs both answers into its exit code. For two parameters with the switch among
    // them it returns 2 * 2 + 1 = 5, which is taken apart below as bit 0 set and 5 >> 1 = 2.
    struct Case {
        const char* arguments;
        bool hasSwitch;
        int params;
    };
    const Case cases[] = {
        {"", false, 0},
        {"/rollback", true, 1},
        {"\"C:\\my log.ini\" -RollBack", true, 2},
        {"C:\\log.ini rollback", false, 2},
        {"\"/rollback now\"", false, 1},   // the quotes make one parameter of it
        {"/rollbacks -", false, 2},
    };
    // The probe program has to lie in the same folder as this test program.
    const std::string probe = AddTrailingBackslash(DirectoryPart(GetModulePath())) + "unins_switch_probe.exe";
    for (const Case& c : cases) {
        e2e::Process program = e2e::Process::start(probe, c.arguments);
        const DWORD code = program.waitForExit();
        EXPECT_EQ(c.hasSwitch, (code & 1) != 0) << c.arguments;
        EXPECT_EQ(c.params, static_cast<int>(code >> 1)) << c.arguments;
    }
}

TEST(ChooseVariantTest, CopiesTheChosenValue)
{
    EXPECT_EQ(TVariant(5), ChooseVariant(true, 5, 7));
    EXPECT_EQ(7, ChooseVariant(false, 5, 7).asInteger());
    EXPECT_EQ(TVariant("b"), ChooseVariant(false, 1, "b"));
    EXPECT_TRUE(ChooseVariant(true, TVariant(), 1).isEmpty());
    // A text that holds no number reads as 0 instead of failing. Equality also looks at the kind
    // of value, so the number 1 and the text "1" differ.
    EXPECT_EQ(12, TVariant("12").asInteger());
    EXPECT_EQ(0, TVariant("x").asInteger());
    EXPECT_EQ("-3", TVariant(-3).asText());
    EXPECT_NE(TVariant(1), TVariant("1"));
}

}  // namespace

namespace {

TEST(CommandLineParamsTest, BlanksSeparateAndDoubleQuotesGroup)
{
    using Params = std::vector<std::string>;
    EXPECT_EQ(Params{}, CommandLineParamsOf("\"C:\\Program Files\\Uninstall.exe\""));
    EXPECT_EQ(Params{}, CommandLineParamsOf(""));
    // The first item is the program's own name and is left out. Several blanks in a row separate
    // like one and add no empty parameters.
    EXPECT_EQ((Params{"C:\\My Logs\\install.log", "/rollback"}),
              CommandLineParamsOf("Uninstall.exe \"C:\\My Logs\\install.log\"  /rollback "));
    // Quotes may open and close inside a word: a" "b is the single parameter "a b", and the tab
    // then separates "c". An empty pair of quotes still counts as a parameter.
    EXPECT_EQ((Params{"a b", "c"}), CommandLineParamsOf("x.exe a\" \"b\tc"));
    EXPECT_EQ((Params{""}), CommandLineParamsOf("x.exe \"\""));
}

}  // namespace

namespace {

TEST(NameComparisonTest, LocaleOrderWithCaseIgnored)
{
    EXPECT_TRUE(SameNameIgnoringCase("Strings", "STRINGS"));
    EXPECT_TRUE(SameNameIgnoringCase("caf\xE9", "CAF\xC9"));  // é and É in the Western code page
    EXPECT_FALSE(SameNameIgnoringCase("Strings", "String"));
    // The lengths of the texts count, so the zero byte doesn't end the comparison early.
    EXPECT_FALSE(SameNameIgnoringCase(std::string("a\0b", 3), "a"));
    EXPECT_LT(CompareNamesIgnoringCase("apple", "Banana"), 0);
    EXPECT_GT(CompareNamesIgnoringCase("b", "A"), 0);
    EXPECT_EQ(0, CompareNamesIgnoringCase("", ""));
    EXPECT_LT(CompareNamesIgnoringCase("", "a"), 0);
    EXPECT_GT(CompareNamesIgnoringCase("a", ""), 0);
    // Leading parts by their lengths, as a window's class name is told; case only when asked.
    EXPECT_EQ(0, CompareTextsByLocale("SysTreeView32", 7, "SYSTREE", 7, true));
    EXPECT_NE(0, CompareTextsByLocale("SysTreeView32", 7, "SYSTREE", 7, false));
    EXPECT_EQ(0, CompareTextsByLocale("Button", 6, "Button", 6, false));
}

}  // namespace
