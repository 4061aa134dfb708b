// The undo of the install-log sections. Every routine reads its section through the INI
// cache into SectionLines and goes through the lines in file order, with the number of
// lines taken once at the start; an empty or missing section shows nothing and takes no
// step.
#include "UninstallSections.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>

#include "Uninstall.h"
#include "UninstallShared.h"
#include "UninstallUndo.h"
#include "cvFileFind.h"
#include "cvFileUtils.h"
#include "cvRegIni.h"
#include "cvShell.h"
#include "cvStrUtils.h"
#include "cvUtils.h"
#include "cvUtils2.h"

namespace {

// Numbers of the status texts in the log's Strings section.
enum TStatusText {
    StatusFile = 10,
    StatusRegValue = 11,
    StatusRegKey = 12,
    StatusIniFile = 13,
    StatusShortcut = 14,
    StatusDirectory = 15,
    StatusComServer = 16,
    StatusFont = 17,
    StatusAssembly = 19,
};

const char kNtFontsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts\\";
const char k9xFontsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts\\";
const char kAssemblyTool[] = "gacutil.exe";
const DWORD kVolumeLabel = 0x08;  // the DOS attribute of a volume label entry

const TCharSet& Comma()
{
    static const TCharSet comma = CharSetOf(",");
    return comma;
}

std::string Field(int number, const std::string& text) { return ExtractQuotedField(number, text, Comma()); }

// A decimal field, or the default when it is missing, empty or no number.
int32_t NumberField(int number, const std::string& text, int32_t defaultValue)
{
    int32_t value = defaultValue;
    return TryTextToInt(Field(number, text), value) ? value : defaultValue;
}

// The lines of SectionLines replaced by their key parts and sorted by the user's locale,
// case ignored: a path sorts before the paths below it.
void SortSectionKeys()
{
    for (std::string& line : *SectionLines)
        line = LineKey(line);
    std::stable_sort(SectionLines->begin(), SectionLines->end(), [](const std::string& a, const std::string& b) {
        return CompareNamesIgnoringCase(a, b) < 0;
    });
}

// Status 10, then the deletion of a file that a CopyFiles line matched; a file that cannot
// go now goes at the next restart. Only a read-only file needs its attributes cleared
// first, which costs as much as the deletion itself.
void DeleteFoundFile(const std::string& path, DWORD attributes)
{
    ShowStatus(StatusFile, path);
    const bool deleted = (attributes & FILE_ATTRIBUTE_READONLY) == 0 ? DeleteFileA(path.c_str()) != FALSE
                                                                     : ForceDeleteFile(path);
    if (!deleted && !ForceDeleteFile(path))
        DeleteFileOnReboot(path);
}

// Every file that the path or mask matches, but those that stay installed as shared
// files: each match is looked at on its own, whatever the line's spelling.
void DeleteMatchingFilesBut(const std::string& mask, const TKeptSharedFiles& kept)
{
    // A path without wildcards matches only itself; the system searches a folder entry by
    // entry, which for thousands of files in one folder costs more than the deletion.
    if (mask.find_first_of("*?", DirectoryPart(mask).size()) == std::string::npos) {
        const DWORD attributes = GetFileAttributesA(mask.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | kVolumeLabel)) != 0)
            return;
        if (!kept.Holds(mask))
            DeleteFoundFile(mask, attributes);
        return;
    }
    TSearchRecEx search;
    DWORD found = SearchFirst(mask, 0, FILE_ATTRIBUTE_DIRECTORY | kVolumeLabel, search);
    while (found == 0) {
        if (!kept.Holds(search.FullPath))
            DeleteFoundFile(search.FullPath, search.Attributes);
        found = SearchNext(search);
    }
    SearchClose(search);
}

