// The INI reader's line rules, lookups, changes and write-back plan, on texts in memory.
#include "cvIniFile.h"

#include <gtest/gtest.h>

namespace {

// An object on a text, keeping the text for write-back like a writable file.
struct TLoaded {
    // The options go in at construction and the text is read in the body, so a test's options
    // already apply to its first line. The `true` asks for the text to be kept, which the
    // write-back tests need.
    explicit TLoaded(const std::string& text, const TIniReadOptions& options = TIniReadOptions())
        : ini(options, true)
    {
        ini.LoadText(text);
    }
    TIniText ini;
};

// A missing section and a section without entries both give an empty list, so a test that must
// tell them apart also checks `namesOf`.
TTextList linesOf(TIniText& ini, const std::string& section)
{
    TTextList lines;
    int i = ini.Sections.SectionIndexOf(section);
    if (i >= 0)
        for (int k = 0; k < ini.Sections.SectionLinesAt(i).Count(); ++k)
            lines.push_back(ini.Sections.SectionLinesAt(i)[k]);
    return lines;
}

TTextList namesOf(TIniText& ini)
{
    TTextList names;
    // GetSectionNames replaces what the list held, as the test on keys, names and copy shows with
    // "old". GetKeys appends instead.
    ini.GetSectionNames(names);
    return names;
}

// ---- one line through the reader's rules ----

struct TLineCase {
    const char* input;
    TIniLineKind kind;
    // Not compared for a Skipped line; those cases carry "" as a filler.
    const char* result;   // the entry's text or the header's name
};

TEST(IniLineRules, AllOptionsOn)
{
    // The name ends at the first '=', so "a=b = c" keeps its second one untouched. Quotes go only
    // as a matching pair around the whole value, and one pair at most: ''x'' becomes 'x'. A line
    // that begins with '=' is kept as it stands, blanks and quotes included. Brackets make a
    // header only when ']' is the last character after trimming; "[A] x=1" is therefore an entry
    // and "[A] ; note" a bare line.
    const TLineCase cases[] = {
        {"a = 1", TIniLineKind::Entry, "a=1"},
        {"a=' x '", TIniLineKind::Entry, "a= x "},
        {"a=\"\"", TIniLineKind::Entry, "a="},
        {"a=\"", TIniLineKind::Entry, "a=\""},
        {"a=\"x'", TIniLineKind::Entry, "a=\"x'"},
        {"a=\"x\"y\"", TIniLineKind::Entry, "a=x\"y"},
        {"a=''x''", TIniLineKind::Entry, "a='x'"},
        {"a = 'x'  ", TIniLineKind::Entry, "a=x"},
        {"=x", TIniLineKind::Entry, "=x"},
        {"= x", TIniLineKind::Entry, "= x"},
        {"=\"x\"", TIniLineKind::Entry, "=\"x\""},
        {"\t k \t=\t v \t", TIniLineKind::Entry, "k=v"},
        {"k\x01 =v", TIniLineKind::Entry, "k\x01=v"},
        {"a=b = c", TIniLineKind::Entry, "a=b = c"},
        {"#x=1", TIniLineKind::Entry, "#x=1"},
        {"   ; note", TIniLineKind::Skipped, ""},
        {";a=1", TIniLineKind::Skipped, ""},
        {"novalue", TIniLineKind::Skipped, ""},
        {"", TIniLineKind::Skipped, ""},
        {"\x1a", TIniLineKind::Skipped, ""},
        {" \x1a\x1a ", TIniLineKind::Skipped, ""},
        {"[Main]", TIniLineKind::Header, "Main"},
        {"  [ A ]\t", TIniLineKind::Header, " A "},
        {"[]", TIniLineKind::Header, ""},
        {"[a=b]", TIniLineKind::Header, "a=b"},
        {"[A] ; note", TIniLineKind::Skipped, ""},
        {"[A] x=1", TIniLineKind::Entry, "[A] x=1"},
        {"[", TIniLineKind::Skipped, ""},
        {"]", TIniLineKind::Skipped, ""},
    };
    for (const TLineCase& c : cases) {
        // ClassifyIniLine rewrites the string it is given, so each case works on a copy of its
        // input.
        std::string line = c.input;
        EXPECT_EQ(ClassifyIniLine(line, TIniReadOptions()), c.kind) << c.input;
        if (c.kind != TIniLineKind::Skipped) {
            EXPECT_EQ(line, c.result) << c.input;
        }
    }
}

TEST(IniLineRules, EachOptionOff)
{
    struct TOptionCase {
        TIniReadOptions options;
        const char* input;
        TIniLineKind kind;
        const char* result;
    };
    // The flags stand in the order comments, bare lines, trimming, quotes; each set below turns
    // off one of them. Without the comment rule a ';' line falls under the other rules: ";a = 1"
    // becomes the key ";a", while "; note" is still dropped for having no '='.
    const TIniReadOptions noComments{false, true, true, true};
    const TIniReadOptions keepBare{true, false, true, true};
    // Without trimming, the quotes must follow the '=' directly to be taken off: "a='x'" loses
    // them, but in "a= 'x'" the value begins with a blank and stays whole.
    const TIniReadOptions noTrim{true, true, false, true};
    const TIniReadOptions noUnquote{true, true, true, false};
    const TOptionCase cases[] = {
        {noComments, ";a = 1", TIniLineKind::Entry, ";a=1"},
        {noComments, "; note", TIniLineKind::Skipped, ""},
        {keepBare, "abc", TIniLineKind::Entry, "abc"},
        {keepBare, "; note", TIniLineKind::Skipped, ""},
        {noTrim, "a = 1", TIniLineKind::Entry, "a = 1"},
        {noTrim, "a= 'x'", TIniLineKind::Entry, "a= 'x'"},
        {noTrim, "a='x'", TIniLineKind::Entry, "a=x"},
        {noUnquote, "a = 'x'", TIniLineKind::Entry, "a='x'"},
    };
    for (const TOptionCase& c : cases) {
        std::string line = c.input;
        EXPECT_EQ(ClassifyIniLine(line, c.options), c.kind) << c.input;
        if (c.kind != TIniLineKind::Skipped) {
            EXPECT_EQ(line, c.result) << c.input;
        }
    }
}

// ---- whole texts ----

TEST(IniTextReading, SectionsAndTheirLines)
{
    // Each line here tests one rule of membership: an entry before the first header belongs
    // nowhere, "[A] ; note" opens no section so that "b=2" stays in Main, "[main]" repeats Main in
    // other letter case, and the last line has no line end but still counts.
    TLoaded t("before=1\r\n"
              "[Main]\r\n"
              "a = 1\r\n"
              "junk\r\n"
              "   ; note\r\n"
              "[A] ; note\r\n"
              "b=2\r\n"
              "[ A ]\r\n"
              "c=3\r\n"
              "[main]\r\n"
              "d=4\r\n"
              "[]\r\n"
              "e=5");
    EXPECT_EQ(namesOf(t.ini), (TTextList{"Main", " A ", ""}));
    EXPECT_EQ(linesOf(t.ini, "MAIN"), (TTextList{"a=1", "b=2"}));
    EXPECT_EQ(t.ini.GetValue("Main", "before", "none"), "none");
    EXPECT_EQ(t.ini.GetValue("Main", "d", "none"), "none");   // the repeat's lines are gone
    EXPECT_EQ(t.ini.GetValue("A", "c", "none"), "none");      // "[ A ]" is not "A"
    // Letter case is ignored in a section name, but its blanks are part of it.
    EXPECT_EQ(t.ini.GetValue(" a ", "c", "none"), "3");
    EXPECT_EQ(t.ini.GetValue("", "e", "none"), "5");
    // Skipping lines and discarding a repeated section while loading is no change; otherwise
    // merely opening such a text would call for a write.
    EXPECT_FALSE(t.ini.Modified);
}

TEST(IniTextReading, LineEnds)
{
    // A line ends at a CR; LFs are dropped wherever they stand.
    TLoaded crOnly("[S]\ra=1\rb=2\r");
    EXPECT_EQ(linesOf(crOnly.ini, "S"), (TTextList{"a=1", "b=2"}));

    TLoaded lfOnly("[S]\na=1\nb=2\n");
    EXPECT_EQ(lfOnly.ini.Sections.Count(), 0);   // one line "[S]a=1b=2", no header

    TLoaded lfHeader("[S]\na=1\n[T]\n");
    // With the LFs gone the text is the single line "[S]a=1[T]". It begins with '[' and ends with
    // ']', so everything between them is the name.
    EXPECT_EQ(namesOf(lfHeader.ini), (TTextList{"S]a=1[T"}));

    TLoaded mixed("[S]\r\nk=1\nm=2\r\nz=\n3\r\n");
    // The lone LF inside "k=1\nm=2" joins the two halves into one entry with the key k and the
    // value "1m=2".
    EXPECT_EQ(linesOf(mixed.ini, "S"), (TTextList{"k=1m=2", "z=3"}));

    std::string longValue(248, 'v');   // a line of 250 characters
    TLoaded longLine("[S]\r\nk=" + longValue + "\r\n\x1a");
    EXPECT_EQ(longLine.ini.GetValue("S", "k", ""), longValue);
    // The closing \x1a stands on a line of its own and must not turn up as an entry.
    EXPECT_EQ(linesOf(longLine.ini, "S").size(), 1u);
}

TEST(IniTextReading, SplitKeepsEveryByte)
{
    // The pieces end at the CRs: "c\n\nd" reads as "cd", and the second CR of "\r\r" ends an empty
    // line. Joining the pieces must give back the input byte for byte, since an unchanged text is
    // to be written as it was.
    const std::string text = "a\r\nb\rc\n\nd\r\r\n\x1a";
    std::vector<TIniRawLine> raw = SplitIniRawLines(text);
    std::string joined;
    TTextList texts;
    for (const TIniRawLine& r : raw) {
        joined += r.Bytes;
        texts.push_back(IniRawLineText(r));
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(texts, (TTextList{"a", "b", "cd", "", "\x1a"}));
}

TEST(IniTextReading, GetIntAndGetBool)
{
    struct TIntCase {
        const char* value;
        int32_t expected;
    };
    // Hex takes "$" or "0x" without a sign and may fill all 32 bits, so $FFFFFFFF is -1; leading
    // zeros do not count towards the limit. A decimal number must fit a signed 32-bit value.
    // Blanks are accepted before the number but not after it. Whatever fails gives the default,
    // 99, which is no case's proper value.
    const TIntCase cases[] = {
        {"0x1F", 31}, {"0X1f", 31}, {"$1f", 31}, {"$FFFFFFFF", -1}, {"+7", 7}, {"-12", -12},
        {"  5", 5},   {"12abc", 99}, {"", 99},    {"-$5", 99},      {"$", 99}, {"0x", 99},
        {"5 ", 99},   {"2147483648", 99}, {"-2147483648", INT32_MIN}, {"$100000000", 99}, {"0x000000001", 1},
    };
    for (const TIntCase& c : cases) {
        TLoaded t("[S]\r\n");
        // The value is set directly because the reader would trim "  5" and "5 " and so hide the
        // difference between them.
        t.ini.SetValue("S", "k", c.value);
        EXPECT_EQ(t.ini.GetInt("S", "k", 99), c.expected) << c.value;
    }
    TLoaded b("[S]\r\nzero=0\r\ntwo=2\r\nminus=-1\r\nyes=yes\r\n");
    // For the numeric values the default is the opposite of the expected answer, so a fall back to
    // the default would fail the test. "yes" is no number and returns whichever default is passed.
    EXPECT_FALSE(b.ini.GetBool("S", "zero", true));
    EXPECT_TRUE(b.ini.GetBool("S", "two", false));
    EXPECT_TRUE(b.ini.GetBool("S", "minus", false));
    EXPECT_TRUE(b.ini.GetBool("S", "yes", true));
    EXPECT_FALSE(b.ini.GetBool("S", "yes", false));
    EXPECT_TRUE(b.ini.GetBool("S", "missing", true));
}

TEST(IniTextLookups, EmptyKeyFindsLineBeginningWithEquals)
{
    TLoaded t("[S]\r\nbare\r\n=x\r\n");
    EXPECT_EQ(t.ini.GetValue("S", "", "none"), "x");
    // With bare lines kept, "bare" is in the section but has no '=', so neither the empty key nor
    // its own text finds a value.
    TLoaded noEquals("[S]\r\nbare\r\n", TIniReadOptions{true, false, true, true});
    EXPECT_EQ(noEquals.ini.GetValue("S", "", "none"), "none");
    EXPECT_EQ(noEquals.ini.GetValue("S", "bare", "none"), "none");
}

TEST(IniTextLookups, CyclicSearchesStartWhereTheLastEnded)
{
    TLoaded t("[A]\r\nk=1\r\n[B]\r\nk=2\r\n[C]\r\nk=3\r\n");
    EXPECT_EQ(t.ini.GetValue("c", "k", ""), "3");
    EXPECT_EQ(t.ini.CurrentSection, 2);
    EXPECT_EQ(t.ini.GetValue("A", "k", ""), "1");   // wraps around
    EXPECT_EQ(t.ini.CurrentSection, 0);
    EXPECT_EQ(t.ini.GetValue("B", "k", ""), "2");
    // The search starts at B, index 1, and goes on through 2 and 0, where it gives up.
    // CurrentSection stays at that last place, so a miss moves it too.
    EXPECT_EQ(t.ini.GetValue("Nope", "k", "d"), "d");
    EXPECT_EQ(t.ini.CurrentSection, 0);   // the one before the start
    t.ini.CurrentSection = 17;            // beyond the end: starts at 0
    EXPECT_EQ(t.ini.GetValue("C", "k", ""), "3");

    EXPECT_EQ(t.ini.Sections.SectionIndexOf("b"), 1);
    EXPECT_EQ(t.ini.Sections.LastIndex, 1);
    EXPECT_EQ(t.ini.Sections.SectionIndexOf("a"), 0);
    EXPECT_EQ(t.ini.Sections.SectionIndexOf("zz"), -1);
    // A miss leaves LastIndex where the hit on "a" put it, unlike CurrentSection after a failed
    // GetValue.
    EXPECT_EQ(t.ini.Sections.LastIndex, 0);
    EXPECT_EQ(t.ini.Sections.IndexOf("C"), 2);
}

TEST(IniTextLookups, KeysNamesAndCopy)
{
    TLoaded t("[S]\r\nb=9\r\nc=3\r\n=e\r\n[Empty]\r\n[T]\r\nx=1\r\n", TIniReadOptions());
    TTextList keys{"kept"};
    t.ini.GetKeys("s", keys);
    // Keys are added behind what the list holds, and "=e" counts as an entry whose key is empty.
    EXPECT_EQ(keys, (TTextList{"kept", "b", "c", ""}));
    t.ini.GetKeys("missing", keys);
    EXPECT_EQ(keys.size(), 4u);

    TTextList names{"old"};
    t.ini.GetSectionNames(names);
    EXPECT_EQ(names, (TTextList{"S", "Empty", "T"}));

    TTextList copy{"first"};
    t.ini.CopyToLines(copy);
    // CopyToLines also appends. It closes each section it copies with an empty line and leaves out
    // a section that has no entries.
    EXPECT_EQ(copy, (TTextList{"first", "[S]", "b=9", "c=3", "=e", "", "[T]", "x=1", ""}));
}

TEST(IniTextLookups, GetSectionLinesMergesDefaults)
{
    TLoaded t("[S]\r\nb=9\r\nc=3\r\n");
    // The list passed in serves as defaults: "B=2" gives way to the section's "b=9" because keys
    // match in any letter case, while "a=1" has no counterpart and follows the section's own
    // lines.
    TTextList list{"a=1", "B=2"};
    t.ini.GetSectionLines("s", list);
    EXPECT_EQ(list, (TTextList{"b=9", "c=3", "a=1"}));
    TTextList untouched{"a=1", "b=2"};
    t.ini.GetSectionLines("missing", untouched);
    EXPECT_EQ(untouched, (TTextList{"a=1", "b=2"}));
}

TEST(IniTextLookups, QuickNamesAgreeWithTheLocale)
{
    // Every pair of one- and two-character names of the quick alphabet compares as the
    // locale's comparison does, and a few names outside it go to the locale.
    const std::string alphabet = "aAbBzZ09_.iIlL";
    TTextList names;
    for (char c : alphabet) {
        names.push_back(std::string(1, c));
        for (char d : alphabet)
            names.push_back(std::string{c, d});
    }
    for (const std::string& a : names)
        for (const std::string& b : names) {
            bool locale = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                         b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
            // ASSERT stops at the first disagreement; a broken fold could otherwise print
            // thousands of messages.
            ASSERT_EQ(SameIniName(a, b), locale) << a << " / " << b;
        }
    // A fold of 0 means that the name is outside the quick alphabet, here because of the blank,
    // and has to be compared by the locale.
    EXPECT_NE(IniNameFold("Key_1.x", 7), 0u);
    EXPECT_EQ(IniNameFold("K y", 3), 0u);
    EXPECT_TRUE(SameIniName("\xc9tat", "\xe9TAT"));
    EXPECT_FALSE(SameIniName("", "a"));
    EXPECT_TRUE(SameIniName("", ""));
}

// ---- changes ----

TEST(IniTextChanges, SetValue)
{
    TLoaded t("[S]\r\nKey=1\r\n");
    t.ini.SetValue("S", "key", "1");   // the value is the same, but the spelling differs
    EXPECT_TRUE(t.ini.Modified);
    EXPECT_EQ(linesOf(t.ini, "S"), (TTextList{"key=1"}));

    // The section's spelling plays no part in the comparison: the resulting line "Key=1" equals
    // the stored one, so nothing is marked as modified.
    TLoaded same("[S]\r\nKey=1\r\n");
    same.ini.SetValue("s", "Key", "1");
    EXPECT_FALSE(same.ini.Modified);

    TLoaded added("[S]\r\na=1\r\n");
    // SetValue stores blanks as given. Trimming belongs to the reader, so with the default options
    // they would be lost when the text is read again.
    added.ini.SetValue("S", "b", " two ");
    added.ini.SetValue("New", "c", "3");
    EXPECT_EQ(linesOf(added.ini, "S"), (TTextList{"a=1", "b= two "}));
    EXPECT_EQ(namesOf(added.ini), (TTextList{"S", "New"}));
    EXPECT_EQ(added.ini.CurrentSection, 1);

    TLoaded ints("[S]\r\n");
    ints.ini.SetInt("S", "n", -5);
    ints.ini.SetBool("S", "t", true);
    ints.ini.SetBool("S", "f", false);
    EXPECT_EQ(linesOf(ints.ini, "S"), (TTextList{"n=-5", "t=1", "f=0"}));
}

TEST(IniTextChanges, EmptyKeyDropsTheSectionOrFlushes)
{
    TLoaded t("[S]\r\na=1\r\n[T]\r\nb=2\r\n[]\r\nc=3\r\n");
    // An empty key drops the named section whatever the value is.
    t.ini.SetValue("s", "", "whatever");
    EXPECT_EQ(namesOf(t.ini), (TTextList{"T", ""}));
    EXPECT_TRUE(t.ini.Modified);
    // With section and key both empty, the value decides: any text drops the section with the
    // empty name, and an empty value asks for a flush, which clears Modified.
    t.ini.SetValue("", "", "x");   // the section with the empty name
    EXPECT_EQ(namesOf(t.ini), (TTextList{"T"}));
    t.ini.SetValue("", "", "");    // flush
    EXPECT_FALSE(t.ini.Modified);
}

TEST(IniTextChanges, SetSectionLinesAndDrops)
{
    TLoaded t("[S]\r\na=1\r\nb=2\r\n[T]\r\nx=1\r\n");
    // The lines are applied one after another like single SetValue calls, so an empty key in the
    // middle wipes out what came before it. The section made again goes to the end of the list,
    // behind T.
    t.ini.SetSectionLines("S", {"a=5", "c", "=gone", "d=4"});
    EXPECT_EQ(linesOf(t.ini, "S"), (TTextList{"d=4"}));   // "=gone" dropped the section, "d=4" made it again
    EXPECT_EQ(namesOf(t.ini), (TTextList{"T", "S"}));

    TLoaded d("[A]\r\nk=1\r\n[B]\r\nk=2\r\n");
    EXPECT_TRUE(d.ini.DropKey("a", "K"));
    EXPECT_FALSE(d.ini.DropKey("a", "K"));
    EXPECT_FALSE(d.ini.DropKey("Missing", "k"));   // makes the section, empty
    EXPECT_EQ(namesOf(d.ini), (TTextList{"A", "B", "Missing"}));
    d.ini.DropSection("Missing");
    d.ini.DropSection("nothing here");
    // The dropped section was the last one, so a search position left on it would lie past the
    // end; the lookup must still find B.
    EXPECT_EQ(d.ini.GetValue("B", "k", ""), "2");   // after dropping the last section
    EXPECT_EQ(d.ini.CurrentSection, 1);
}

TEST(IniTextChanges, DuplicateSectionHandlerChoosesTheSurvivor)
{
    TIniText keepLater(TIniReadOptions(), true);
    TTextList calls;
    // The handler returns true to keep the earlier section and false to keep the later one, and
    // may edit both lists before it answers.
    keepLater.OnDuplicateSection = [&](const std::string& name, TLineList& earlier, TLineList& later) {
        calls.push_back(name + ":" + earlier[0] + ">" + later[0]);
        later.Add("merged=1");
        return false;
    };
    keepLater.LoadText("[A]\r\nk=1\r\n[B]\r\nx=1\r\n[a]\r\nk=2\r\n[A]\r\nk=3\r\n");
    ASSERT_EQ(calls.size(), 2u);
    // Keeping the later of each pair leaves the last "[A]" of the file, with what the
    // handler added to it.
    EXPECT_EQ(namesOf(keepLater), (TTextList{"B", "A"}));
    TTextList lines = linesOf(keepLater, "A");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "k=3");
    EXPECT_EQ(lines.back(), "merged=1");

    int a = 1, b = 2;
    SwapInts(a, b);
    EXPECT_EQ(a * 10 + b, 21);
}

// Seventeen repeats of one section, its name in changing letter case, between other
// sections: enough for a sort that does not keep equal names in file order to mix them.
const int kRepeats = 17;

std::string repeatedSections(const std::string& name)
{
    std::string text = "[First]\r\nf=1\r\n";
    for (int i = 1; i <= kRepeats; ++i) {
        std::string spelled = name;
        // Repeats 1, 4, 7, 10, 13 and 16 are in capitals; the rest keep the spelling passed in.
        if (i % 3 == 1)
            CharUpperBuffA(&spelled[0], static_cast<DWORD>(spelled.size()));
        text += "[" + spelled + "]\r\nk=" + std::to_string(i) + "\r\n";
        // Other4, Other8, Other12 and Other16 come between the repeats. With First, Zeta and the
        // one survivor, seven sections remain after loading.
        if (i % 4 == 0)
            text += "[Other" + std::to_string(i) + "]\r\no=1\r\n";
    }
    return text + "[Zeta]\r\nz=1\r\n";
}

// "k=from", ... "k=to".
TTextList keyLines(int from, int to)
{
    TTextList lines;
    for (int i = from; i <= to; ++i)
        lines.push_back("k=" + std::to_string(i));
    return lines;
}

// The two lists must be different objects: the count is read again on each pass, so appending a
// list to itself would never end.
void appendLines(TLineList& to, const TLineList& from)
{
    for (int k = 0; k < from.Count(); ++k)
        to.Add(from[k]);
}

TEST(IniTextReading, RepeatedSectionsAreResolvedInFileOrder)
{
    struct Case {
        const char* what;
        TDuplicateSectionHandler handler;
        TTextList survivorLines;
        bool survivorIsLast;      // the last repeat's place in the section list, else the first's
        // The handler sees each repeat in file order against the survivor so far: the first
        // line of its later list is always "k=2", "k=3", ...; its earlier list begins so.
        const char* earlierFirstLine;   // "" = the repeat just before
    };
    const Case cases[] = {
        {"no handler", nullptr, keyLines(1, 1), false, nullptr},
        {"keep the earlier", [](const std::string&, TLineList&, TLineList&) { return true; }, keyLines(1, 1), false,
         "k=1"},
        {"keep the later", [](const std::string&, TLineList&, TLineList&) { return false; },
         keyLines(kRepeats, kRepeats), true, ""},
        {"merge into the earlier",
         [](const std::string&, TLineList& earlier, TLineList& later) {
             appendLines(earlier, later);
             return true;
         },
         keyLines(1, kRepeats), false, "k=1"},
        {"merge into the later",
         [](const std::string&, TLineList& earlier, TLineList& later) {
             // A fresh list is needed to put the earlier lines in front, as Add can only append to
             // `later`.
             TLineList merged;
             appendLines(merged, earlier);
             appendLines(merged, later);
             later = merged;
             return false;
         },
         keyLines(1, kRepeats), true, "k=1"},
    };
    // Names of the quick path (ASCII letters) and of the locale's comparison (a blank).
    for (const std::string name : {"Files", "Shared files"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name + ", " + c.what);
            TIniText ini(TIniReadOptions(), true);
            TTextList calls;
            if (c.handler)
                ini.OnDuplicateSection = [&](const std::string& section, TLineList& earlier, TLineList& later) {
                    // Recorded before the case's handler runs, because merging changes the lists:
                    // "merge into the later" would leave "k=1" as the first line of `later`.
                    calls.push_back(earlier[0] + ">" + later[0]);
                    return c.handler(section, earlier, later);
                };
            ini.LoadText(repeatedSections(name));

            EXPECT_EQ(linesOf(ini, name), c.survivorLines);
            TTextList names = namesOf(ini);
            ASSERT_EQ(names.size(), 7u);
            // The first repeat stands right behind First, at 1. The last one follows First and the
            // four Other sections, at 5, with Zeta behind it.
            const std::string& survivor = c.survivorIsLast ? names[5] : names[1];
            EXPECT_TRUE(SameIniName(survivor, name)) << survivor;
            // Without a handler there are no calls to check, and `earlierFirstLine` is null and
            // must not be read below.
            if (!c.handler)
                continue;
            ASSERT_EQ(calls.size(), static_cast<size_t>(kRepeats - 1));
            for (int i = 2; i <= kRepeats; ++i) {
                // When the later section is kept unmerged, the survivor so far is the repeat just
                // before: for i = 5 the call reads "k=4>k=5".
                const std::string earlier =
                    *c.earlierFirstLine ? c.earlierFirstLine : "k=" + std::to_string(i - 1);
                EXPECT_EQ(calls[static_cast<size_t>(i - 2)], earlier + ">k=" + std::to_string(i));
            }
        }
    }
}

