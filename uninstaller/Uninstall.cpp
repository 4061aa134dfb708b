// Program unit of the uninstaller: start-up, mode and log.
#include <windows.h>
#include <commctrl.h>

#include <exception>
#include <string>
#include <vector>

#include "cvFileUtils.h"
#include "cvStrUtils.h"
#include "cvUtils.h"

namespace {

const char kMessageTitle[] = "Corvane Uninstaller";
const char kDefaultLogName[] = "install.log";
const char kRollbackSwitch[] = "rollback";

enum TRunMode { ModeUninstall, ModeRollback };

// Run state, written by UninstallMain at start-up.
std::string AppDir;       // the uninstaller's folder, with its trailing backslash
TRunMode RunMode = ModeUninstall;
std::string LogFileName;  // the install log as the command line names it

void UninstallMain()
{
    InitCommonControls();
    MessageFlags = MB_SETFOREGROUND;
    MessageTitle = kMessageTitle;
    AppDir = AddTrailingBackslash(DirectoryPart(GetModulePath()));
    SetCurrentDirectoryA(AppDir.c_str());
    RunMode = HasCommandSwitch(kRollbackSwitch) ? ModeRollback : ModeUninstall;
    const std::vector<std::string> params = CommandLineParams();
    LogFileName = params.empty() ? AppDir + kDefaultLogName : params.front();
    if (!FileExistsNoDir(LogFileName)) {
        ShowErrorBox("Installation log file " + LogFileName + " not found!");
        return;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        UninstallMain();
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
    return 0;
}
