// Install-log INI file (unit cvIniFile): an INI-style text file held in memory, with
// the changes written back to it.
//
// Two layers. TIniText is the content alone, window-free and handle-free: the reader's
// line rules, the sections and their lines, the lookups and changes, and the write-back
// plan that turns the text as it was loaded plus the changes into the new text. It can
// be driven on texts in memory. TcvIniFile adds the file: its name, handle and sharing,
// loading and Flush.
//
// Names of sections and keys are compared with the user locale's comparison, letter
// case ignored (SameIniName).
//
// Threads: nothing here locks, and even a lookup changes its object (a search starts
// where the last one ended: LastIndex, CurrentSection), so one object is used by one
// thread at a time, reads included. The uninstaller's objects follow two rules:
// - The objects of the INI cache (cvRegIniCache.cpp) are used by both threads, each
//   operation under the cache's lock; they never leave the cache.
// - The install log opened at start-up (LogIni) is handed over, never shared: the main
//   thread makes it before it resumes the worker, and frees it only after it has waited
//   for the worker's thread to end; in between only the worker uses it, to count the
//   lines of sections. The resume and the wait order the two threads' use, so no lock
//   is needed. The main thread reads the log's texts (its pages) through the cache only.
// The locale check behind IniNameFold is made once, by whichever thread asks first.
#pragma once

#include <windows.h>

#include "cvFileUtils.h"
#include "cvHandles.h"   // TKernelHandle

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Failures of loading raise the I/O error EInOutError (cvFileUtils): "Cannot open file %s"
// when an existing file cannot be opened, "Cannot read file %s" when reading it fails.

// A caller's list of texts (keys, section names, name=value lines).
using TTextList = std::vector<std::string>;

// ---- names ----

// Comparison key of a name for the quick path of SameIniName: 0 when the name must go to
// the locale's comparison; otherwise a hash of its lower-case form (odd, never 0). Only
// names of ASCII letters, digits, "_" and "." in a locale that compares those letter by
// letter get a key; for them, equal keys and texts equal in ASCII case mean equal names.
uint32_t IniNameFold(const char* text, size_t length);
// True when the two names are equal ignoring case by the user locale (CompareStringA,
// NORM_IGNORECASE); the empty name equals only itself. The folds are IniNameFold's.
bool SameIniName(const char* a, size_t aLength, uint32_t aFold, const char* b, size_t bLength, uint32_t bFold);
bool SameIniName(const std::string& a, const std::string& b);

// ---- the reader's line rules ----

struct TIniReadOptions {
    bool SkipComments = true;            // drop lines that begin with ";"
    bool SkipLinesWithoutEquals = true;  // drop lines without "="
    bool TrimAroundEquals = true;        // remove tabs and blanks around the first "="
    bool UnquoteValues = true;           // remove one pair of matching quotes around a value
};

enum class TIniLineKind { Skipped, Header, Entry };

// Puts one line (its LF characters already removed) through the reader's rules in their
// order: a lone Ctrl-Z, trimming, comments, empty lines, headers, trimming around "=",
// unquoting, lines without "=". For a Header, `line` becomes the section name; for an
// Entry, the line as it goes into its section.
TIniLineKind ClassifyIniLine(std::string& line, const TIniReadOptions& options);

// One file line as read: a line ends at a CR; the LF right after it belongs to the line
// end. LF characters elsewhere are part of the line's bytes and dropped from its text.
struct TIniRawLine {
    enum Kind : uint8_t { Other, Header, Entry };
    std::string Bytes;       // the line's bytes, line end included, exactly as in the file
    uint32_t TextLength = 0; // Bytes without the line end
    Kind Type = Other;       // Entry: went into a section as loaded
    bool HasEquals = false;  // an Entry whose loaded text holds "="
    std::string HeaderName;  // for a Header
};

// Splits a file's bytes into lines the way the reader sees them. The last line needs no
// line end; a CR as the last byte adds no empty line.
std::vector<TIniRawLine> SplitIniRawLines(const std::string& bytes);
// A raw line's text as the reader takes it: its bytes before the line end without LFs.
std::string IniRawLineText(const TIniRawLine& raw);