// ---- write-back ----

const char kHandWritten[] =
    "; install notes\r\n"
    "top=before any header\r\n"
    "[Main]\r\n"
    "Name = Demo  \r\n"
    "bare line\r\n"
    "Path=\"C:\\Program Files\\Demo\"\r\n"
    "\r\n"
    "; trailing comment\r\n"
    "[Empty]\r\n"
    "[Other]\r\n"
    "x\t=\t1\r\n"
    "[MAIN]\r\n"
    "Name=Repeat\r\n";

TEST(IniWriteBack, NoChangeGivesTheSameBytes)
{
    for (const std::string& text : {std::string(kHandWritten), std::string("[S]\ra=1\r\n\nb=2"),
                                   std::string("a\nb\n"), std::string("[S]\r\nk=1\r\n\x1a"), std::string()}) {
        TLoaded t(text);
        EXPECT_EQ(t.ini.WriteBackText(), text);
        // Asked twice, since a write-back must not disturb the text that the next one starts from.
        EXPECT_EQ(t.ini.WriteBackText(), text);
    }
}

TEST(IniWriteBack, OneChangedLine)
{
    TLoaded t(kHandWritten);
    t.ini.SetValue("main", "name", "New");
    std::string expected = kHandWritten;
    // The 13 characters are "Name = Demo  " with its two closing blanks; the line end stays. The
    // new line takes its key spelling from the call and loses the old spacing, while all other
    // lines, the quoted path included, keep their bytes.
    expected.replace(expected.find("Name = Demo  "), 13, "name=New");
    EXPECT_EQ(t.ini.WriteBackText(), expected);
}

