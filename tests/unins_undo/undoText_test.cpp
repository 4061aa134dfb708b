// The window-free pieces of the undo: line and registry-path splitting, extensions,
// window states, the bar position and the status text patterns.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "Uninstall.h"
#include "UninstallProgress.h"
#include "UninstallSections.h"
#include "cvFileUtils.h"
#include "cvRegIni.h"

namespace {

TEST(UndoTextTest, LineKeyIsTheTextBeforeTheLastEquals)
{
    const struct {
        const char* line;
        const char* key;
    } cases[] = {
        {"HKLM\\Software\\A=B=1", "HKLM\\Software\\A=B"},
        {"a=b=c", "a=b"},
        {"C:\\App\\a.dll=1", "C:\\App\\a.dll"},
        {"no equals", ""},
        {"=value", ""},
        {"trailing=", "trailing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, LineKey(c.line)) << c.line;
}

TEST(UndoTextTest, RegistryNamesSplitAtTheLastBackslashOutsideQuotes)
{
    const struct {
        const char* name;
        int position;
        const char* key;
        const char* valueName;
    } cases[] = {
        {"HKLM\\Software\\App\\Version", 18, "HKLM\\Software\\App", "Version"},
        {"HKLM\\Software\\App\\'a\\b'", 18, "HKLM\\Software\\App", "a\\b"},
        {"HKLM\\Software\\App\\\"a\\b\"", 18, "HKLM\\Software\\App", "\"a\\b\""},
        // Inside a single-quoted stretch a double quote is an ordinary character.
        {"HKCU\\K\\'x\"\\y'", 7, "HKCU\\K", "x\"\\y"},
        {"HKCU\\K\\'it''s'", 7, "HKCU\\K", "it's"},
        // A quote that nothing closes is part of the name and opens no stretch.
        {"HKLM\\Software\\App\\Don't ask", 18, "HKLM\\Software\\App", "Don't ask"},
        {"HKCU\\K\\say \"hi", 7, "HKCU\\K", "say \"hi"},
        {"HKCU\\It's\\Bob's", 5, "HKCU", "It's\\Bob's"},
        {"HKCU\\K\\'x\\y", 10, "HKCU\\K\\'x", "y"},
        {"HKCU\\K\\", 7, "HKCU\\K", ""},
        {"NoKey", 0, "", "NoKey"},
        {"'only\\quoted'", 0, "", "only\\quoted"},
        {"", 0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.position, LastBackslashOutsideQuotes(c.name)) << c.name;
        EXPECT_EQ(c.key, RegKeyPart(c.name)) << c.name;
        EXPECT_EQ(c.valueName, RegValueNamePart(c.name)) << c.name;
    }
}

TEST(UndoTextTest, ExtensionsAreThoseOfTheLastComponent)
{
    const struct {
        const char* path;
        const char* extension;
        const char* asLnk;
    } cases[] = {
        {"C:\\Menu\\App 1.5", ".5", "C:\\Menu\\App 1.lnk"},
        {"C:\\Menu\\App.lnk", ".lnk", "C:\\Menu\\App.lnk"},
        {"C:\\Menu.d\\App", "", "C:\\Menu.d\\App.lnk"},
        {"C:App", "", "C:App.lnk"},
        {"C:x.y\\z", "", "C:x.y\\z.lnk"},
        {"file.tar.gz", ".gz", "file.tar.lnk"},
        {"C:\\Help\\*.HLP", ".HLP", "C:\\Help\\*.lnk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.extension, PathExtension(c.path)) << c.path;
        EXPECT_EQ(c.asLnk, ChangeExtension(c.path, ".lnk")) << c.path;
    }
}

TEST(UndoTextTest, WindowStateFieldGivesTheShowCommand)
{
    const struct {
        const char* field;
        int command;
    } cases[] = {
        {"0", SW_HIDE},           {"1", SW_SHOWNORMAL}, {"2", SW_SHOWMAXIMIZED}, {"3", SW_SHOWMINNOACTIVE},
        {"5", SW_SHOWNORMAL},     {"", SW_SHOWNORMAL},  {"x", SW_SHOWNORMAL},    {"-1", SW_SHOWNORMAL},
        {" 2", SW_SHOWMAXIMIZED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command, WindowStateCommand(c.field)) << "'" << c.field << "'";
}

TEST(UndoTextTest, ProgressPositionRoundsHalvesToEvenAndStaysInRange)
{
    const struct {
        int done;
        int total;
        int position;
    } cases[] = {
        {1, 8, 12},   {2, 8, 25},   {3, 8, 38},  {5, 8, 62},   {7, 8, 88}, {8, 8, 100},
        {1, 3, 33},   {2, 3, 67},   {1, 200, 0}, {3, 200, 2},  {0, 5, 0},  {1, 1, 100},
        {9, 8, 100},  {1000, 3, 100},
        // More steps than were counted, or nothing counted at all: never beyond 100.
        {1, 0, 100},  {5, 0, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.position, ProgressPosition(c.done, c.total)) << c.done << "/" << c.total;
}

TEST(UndoTextTest, StatusPatternsTakeOneStringAndPercentSigns)
{
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"Deleting %s", "Deleting C:\\App\\a.dll"},
        {"%s", "C:\\App\\a.dll"},
        {"No item here", "No item here"},
        {"100%% of %s", "100% of C:\\App\\a.dll"},
        {"%%s stays", "%s stays"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, FormatStatusText(c.pattern, "C:\\App\\a.dll")) << c.pattern;
    // The item is put in as it is, even when it holds "%".
    EXPECT_EQ("File 50%s.txt", FormatStatusText("File %s", "50%s.txt"));
}

TEST(UndoTextTest, StatusPatternsAskingForMoreFail)
{
    const char* const patterns[] = {"%d files", "%s and %s", "50%", "%x"};
    for (const char* pattern : patterns)
        EXPECT_THROW(FormatStatusText(pattern, "item"), EStatusFormatError) << pattern;
}

// Every form of one string conversion reads the item; whatever would read a second
// argument or a number fails, as a format of the run-time library would.
TEST(UndoTextTest, StatusPatternsAcceptEveryFormOfOneStringConversion)
{
    const struct {
        const char* pattern;
        const char* text;  // nullptr: the pattern fails
    } cases[] = {
        {"Deleting %s", "Deleting item"},
        {"%S", "item"},
        {"%0:s", "item"},
        {"%00:S", "item"},
        {"[%8s]", "[    item]"},
        {"[%-8s]", "[item    ]"},
        {"[%-s]", "[item]"},
        {"[%2s]", "[item]"},
        {"[%.2s]", "[it]"},
        {"[%.0s]", "[]"},
        {"[%6.3s]", "[   ite]"},
        {"[%0:-6.3S]", "[ite   ]"},
        {"%s and again %0:s", "item and again item"},
        {"100%% %-5s|", "100% item |"},
        {"%%%s%%", "%item%"},
        {"%d", nullptr},
        {"%s and %s", nullptr},
        {"%0:s and %s", nullptr},
        {"%1:s", nullptr},
        {"%*s", nullptr},
        {"%.*s", nullptr},
        {"%-*s", nullptr},
        {"%:s", nullptr},
        {"%-0:s", nullptr},
        {"%5-s", nullptr},
        {"%.s", nullptr},
        {"%5d", nullptr},
        {"%0:d", nullptr},
        {"%s%", nullptr},
        {"%1234567890s", nullptr},
    };
    for (const auto& c : cases) {
        if (c.text)
            EXPECT_EQ(c.text, FormatStatusText(c.pattern, "item")) << c.pattern;
        else
            EXPECT_THROW(FormatStatusText(c.pattern, "item"), EStatusFormatError) << c.pattern;
    }
}

// Against exact arithmetic: p is the position for done of total when |100 done - p total|
// is less than half the total, or exactly half with p even.
TEST(UndoTextTest, ProgressPositionIsExactForEveryTotalUpToAThousand)
{
    EXPECT_EQ(58, ProgressPosition(23, 40));
    EXPECT_EQ(54, ProgressPosition(109, 200));
    for (int total = 1; total <= 1000; ++total) {
        for (int done = 0; done <= total; ++done) {
            const int p = ProgressPosition(done, total);
            const long long distance = 2 * std::llabs(100LL * done - static_cast<long long>(p) * total);
            const bool nearest = distance < total || (distance == total && p % 2 == 0);
            if (!nearest) {
                ADD_FAILURE() << done << " of " << total << " gave " << p;
                return;
            }
        }
    }
}

// The product id is read as characters of its code page: in Shift-JIS (932) the
// katakana "so" is 0x83 0x5C, whose second byte is the backslash of single-byte pages.
TEST(UndoTextTest, AnAppIdIsSearchedForBackslashCharacters)
{
    ASSERT_TRUE(IsValidCodePage(932)) << "no Shift-JIS code page here";
    const std::string so = "\x83\x5C";
    const struct {
        std::string appId;
        UINT codePage;
        bool own;
    } cases[] = {
        {"Product" + so, 932, true},
        {so + so + "-1.0", 932, true},
        {"Product" + so + "\\x", 932, false},
        {"a\\b", 932, false},
        {"Product" + so, 1252, false},
        {"Product", 1252, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.own, AppIdNamesOwnKey(c.appId, c.codePage)) << c.appId << " in " << c.codePage;
    EXPECT_EQ(std::string::npos, LastBackslash("A" + so + so, 932));
    EXPECT_EQ(3u, LastBackslash("A" + so + "\\" + so, 932));
    EXPECT_EQ(3u, LastBackslash("A" + so + "\\" + so.substr(0, 1), 932));
    EXPECT_EQ(2u, LastBackslash("A" + so, 1252));
}

}  // namespace