// ---- line lists and sections ----

// One line of a section, with where it came from in the file.
struct TIniLine {
    std::string Text;
    int Raw = -1;           // index of the file line it was loaded from; -1 when added later
    bool Changed = false;   // replaced since it was loaded
    int NameLength = -1;    // length of the text before the first "="; -1 without "="
    uint32_t NameFold = 0;  // IniNameFold of the name
};

// The lines of one section, in order; lines may repeat. A line's name is its text before
// its first "=" (empty without "="), its value the text after it.
class TLineList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const { return lines_[static_cast<size_t>(index)].Text; }
    // Name and value of a line; a line without "=" has the empty name and value.
    std::string Name(int index) const;
    std::string Value(int index) const;
    // The first line whose name equals the key ignoring case, or -1. A line without "="
    // never matches; the empty key matches a line that begins with "=".
    int IndexOfName(const std::string& key) const;

    void Add(const std::string& text);
    void Replace(int index, const std::string& text);
    void Delete(int index);
    void Clear() { lines_.clear(); }

    // The loader's and the write-back's view.
    void AddLoaded(std::string text, int raw);
    std::vector<TIniLine>& Items() { return lines_; }
    const std::vector<TIniLine>& Items() const { return lines_; }

private:
    static TIniLine makeLine(std::string text);
    std::vector<TIniLine> lines_;
};

// Called with a section name and the line lists of two sections of that name, the earlier
// and the later in the file; true keeps the earlier, false the later.
using TDuplicateSectionHandler = std::function<bool(const std::string& name, TLineList& earlier, TLineList& later)>;

void SwapInts(int& a, int& b);

// The sections of a file in order of first appearance, then those created later. Each
// entry owns its line list. Every lookup by name goes through SectionIndexOf.
class TSectionList {
public:
    TSectionList() = default;
    TSectionList(const TSectionList&) = delete;
    TSectionList& operator=(const TSectionList&) = delete;
    virtual ~TSectionList() = default;

    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& operator[](int index) const { return entry(index).Name; }
    TLineList& SectionLinesAt(int index) { return entry(index).Lines; }
    const TLineList& SectionLinesAt(int index) const { return entry(index).Lines; }

    // Index of the section named so ignoring case, or -1. The search starts at LastIndex
    // (0 when it lies beyond the end) and wraps around; a hit becomes LastIndex.
    int SectionIndexOf(const std::string& name);
    int IndexOf(const std::string& name) { return SectionIndexOf(name); }
    // True when the entry at index has that name (ignoring case).
    bool NameAtIs(int index, const std::string& name, uint32_t fold) const;

    // Removes the later repeats of every name with their lines; without a handler the
    // section that stands first in the file survives, with its own lines only. The repeats
    // of a name go to the handler in file order: the first with the second, then the
    // survivor of that pair with the third, and so on.
    void DropDuplicateSections(const TDuplicateSectionHandler& handler);

    // Appends a section; headerRaw is its header's file line, -1 for a new section.
    int Add(const std::string& name, int headerRaw = -1);
    void Delete(int index);
    void Clear() { entries_.clear(); }

    // File line of the section's header; -1 for a section made after loading.
    int HeaderRawAt(int index) const { return entry(index).HeaderRaw; }
    void SetHeaderRawAt(int index, int raw) { entry(index).HeaderRaw = raw; }

    int LastIndex = 0;

private:
    struct TEntry {
        std::string Name;
        uint32_t Fold = 0;
        int HeaderRaw = -1;
        TLineList Lines;
    };
    TEntry& entry(int index) { return *entries_[static_cast<size_t>(index)]; }
    const TEntry& entry(int index) const { return *entries_[static_cast<size_t>(index)]; }
    std::vector<std::unique_ptr<TEntry>> entries_;
};

// ---- the content of an INI text ----

class TIniText {
public:
    explicit TIniText(const TIniReadOptions& options, bool keepText);
    TIniText(const TIniText&) = delete;
    TIniText& operator=(const TIniText&) = delete;
    virtual ~TIniText() = default;

