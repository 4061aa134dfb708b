// The main flow of the uninstaller: start-up, mode and log, the zero-size main window, the
// flow through the wizard or the rollback, and the repair hand-over.
#include "Uninstall.h"

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

#include "UninstallPages.h"
#include "UninstallTexts.h"
#include "UninstallUndo.h"
#include "cvFileUtils.h"
#include "cvGuard.h"
#include "cvRegIni.h"
#include "cvStrUtils.h"
#include "cvUtils.h"

namespace {

const char kMessageTitle[] = "Corvane Uninstaller";
const char kDefaultLogName[] = "install.log";
const char kRollbackSwitch[] = "rollback";
const char kAppIdKey[] = "AppID";
const char kUninstallRoot[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
const char kMainWindowClass[] = "ZLUninstallMainWindow";
const char kRepairWord[] = "-repair ";

// The run's clean-up: the last page, the section lists and the log reader go on every way
// out once the log has been found, also when an exception passes.
class TRunCleanUp {
public:
    TRunCleanUp() = default;
    TRunCleanUp(const TRunCleanUp&) = delete;
    TRunCleanUp& operator=(const TRunCleanUp&) = delete;
    ~TRunCleanUp()
    {
        DestroyPreviousPage();
        KeptSharedFiles.reset();
        SectionLines.reset();
        LogIni.reset();
    }
};

// The undo may delete the product's uninstall key afterwards: refused, with the reason
// in an error box, when the AppID would make that key anything but the product's own.
bool undoAllowed()
{
    if (AppIdNamesOwnKey(AppIdValue))
        return true;
    ShowErrorBox("The installation log gives no valid product id (AppID=\"" + AppIdValue +
                 "\"), so its uninstall entry cannot be told apart from the others. Nothing has been removed.");
    return false;
}

// The main flow once the log is open: wizard or rollback, then undo or repair.
void runFlow()
{
    if (RunMode == ModeRollback) {
        if (undoAllowed())
            RunUndo();
        return;
    }
    if (RunWizard() != PageNext)
        return;
    if (RunMode == ModeUninstall) {
        if (undoAllowed() && RunUndo())
            ShowWizardPage("DLG_UNINSTALLSUCCEEDED");
    } else if (RunMode == ModeRepair) {
        StartRepair();
    }
}

// A close of the main window (a polite request to end the program, or Close in the menu
// of its taskbar button) never destroys it, for it owns the running page: the page takes
// it as Cancel. Everything else goes to DefWindowProc.
LRESULT handleMainWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low four bits of a system command are the system's own.
    if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
        CloseRunningPage();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool AppIdNamesOwnKey(const std::string& appId, UINT codePage)
{
    // "\\" is looked for as a character: in a double-byte code page it is also the second
    // byte of many characters.
    return !appId.empty() && appId != "." && appId != ".." && LastBackslash(appId, codePage) == std::string::npos &&
           appId.find('\0') == std::string::npos;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return GuardedCall<LRESULT>(0, [&] { return handleMainWindowMessage(window, message, wParam, lParam); });
}

HWND CreateMainWindow()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_NOCLOSE;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "MAINICON");
    windowClass.lpszClassName = kMainWindowClass;
    if (!RegisterClassExA(&windowClass)) {
        WNDCLASSA plainClass = {};
        plainClass.style = windowClass.style;
        plainClass.lpfnWndProc = windowClass.lpfnWndProc;
        plainClass.hInstance = windowClass.hInstance;
        plainClass.hIcon = windowClass.hIcon;
        plainClass.lpszClassName = windowClass.lpszClassName;
        if (!RegisterClassA(&plainClass)) {
            ShowErrorBox("Cannot register main window class!");
            return nullptr;
        }
    }
    return CreateWindowExA(0, kMainWindowClass, nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, nullptr,
                           nullptr, instance, nullptr);
}

void StartRepair()
{
    const std::string parameters = kRepairWord + AppIdValue;
    ShellExecuteA(nullptr, nullptr, SetupFileName.c_str(), parameters.c_str(), nullptr, SW_SHOW);
}

void UninstallMain()
{
    InitCommonControls();
    MessageFlags = MB_SETFOREGROUND;
    MessageTitle = kMessageTitle;
    AppDir = AddTrailingBackslash(DirectoryPart(GetModulePath()));
    PageWnd = nullptr;
    MainWnd = CreateMainWindow();
    OwnerWindow = MainWnd;
    SetCurrentDirectoryA(AppDir.c_str());
    RunMode = HasCommandSwitch(kRollbackSwitch) ? ModeRollback : ModeUninstall;
    const std::vector<std::string> params = CommandLineParams();
    LogFileName = params.empty() ? AppDir + kDefaultLogName : params.front();
    if (!FileExistsNoDir(LogFileName)) {
        ShowErrorBox("Installation log file " + LogFileName + " not found!");
        return;
    }
    LogFileName = FullPathOrSame(LogFileName);

    TRunCleanUp cleanUp;
    LogIni = TcvIniFile::Create(LogFileName, true);
    SectionLines.reset(new TTextList);
    KeptSharedFiles.reset(new TTextList);
    AppIdValue = StringsText(kAppIdKey, "");
    UninstallKey = std::string(kUninstallRoot) + "Uninstall\\" + AppIdValue;
    SetWindowTextA(MainWnd, UiText(1).c_str());
    ShowWindow(MainWnd, SW_SHOW);
    runFlow();
}

void UninstallProgramBlock()
{
    try {
        UninstallMain();
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
    ReleaseUninstallState();
}
