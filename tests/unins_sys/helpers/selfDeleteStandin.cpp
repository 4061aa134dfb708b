// Stand-in for the end of an uninstall: starts the self-deleting batch file, then waits
// until the test has looked at it (the named event given as its parameter) and ends.
// Exit code 0, or 2 when the batch file could not be written.
#include "cvUtils2.h"

#include <windows.h>

#include <string>

namespace {

// The command line after the (quoted) program path.
std::string Parameter()
{
    std::string line = GetCommandLineA();
    std::string::size_type end = line[0] == '"' ? line.find('"', 1) : line.find(' ');
    if (end == std::string::npos)
        return std::string();
    std::string rest = line.substr(end + 1);
    std::string::size_type first = rest.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : rest.substr(first);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        StartSelfDelete();
    } catch (const EInOutError&) {
        return 2;
    }
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, Parameter().c_str());
    if (go) {
        WaitForSingleObject(go, 20000);
        CloseHandle(go);
    }
    return 0;
}
