// The main window of the menu editor, its actions and the document state.
#pragma once

#include "forms/actions.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/sysUtils.h"

#include <string>
#include <vector>

class TiFrame;

class TmainForm : public forms::TForm {
public:
    TmainForm();
    ~TmainForm() override;

    // Components, top to bottom.
    forms::TImageList ImageList1;
    forms::TToolBar ToolBar1;
    HWND Panel1 = nullptr;     // owner and parent of the item rows
    HWND Label1 = nullptr;     // "Index"
    HWND Label2 = nullptr;     // "Caption"
    HWND Label3 = nullptr;     // "Link URL"
    forms::TStatusBar StatusBar1;
    forms::TMemo Memo1;        // never visible: the menu code of the document
    forms::TActionManager ActionManager1;
    forms::TMainMenu MainMenu1;

    // Actions of ActionManager1.
    forms::TAction FileNew;
    forms::TAction FileOpen;
    forms::TFileOpen OpenDlg;
    forms::TAction FileSave;
    forms::TFileSaveAs FileSaveAs;
    forms::TAction FileClose;
    forms::TFileExit FileExit;
    forms::TEditUndo EditUndo;
    forms::TEditCut EditCut;
    forms::TEditCopy EditCopy;
    forms::TEditPaste EditPaste;
    forms::TAction ACreateItem;
    forms::TAction ASort;
    forms::TAction APreview;
    forms::TFileRun FileRun;   // starts the browser for the preview
    forms::TAction applyInsert;
    forms::TAction applyRead;
    forms::TAction applyRemove;
    forms::TFileRun HelpContent;
    forms::TAction HelpAbout;

    // Event handlers, each with the sending object.
    void FileNewExecute(void* Sender);
    void FileOpenExecute(void* Sender);
    void OpenDlgAccept(void* Sender);
    void FileSaveExecute(void* Sender);
    void FileSaveAsAccept(void* Sender);
    void FileCloseExecute(void* Sender);
    void ACreateItemExecute(void* Sender);
    void ASortExecute(void* Sender);
    void APreviewExecute(void* Sender);          // Unit1Preview.cpp
    void delFileTimer(forms::TTimer* Sender);    // Unit1Preview.cpp: tick of a clean-up timer
    void applyInsertExecute(void* Sender);       // Unit1Html.cpp
    void applyReadExecute(void* Sender);         // Unit1Html.cpp
    void applyRemoveExecute(void* Sender);       // Unit1Html.cpp
    void HelpAboutExecute(void* Sender);
    void FormCreate(void* Sender);
    void ShowHint(void* Sender);

    // Fits the window's height to the rows (up to the work area's height) and the panel's
    // scrolling to them.
    void fitRows();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Tool bar, the panel with its rows, and the status bar.
    int fitHeight() const override;

private:
    void createComponents();
    void wireActions();
    void layout();
};

// ---- document state (written by the handlers of Unit1, Unit1Html and Unit1Preview) ----
extern TmainForm* mainForm;
// The item rows in display order; the frames are owned by Panel1.
extern std::vector<TiFrame*> itemRows;
// The current menu code file: "untitled.js" for a new document, the chosen full path, or
// empty after Close; shown in status panel 1.
extern std::string currentFileName;
// One pending preview: the page's path and its clean-up timer (owned by mainForm; create
// it with mainForm->createTimer, release it with mainForm->releaseTimer, also from
// inside its own tick).
struct TPreviewPage {
    std::string previewFileName;
    forms::TTimer* previewTimer = nullptr;
};
extern std::vector<TPreviewPage> previewPages;

// Sets the enabled state of FileSave, FileSaveAs, applyInsert, FileClose, ACreateItem,
// ASort and APreview, in this order.
void enableDocActions(bool enabled);
// True when the current rows may be dropped: no rows, no unsaved change, or the user
// said Yes. Leaves Memo1 with the text it had on entry.
bool confirmDiscard();
// Shows the current file name in status panel 1.
void showCurrentFileName();

// Row list (Unit1Rows.cpp). Rows sit on Panel1 from this top on, one below the other.
const int kFirstRowTop = 18;
void addItemRow();
void clearItemRows();
void sortItemRows();
void growFormHeight(int delta);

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

// Menu code and rows (Unit1Rows.cpp).
// Builds the menu code from all rows and sets it as the whole text of Memo1; true.
bool generateMenuCode();
// Appends one row per item of the menu code in Memo1 and returns true. A bad hex digit
// shows the open-error message, removes all rows, runs FileClose and ends the running
// operation silently (forms::EAbort); a character reference that is not a number throws
// EConvertError. No rows are added then.
bool parseMenuCode();

// The platform's file-open dialog with `title` for an HTML file; true with the chosen
// path when confirmed (Unit1Html.cpp).
bool promptHtmlFile(std::string& path, const std::string& title);