    // Replaces the content by the text read with the reader's rules; repeated sections are
    // dropped by DropDuplicateSections with OnDuplicateSection. Modified is cleared.
    void LoadText(const std::string& bytes);
    void ClearSections();

    // The section's line list (or null) and the index of the key's line in it (or -1).
    // The search for the section starts at CurrentSection and wraps around; with create,
    // a missing section is appended.
    TLineList* FindKey(const std::string& section, const std::string& key, bool create, int& index);

    virtual std::string GetValue(const std::string& section, const std::string& key, const std::string& defaultValue);
    virtual void SetValue(const std::string& section, const std::string& key, const std::string& value);
    virtual int32_t GetInt(const std::string& section, const std::string& key, int32_t defaultValue);
    virtual void SetInt(const std::string& section, const std::string& key, int32_t value);
    virtual bool GetBool(const std::string& section, const std::string& key, bool defaultValue);
    virtual void SetBool(const std::string& section, const std::string& key, bool value);
    virtual void GetKeys(const std::string& section, TTextList& list);
    virtual void GetSectionNames(TTextList& list);
    virtual void GetSectionLines(const std::string& section, TTextList& list);
    virtual void SetSectionLines(const std::string& section, const TTextList& list);
    virtual void DropSection(const std::string& section);
    // True when the key had a line, which is now gone.
    virtual bool DropKey(const std::string& section, const std::string& key);
    virtual void CopyToLines(TTextList& list);
    // Here only clears Modified; TcvIniFile writes back.
    virtual void Flush() { Modified = false; }

    // The write-back plan: the text as it was loaded (or last written back) with the
    // changes since applied; everything unchanged stays byte for byte where it was. The
    // result becomes the new base for the next write-back. Needs keepText.
    std::string WriteBackText();

    bool Modified = false;
    TSectionList Sections;
    int32_t CurrentSection = 0;
    TDuplicateSectionHandler OnDuplicateSection;
    bool SkipComments;
    bool SkipLinesWithoutEquals;
    bool TrimAroundEquals;
    bool UnquoteValues;

protected:
    TIniReadOptions options() const;
    bool keepText_;
    std::vector<TIniRawLine> raw_;   // the text as loaded, when kept
};

// ---- the file ----

class TcvIniFile : public TIniText {
public:
    // Create: all four reader options on.
    TcvIniFile(const std::string& fileName, bool readOnly);
    // CreateEx: the options in the order SkipComments, SkipLinesWithoutEquals,
    // TrimAroundEquals, UnquoteValues. Opens the file at once; throws EInOutError.
    TcvIniFile(const std::string& fileName, bool readOnly, bool skipComments, bool skipLinesWithoutEquals,
               bool trimAroundEquals, bool unquoteValues);
    static std::unique_ptr<TcvIniFile> Create(const std::string& fileName, bool readOnly);
    static std::unique_ptr<TcvIniFile> CreateEx(const std::string& fileName, bool readOnly, bool skipComments,
                                                bool skipLinesWithoutEquals, bool trimAroundEquals,
                                                bool unquoteValues);
    // DestroyIniFile: Flush, close the handle, free the sections.
    ~TcvIniFile() override;

    // Writes back the changes of the file before, then switches to the file. A bare name
    // (neither "\" nor ":") means the file of that name in the Windows folder.
    void Open(const std::string& fileName);
    void Flush() override;

    std::string FileName;
    // The open file; holds none when no file is open.
    TKernelHandle Handle;
    bool ReadOnly;

private:
    void LoadFile(const std::string& path);
};

// The Windows-folder rule of Open: a name without "\" and ":" gets the Windows folder
// with a trailing backslash in front.
std::string IniFilePath(const std::string& fileName);

// Reads a file to its end in blocks through `read`, which reads up to `size` bytes into
// `buffer` and sets `got` (0 at the end); false when it fails. The result is false when
// a read failed; what was read before stays in `bytes`.
using TIniBlockReader = std::function<bool(char* buffer, DWORD size, DWORD& got)>;
bool ReadAllBlocks(const TIniBlockReader& read, std::string& bytes);
