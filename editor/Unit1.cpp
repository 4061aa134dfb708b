#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "resource.h"

using forms::Application;
using forms::ctrlKey;
using forms::functionKey;

// Document state: written by the handlers of the main window (this unit, Unit1Html,
// Unit1Preview); the row list keeps its own (Unit1Rows).
TmainForm* mainForm = nullptr;
std::string currentFileName = "untitled.js";
std::vector<TPreviewPage> previewPages;

namespace {

const char kUntitled[] = "untitled.js";
const int kToolBarHeight = 29;
const int kStatusBarHeight = 19;
const int kStatusPanelWidth = 50;
const int kPanelBevels = 2;
const char kUnsavedQuestion[] = "All unsaved data will be lost.\r\nDo you want to continue?";

forms::TShortCut none() { return {}; }

}  // namespace

// ---- the window ------------------------------------------------------------------------

TmainForm::TmainForm()
    : FileNew(ActionManager1, IDM_FILE_NEW, "File", "&New", "New|Creates an new file", ctrlKey('N'), 6, true),
      FileOpen(ActionManager1, IDM_FILE_OPEN, "File", "&Open...", "Open|Opens an existing file", ctrlKey('O'), 7,
               true),
      OpenDlg(ActionManager1, IDM_FILE_OPENDLG, "File", "&Open...", "Open|Opens an existing file", none(), -1, true),
      FileSave(ActionManager1, IDM_FILE_SAVE, "File", "&Save", "Save|Saves the active file", ctrlKey('S'), 8, false),
      FileSaveAs(ActionManager1, IDM_FILE_SAVEAS, "File", "Save &As...", "Save As|Saves the active file with a new name",
                 none(), 30, false),
      FileClose(ActionManager1, IDM_FILE_CLOSE, "File", "&Close", "Close|Closes the active file", none(), -1, false),
      FileExit(ActionManager1, IDM_FILE_EXIT, "File", "E&xit", "Exit|Quits the application", none(), 43, true),
      EditUndo(ActionManager1, IDM_EDIT_UNDO, "Edit", "&Undo", "Undo|Reverts the last action", ctrlKey('Z'), 3, true),
      EditCut(ActionManager1, IDM_EDIT_CUT, "Edit", "Cu&t", "Cut|Cuts the selection and puts it on the Clipboard",
              ctrlKey('X'), 0, true),
      EditCopy(ActionManager1, IDM_EDIT_COPY, "Edit", "&Copy", "Copy|Copies the selection and puts it on the Clipboard",
               ctrlKey('C'), 1, true),
      EditPaste(ActionManager1, IDM_EDIT_PASTE, "Edit", "&Paste", "Paste|Inserts Clipboard contents", ctrlKey('V'), 2,
                true),
      ACreateItem(ActionManager1, IDM_ACTION_CREATEITEM, "Action", "&Create Item", "Create Item|Adds a new item to the menu",
                  functionKey(3), 38, false),
      ASort(ActionManager1, IDM_ACTION_SORT, "Action", "&Sort Items",
            "Sort Items|Sorts all menu items according to their index", functionKey(4), 20, false),
      APreview(ActionManager1, IDM_ACTION_PREVIEW, "Action", "&Preview",
               "Preview|Previews your menu in Internet Explorer", functionKey(5), 9, false),
      FileRun(ActionManager1, IDM_ACTION_RUN, "Action", "&Run...", "Run|Runs an application", none(), -1, true),
      applyInsert(ActionManager1, IDM_HTML_INSERT, "Apply", "&Insert menu into HTML",
                  "Insert menu into HTML|Applies the current menu to a single existing HTML file", functionKey(6), 47,
                  false),
      applyRead(ActionManager1, IDM_HTML_READ, "Apply", "&Read menu form HTML",
                "Read menu form HTML|Reads a previously inserted menu from a single existing HTML file", functionKey(7),
                46, true),
      applyRemove(ActionManager1, IDM_HTML_REMOVE, "Apply", "Re&move menu from HTML",
                  "Remove menu from HTML|Removes a previously inserted menu from a single existing HTML file",
                  functionKey(8), 48, true),
      HelpContent(ActionManager1, IDM_HELP_CONTENT, "Help", "&Content", "Help Content|View help content",
                  functionKey(1), 40, true),
      HelpAbout(ActionManager1, IDM_HELP_ABOUT, "Help", "&About", "About|Shows program information", none(), 45, true)
{
    wireActions();
    ImageList1.load(Application.instance(), IDB_ACTIONS);
    MainMenu1.create(ImageList1);
    MainMenu1.addPopup("&File", {&FileNew, &FileOpen, &FileSave, &FileSaveAs, &FileClose, nullptr, &FileExit});
    MainMenu1.addPopup("&Edit", {&EditUndo, nullptr, &EditCut, &EditCopy, &EditPaste});
    MainMenu1.addPopup("&Action", {&ACreateItem, &ASort, &APreview});
    MainMenu1.addPopup("&HTML", {&applyInsert, &applyRead, &applyRemove});
    MainMenu1.addPopup("&Help", {&HelpContent, nullptr, &HelpAbout});
    createWindow("TmainForm", "Vellumark", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 400, 115,
                 nullptr, MainMenu1.handle());
    ActionManager1.bindMenu(MainMenu1.handle());
    createComponents();
    ActionManager1.bindToolBar(ToolBar1.handle());
    Application.accelerators = ActionManager1.accelerators();
    Application.onIdle = [this] { ActionManager1.updateActions(); };
    Application.onTabFocus = [this](HWND window) { forms::scrollPanelIntoView(Panel1, window); };
    onShow = [this] { FileNewExecute(this); };
    layout();
    setAutoSize(true);
    FormCreate(this);
}