TEST(IniWriteBack, AddedKeysNewSectionsAndRemovals)
{
    TLoaded t(kHandWritten);
    t.ini.SetValue("Main", "Added", "1");
    t.ini.SetValue("Empty", "e", "2");
    t.ini.SetValue("Fresh", "f", "3");
    t.ini.SetValue("Main", "More", "4");
    t.ini.SetValue("Unused", "", "drop it");   // missing section: nothing
    EXPECT_TRUE(t.ini.DropKey("Other", "X"));
    EXPECT_TRUE(t.ini.DropKey("Main", "path"));   // the line the added keys follow
    // Added keys follow the section's last entry, not its last line, so they land above the empty
    // line and the comment. Where that entry has been dropped they keep its place, and in a
    // section without entries they follow the header. A new section goes to the end and is closed
    // by an empty line.
    EXPECT_EQ(t.ini.WriteBackText(),
              "; install notes\r\n"
              "top=before any header\r\n"
              "[Main]\r\n"
              "Name = Demo  \r\n"
              "bare line\r\n"
              "Added=1\r\n"
              "More=4\r\n"
              "\r\n"
              "; trailing comment\r\n"
              "[Empty]\r\n"
              "e=2\r\n"
              "[Other]\r\n"
              "[MAIN]\r\n"
              "Name=Repeat\r\n"
              "[Fresh]\r\n"
              "f=3\r\n"
              "\r\n");
}

