/*
 * Reads an INI text into sections and lines, answers and changes values by name, and writes
 * changes back around the raw lines it has kept. LoadText splits the bytes at each CR, classifies
 * the lines and stores every entry in the section of the last header, with the number of its raw
 * line. SetValue, DropKey and DropSection change these lists and set Modified. Flush then lets
 * WriteBackText weave the lists into the raw lines by those numbers and writes the whole text. Raw
 * lines are kept only when the object may write. Names are compared by hash first where both have
 * one, otherwise by the locale.
 */
#include "cvIniFile.h"

#include <algorithm>
#include <cstring>

#include "cvFileUtils.h"
#include "cvStrUtils.h"
#include "cvUtils.h"

// ---- names ----

namespace {

// Languages whose default sort compares ASCII letters and digits one by one, with only
// letter case told apart (no contractions such as "ch", no dotless i). Elsewhere every
// name goes to the locale's comparison.
bool localeComparesAsciiPlainly()
{
    // A locale can carry an alternate sort order, such as the German phone book one, so the
    // language alone does not settle the question.
    LCID locale = GetUserDefaultLCID();
    if (SORTIDFROMLCID(locale) != SORT_DEFAULT)
        return false;
    switch (PRIMARYLANGID(LANGIDFROMLCID(locale))) {
    case LANG_ENGLISH:
    case LANG_GERMAN:
    case LANG_FRENCH:
    case LANG_ITALIAN:
    case LANG_PORTUGUESE:
        break;
    default:
        return false;
    }
    // And the letters really compare so here.
    for (char c = 'a'; c <= 'z'; ++c) {
        char pair[2] = {c, static_cast<char>(c - 'a' + 'A')};
        // Both cases of a letter must compare equal, and the letter must differ from its
        // successor. 'z' has no successor to test.
        if (CompareTextsByLocale(pair, 1, pair + 1, 1, true) != 0)
            return false;
        char next = static_cast<char>(c + 1);
        if (c != 'z' && CompareTextsByLocale(&c, 1, &next, 1, true) == 0)
            return false;
    }
    return true;
}

bool quickNamesAllowed()
{
    // Tested once, on the first call. A later change of the user's locale does not alter the
    // answer, so folds stored at different times stay comparable.
    static const bool allowed = localeComparesAsciiPlainly();
    return allowed;
}

inline bool isQuickNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

}  // namespace

// Hashes the name in lower case, so "Path" and "PATH" get the same fold. The result is 0 when the
// locale is not a plain one or a character is outside the quick set; a single blank in the name is
// enough. Callers take 0 as "compare by the locale".
uint32_t IniNameFold(const char* text, size_t length)
{
    if (!quickNamesAllowed())
        return 0;
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (!isQuickNameChar(c))
            return 0;
        hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 16777619u;
    }
    // The lowest bit is forced on so that a real hash can never be 0, the mark for a name without
    // a fold.
    return hash | 1u;
}

bool SameIniName(const char* a, size_t aLength, uint32_t aFold, const char* b, size_t bLength, uint32_t bFold)
{
    // Different folds prove that the names differ, but equal folds may be a collision, so the text
    // is still compared. When either side has no fold, the locale decides, even if the other name
    // is a quick one.
    if (aFold && bFold)
        return aFold == bFold && SameTextAscii(a, aLength, b, bLength);
    return CompareTextsByLocale(a, aLength, b, bLength, true) == 0;
}

bool SameIniName(const std::string& a, const std::string& b)
{
    return SameIniName(a.data(), a.size(), IniNameFold(a.data(), a.size()), b.data(), b.size(),
                       IniNameFold(b.data(), b.size()));
}

// ---- the reader's line rules ----

namespace {

inline bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Most lines have nothing to trim: they keep their text without a copy.
bool needsTrim(const std::string& line)
{
    // Looking at both ends is enough, since trimming touches nothing else. The casts keep
    // characters above 127 from turning negative and passing for blanks.
    return !line.empty() &&
           (static_cast<unsigned char>(line.front()) <= 32 || static_cast<unsigned char>(line.back()) <= 32);
}

}  // namespace

