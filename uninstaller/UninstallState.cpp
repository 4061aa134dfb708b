// The run state of the uninstaller, written as UninstallState.h says.
#include "UninstallState.h"

#include <initializer_list>

HWND MainWnd = nullptr;
std::string PageName;
HWND PageWnd = nullptr;
HWND PrevPageWnd = nullptr;
std::atomic<int32_t> PageResult{PageRunning};
TRunMode RunMode = ModeUninstall;
std::string LogFileName;
std::unique_ptr<TcvIniFile> LogIni;
int32_t StageIndex = 0;
int32_t StepsDone = 0;
int32_t StepsTotal = 0;
std::unique_ptr<TTextList> SectionLines;
// Holds no list at start; DecideSharedFiles dereferences it straight away, so the list has to
// exist before that call.
std::unique_ptr<TTextList> KeptSharedFiles;
HANDLE WorkerThread = nullptr;
DWORD WorkerThreadId = 0;
std::string AppDir;
std::string AppIdValue;
std::string UninstallKey;
std::string SetupFileName;
std::string SharedFileAsked;

void ReleaseUninstallState()
{
    // The swap hands each buffer to a temporary that frees it at once, whereas clear() could keep
    // the capacity. Handles, counters and lists are left as they are.
    for (std::string* text : {&PageName, &LogFileName, &AppDir, &AppIdValue, &UninstallKey, &SetupFileName,
                              &SharedFileAsked})
        std::string().swap(*text);
}
