// Progress reporting of the undo worker (part of the program unit Uninstall): the status
// line, the bar and the stage marks of the progress page, and the install-log section
// lines that the section routines go through. Only the worker calls these while it runs
// (but ApplyQueuedStatusTexts, which the page calls); they reach the page by messages
// (see UninstallUndo.h).
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

// Numbers of the status texts in the log's Strings section.
enum TStatusText : int {
    StatusFile = 10,
    StatusRegValue = 11,
    StatusRegKey = 12,
    StatusIniFile = 13,
    StatusShortcut = 14,
    StatusDirectory = 15,
    StatusComServer = 16,
    StatusFont = 17,
    StatusSharedFile = 18,
    StatusAssembly = 19,
};

// Starts the progress of an undo of `stepsTotal` steps: stage 0 running, no step done, the
// bar's range 0 to 100, no status text queued.
void StartProgress(int stepsTotal);
// Marks the current stage finished and the next one running (stage 6 stays at 6).
void StageDone();
// Counts one step and moves the progress bar to ProgressPosition.
void ProgressStep();
// Shows the text in the status line of the progress page: at once on the page's own
// thread, else through the queue of status texts.
void SetStatusText(const std::string& text);
// The message that tells the progress page to take the queued status texts.
const UINT kStatusTextsQueued = WM_APP + 1;
// On the page's thread: sets every queued status text on the page's status line, in the
// order in which they were queued, and looks again on a timer of the page until a look
// finds none.
void ApplyQueuedStatusTexts(HWND page);
// Has the page set every queued status text before the worker goes on; what it did not
// take (the page is gone) no page will show.
void ShowQueuedStatusTexts();
// Status text `number` of the log's Strings section, formatted with the item, in the
// status line. Throws EStatusFormatError as FormatStatusText does.
void ShowStatus(int number, const std::string& item);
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
