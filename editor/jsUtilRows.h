// The menu code on the main window: the writer fills Memo1 from the rows, the reader
// appends rows from Memo1's code.
#pragma once

// Builds the menu code from all rows and sets it as the whole text of Memo1; true.
bool generateMenuCode();
// Appends one row per item of the menu code in Memo1 and returns true. A bad hex digit
// shows the open-error message, removes all rows, runs FileClose and ends the running
// operation silently (forms::EAbort); a character reference that is not a number throws
// EConvertError. No rows are added then.
bool parseMenuCode();