void UndoAddReg()
{
    LoadSectionLines("AddReg");
    const size_t count = SectionLines->size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = (*SectionLines)[i];
        const std::string name = NamePart(line);
        ShowStatus(StatusRegValue, name);
        const std::string key = RegKeyPart(name);
        const std::string valueName = RegValueNamePart(name);
        const std::string value = ValuePart(line);
        const int32_t type = NumberField(1, value, 0);
        if (type == 0)
            DeleteRegValue(key, valueName);
        else
            WriteRegFromText(key, valueName, static_cast<DWORD>(type), ReplaceAllText(Field(2, value), "||", "\r\n"));
        ProgressStep();
    }
}

void UndoCreateKeys()
{
    LoadSectionLines("CreateKeys");
    SortSectionKeys();
    for (size_t i = SectionLines->size(); i-- > 0;) {
        const std::string& key = (*SectionLines)[i];
        ShowStatus(StatusRegKey, key);
        DeleteRegKey(key, false);
        ProgressStep();
    }
}

}  // namespace

// ---- window-free parts ----

int LastBackslashOutsideQuotes(const std::string& path)
{
    char openQuote = '\0';
    for (size_t i = path.size(); i-- > 0;) {
        const char c = path[i];
        if (openQuote != '\0') {
            if (c == openQuote)
                openQuote = '\0';
        } else if ((c == '"' || c == '\'') && i > 0 && path.rfind(c, i - 1) != std::string::npos) {
            // Only a quote that is closed further on opens a stretch: the lone quote of
            // a name such as Don't ask is an ordinary character.
            openQuote = c;
        } else if (c == '\\') {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

std::string RegKeyPart(const std::string& path)
{
    const int position = LastBackslashOutsideQuotes(path);
    return position == 0 ? std::string() : path.substr(0, static_cast<size_t>(position) - 1);
}

std::string RegValueNamePart(const std::string& path)
{
    const std::string name = path.substr(static_cast<size_t>(LastBackslashOutsideQuotes(path)));
    return UnquoteIfQuoted(name, '\'');
}

int WindowStateCommand(const std::string& field)
{
    int32_t state = 1;
    if (!TryTextToInt(field, state))
        state = 1;
    switch (state) {
    case 0:
        return SW_HIDE;
    case 2:
        return SW_SHOWMAXIMIZED;
    case 3:
        return SW_SHOWMINNOACTIVE;
    default:
        return SW_SHOWNORMAL;
    }
}

bool IsKeptSharedFile(const std::string& text) { return TKeptSharedFiles(*KeptSharedFiles).Holds(text); }

std::string FontsKeyPath(bool win9xFamily) { return win9xFamily ? k9xFontsKey : kNtFontsKey; }

// ---- PreRunApp and RunApp ----

bool RunLoggedCommand(const std::string& value)
{
    const std::string file = UnquoteIfQuoted(Field(1, value), '"');
    const std::string parameters = Field(2, value);
    const std::string folder = Field(3, value);
    const int showCommand = WindowStateCommand(Field(4, value));
    const std::string status = UnquoteIfQuoted(Field(5, value), '"');
    const bool wait = NumberField(6, value, 1) != 0;
    const bool check = NumberField(7, value, 1) != 0;

    SetStatusText(status);
    if (wait) {
        const int exitCode = RunAndWait(MainWnd, file, parameters, folder, showCommand);
        return !check || exitCode == 0;
    }
    const HINSTANCE started = ShellExecuteA(MainWnd, nullptr, file.c_str(), parameters.c_str(),
                                            folder.empty() ? nullptr : folder.c_str(), showCommand);
    return reinterpret_cast<INT_PTR>(started) > 32;
}

bool RunCommandSection(bool preRun)
{
    LoadSectionLines(preRun ? "PreRunApp" : "RunApp");
    const size_t count = SectionLines->size();
    for (size_t i = 0; i < count; ++i) {
        if (!RunLoggedCommand(ValuePart((*SectionLines)[i])))
            return false;
        ProgressStep();
    }
    return true;
}

// ---- the other sections ----

void UndoAssemblies()
{
    LoadSectionLines("SharedAssemblies");
    const size_t count = SectionLines->size();
    const std::string tool = AppDir + kAssemblyTool;
    for (size_t i = 0; i < count; ++i) {
        const std::string value = ValuePart((*SectionLines)[i]);
        ShowStatus(StatusAssembly, Field(1, value));
        RunAndWait(nullptr, tool, "/ur " + value, "", SW_HIDE);
        ProgressStep();
    }
}

void UndoShortcuts()
{
    LoadSectionLines("Shortcuts");
    const size_t count = SectionLines->size();
    for (size_t i = 0; i < count; ++i) {
        const std::string shortcut = LineKey((*SectionLines)[i]);
        ShowStatus(StatusShortcut, shortcut);
        ForceDeleteFile(ChangeExtension(shortcut, ".lnk"));
        ForceDeleteFile(ChangeExtension(shortcut, ".pif"));
        ProgressStep();
    }
}

void UndoRegistry()
{
    UndoAddReg();
    UndoCreateKeys();
}

void UndoIni()
{
    LoadSectionLines("AddIni");
    const size_t count = SectionLines->size();
    if (count == 0)
        return;
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = (*SectionLines)[i];
        const std::string name = NamePart(line);
        const std::string file = Field(1, name);
        ShowStatus(StatusIniFile, file);
        const std::string section = Field(2, name);
        const std::string key = Field(3, name);
        const std::string oldValue = ValuePart(line);
        // A line without a key names no single entry: nothing of the file is touched.
        if (!key.empty()) {
            if (oldValue.empty())
                DeleteIniKey(file, section, key);
            else
                WriteIniText(file, section, key, oldValue);
        }
        ProgressStep();
    }
    FlushAllIni();
}

void UndoFonts()
{
    LoadSectionLines("RegFonts");
    const size_t count = SectionLines->size();
    const std::string fontsKey = FontsKeyPath(!IsNtFamily());
    const TKeptSharedFiles kept(*KeptSharedFiles);
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = (*SectionLines)[i];
        const std::string fontFile = ValuePart(line);
        if (!kept.Holds(fontFile)) {
            const std::string face = NamePart(line);
            ShowStatus(StatusFont, face);
            RemoveFontResourceA(fontFile.c_str());
            DeleteRegValue(fontsKey, face);
            // A window that does not answer must not stop the undo.
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        }
        ProgressStep();
    }
}

void UndoComServers()
{
    LoadSectionLines("RegServers");
    const size_t count = SectionLines->size();
    const TKeptSharedFiles kept(*KeptSharedFiles);
    for (size_t i = 0; i < count; ++i) {
        const std::string server = LineKey((*SectionLines)[i]);
        if (!kept.Holds(server)) {
            ShowStatus(StatusComServer, server);
            UnregisterComFile(server);
        }
        ProgressStep();
    }
}

void DeleteMatchingFiles(const std::string& mask) { DeleteMatchingFilesBut(mask, TKeptSharedFiles(*KeptSharedFiles)); }

void UndoCopyFiles()
{
    LoadSectionLines("CopyFiles");
    const size_t count = SectionLines->size();
    const TKeptSharedFiles kept(*KeptSharedFiles);
    for (size_t i = 0; i < count; ++i) {
        const std::string mask = LineKey((*SectionLines)[i]);
        if (!kept.Holds(mask)) {
            DeleteMatchingFilesBut(mask, kept);
            if (SameTextAscii(PathExtension(mask), ".hlp")) {
                DeleteMatchingFilesBut(ChangeExtension(mask, ".gid"), kept);
                DeleteMatchingFilesBut(ChangeExtension(mask, ".fts"), kept);
            }
        }
        ProgressStep();
    }
}

void UndoDirectories()
{
    LoadSectionLines("CreateDirs");
    if (SectionLines->empty())
        return;
    ForceDeleteFile(LogFileName);
    SortSectionKeys();
    for (size_t i = SectionLines->size(); i-- > 0;) {
        const std::string& directory = (*SectionLines)[i];
        ShowStatus(StatusDirectory, directory);
        RemoveDirectoryA(directory.c_str());
        ProgressStep();
    }
}