TEST(IniWriteBack, DroppedSectionGoesWithItsRepeats)
{
    TLoaded t(kHandWritten);
    // The section's own comments go with it, and so must the later "[MAIN]": left in the file, it
    // would be read as the section next time, and would win over a Main added at the end.
    t.ini.DropSection("main");
    EXPECT_EQ(t.ini.WriteBackText(),
              "; install notes\r\n"
              "top=before any header\r\n"
              "[Empty]\r\n"
              "[Other]\r\n"
              "x\t=\t1\r\n");
    // Made again after the drop: at the end, and the old repeat does not come back.
    t.ini.SetValue("Main", "k", "v");
    t.ini.SetValue("Other", "y", "2");
    std::string text = t.ini.WriteBackText();
    EXPECT_EQ(text,
              "; install notes\r\n"
              "top=before any header\r\n"
              "[Empty]\r\n"
              "[Other]\r\n"
              "x\t=\t1\r\n"
              "y=2\r\n"
              "[Main]\r\n"
              "k=v\r\n"
              "\r\n");
    TLoaded again(text);
    EXPECT_EQ(linesOf(again.ini, "Main"), (TTextList{"k=v"}));
}

TEST(IniWriteBack, LineEndsStayAsTheyWere)
{
    // A lone CR stays a lone CR; a last line without a line end gets one only when
    // something follows it.
    TLoaded t("[S]\ra=1\rb=2");
    t.ini.SetValue("S", "b", "3");
    EXPECT_EQ(t.ini.WriteBackText(), "[S]\ra=1\rb=3");
    t.ini.SetValue("S", "c", "4");
    // "b=3" now needs a line end and gets CR LF, as does the new line, while the lone CRs before
    // it stay.
    EXPECT_EQ(t.ini.WriteBackText(), "[S]\ra=1\rb=3\r\nc=4\r\n");
}

