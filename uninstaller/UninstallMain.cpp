// The entry point of Uninstall.exe: the program unit's library holds everything else, so
// that its tests link the same code with a main of their own.
#include <windows.h>

#include "Uninstall.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    UninstallProgramBlock();
    return 0;
}
