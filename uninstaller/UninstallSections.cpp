// The undo of the install-log sections. Every routine reads its section through the INI
// cache into SectionLines and goes through the lines in file order, with the number of
// lines taken once at the start; an empty or missing section shows nothing and takes no
// step.
#include "UninstallSections.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>

#include "UninstallProgress.h"
#include "UninstallShared.h"
#include "UninstallState.h"
#include "cvFileFind.h"
#include "cvFileUtils.h"
#include "cvRegIni.h"
#include "cvShell.h"
#include "cvStrUtils.h"
#include "cvUtils.h"
#include "cvUtils2.h"

namespace {

const char kNtFontsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts\\";
const char k9xFontsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts\\";
const char kAssemblyTool[] = "gacutil.exe";
const DWORD kVolumeLabel = 0x08;  // the DOS attribute of a volume label entry

const TCharSet& comma()
{
    static const TCharSet comma = CharSetOf(",");
    return comma;
}

std::string field(int number, const std::string& text) { return ExtractQuotedField(number, text, comma()); }

// A decimal field, or the default when it is missing, empty or no number.
int32_t numberField(int number, const std::string& text, int32_t defaultValue)
{
    int32_t value = defaultValue;
    return TryTextToInt(field(number, text), value) ? value : defaultValue;
}

// The order in which a section's lines are undone.
enum class TLineOrder {
    AsLogged,
    // Every line replaced by its key part, sorted by the user's locale with case ignored
    // and gone through from the last: a path sorts before the paths below it, so these
    // come first.
    KeysDeepestFirst,
};

// The lines of SectionLines replaced by their key parts and sorted by the user's locale,
// case ignored, then reversed.
void orderKeysDeepestFirst()
{
    for (std::string& line : *SectionLines)
        line = LineKey(line);
    std::stable_sort(SectionLines->begin(), SectionLines->end(), [](const std::string& a, const std::string& b) {
        return CompareNamesIgnoringCase(a, b) < 0;
    });
    std::reverse(SectionLines->begin(), SectionLines->end());
}

// Loads the section into SectionLines in the order given; false when it has no lines.
bool loadSection(const char* section, TLineOrder order)
{
    LoadSectionLines(section);
    if (order == TLineOrder::KeysDeepestFirst)
        orderKeysDeepestFirst();
    return !SectionLines->empty();
}

// Hands every line of SectionLines to the action, in order, with one progress step after
// each; the number of lines is taken once at the start. An action's false ends the walk
// there, without that line's step, and is the result.
template <typename Action>
bool stepThroughLines(Action action)
{
    const size_t count = SectionLines->size();
    for (size_t i = 0; i < count; ++i) {
        if (!action((*SectionLines)[i]))
            return false;
        ProgressStep();
    }
    return true;
}

// The loop every section routine shares: the section loaded, then each line undone by the
// action (which shows the line's status text) and one step taken.
template <typename Action>
bool undoSection(const char* section, TLineOrder order, Action action)
{
    loadSection(section, order);
    return stepThroughLines(action);
}

// undoSection for an action that always goes on.
template <typename Action>
void undoEveryLine(const char* section, TLineOrder order, Action action)
{
    undoSection(section, order, [&](const std::string& line) {
        action(line);
        return true;
    });
}

// Status 10, then the deletion of a file that a CopyFiles line matched; a file that cannot
// go now goes at the next restart. Only a read-only file needs its attributes cleared
// first, which costs as much as the deletion itself.
void deleteFoundFile(const std::string& path, DWORD attributes)
{
    ShowStatus(StatusFile, path);
    const bool deleted = (attributes & FILE_ATTRIBUTE_READONLY) == 0 ? DeleteFileA(path.c_str()) != FALSE
                                                                     : ForceDeleteFile(path);
    if (!deleted && !ForceDeleteFile(path))
        DeleteFileOnReboot(path);
}

// Every file that the path or mask matches, but those that stay installed as shared
// files: each match is looked at on its own, whatever the line's spelling.
void deleteMatchingFilesBut(const std::string& mask, const TKeptSharedFiles& kept)
{
    // A path without wildcards matches only itself; the system searches a folder entry by
    // entry, which for thousands of files in one folder costs more than the deletion.
    if (mask.find_first_of("*?", DirectoryPart(mask).size()) == std::string::npos) {
        const DWORD attributes = GetFileAttributesA(mask.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | kVolumeLabel)) != 0)
            return;
        if (!kept.Holds(mask))
            deleteFoundFile(mask, attributes);
        return;
    }
    TSearchRecEx search;
    DWORD found = SearchFirst(mask, 0, FILE_ATTRIBUTE_DIRECTORY | kVolumeLabel, search);
    while (found == 0) {
        if (!kept.Holds(search.FullPath))
            deleteFoundFile(search.FullPath, search.Attributes);
        found = SearchNext(search);
    }
    SearchClose(search);
}