TEST(IniWriteBack, LfOnlyTextIsKeptWhole)
{
    const std::string lfOnly = "[S]\na=1\nb=2\n";
    TLoaded t(lfOnly);
    t.ini.SetValue("S", "a", "9");   // not the file's "S": the reader sees no header
    std::string text = t.ini.WriteBackText();
    // The kept text is one line without a CR, so a line end is put before the new header;
    // otherwise "[S]" would be joined to that line and open no section.
    EXPECT_EQ(text, lfOnly + "\r\n[S]\r\na=9\r\n\r\n");
    TLoaded again(text);
    EXPECT_EQ(linesOf(again.ini, "S"), (TTextList{"a=9"}));
}

TEST(IniWriteBack, SecondWriteBackBuildsOnTheFirst)
{
    TLoaded t("[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n");
    t.ini.SetValue("S", "n", "1");
    t.ini.SetValue("U", "u", "1");
    EXPECT_EQ(t.ini.WriteBackText(), "[S]\r\na=1\r\nn=1\r\n\r\n[T]\r\nb=2\r\n[U]\r\nu=1\r\n\r\n");
    // U and "n=1" are by now part of the kept text. A plan still based on the first text would add
    // them a second time or miss their places; instead "v=2" goes under "u=1", above the closing
    // empty line, and "n" is changed where it stands.
    t.ini.SetValue("U", "v", "2");
    t.ini.SetValue("S", "n", "2");
    EXPECT_TRUE(t.ini.DropKey("S", "a"));
    EXPECT_EQ(t.ini.WriteBackText(), "[S]\r\nn=2\r\n\r\n[T]\r\nb=2\r\n[U]\r\nu=1\r\nv=2\r\n\r\n");
}

}  // namespace
