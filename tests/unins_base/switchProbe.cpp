// Started by the command-line tests with a real command line; its exit code tells what
// the uninstaller's routines found in it: bit 0 HasCommandSwitch("rollback"), the bits
// above it the number of parameters (CommandLineParams).
#include <windows.h>

#include "cvStrUtils.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const int params = static_cast<int>(CommandLineParams().size());
    return (HasCommandSwitch("rollback") ? 1 : 0) | params << 1;
}
