// The undo worker and its progress page (part of the program unit Uninstall).
#pragma once

#include <windows.h>

// Runs the undo with the progress page and, after success, the clean-up after it. False
// when the undo failed.
bool RunUndo();

// The worker thread: exit code 0 when the undo succeeded, 1 when it failed. Its last act
// sets PageResult to 102.
DWORD WINAPI UndoThread(LPVOID parameter);