TmainForm::~TmainForm() { releaseItemRows(); }

void TmainForm::wireActions()
{
    auto bind = [this](forms::TAction& action, void (TmainForm::*handler)(void*)) {
        action.onExecute = [this, handler](forms::TAction* sender) { (this->*handler)(sender); };
    };
    bind(FileNew, &TmainForm::FileNewExecute);
    bind(FileOpen, &TmainForm::FileOpenExecute);
    OpenDlg.dialog.defaultExt = "js";
    OpenDlg.dialog.filter = "JavaScript (*.js)|*.js|All files (*)|*";
    OpenDlg.dialog.options = OFN_HIDEREADONLY | OFN_CREATEPROMPT | OFN_ENABLESIZING;
    OpenDlg.onAccept = [this](forms::TAction* sender) { OpenDlgAccept(sender); };
    bind(FileSave, &TmainForm::FileSaveExecute);
    FileSaveAs.dialog.defaultExt = "js";
    FileSaveAs.dialog.filter = "JavaScript File (*.js)|*.js|All File (*)|*";
    FileSaveAs.dialog.options = OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
    FileSaveAs.setFileName(kUntitled);
    FileSaveAs.onAccept = [this](forms::TAction* sender) { FileSaveAsAccept(sender); };
    bind(FileClose, &TmainForm::FileCloseExecute);
    bind(ACreateItem, &TmainForm::ACreateItemExecute);
    bind(ASort, &TmainForm::ASortExecute);
    bind(APreview, &TmainForm::APreviewExecute);
    FileRun.operation = "open";
    FileRun.fileName = "iexplore.exe";
    bind(applyInsert, &TmainForm::applyInsertExecute);
    bind(applyRead, &TmainForm::applyReadExecute);
    bind(applyRemove, &TmainForm::applyRemoveExecute);
    HelpContent.operation = "open";
    HelpContent.fileName = "help.chm";
    bind(HelpAbout, &TmainForm::HelpAboutExecute);
}

void TmainForm::createComponents()
{
    HWND self = handle();
    ToolBar1.create(self, IDC_TOOLBAR, kToolBarHeight, ImageList1,
                    {{&FileNew}, {&FileOpen}, {&FileSave}, {&FileSaveAs}, {nullptr},
                     {&EditUndo}, {&EditCut}, {&EditCopy}, {&EditPaste}, {nullptr},
                     {&ACreateItem}, {&ASort}, {&APreview}, {nullptr},
                     {&applyInsert}, {&applyRead, false}, {&applyRemove, false}, {nullptr},
                     {&HelpContent}});
    Application.setHintSource(ToolBar1.handle(), [this](POINT at) { return ToolBar1.hintAt(at); });
    Panel1 = forms::createPanel(self, IDC_PANEL, 0, kToolBarHeight, 400, kFirstRowTop + kPanelBevels);
    Label1 = forms::createLabel(Panel1, IDC_LABEL_INDEX, "Index", 24, 3);
    Label2 = forms::createLabel(Panel1, IDC_LABEL_CAPTION, "Caption", 58, 3);
    Label3 = forms::createLabel(Panel1, IDC_LABEL_URL, "Link URL", 137, 3);
    // The file name panel takes the rest of the bar, so that a whole path shows.
    StatusBar1.create(self, IDC_STATUSBAR, kStatusBarHeight, {kStatusPanelWidth});
    Memo1.create(self, IDC_MEMO);
    TRowsWindow rows;
    rows.form = this;
    rows.panel = Panel1;
    rows.memo = &Memo1;
    rows.fitWindow = [this] { fitRows(); };
    rows.closeDocument = [this] { FileClose.execute(); };
    attachRowsWindow(rows);
}

void TmainForm::layout()
{
    RECT client;
    GetClientRect(handle(), &client);
    int width = client.right, height = client.bottom;
    MoveWindow(ToolBar1.handle(), 0, 0, width, kToolBarHeight, TRUE);
    int panelHeight = height - kToolBarHeight - kStatusBarHeight;
    MoveWindow(Panel1, 0, kToolBarHeight, width, panelHeight < 0 ? 0 : panelHeight, TRUE);
    MoveWindow(StatusBar1.handle(), 0, height - kStatusBarHeight, width, kStatusBarHeight, TRUE);
    int rows = static_cast<int>(itemRows.size());
    forms::setPanelContent(Panel1, kFirstRowTop + TiFrame::kHeight * rows + kPanelBevels, TiFrame::kHeight);
}

