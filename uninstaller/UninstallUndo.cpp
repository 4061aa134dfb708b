// The undo worker: counts the steps and runs the stages in their order through the
// section routines, reporting on the progress page; RunUndo and the clean-up after a
// successful undo.
#include "UninstallUndo.h"

#include <windows.h>
#include <objbase.h>

#include <exception>

#include "UninstallPages.h"
#include "UninstallProgress.h"
#include "UninstallSections.h"
#include "UninstallShared.h"
#include "UninstallState.h"
#include "cvFileUtils.h"
#include "cvGuard.h"
#include "cvRegIni.h"
#include "cvUtils2.h"

namespace {

// One install-log section of the undo, in the stage whose marks it belongs to. The lines
// of a counted section make up the progress total, one step a line; a routine's false
// ends the undo as failed.
struct TUndoSection {
    const char* Section;
    int Stage;
    bool Counted;
    bool (*Run)();
};

// A section routine that cannot fail.
template <void (*Undo)()>
bool goesOn()
{
    Undo();
    return true;
}

bool runPreRunApp() { return RunCommandSection(true); }

bool runRunApp() { return RunCommandSection(false); }

// The undo in its order, from which both the progress total and the calls come. The
// shared files are settled before anything that may keep one, and take no step.
const TUndoSection kUndoSections[] = {
    {"PreRunApp", 0, true, runPreRunApp},
    {"SharedFiles", 0, false, goesOn<DecideSharedFiles>},
    {"SharedAssemblies", 0, true, goesOn<UndoAssemblies>},
    {"Shortcuts", 1, true, goesOn<UndoShortcuts>},
    {"AddReg", 2, true, goesOn<UndoAddReg>},
    {"CreateKeys", 2, true, goesOn<UndoCreateKeys>},
    {"AddIni", 2, true, goesOn<UndoIni>},
    {"RegFonts", 3, true, goesOn<UndoFonts>},
    {"RegServers", 4, true, goesOn<UndoComServers>},
    {"CopyFiles", 5, true, goesOn<UndoCopyFiles>},
    {"CreateDirs", 5, true, goesOn<UndoDirectories>},
    {"RunApp", 6, true, runRunApp},
};

int countedSteps()
{
    int total = 0;
    for (const TUndoSection& section : kUndoSections) {
        if (section.Counted)
            total += SectionLineCount(section.Section);
    }
    return total;
}

// The stages in their order, each finished (StageDone) once its last section has run;
// false when a section failed, which ends the undo before its stage is finished.
bool runStages()
{
    StartProgress(countedSteps());
    int stage = 0;
    for (const TUndoSection& section : kUndoSections) {
        for (; stage < section.Stage; ++stage)
            StageDone();
        if (!section.Run())
            return false;
    }
    StageDone();
    return true;
}

// Waits for the worker's end while serving this thread's messages: for a way out of
// RunUndo on which the worker may still send to the page.
void waitServingMessages(HANDLE thread)
{
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

// True when the thread has been resumed (it runs or has ended); leaves its state as it was.
bool workerWasStarted(HANDLE thread)
{
    const DWORD previous = SuspendThread(thread);
    if (previous == static_cast<DWORD>(-1))
        return true;
    ResumeThread(thread);
    return previous == 0;
}

// The product's uninstall key, the log and its companion file, and (unless rolling back)
// the program itself: each failure but the batch file's is ignored.
void cleanUpAfterUndo()
{
    DeleteRegKey(UninstallKey, true);
    ForceDeleteFile(LogFileName);
    ForceDeleteFile(CompanionFileName(LogFileName));
    if (RunMode != ModeRollback)
        StartSelfDelete();
}

}  // namespace

DWORD WINAPI UndoThread(LPVOID)
{
    const HRESULT com = CoInitialize(nullptr);
    const DWORD result = GuardedCall<DWORD>(1, [] { return runStages() ? 0u : 1u; });
    // However far the undo came, its last texts reach the page while the worker still may.
    GuardedCall([] { ShowQueuedStatusTexts(); });
    // An exception has made the undo fail; it is not shown to the user.
    TakePendingError();
    if (SUCCEEDED(com))
        CoUninitialize();
    PageResult = PageNext;
    return result;
}

bool RunUndo()
{
    WorkerThread = CreateThread(nullptr, 0, UndoThread, nullptr, CREATE_SUSPENDED, &WorkerThreadId);
    if (WorkerThread == nullptr)
        return false;
    TKernelHandle worker(WorkerThread);
    struct TForgetWorker {
        ~TForgetWorker() { WorkerThread = nullptr; }
    } forget;

    try {
        ShowWizardPage(kProgressPage);
    } catch (...) {
        // The worker uses the run state that the caller frees on its way out.
        if (workerWasStarted(worker.get()))
            waitServingMessages(worker.get());
        throw;
    }
    WaitForSingleObject(worker.get(), INFINITE);
    DWORD exitCode = 1;
    if (!GetExitCodeThread(worker.get(), &exitCode) || exitCode != 0)
        return false;
    cleanUpAfterUndo();
    return true;
}