// Rewrites `line` in place to the form that gets stored: a header becomes its bare name, an entry
// its cleaned text. The order of the steps matters: trimming comes first so that an indented ';'
// or '[' stands in front when it is tested.
TIniLineKind ClassifyIniLine(std::string& line, const TIniReadOptions& options)
{
    if (line.size() == 1 && line[0] == 26)
        line.clear();
    if (needsTrim(line))
        line = TrimBlanksAndControls(line);
    // With SkipComments off, ";a=1" goes on like any other line and becomes an entry named ";a".
    if (options.SkipComments && !line.empty() && line[0] == ';')
        line.clear();
    if (line.empty())
        return TIniLineKind::Skipped;
    // "[]" is a header with an empty name, and "[ a ]" keeps its inner blanks. "[a] x" is no
    // header, because the last character must be the bracket.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        line = line.substr(1, line.size() - 2);
        return TIniLineKind::Header;
    }
    if (options.TrimAroundEquals) {
        size_t p = line.find('=');
        // A line that begins with "=" has no name and is left as it is. For "key =  v" p is 4 and
        // `before` ends at 3; the first erase gives "key=  v", the second takes the two blanks
        // after the "=" and leaves "key=v".
        if (p != std::string::npos && p > 0) {
            size_t before = p;
            while (before > 0 && isBlankOrTab(line[before - 1]))
                --before;
            line.erase(before, p - before);
            p = before;
            size_t after = p + 1;
            while (after < line.size() && isBlankOrTab(line[after]))
                ++after;
            line.erase(p + 1, after - p - 1);
        }
    }
    if (options.UnquoteValues) {
        size_t p = line.find('=');
        size_t length = line.size();
        // The length test makes sure that two separate quotes exist: a="" has p = 1 and length 4
        // and becomes an empty value, while a=" has length 3 and stays. With TrimAroundEquals off,
        // a blank after the "=" stands where the opening quote is expected, so the value stays
        // quoted.
        if (p != std::string::npos && p > 0 && length >= p + 3 && line[p + 1] == line[length - 1] &&
            (line[length - 1] == '"' || line[length - 1] == '\'')) {
            // The closing quote goes first; erasing the opening one before it would shift its
            // index.
            line.erase(length - 1);
            line.erase(p + 1, 1);
        }
    }
    // With this option off, a line without "=" counts as an entry too. It is stored and written
    // back but has no name to be found by.
    if (options.SkipLinesWithoutEquals && line.find('=') == std::string::npos)
        return TIniLineKind::Skipped;
    return TIniLineKind::Entry;
}

namespace {

// Calls take(begin, textLength, lineLength) for each line of the bytes: a line ends at a
// CR, and an LF right after the CR belongs to its line end.
template <typename Take>
void forEachRawLine(const std::string& bytes, Take take)
{
    size_t pos = 0;
    const size_t size = bytes.size();
    while (pos < size) {
        const char* start = bytes.data() + pos;
        const void* cr = std::memchr(start, '\r', size - pos);
        size_t textLength;
        size_t end;
        // Without a CR the rest of the bytes is one line whose two lengths are equal;
        // WriteBackText recognises a missing line end by that.
        if (!cr) {
            textLength = size - pos;
            end = size;
        } else {
            textLength = static_cast<size_t>(static_cast<const char*>(cr) - start);
            end = pos + textLength + 1;
            if (end < size && bytes[end] == '\n')
                ++end;
        }
        // For "a=1\r\nb" the calls are take(0, 3, 5) and take(5, 1, 1). Empty bytes give no call
        // at all.
        take(pos, textLength, end - pos);
        pos = end;
    }
}

std::string lineTextAt(const std::string& bytes, size_t begin, size_t textLength)
{
    // An LF without a CR before it ends no line and is taken out of the text, so "a=1\nb=2" is the
    // one line "a=1b=2". The raw bytes still hold it.
    std::string text(bytes, begin, textLength);
    if (std::memchr(text.data(), '\n', text.size()))
        text = RemoveChar(text, '\n');
    return text;
}

}  // namespace

std::vector<TIniRawLine> SplitIniRawLines(const std::string& bytes)
{
    // Each raw line keeps its line end in Bytes, so joining all of them gives the input back
    // unchanged.
    std::vector<TIniRawLine> lines;
    forEachRawLine(bytes, [&](size_t begin, size_t textLength, size_t lineLength) {
        TIniRawLine raw;
        raw.Bytes.assign(bytes, begin, lineLength);
        raw.TextLength = static_cast<uint32_t>(textLength);
        lines.push_back(std::move(raw));
    });
    return lines;
}

std::string IniRawLineText(const TIniRawLine& raw) { return lineTextAt(raw.Bytes, 0, raw.TextLength); }

// ---- line lists ----

TIniLine TLineList::makeLine(std::string text)
{
    TIniLine line;
    line.Text = std::move(text);
    // The first "=" ends the name: "a=b=c" has the name "a" and the value "b=c". A line without
    // one keeps the initial NameLength, and the readers below take a negative length as "no name".
    size_t p = line.Text.find('=');
    if (p != std::string::npos) {
        line.NameLength = static_cast<int>(p);
        line.NameFold = IniNameFold(line.Text.data(), p);
    }
    return line;
}

std::string TLineList::Name(int index) const
{
    const TIniLine& line = lines_[static_cast<size_t>(index)];
    return line.NameLength < 0 ? std::string() : line.Text.substr(0, static_cast<size_t>(line.NameLength));
}