// undoEveryLine for a section whose lines name a file that may stay installed as a shared
// file (`fileOf` gives a line's file): the line of a kept file shows nothing and only
// takes its step. The action gets the line, its file and the kept files.
template <typename FileOf, typename Action>
void undoUnlessKept(const char* section, FileOf fileOf, Action action)
{
    const TKeptSharedFiles kept(*KeptSharedFiles);
    undoEveryLine(section, TLineOrder::AsLogged, [&](const std::string& line) {
        const std::string file = fileOf(line);
        if (!kept.Holds(file))
            action(line, file, kept);
    });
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
    const std::string file = UnquoteIfQuoted(field(1, value), '"');
    const std::string parameters = field(2, value);
    const std::string folder = field(3, value);
    const int showCommand = WindowStateCommand(field(4, value));
    const std::string status = UnquoteIfQuoted(field(5, value), '"');
    const bool wait = numberField(6, value, 1) != 0;
    const bool check = numberField(7, value, 1) != 0;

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
    return undoSection(preRun ? "PreRunApp" : "RunApp", TLineOrder::AsLogged,
                       [](const std::string& line) { return RunLoggedCommand(ValuePart(line)); });
}

// ---- the other sections ----

void UndoAssemblies()
{
    const std::string tool = AppDir + kAssemblyTool;
    undoEveryLine("SharedAssemblies", TLineOrder::AsLogged, [&](const std::string& line) {
        const std::string value = ValuePart(line);
        ShowStatus(StatusAssembly, field(1, value));
        RunAndWait(nullptr, tool, "/ur " + value, "", SW_HIDE);
    });
}

void UndoShortcuts()
{
    undoEveryLine("Shortcuts", TLineOrder::AsLogged, [](const std::string& line) {
        const std::string shortcut = LineKey(line);
        ShowStatus(StatusShortcut, shortcut);
        ForceDeleteFile(ChangeExtension(shortcut, ".lnk"));
        ForceDeleteFile(ChangeExtension(shortcut, ".pif"));
    });
}

void UndoAddReg()
{
    undoEveryLine("AddReg", TLineOrder::AsLogged, [](const std::string& line) {
        const std::string name = NamePart(line);
        ShowStatus(StatusRegValue, name);
        const std::string key = RegKeyPart(name);
        const std::string valueName = RegValueNamePart(name);
        const std::string value = ValuePart(line);
        const int32_t type = numberField(1, value, 0);
        if (type == 0)
            DeleteRegValue(key, valueName);
        else
            WriteRegFromText(key, valueName, static_cast<DWORD>(type), ReplaceAllText(field(2, value), "||", "\r\n"));
    });
}

void UndoCreateKeys()
{
    undoEveryLine("CreateKeys", TLineOrder::KeysDeepestFirst, [](const std::string& key) {
        ShowStatus(StatusRegKey, key);
        DeleteRegKey(key, false);
    });
}

void UndoRegistry()
{
    UndoAddReg();
    UndoCreateKeys();
}

void UndoIni()
{
    undoEveryLine("AddIni", TLineOrder::AsLogged, [](const std::string& line) {
        const std::string name = NamePart(line);
        const std::string file = field(1, name);
        ShowStatus(StatusIniFile, file);
        const std::string section = field(2, name);
        const std::string key = field(3, name);
        const std::string oldValue = ValuePart(line);
        // A line without a key names no single entry: nothing of the file is touched.
        if (!key.empty()) {
            if (oldValue.empty())
                DeleteIniKey(file, section, key);
            else
                WriteIniText(file, section, key, oldValue);
        }
    });
    if (!SectionLines->empty())
        FlushAllIni();
}

void UndoFonts()
{
    const std::string fontsKey = FontsKeyPath(!IsNtFamily());
    const auto undoFont = [&](const std::string& line, const std::string& fontFile, const TKeptSharedFiles&) {
        const std::string face = NamePart(line);
        ShowStatus(StatusFont, face);
        RemoveFontResourceA(fontFile.c_str());
        DeleteRegValue(fontsKey, face);
        // A window that does not answer must not stop the undo.
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    };
    undoUnlessKept("RegFonts", ValuePart, undoFont);
}

void UndoComServers()
{
    undoUnlessKept("RegServers", LineKey, [](const std::string&, const std::string& server, const TKeptSharedFiles&) {
        ShowStatus(StatusComServer, server);
        UnregisterComFile(server);
    });
}

void DeleteMatchingFiles(const std::string& mask) { deleteMatchingFilesBut(mask, TKeptSharedFiles(*KeptSharedFiles)); }

void UndoCopyFiles()
{
    undoUnlessKept("CopyFiles", LineKey, [](const std::string&, const std::string& mask, const TKeptSharedFiles& kept) {
        deleteMatchingFilesBut(mask, kept);
        if (SameTextAscii(PathExtension(mask), ".hlp")) {
            deleteMatchingFilesBut(ChangeExtension(mask, ".gid"), kept);
            deleteMatchingFilesBut(ChangeExtension(mask, ".fts"), kept);
        }
    });
}

void UndoDirectories()
{
    if (!loadSection("CreateDirs", TLineOrder::KeysDeepestFirst))
        return;
    // The log goes before the folders, so that its own can go; the rest of the undo reads
    // it from the INI cache.
    ForceDeleteFile(LogFileName);
    stepThroughLines([](const std::string& directory) {
        ShowStatus(StatusDirectory, directory);
        RemoveDirectoryA(directory.c_str());
        return true;
    });
}
