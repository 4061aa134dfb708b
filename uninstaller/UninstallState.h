// The run state of the uninstaller's program unit: what the main flow, the wizard pages,
// the page texts, the progress reporting and the undo worker share. It lies below all of
// them and calls none of them.
//
// Who writes what:
// - Written only by the main thread, all before the worker is resumed: MainWnd,
//   PageName, PageWnd, PrevPageWnd, RunMode, LogFileName, WorkerThread, WorkerThreadId,
//   AppDir, AppIdValue, UninstallKey, SetupFileName. The worker only reads PageWnd,
//   LogFileName and MainWnd.
// - Used only by the worker while it runs: StageIndex, StepsDone, StepsTotal,
//   SectionLines, KeptSharedFiles, SharedFileAsked and LogIni. The main thread frees the
//   objects among them only after the worker thread has ended.
// - Shared by both threads: PageResult (the worker's write is its last act; the page
//   loop polls it).
// - OwnerWindow (cvUtils; atomic) is written only by the main thread. ShowWizardPage
//   points it at the progress page before it shows the page, and the showing resumes the
//   worker: every shared-file question of the worker is owned by the page. It is put back
//   only after the page loop has ended, that is after the worker's last act.
// - The question is the worker's modal dialog, owned by the page of the main thread:
//   opening it disables the page, which sends to the main thread. The main thread handles
//   those messages in the page loop and never waits for the worker while the page runs,
//   so neither thread can hold up the other.
// - The main window's close is handled by the main thread as Cancel on the running page,
//   which the progress page refuses: the main window is never destroyed under a page, and
//   the progress page ends only through PageResult.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "cvIniFile.h"

enum TRunMode : uint8_t { ModeUninstall = 0, ModeRepair = 1, ModeNone = 2, ModeRollback = 3 };

// Page results.
enum : int32_t { PageRunning = 0, PageBack = 101, PageNext = 102, PageCancel = 103 };

extern HWND MainWnd;
extern std::string PageName;
extern HWND PageWnd;
extern HWND PrevPageWnd;
extern std::atomic<int32_t> PageResult;
extern TRunMode RunMode;
extern std::string LogFileName;
extern std::unique_ptr<TcvIniFile> LogIni;
extern int32_t StageIndex;
extern int32_t StepsDone;
extern int32_t StepsTotal;
extern std::unique_ptr<TTextList> SectionLines;
extern std::unique_ptr<TTextList> KeptSharedFiles;
extern HANDLE WorkerThread;
extern DWORD WorkerThreadId;
extern std::string AppDir;
extern std::string AppIdValue;
extern std::string UninstallKey;
extern std::string SetupFileName;
extern std::string SharedFileAsked;

// The unit's finalization: releases the seven text variables of the run state.
void ReleaseUninstallState();