std::string TLineList::Value(int index) const
{
    const TIniLine& line = lines_[static_cast<size_t>(index)];
    // For "a=" the start equals the text's size, which substr accepts and answers with an empty
    // string.
    return line.NameLength < 0 ? std::string() : line.Text.substr(static_cast<size_t>(line.NameLength) + 1);
}

// The first match wins. A repeat of the key further down stays hidden from the lookups by name
// until the first line is deleted. Returns -1 when there is no match.
int TLineList::IndexOfName(const std::string& key) const
{
    uint32_t fold = IniNameFold(key.data(), key.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TIniLine& line = lines_[i];
        if (line.NameLength < 0)
            continue;
        if (fold && line.NameFold && (fold != line.NameFold || key.size() != static_cast<size_t>(line.NameLength)))
            continue;   // the quick path's certain miss, without a call
        if (SameIniName(key.data(), key.size(), fold, line.Text.data(), static_cast<size_t>(line.NameLength),
                        line.NameFold))
            return static_cast<int>(i);
    }
    return -1;
}

void TLineList::Add(const std::string& text) { lines_.push_back(makeLine(text)); }

void TLineList::Replace(int index, const std::string& text)
{
    TIniLine line = makeLine(text);
    TIniLine& old = lines_[static_cast<size_t>(index)];
    // The new text takes over the raw number, so WriteBackText puts it in the old line's place.
    // Changed tells it to use Text instead of the raw bytes.
    line.Raw = old.Raw;
    line.Changed = true;
    old = std::move(line);
}

// The raw line is not touched here. WriteBackText leaves it out because no stored line refers to
// it any more.
void TLineList::Delete(int index) { lines_.erase(lines_.begin() + index); }

void TLineList::AddLoaded(std::string text, int raw)
{
    lines_.push_back(makeLine(std::move(text)));
    // The raw number marks the line as loaded; WriteBackText treats a line with a negative number
    // as added.
    lines_.back().Raw = raw;
}

// ---- sections ----

void SwapInts(int& a, int& b)
{
    int t = a;
    a = b;
    b = t;
}

// Takes the fold of `name` from the caller, so a search over many sections computes it once.
bool TSectionList::NameAtIs(int index, const std::string& name, uint32_t fold) const
{
    const TEntry& e = entry(index);
    return SameIniName(e.Name.data(), e.Name.size(), e.Fold, name.data(), name.size(), fold);
}

int TSectionList::SectionIndexOf(const std::string& name)
{
    int count = Count();
    if (count == 0)
        return -1;
    // The search starts at the last hit and wraps around: with four sections and LastIndex 2 the
    // order is 2, 3, 0, 1. Deletions can leave LastIndex out of range, hence the test.
    int start = LastIndex >= 0 && LastIndex < count ? LastIndex : 0;
    uint32_t fold = IniNameFold(name.data(), name.size());
    for (int k = 0; k < count; ++k) {
        int i = (start + k) % count;
        if (NameAtIs(i, name, fold)) {
            LastIndex = i;
            return i;
        }
    }
    return -1;
}

int TSectionList::Add(const std::string& name, int headerRaw)
{
    // Each entry has an allocation of its own, so a line list pointer handed out by FindKey stays
    // valid when later sections make the vector grow. It ends when its section is deleted.
    auto e = std::make_unique<TEntry>();
    e->Name = name;
    e->Fold = IniNameFold(name.data(), name.size());
    e->HeaderRaw = headerRaw;
    entries_.push_back(std::move(e));
    return Count() - 1;
}

void TSectionList::Delete(int index) { entries_.erase(entries_.begin() + index); }

