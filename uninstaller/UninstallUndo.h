// The undo worker and its progress page (part of the program unit Uninstall).
//
// How the two threads meet:
// - RunUndo (main thread) creates the worker suspended and shows the progress page; the
//   page resumes the worker when it is first shown, so PageWnd names the page by then.
// - The worker changes the page only by messages to the page's controls (marks, bar) and
//   to the page (status texts). The main thread keeps dispatching in the page loop while
//   the worker runs, so every message sent is handled while the worker waits for it.
// - Status texts do not make the worker wait each time: SetStatusText queues the text and
//   posts kStatusTextsQueued to the page when no such notice is on its way; the page then
//   sets every queued text in order (ApplyQueuedStatusTexts) and looks again on a timer
//   for as long as texts come, so that a stream of texts posts no notice. Before a stage
//   mark, before its end and whenever many texts wait, the worker sends that message
//   instead, so that the status line shows its last text by then.
// - The worker's last act is PageResult := 102, after which it sends nothing more; the
//   page loop ends on it, and only then does the main thread wait for the thread's end.
//   That wait therefore never blocks a message of the worker.
// - StageIndex, StepsDone, StepsTotal, SectionLines, KeptSharedFiles and LogIni are the
//   worker's alone while it runs; the main thread frees them after the worker has ended.
#pragma once

#include <windows.h>

#include <string>

// Runs the undo with the progress page and, after success, removes the product's
// uninstall key, the log and its ".sss" file and (unless rolling back) starts the
// self-deleting batch file. False when the undo failed or the worker could not start.
bool RunUndo();

// The worker thread: undoes the log's sections in their seven stages. Exit code 0 when
// the undo succeeded, 1 when it failed. Its last act sets PageResult to 102; no
// exception leaves it.
DWORD WINAPI UndoThread(LPVOID parameter);
