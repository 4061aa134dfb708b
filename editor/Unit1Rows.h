// The row list of the main window and the menu code glue between the rows and the memo:
// window code of unit Unit1 beneath the main window's form. It knows the window only by
// what attachRowsWindow hands it, so the form calls down into it and never the reverse.
#pragma once

#include "forms/controls.h"

#include <functional>
#include <string>
#include <vector>

class TiFrame;

// What the row list works on, handed over by the main window once it has created its
// components and before any row is made.
struct TRowsWindow {
    forms::TForm* form = nullptr;          // its height follows the rows
    HWND panel = nullptr;                  // owner and parent of the rows
    forms::TMemo* memo = nullptr;          // the menu code of the document
    std::function<void()> fitWindow;       // fits the window and the panel's scrolling to the rows
    std::function<void()> closeDocument;   // runs the Close command (the open-error path)
};
void attachRowsWindow(const TRowsWindow& window);

// The item rows in display order; the frames are owned by the panel.
extern std::vector<TiFrame*> itemRows;

// Rows sit on the panel from this top on, one below the other.
const int kFirstRowTop = 18;
void addItemRow();
void clearItemRows();
void sortItemRows();
void growFormHeight(int delta);
// Frees the row objects when the main window goes (their windows went with the panel);
// nothing is resized or drawn.
void releaseItemRows();

// A bulk change of the rows (New, Open, Read from HTML, Close and the clearing before
// them): while one lives the panel is not redrawn and the window not resized; when the
// outermost one ends, the window is sized once to its rows and they are drawn. A message
// shown meanwhile goes through showMessageOverRows, which shows the rows as they are.
class TRowsUpdate {
public:
    TRowsUpdate();
    ~TRowsUpdate();
    TRowsUpdate(const TRowsUpdate&) = delete;
    TRowsUpdate& operator=(const TRowsUpdate&) = delete;
};
void showMessageOverRows(const std::string& text);

// Menu code and rows.
// The menu code of all rows as they stand; changes nothing.
std::string rowsMenuCode();
// Sets rowsMenuCode as the whole text of the memo; true.
bool generateMenuCode();
// Appends one row per item of the menu code in the memo and returns true. A bad hex digit
// shows the open-error message, removes all rows, runs the Close command and ends the
// running operation silently (forms::EAbort); a character reference that is not a number
// throws EConvertError. No rows are added then.
bool parseMenuCode();