// Sorts a list of indices rather than the entries, so the surviving sections keep their file
// order. For each repeat the handler gets both line lists: true keeps the earlier section, false
// the later one. Without a handler the earlier one stays. The loser is emptied and removed.
void TSectionList::DropDuplicateSections(const TDuplicateSectionHandler& handler)
{
    int count = Count();
    if (count < 2)
        return;
    std::vector<int> work(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        work[static_cast<size_t>(i)] = i;
    // Equal names must end up side by side. Quick names alone sort by their ASCII
    // lower-case bytes, which agrees with their equality; otherwise by the locale. The
    // sort is stable: equal names keep their file order, so the handler meets each repeat
    // in file order, against the survivor of the repeats before it.
    bool allQuick = true;
    for (int i = 0; i < count && allQuick; ++i)
        allQuick = entry(i).Fold != 0;
    std::stable_sort(work.begin(), work.end(), [this, allQuick](int x, int y) {
        const std::string& a = entry(x).Name;
        const std::string& b = entry(y).Name;
        if (allQuick) {
            size_t n = std::min(a.size(), b.size());
            for (size_t i = 0; i < n; ++i) {
                char ca = AsciiLower(a[i]);
                char cb = AsciiLower(b[i]);
                if (ca != cb)
                    return ca < cb;
            }
            return a.size() < b.size();
        }
        return CompareNamesIgnoringCase(a, b) < 0;
    });
    std::vector<bool> drop(static_cast<size_t>(count), false);
    // `b` is the place in `work` of the current group's survivor. For the names A, b, a the sorted
    // indices are 0, 2, 1: section 2 repeats section 0 and is marked, then section 1 differs and
    // opens the next group.
    size_t b = 0;
    for (size_t i = 1; i < work.size(); ++i) {
        const TEntry& survivor = entry(work[b]);
        if (!NameAtIs(work[i], survivor.Name, survivor.Fold)) {
            b = i;
            continue;
        }
        int earlier = work[b];
        int later = work[i];
        if (earlier > later)
            SwapInts(earlier, later);
        // After a false answer the two indices trade places, so that below `later` is the one to
        // drop and `earlier` the one that stays.
        if (handler && !handler(entry(work[i]).Name, entry(earlier).Lines, entry(later).Lines))
            SwapInts(earlier, later);
        entry(later).Lines.Clear();
        drop[static_cast<size_t>(later)] = true;
        // The survivor may have changed, and the next repeat must be compared with the section
        // that still has its lines.
        work[b] = earlier;
    }
    // Deleting from the end keeps the smaller indices, which are still to be visited, valid.
    for (int i = count - 1; i >= 0; --i)
        if (drop[static_cast<size_t>(i)])
            Delete(i);
}

// ---- the content of an INI text ----

TIniText::TIniText(const TIniReadOptions& options, bool keepText)
    : SkipComments(options.SkipComments),
      SkipLinesWithoutEquals(options.SkipLinesWithoutEquals),
      TrimAroundEquals(options.TrimAroundEquals),
      UnquoteValues(options.UnquoteValues),
      keepText_(keepText)
{
}

TIniReadOptions TIniText::options() const
{
    TIniReadOptions o;
    o.SkipComments = SkipComments;
    o.SkipLinesWithoutEquals = SkipLinesWithoutEquals;
    o.TrimAroundEquals = TrimAroundEquals;
    o.UnquoteValues = UnquoteValues;
    return o;
}

void TIniText::ClearSections()
{
    // Sections and raw_ must go together, since the stored raw numbers are indices into raw_.
    // CurrentSection and Modified are left to the callers.
    Sections.Clear();
    Sections.LastIndex = 0;
    raw_.clear();
}

void TIniText::LoadText(const std::string& bytes)
{
    ClearSections();
    CurrentSection = 0;
    std::vector<TIniRawLine> raw;
    TIniReadOptions o = options();
    // Until the first header is met there is no section, so entries above it are not stored. When
    // raw text is kept, their raw lines still are.
    int current = -1;
    int r = 0;
    forEachRawLine(bytes, [&](size_t begin, size_t textLength, size_t lineLength) {
        std::string line = lineTextAt(bytes, begin, textLength);
        TIniRawLine* kept = nullptr;
        if (keepText_) {
            raw.emplace_back();
            kept = &raw.back();
            kept->Bytes.assign(bytes, begin, lineLength);
            kept->TextLength = static_cast<uint32_t>(textLength);
        }
        switch (ClassifyIniLine(line, o)) {
        case TIniLineKind::Skipped:
            break;
        case TIniLineKind::Header:
            // A repeated name gets a section of its own at first. Later entries go to the newest
            // header's section, and the repeats are settled after the loop.
            current = Sections.Add(line, r);
            if (kept) {
                kept->Type = TIniRawLine::Header;
                kept->HeaderName = line;
            }
            break;
        case TIniLineKind::Entry:
            if (current >= 0) {
                if (kept) {
                    kept->Type = TIniRawLine::Entry;
                    // Must be read before the next step, which moves the text out of `line`.
                    kept->HasEquals = line.find('=') != std::string::npos;
                }
                Sections.SectionLinesAt(current).AddLoaded(std::move(line), r);
            }
            break;
        }
        // Counts skipped lines as well, so `r` is always the line's index in `raw` when the raw
        // text is kept.
        ++r;
    });
    // Only the sections are reduced here; the raw lines of the repeats remain for WriteBackText.
    // Modified is cleared afterwards, so dropping repeats does not by itself cause a write.
    Sections.DropDuplicateSections(OnDuplicateSection);
    if (keepText_)
        raw_ = std::move(raw);
    Modified = false;
}

// Returns the section's lines and sets `index` to the key's place, or to -1. Null comes back only
// when the section is missing and `create` is false. A missing key is not added even with
// `create`; that is left to the caller.
TLineList* TIniText::FindKey(const std::string& section, const std::string& key, bool create, int& index)
{
    index = -1;
    int count = Sections.Count();
    if (count > 0) {
        int start = CurrentSection >= 0 && CurrentSection < count ? CurrentSection : 0;
        uint32_t fold = IniNameFold(section.data(), section.size());
        for (int k = 0; k < count; ++k) {
            int i = (start + k) % count;
            // Remembers the place, so the next call for the same section succeeds on its first
            // comparison.
            CurrentSection = i;
            if (Sections.NameAtIs(i, section, fold)) {
                TLineList& lines = Sections.SectionLinesAt(i);
                index = lines.IndexOfName(key);
                return &lines;
            }
        }
    }
    if (!create)
        return nullptr;
    // The new section has no lines yet and Modified is not set here. WriteBackText passes over
    // such a section as long as it stays empty.
    CurrentSection = Sections.Add(section);
    return &Sections.SectionLinesAt(CurrentSection);
}

std::string TIniText::GetValue(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    int index;
    TLineList* lines = FindKey(section, key, false, index);
    // Only a missing section or key gives the default; a key that is present with nothing after
    // its "=" gives an empty string.
    if (!lines || index < 0)
        return defaultValue;
    return lines->Value(index);
}

void TIniText::SetValue(const std::string& section, const std::string& key, const std::string& value)
{
    // An empty key is a command: with section and value empty too it writes pending changes,
    // otherwise it drops the whole section.
    if (key.empty()) {
        if (section.empty() && value.empty())
            Flush();
        else
            DropSection(section);
        return;
    }
    std::string line = key + "=" + value;
    int index;
    TLineList* lines = FindKey(section, key, true, index);
    if (index < 0) {
        lines->Add(line);
        // The whole line is compared. Setting a to 1 where the file has "a = 1", loaded trimmed as
        // "a=1", changes nothing, and the file keeps its blanks. A key given in another letter
        // case does count as a change and is stored in the new spelling.
        Modified = true;
    } else if ((*lines)[index] != line) {
        lines->Replace(index, line);
        Modified = true;
    }
}

int32_t TIniText::GetInt(const std::string& section, const std::string& key, int32_t defaultValue)
{
    std::string text = GetValue(section, key, std::string());
    // "0x1F" is handed to TryTextToInt as "$1F". Text that it does not accept gives the default.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2, 255);
    int32_t value;
    return TryTextToInt(text, value) ? value : defaultValue;
}

void TIniText::SetInt(const std::string& section, const std::string& key, int32_t value)
{
    SetValue(section, key, std::to_string(value));
}

bool TIniText::GetBool(const std::string& section, const std::string& key, bool defaultValue)
{
    // Any number other than 0 is true.
    return GetInt(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniText::SetBool(const std::string& section, const std::string& key, bool value)
{
    SetValue(section, key, value ? "1" : "0");
}

void TIniText::GetKeys(const std::string& section, TTextList& list)
{
    // Names are appended to what `list` already holds, and an unknown section leaves it as it was.
    // A stored line without "=" adds an empty string.
    int i = Sections.SectionIndexOf(section);
    if (i < 0)
        return;
    const TLineList& lines = Sections.SectionLinesAt(i);
    for (int k = 0; k < lines.Count(); ++k)
        list.push_back(lines.Name(k));
}

void TIniText::GetSectionNames(TTextList& list)
{
    list.clear();
    for (int i = 0; i < Sections.Count(); ++i)
        list.push_back(Sections[i]);
}

void TIniText::GetSectionLines(const std::string& section, TTextList& list)
{
    int i = Sections.SectionIndexOf(section);
    if (i < 0)
        return;
    // The section's own lines come first, then those lines of `list` whose names the section
    // lacks, so the caller's list works as a set of defaults. With a=1 in the section and a=5, b=2
    // in the list, the result is a=1, b=2.
    const TLineList& lines = Sections.SectionLinesAt(i);
    TTextList merged;
    merged.reserve(static_cast<size_t>(lines.Count()) + list.size());
    for (int k = 0; k < lines.Count(); ++k)
        merged.push_back(lines[k]);
    for (const std::string& line : list) {
        size_t p = line.find('=');
        std::string name = p == std::string::npos ? std::string() : line.substr(0, p);
        if (lines.IndexOfName(name) < 0)
            merged.push_back(line);
    }
    list.swap(merged);
}

void TIniText::SetSectionLines(const std::string& section, const TTextList& list)
{
    // A line with a name sets that key and leaves the section's other keys as they are.
    for (const std::string& line : list)
        SetValue(section, NamePart(line), ValuePart(line));
}

void TIniText::DropSection(const std::string& section)
{
    int i = Sections.SectionIndexOf(section);
    if (i < 0)
        return;
    Sections.Delete(i);
    // The sections behind the deleted one have moved down by one, so both remembered search places
    // start over.
    Sections.LastIndex = 0;
    CurrentSection = 0;
    Modified = true;
}

bool TIniText::DropKey(const std::string& section, const std::string& key)
{
    int index;
    TLineList* lines = FindKey(section, key, true, index);
    if (index < 0)
        return false;
    // Only the first line of that name goes; a repeat of the key then becomes the one that is
    // found.
    lines->Delete(index);
    Modified = true;
    return true;
}

void TIniText::CopyToLines(TTextList& list)
{
    // Gives the stored lines, not the raw text, so skipped lines such as comments do not appear.
    // Sections without lines are left out, and a blank line follows each of the others.
    for (int i = 0; i < Sections.Count(); ++i) {
        const TLineList& lines = Sections.SectionLinesAt(i);
        if (lines.Count() == 0)
            continue;
        list.push_back("[" + Sections[i] + "]");
        for (int k = 0; k < lines.Count(); ++k)
            list.push_back(lines[k]);
        list.push_back(std::string());
    }
}

// ---- the write-back plan ----
//
// Every file line falls in a region: the lines before the first header, or a header with
// the lines up to the next header. A region whose header belongs to a section of the
// object is written with that section's changes: its replaced lines in their places, its
// removed lines left out, its added lines after the region's last loaded line that holds
// a "=" (or after the header). Other lines of the region stand as they were. A header
// that belongs to no section (a later repeat of a name, or a section that was dropped)
// keeps its region as it was while the object still holds the section of that name that
// came from the file; otherwise the region goes, so a dropped section does not come back
// from one of its repeats. Sections made after loading follow at the end.

std::string TIniText::WriteBackText()
{
    // Works in four passes: link the lists to the raw lines, decide which regions stay, collect
    // the output lines, then join them and renumber the lists. The raw numbers must match raw_ on
    // entry, and they match the new raw_ on return.
    const int rawCount = static_cast<int>(raw_.size());
    std::vector<int> headerSection(raw_.size(), -1);     // raw header -> section index
    // These pointers into the line lists hold because no list grows or shrinks in this method. A
    // loaded section's entry that still has null here was deleted.
    std::vector<TIniLine*> liveLine(raw_.size(), nullptr);
    for (int s = 0; s < Sections.Count(); ++s) {
        int h = Sections.HeaderRawAt(s);
        if (h >= 0 && h < rawCount)
            headerSection[static_cast<size_t>(h)] = s;
        for (TIniLine& line : Sections.SectionLinesAt(s).Items())
            if (line.Raw >= 0 && line.Raw < rawCount)
                liveLine[static_cast<size_t>(line.Raw)] = &line;
    }

    // Which regions stay, and where each loaded section's added lines go.
    std::vector<bool> regionKept(raw_.size(), true);
    std::vector<int> regionSection(raw_.size(), -1);
    std::vector<int> anchor(static_cast<size_t>(Sections.Count()), -1);
    {
        // Lines before the first header belong to no section and are kept.
        bool kept = true;
        int section = -1;
        for (int r = 0; r < rawCount; ++r) {
            const TIniRawLine& raw = raw_[static_cast<size_t>(r)];
            if (raw.Type == TIniRawLine::Header) {
                section = headerSection[static_cast<size_t>(r)];
                if (section >= 0) {
                    kept = true;
                    // The header is the first anchor, and each entry with "=" moves it on. In [A],
                    // x=1, "; note" the anchor ends at x=1, so an added y=2 goes before the note.
                    // It stays there even if x=1 was deleted.
                    anchor[static_cast<size_t>(section)] = r;
                } else {
                    kept = false;
                    uint32_t fold = IniNameFold(raw.HeaderName.data(), raw.HeaderName.size());
                    // Sections made after loading have a negative header number and do not count
                    // here. If [A] is dropped and then set anew, its old region therefore goes,
                    // and the old lines do not return beside the new ones.
                    for (int s = 0; s < Sections.Count() && !kept; ++s)
                        kept = Sections.HeaderRawAt(s) >= 0 && Sections.NameAtIs(s, raw.HeaderName, fold);
                }
            } else if (section >= 0 && raw.Type == TIniRawLine::Entry && raw.HasEquals) {
                anchor[static_cast<size_t>(section)] = r;
            }
            regionKept[static_cast<size_t>(r)] = kept;
            regionSection[static_cast<size_t>(r)] = section;
        }
    }

    struct TOut {
        std::string Bytes;
        uint32_t TextLength;
        TIniRawLine::Kind Type;
        std::string HeaderName;
        TIniLine* Line;   // the live line it writes, for relinking
        int Section;      // for a header of a section, for relinking
    };
    std::vector<TOut> out;
    out.reserve(raw_.size() + 16);
    auto emitNew = [&out](const std::string& text, TIniRawLine::Kind type, TIniLine* line, int section,
                          const std::string& headerName) {
        out.push_back({text + "\r\n", static_cast<uint32_t>(text.size()), type, headerName, line, section});
    };
    auto emitAdded = [&](int section) {
        // Added lines are put out in list order, which is the order in which they were set.
        for (TIniLine& line : Sections.SectionLinesAt(section).Items())
            if (line.Raw < 0)
                emitNew(line.Text, TIniRawLine::Entry, &line, -1, std::string());
    };

    for (int r = 0; r < rawCount; ++r) {
        const TIniRawLine& raw = raw_[static_cast<size_t>(r)];
        if (!regionKept[static_cast<size_t>(r)])
            continue;
        int section = regionSection[static_cast<size_t>(r)];
        if (raw.Type == TIniRawLine::Header) {
            out.push_back({raw.Bytes, raw.TextLength, TIniRawLine::Header, raw.HeaderName, nullptr,
                           headerSection[static_cast<size_t>(r)]});
        } else if (raw.Type == TIniRawLine::Entry && section >= 0) {
            TIniLine* line = liveLine[static_cast<size_t>(r)];
            // The new text is followed by the raw line's own end, whatever it was: CR, CR LF or
            // nothing.
            if (line && line->Changed)
                out.push_back({line->Text + raw.Bytes.substr(raw.TextLength), static_cast<uint32_t>(line->Text.size()),
                               TIniRawLine::Entry, std::string(), line, -1});
            else if (line)
                out.push_back({raw.Bytes, raw.TextLength, TIniRawLine::Entry, std::string(), line, -1});
            // else removed; its place may still be where the added lines go
        } else {
            // Comments, blank lines, lines above the first header and the entries of a kept repeat
            // pass through with their raw bytes.
            out.push_back({raw.Bytes, raw.TextLength, raw.Type, raw.HeaderName, nullptr, -1});
        }
        if (section >= 0 && anchor[static_cast<size_t>(section)] == r)
            emitAdded(section);
    }
    for (int s = 0; s < Sections.Count(); ++s) {
        // Loaded sections were written in their places above. Here a new section gets its header,
        // its lines and a blank line.
        if (Sections.HeaderRawAt(s) >= 0 || Sections.SectionLinesAt(s).Count() == 0)
            continue;
        emitNew("[" + Sections[s] + "]", TIniRawLine::Header, nullptr, s, Sections[s]);
        emitAdded(s);
        emitNew(std::string(), TIniRawLine::Other, nullptr, -1, std::string());
    }

    // A line that had no line end (the file's last) gets one when anything follows it.
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i].Bytes.size() == out[i].TextLength)
            out[i].Bytes += "\r\n";

    // The new text becomes the base of the next write-back.
    std::string text;
    size_t total = 0;
    for (const TOut& o : out)
        total += o.Bytes.size();
    text.reserve(total);
    std::vector<TIniRawLine> raw(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        TOut& o = out[i];
        text += o.Bytes;
        TIniRawLine& n = raw[i];
        n.TextLength = o.TextLength;
        n.Type = o.Type;
        n.HeaderName = std::move(o.HeaderName);
        // Relinks the stored line to its new raw line. An added line counts as loaded from now on;
        // without this the next write-back would add it a second time.
        if (o.Line) {
            o.Line->Raw = static_cast<int>(i);
            o.Line->Changed = false;
            n.HasEquals = o.Line->NameLength >= 0;
        } else if (o.Type == TIniRawLine::Entry) {
            // An entry without a stored line comes from a kept repeat, so its "=" is looked for in
            // the raw text.
            n.HasEquals = IniRawLineText(TIniRawLine{o.Bytes, o.TextLength, o.Type, false, {}}).find('=') !=
                          std::string::npos;
        }
        // A section written for the first time gets its header number here, so the next call
        // handles it like a loaded one.
        if (o.Section >= 0 && o.Type == TIniRawLine::Header)
            Sections.SetHeaderRawAt(o.Section, static_cast<int>(i));
        // Moved last, because the joining and the search for "=" above still read these bytes.
        n.Bytes = std::move(o.Bytes);
    }
    raw_ = std::move(raw);
    return text;
}

// ---- the file ----

std::string IniFilePath(const std::string& fileName)
{
    // A bare name such as "app.ini" is taken to lie in the Windows folder, as the system's own
    // profile functions do. A name with a backslash or a drive colon is used as given.
    if (fileName.find('\\') == std::string::npos && fileName.find(':') == std::string::npos)
        return AddTrailingBackslash(WindowsFolder()) + fileName;
    return fileName;
}

// Appends to `bytes` until a read delivers nothing; a short block does not count as the end. 70000
// bytes take three reads: 65536, 4464 and 0. On failure the blocks read before stay in `bytes`.
bool ReadAllBlocks(const TIniBlockReader& read, std::string& bytes)
{
    const DWORD blockSize = 64 * 1024;
    for (;;) {
        size_t had = bytes.size();
        bytes.resize(had + blockSize);
        DWORD got = 0;
        if (!read(&bytes[had], blockSize, got)) {
            bytes.resize(had);
            return false;
        }
        // Cuts off the unused part of the block. The limit keeps a reader that reports more than
        // it was asked for from leaving extra bytes in the text.
        bytes.resize(had + std::min(got, blockSize));
        if (got == 0)
            return true;
    }
}

TcvIniFile::TcvIniFile(const std::string& fileName, bool readOnly)
    : TcvIniFile(fileName, readOnly, true, true, true, true)
{
}

TcvIniFile::TcvIniFile(const std::string& fileName, bool readOnly, bool skipComments, bool skipLinesWithoutEquals,
                       bool trimAroundEquals, bool unquoteValues)
    : TIniText(TIniReadOptions{skipComments, skipLinesWithoutEquals, trimAroundEquals, unquoteValues}, !readOnly),
      ReadOnly(readOnly)
{
    // Throws when an existing file cannot be opened or read, so no object comes into being then. A
    // missing file is accepted.
    Open(fileName);
}

std::unique_ptr<TcvIniFile> TcvIniFile::Create(const std::string& fileName, bool readOnly)
{
    return std::make_unique<TcvIniFile>(fileName, readOnly);
}

std::unique_ptr<TcvIniFile> TcvIniFile::CreateEx(const std::string& fileName, bool readOnly, bool skipComments,
                                                 bool skipLinesWithoutEquals, bool trimAroundEquals,
                                                 bool unquoteValues)
{
    return std::make_unique<TcvIniFile>(fileName, readOnly, skipComments, skipLinesWithoutEquals, trimAroundEquals,
                                        unquoteValues);
}

TcvIniFile::~TcvIniFile()
{
    // An exception that left a destructor would end the program, so none may pass.
    try {
        Flush();
    } catch (...) {
        // Out of memory while writing back: the changes are lost; the handle still goes.
    }
    Handle.Close();
    ClearSections();
}

void TcvIniFile::Open(const std::string& fileName)
{
    // Must come first, while FileName and Handle still belong to the previous file.
    Flush();
    Handle.Close();
    ClearSections();
    FileName = IniFilePath(fileName);
    // Tests the name as given, because IniFilePath puts a folder in front even of an empty one. An
    // empty name leaves the object without content.
    if (!fileName.empty())
        LoadFile(FileName);
    Modified = false;
}

void TcvIniFile::LoadFile(const std::string& path)
{
    CurrentSection = 0;
    Handle.Close();
    // A missing file is no error: the object stays empty and without a handle, and Flush creates
    // the file when there is something to write.
    if (!FileExistsNoDir(path))
        return;
    // A reader lets others write meanwhile. A writer shares reading only and keeps its handle, so
    // others cannot open the file for writing between loading and Flush.
    HANDLE h = ReadOnly ? OpenFileHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL)
                        : OpenFileHandle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL);
    if (!FileHandleIsOpen(h))
        throw InOutErrorWithText(GetLastError(), "Cannot open file " + path);
    Handle.reset(h);
    // The whole file in large blocks: the lines are split exactly as ReadTextLine splits
    // them, without a read and a seek per line.
    std::string bytes;
    bool complete = ReadAllBlocks(
        [h](char* buffer, DWORD size, DWORD& got) { return ReadFile(h, buffer, size, &got, nullptr) != FALSE; },
        bytes);
    if (!complete) {
        // Read before Close, since closing the handle may replace the thread's last error.
        DWORD code = GetLastError();
        Handle.Close();
        throw InOutErrorWithText(code, "Cannot read file " + path);
    }
    LoadText(bytes);
    // A reader has no more use for the file; a writer needs the handle again in Flush.
    if (ReadOnly)
        Handle.Close();
}

