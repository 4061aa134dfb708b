// Random and mutated INI texts through the reader and a rewrite: the reading ends, an
// unchanged object writes back the same bytes, and a changed one writes a text that
// reads back to the sections it holds in memory.
#include "cvIniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using TSnapshot = std::vector<std::pair<std::string, TTextList>>;

const char* const kTokens[] = {"[", "]", "=", ";", " ", "\t", "\r", "\n", "\r\n", "\r\n", "\x1a", "\"", "'",
                               "a", "b", "K", "\x01", "\xe9", "[S]", "[s]", "[T]", "[ U ]", "k=v", "x = 'q'",
                               "K=\"1\"", "; c=1", "=z", "\r\n[S]\r\n", "\r\nk=2\r\n"};

const char kBase[] = "; notes\r\n"
                     "[Main]\r\n"
                     "Name = Demo\r\n"
                     "bare\r\n"
                     "Path=\"C:\\x\"\r\n"
                     "\r\n"
                     "[Empty]\r\n"
                     "[Other]\r\n"
                     "k\t=\t'v'\r\n"
                     "[MAIN]\r\n"
                     "Name=Again\r\n";

std::string randomText(std::mt19937& random)
{
    std::string text;
    int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i)
        text += kTokens[random() % (sizeof kTokens / sizeof kTokens[0])];
    return text;
}

std::string mutated(std::mt19937& random)
{
    std::string text = kBase;
    int count = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
        size_t at = random() % (text.size() + 1);
        switch (random() % 3) {
        case 0:
            text.insert(at, kTokens[random() % (sizeof kTokens / sizeof kTokens[0])]);
            break;
        case 1:
            text.erase(at, random() % 6);
            break;
        default:
            if (at < text.size())
                text[at] = static_cast<char>(random() % 256);
            break;
        }
    }
    return text;
}

std::string safeWord(std::mt19937& random, const char* alphabet, int maxLength, bool inner = false)
{
    std::string word;
    int length = static_cast<int>(random() % (maxLength + 1));
    size_t n = std::char_traits<char>::length(alphabet);
    for (int i = 0; i < length; ++i)
        word += alphabet[random() % n];
    if (inner && length > 2)
        word[1] = ' ';   // blanks inside a value, never at its ends
    return word;
}

// Sections that stand in the written text: those read from it, and the new ones that got
// lines (new sections without lines are not written).
TSnapshot snapshotOf(TIniText& ini, bool writtenOnly)
{
    TSnapshot shot;
    for (int s = 0; s < ini.Sections.Count(); ++s) {
        if (writtenOnly && ini.Sections.HeaderRawAt(s) < 0)
            continue;
        TTextList lines;
        const TLineList& list = ini.Sections.SectionLinesAt(s);
        for (int k = 0; k < list.Count(); ++k)
            lines.push_back(list[k]);
        shot.emplace_back(ini.Sections[s], lines);
    }
    // A new section that stayed empty through one write-back lands in the file after the
    // sections written then, so only the lines keep their order.
    std::sort(shot.begin(), shot.end());
    return shot;
}

void randomChanges(TIniText& ini, std::mt19937& random)
{
    int count = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) {
        std::string section;
        int sections = ini.Sections.Count();
        if (sections > 0 && random() % 4 != 0)
            section = ini.Sections[static_cast<int>(random() % sections)];
        else
            section = "N" + std::to_string(random() % 3);
        std::string key;
        int at = ini.Sections.SectionIndexOf(section);
        if (at >= 0 && ini.Sections.SectionLinesAt(at).Count() > 0 && random() % 2 == 0) {
            const TLineList& lines = ini.Sections.SectionLinesAt(at);
            key = lines.Name(static_cast<int>(random() % lines.Count()));
        }
        if (key.empty())
            key = "k" + safeWord(random, "abcXYZ019_", 3);
        switch (random() % 8) {
        case 0:
            ini.DropKey(section, key);
            break;
        case 1:
            if (random() % 3 == 0)
                ini.DropSection(section);
            break;
        default:
            ini.SetValue(section, key, safeWord(random, "abcxyz0129.", 6, true));
            break;
        }
    }
}

void checkRewrite(const std::string& text, std::mt19937& random)
{
    TIniText ini(TIniReadOptions(), true);
    ini.LoadText(text);
    ASSERT_EQ(ini.WriteBackText(), text) << "unchanged object, different bytes";
    for (int round = 0; round < 2; ++round) {
        randomChanges(ini, random);
        std::string written = ini.WriteBackText();
        TIniText again(TIniReadOptions(), true);
        again.LoadText(written);
        ASSERT_EQ(snapshotOf(again, false), snapshotOf(ini, true)) << "text:\n" << text << "\nwritten:\n" << written;
        ASSERT_EQ(ini.WriteBackText(), written) << "a second write-back without changes differs";
    }
}

TEST(IniFuzz, RandomTextsThroughReaderAndRewrite)
{
    std::mt19937 random(20261218);
    for (int i = 0; i < 3000; ++i) {
        std::string text = randomText(random);
        // Any options: the reading ends and an unchanged object gives its bytes back.
        TIniReadOptions options{random() % 2 == 0, random() % 2 == 0, random() % 2 == 0, random() % 2 == 0};
        TIniText any(options, true);
        any.LoadText(text);
        ASSERT_EQ(any.WriteBackText(), text);
        checkRewrite(text, random);
        if (HasFatalFailure())
            return;
    }
}

TEST(IniFuzz, MutatedTextsThroughReaderAndRewrite)
{
    std::mt19937 random(6);
    for (int i = 0; i < 3000; ++i) {
        checkRewrite(mutated(random), random);
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
