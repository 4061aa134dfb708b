// Shared files and the shared-file question (part of the program unit Uninstall).
// Runs in the undo worker: the question is a modal dialog of the worker's thread, owned
// by the progress page of the main thread, which goes on drawing while it is open.
#pragma once

#include <windows.h>

#include <string>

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
// The file-name part of a path (after its last "\" or ":") and its folder part (up to
// and including that character).
std::string SharedFileName(const std::string& path);
std::string SharedFileFolder(const std::string& path);