void TcvIniFile::Flush()
{
    if (!Modified)
        return;
    if (ReadOnly) {
        // Changes to a read-only object stay in memory, where the getters see them, but never
        // reach the file.
        Modified = false;
        return;
    }
    // There is no handle yet when the file did not exist at loading. Its folder is made first, and
    // the new handle is kept for later calls.
    if (!Handle) {
        MakeDirectoryPath(DirectoryPart(FileName));
        const HANDLE h = OpenFileHandle(FileName, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        if (FileHandleIsOpen(h))
            Handle.reset(h);
    }
    if (Handle) {
        std::string text = WriteBackText();
        // A failed write is not reported; the changes count as saved.
        if (SetFilePointer(Handle.get(), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER) {
            size_t done = 0;
            bool ok = true;
            while (ok && done < text.size()) {
                DWORD wrote = 0;
                DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
                // Writes blocks of at most 1 MB. A call that succeeds without writing a byte ends
                // the loop, which would otherwise never finish.
                ok = WriteFile(Handle.get(), text.data() + done, chunk, &wrote, nullptr) && wrote > 0;
                done += wrote;
            }
            // Cuts the file at the current position: when 500 bytes replace 800, the last 300 old
            // ones would otherwise remain after the new text.
            SetEndOfFile(Handle.get());
        }
    }
    Modified = false;
}
