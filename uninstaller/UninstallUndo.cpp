// The undo worker and its progress page: a stand-in until the undo is built. The undo
// fails at once, so nothing is deleted.
#include "UninstallUndo.h"

#include "Uninstall.h"

bool RunUndo() { return false; }

DWORD WINAPI UndoThread(LPVOID)
{
    PageResult = PageNext;
    return 1;
}
