// Shared files and the shared-file question (part of the program unit Uninstall).
// Runs in the undo worker: the question is a modal dialog of the worker's thread, owned
// by the progress page of the main thread, which goes on drawing while it is open.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Answers of the shared-file question (the dialog's results).
enum TSharedAnswer : int { AnswerYes = 6, AnswerNo = 7, AnswerNoToAll = 9, AnswerYesToAll = 10 };

// Settles for each SharedFiles line whether its file goes: counters above 1 are counted
// down and the file stays; for counters of 1 or less the user is asked. KeptSharedFiles
// ends up with the lines of the files that stay installed.
void DecideSharedFiles();
// Shows the question for the file (DLG_DELSHARED, modal, owned by OwnerWindow) and returns
// its answer; -1 when the dialog cannot be shown. An exception while the dialog handled a
// message ends the dialog and passes on from here.
int AskDeleteShared(const std::string& file);
// Dialog procedure of DLG_DELSHARED; returns FALSE for every message.
INT_PTR CALLBACK SharedFileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The registry path of the shared-file counters.
extern const char kSharedDllsKey[];

// The files that a list of SharedFiles lines keeps, compared as files: both sides made
// absolute (against the current directory) and long, then compared by the user's locale
// with case ignored, so that a mask's match, a short (8.3) name, another letter case or a
// relative line all find the file they name. A line names its file by its key part (the
// file DecideSharedFiles decided about) and by its name part, as the list was read before.
class TKeptSharedFiles {
public:
    explicit TKeptSharedFiles(const std::vector<std::string>& lines);
    // True when the path or mask text names a file that stays installed.
    bool Holds(const std::string& path) const;

private:
    std::vector<std::string> texts_;  // the names as written
    std::vector<std::string> files_;  // the same names made absolute and long
};

// The path made absolute and long (GetFullPathName, then GetLongPathName; a path whose
// file does not exist gets its folder's long form); as far as the system could resolve it.
std::string FullLongPath(const std::string& path);
