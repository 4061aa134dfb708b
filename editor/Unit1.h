// The main window of the menu editor, its actions and the document state.
#pragma once

#include "forms/actions.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/sysUtils.h"
#include "Unit1Rows.h"

#include <string>
#include <vector>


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

// ---- document state (written by the handlers of Unit1, Unit1Html and Unit1Preview; the
// row list itemRows is Unit1Rows's) ----
extern TmainForm* mainForm;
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
// said Yes. Compares the code of the rows with Memo1, which it leaves as it is.
bool confirmDiscard();
// Shows the current file name in status panel 1.
void showCurrentFileName();

// Puts `code` into Memo1 and makes the rows anew from it (one bulk change), then enables
// the document actions. Fails as parseMenuCode does; the actions stay as they were then.
void loadMenuCode(const std::string& code);

// The platform's file-open dialog with `title` for an HTML file; true with the chosen
// path when confirmed (Unit1Html.cpp).
bool promptHtmlFile(std::string& path, const std::string& title);