void TmainForm::fitRows()
{
    setAutoSize(true);
    layout();
}

int TmainForm::fitHeight() const
{
    int rows = static_cast<int>(itemRows.size());
    return kToolBarHeight + kFirstRowTop + TiFrame::kHeight * rows + kPanelBevels + kStatusBarHeight;
}

LRESULT TmainForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        // Menu items, accelerators and tool buttons; other controls' notifications are not commands.
        HWND from = reinterpret_cast<HWND>(lParam);
        if (from == nullptr || from == ToolBar1.handle()) {
            if (ActionManager1.executeCommand(LOWORD(wParam)))
                return 0;
        }
        break;
    }
    case WM_MEASUREITEM:
        if (MainMenu1.measureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)))
            return TRUE;
        break;
    case WM_DRAWITEM:
        if (MainMenu1.drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)))
            return TRUE;
        break;
    case WM_NOTIFY:
        if (ToolBar1.handleNotify(reinterpret_cast<const NMHDR*>(lParam)))
            return 0;
        break;
    case WM_ENTERMENULOOP:
        Application.setMenuActive(true);
        break;
    case WM_EXITMENULOOP:
        Application.setMenuActive(false);
        Application.setHint("");
        break;
    case WM_MENUSELECT: {
        UINT flags = HIWORD(wParam);
        forms::TAction* action = nullptr;
        if (flags != 0xFFFF && !(flags & (MF_POPUP | MF_SEPARATOR)))
            action = ActionManager1.find(LOWORD(wParam));
        Application.setHint(action ? forms::getLongHint(action->hint()) : std::string());
        return 0;
    }
    case WM_SIZE:
        layout();
        return 0;
    case WM_MOUSEWHEEL:
        // The rows scroll, wherever the wheel was turned.
        SendMessageA(Panel1, message, wParam, lParam);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return TForm::handleMessage(message, wParam, lParam);
}

// ---- document actions -----------------------------------------------------------------------

void enableDocActions(bool enabled)
{
    mainForm->FileSave.setEnabled(enabled);
    mainForm->FileSaveAs.setEnabled(enabled);
    mainForm->applyInsert.setEnabled(enabled);
    mainForm->FileClose.setEnabled(enabled);
    mainForm->ACreateItem.setEnabled(enabled);
    mainForm->ASort.setEnabled(enabled);
    mainForm->APreview.setEnabled(enabled);
}

bool confirmDiscard()
{
    if (itemRows.empty() || rowsMenuCode() == mainForm->Memo1.text())
        return true;
    return forms::confirmYesNo(kUnsavedQuestion);
}

void showCurrentFileName() { mainForm->StatusBar1.setPanelText(1, currentFileName); }

void loadMenuCode(const std::string& code)
{
    mainForm->Memo1.setText(code);
    TRowsUpdate update;
    clearItemRows();
    parseMenuCode();
    enableDocActions(true);
}

// ---- handlers ------------------------------------------------------------------------------------

void TmainForm::FileNewExecute(void*)
{
    if (!itemRows.empty() && !confirmDiscard())
        return;
    TRowsUpdate update;
    clearItemRows();
    currentFileName = kUntitled;
    showCurrentFileName();
    for (int i = 0; i < 3; ++i)
        addItemRow();
    enableDocActions(true);
    generateMenuCode();
}

void TmainForm::FileOpenExecute(void*)
{
    if (confirmDiscard())
        OpenDlg.execute();
}

void TmainForm::OpenDlgAccept(void*)
{
    currentFileName = OpenDlg.fileName();
    showCurrentFileName();
    loadMenuCode(forms::adjustLineBreaks(forms::loadFromFile(currentFileName)));
}

void TmainForm::FileSaveExecute(void*)
{
    if (currentFileName.empty() || currentFileName == kUntitled) {
        FileSaveAs.execute();
        return;
    }
    generateMenuCode();
    forms::saveToFile(currentFileName, Memo1.text());
}

void TmainForm::FileSaveAsAccept(void*)
{
    generateMenuCode();
    forms::saveToFile(FileSaveAs.fileName(), Memo1.text());
    currentFileName = FileSaveAs.fileName();
    showCurrentFileName();
}

void TmainForm::FileCloseExecute(void*)
{
    if (!confirmDiscard())
        return;
    enableDocActions(false);
    clearItemRows();
    currentFileName.clear();
    showCurrentFileName();
}

void TmainForm::ACreateItemExecute(void*) { addItemRow(); }

void TmainForm::ASortExecute(void*) { sortItemRows(); }

void TmainForm::HelpAboutExecute(void*) { TAboutBox::ShowAboutBox(); }

void TmainForm::FormCreate(void*)
{
    Application.onHint = [this] { ShowHint(&Application); };
}

void TmainForm::ShowHint(void*)
{
    const std::string& hint = Application.hint();
    if (!hint.empty()) {
        StatusBar1.setSimplePanel(true);
        StatusBar1.setSimpleText(hint);
    } else {
        StatusBar1.setSimplePanel(false);
    }
}
