// The undo worker and its progress page (part of the program unit Uninstall).
//
// How the two threads meet:
// - RunUndo (main thread) creates the worker suspended and shows the progress page; the
//   page resumes the worker when it is first shown, so PageWnd names the page by then.
// - The worker changes the page only by messages to the page's controls (marks, status
//   line, bar). The main thread keeps dispatching in the page loop while the worker runs,
//   so every such message is handled while the worker waits for it.
// - The worker's last act is PageResult := 102, after which it sends nothing more; the
//   page loop ends on it, and only then does the main thread wait for the thread's end.
//   That wait therefore never blocks a message of the worker.
// - StageIndex, StepsDone, StepsTotal, SectionLines, KeptSharedFiles and LogIni are the
//   worker's alone while it runs; the main thread frees them after the worker has ended.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

// Runs the undo with the progress page and, after success, removes the product's
// uninstall key, the log and its ".sss" file and (unless rolling back) starts the
// self-deleting batch file. False when the undo failed or the worker could not start.
bool RunUndo();

// The worker thread: undoes the log's sections in their seven stages. Exit code 0 when
// the undo succeeded, 1 when it failed. Its last act sets PageResult to 102; no
// exception leaves it.
DWORD WINAPI UndoThread(LPVOID parameter);

// Marks the current stage finished and the next one running (stage 6 stays at 6).
void StageDone();
// Counts one step and moves the progress bar to ProgressPosition.
void ProgressStep();
// Shows the text in the status line of the progress page.
void SetStatusText(const std::string& text);
// Fills SectionLines with the lines of one log section (empty when it is missing).
void LoadSectionLines(const std::string& section);
// The text before the last "=" of the line; empty without one.
std::string LineKey(const std::string& line);
// The number of lines of the section in LogIni; 0 when it has none.
int SectionLineCount(const std::string& section);

// ---- window-free parts ----

// A status text of the log that is no format pattern for one string.
class EStatusFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bar position for `done` of `total` steps: done / total x 100 rounded exactly to the
// nearest integer, a half to the even neighbour, kept within 0 to 100. A total of 0 or less
// (more steps than were counted) gives 100.
int ProgressPosition(int done, int total);
// The pattern with its string conversions filled with the item and every "%%" made "%".
// A conversion is "%" [index ":"] ["-"] [width] ["." precision] "s" (or "S"): the index,
// when given, must be 0; the width pads the item with blanks (on the right after "-");
// the precision cuts it. Throws EStatusFormatError for anything else, and for a
// conversion that would read a second argument ("%s %s", "%0:s %s", "%1:s") or a number
// ("%d", "*"): the pattern then asks for an argument that is not there.
std::string FormatStatusText(const std::string& pattern, const std::string& item);
// Status text `number` of the log's Strings section, formatted with the item, in the
// status line. Throws EStatusFormatError as FormatStatusText does.
void ShowStatus(int number, const std::string& item);
