// The main flow of the uninstaller, on top of the program unit: start-up, mode and log,
// the zero-size main window, the flow through the wizard or the rollback, and the repair
// hand-over. The run state it works on is UninstallState.h's.
#pragma once

#include <windows.h>

#include <string>

#include "UninstallState.h"

// The program's entry: runs UninstallMain; an exception that reaches it is shown in the
// error box. The process then ends with exit code 0.
void UninstallProgramBlock();
// Start-up, mode and log, wizard or rollback, undo or repair, clean-up.
void UninstallMain();
// Registers the main window's class and creates the zero-size main window that carries
// the caption and the taskbar button; none when the class cannot be registered.
HWND CreateMainWindow();
// Window procedure of the main window: its close (WM_CLOSE, SC_CLOSE) is Cancel on the
// running page and never destroys it; everything else goes to DefWindowProc.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Opens SetupFileName through the shell with "-repair " and the AppID; does not wait.
void StartRepair();
// True when "Uninstall\" + appId names one product's own key directly under "Uninstall":
// not empty, no "\" character (read in the code page) and no zero character in it, and
// neither "." nor "..". Any other id could make the deletion after the undo reach the
// "Uninstall" key or another key.
bool AppIdNamesOwnKey(const std::string& appId, UINT codePage = CP_ACP);
