// Wizard pages (part of the program unit Uninstall): the modeless page dialogs, their
// message loop on the main thread, the one dialog procedure of every page and the state
// machine from the first page to the decision to uninstall or repair.
//
// Exactly one page runs at a time: ShowWizardPage makes it PageWnd, and OwnerWindow before
// it is shown, and loops until PageResult is no longer 0; a wizard page that someone
// destroys meanwhile ends as cancelled. The page then stays on screen as PrevPageWnd
// until the next page is visible or the run ends (DestroyPreviousPage). An exception that
// a page raises while it handles a message is kept by the dialog procedure as the
// thread's pending error; the loop then ends and raises it again to its caller.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Guards the first page's left banner against drawing itself again while the page is
// repainted at once from inside its own draw.
extern bool LeftBannerAllowed;
// The progress page's dialog resource: the undo worker's page.
extern const char kProgressPage[];

// The log's companion file: the path with its extension (the file name's text from its
// last ".") replaced by ".sss", or ".sss" added when the name has none.
std::string CompanionFileName(const std::string& logPath);
// Shows the page of that dialog resource, runs the message loop until the page has a
// result and returns it (101 Back, 102 Next, 103 Cancel). Raises what the page raised
// while it handled a message, and a runtime_error when the page cannot be made.
int32_t ShowWizardPage(const std::string& name);
// The loop of the running page: dispatches every waiting message (through PageWnd's
// dialog manager), pauses when the queue is empty until a message comes, the worker
// thread (WorkerThread, when there is one) ends or 100 ms have passed, and then ends when
// PageResult is no longer 0; also ends as soon as a page procedure kept an exception.
void RunPageLoop();
// Dialog procedure of every wizard page: the white stock brush for WM_CTLCOLORSTATIC on
// "DLG_START", else 0.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Child-window callback: deletes the font kept in the child's property "Font" and
// removes the property; always goes on.
BOOL CALLBACK FreeControlFont(HWND child, LPARAM lParam);
// The main window's close: Cancel on the running page, as the page's own close box gives
// it (so the progress page refuses it); nothing while no page runs.
void CloseRunningPage();
// Destroys PrevPageWnd when there is one and forgets it.
void DestroyPreviousPage();
// Runs the pages from "DLG_START": 102 when the user confirmed an uninstall or a repair
// (RunMode says which; SetupFileName names an existing setup program for a repair),
// 103 when the user cancelled.
int32_t RunWizard();
