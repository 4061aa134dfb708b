// The undo of the install-log sections, one routine per section (part of the program
// unit Uninstall). All of them run in the undo worker: each loads its section into
// SectionLines, shows a status text per line, undoes the line, ignores the result and
// takes one progress step (UninstallProgress.h). Exceptions (a status text that is no valid pattern, an INI
// file that cannot be written, a failed "wininit.ini" rewrite) are not caught here.
#pragma once

#include <string>

// Runs the PreRunApp section (true) or the RunApp section (false); true when every entry
// succeeded, also when there is none. The first failing entry ends the section and takes
// no step.
bool RunCommandSection(bool preRun);
// Starts the program of one PreRunApp or RunApp value (file, parameters, folder, window
// state, status text, wait, check); true on success.
bool RunLoggedCommand(const std::string& value);

void UndoAssemblies();   // SharedAssemblies: "gacutil.exe /ur" per line
void UndoShortcuts();    // Shortcuts: the ".lnk" and ".pif" files
void UndoRegistry();     // UndoAddReg, then UndoCreateKeys
void UndoAddReg();       // AddReg: old data back, or the value deleted
void UndoCreateKeys();   // CreateKeys: the keys alone, deepest first
void UndoIni();          // AddIni: old values back, then every INI file written back
void UndoFonts();        // RegFonts: font resource and registration removed
void UndoComServers();   // RegServers: COM servers unregistered
void UndoCopyFiles();    // CopyFiles: files and masks, help files with ".gid" and ".fts"
void UndoDirectories();  // CreateDirs: the log deleted, then the directories, deepest first

// Deletes every file (no directory, no volume label) that the path or mask matches,
// but a shared file that stays installed (each match compared as a file with
// KeptSharedFiles); a file that cannot be deleted now is scheduled for deletion at the
// next restart.
void DeleteMatchingFiles(const std::string& mask);

// ---- window-free parts ----

// Position (from 1) of the last backslash of a registry path text that stands outside
// a double- or single-quoted stretch, scanning from the end; 0 when there is none. A
// quote that no quote of its kind closes (towards the start) opens no stretch.
int LastBackslashOutsideQuotes(const std::string& path);
// The key before that backslash (empty without one).
std::string RegKeyPart(const std::string& path);
// The value name after it (the whole text without one), one level of single quotes removed.
std::string RegValueNamePart(const std::string& path);
// The ShowWindow command for the window-state field of a PreRunApp or RunApp entry.
int WindowStateCommand(const std::string& field);
// True when the text names a file that a line of KeptSharedFiles keeps, compared as files
// (TKeptSharedFiles): the shared file stays installed.
bool IsKeptSharedFile(const std::string& text);
// The registry path of the font registrations for the platform family.
std::string FontsKeyPath(bool win9xFamily);
