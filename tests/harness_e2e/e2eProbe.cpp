// A small program with known content for the driver's own tests: common file dialogs,
// message boxes, a status bar and a tool bar with tool tips, an up-down control, edits
// and a button. Each command writes its outcome into the result edit.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <string>

#include "e2eProbeIds.h"

namespace {

// Gives null when the window has no child with this id. The ids are those passed as the HMENU
// argument when the controls were created.
HWND control(HWND window, int id)
{
    return GetDlgItem(window, id);
}

// Replaces the whole earlier outcome. The edit tells its parent of the change by WM_COMMAND with
// its own id, for which onCommand has no case, so nothing is triggered in turn.
void showResult(HWND window, const std::string& text)
{
    SetWindowTextA(control(window, probe::kResultEdit), text.c_str());
}

// Shows an open or save dialog and reports "<kind>:<path>" or "<kind>:cancel".
void runFileDialog(HWND window, bool save)
{
    // The dialog reads this buffer as the proposed name before it writes the choice into it, so it
    // has to start as a valid, here empty, string.
    char name[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    // Pairs of label and pattern, each ended by a zero; the literal's own final zero provides the
    // second one that ends the list.
    ofn.lpstrFilter = "Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrDefExt = "txt";
    // These flags make the dialog itself ask before overwriting, or refuse a missing file. The
    // tests answer those boxes while the call below has not yet returned.
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    ofn.lpstrTitle = save ? probe::kSaveTitle : probe::kOpenTitle;
    // Returns only when the dialog has closed. FALSE stands for a failure as well as for Cancel,
    // and both are reported as "cancel".
    BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    std::string kind = save ? "save:" : "open:";
    showResult(window, kind + (chosen ? name : "cancel"));
}

// Menu-style commands, tool buttons, the accelerator and the controls' own notifications all
// arrive here by id alone. Ids without a case are ignored, so control ids and command ids must not
// overlap.
void onCommand(HWND window, int id)
{
    switch (id) {
    case probe::kCmdOpen:
        runFileDialog(window, false);
        break;
    case probe::kCmdSave:
        runFileDialog(window, true);
        break;
    // MessageBoxA runs its own message loop and returns the id of the button pressed, so the
    // result appears only after the answer: No gives "box:7".
    case probe::kCmdQuestion:
        showResult(window, "box:" + std::to_string(MessageBoxA(window, probe::kBoxQuestion, probe::kBoxTitle,
                                                               MB_YESNOCANCEL | MB_ICONQUESTION)));
        break;
    case probe::kCmdNote:
        showResult(window, "note:" + std::to_string(MessageBoxA(window, probe::kNoteText, probe::kBoxTitle, MB_OK)));
        break;
    case probe::kCmdAccelerator:
        showResult(window, "accelerator");
        break;
    case probe::kCmdSimpleStatus:
        // Simple mode has a text of its own, addressed by SB_SIMPLEID, so the texts of the four
        // parts are not overwritten.
        SendMessageA(control(window, probe::kStatusBar), SB_SIMPLE, TRUE, 0);
        SendMessageA(control(window, probe::kStatusBar), SB_SETTEXTA, SB_SIMPLEID,
                     reinterpret_cast<LPARAM>(probe::kSimpleStatus));
        break;
    case probe::kClickButton:
        showResult(window, "clicked");
        break;
    }
}

void createToolBar(HWND window, HINSTANCE instance)
{
    HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 0, 0,
                               window, reinterpret_cast<HMENU>(probe::kToolBar), instance, nullptr);
    // Has to come before buttons are added: a bar made with CreateWindowExA learns from it which
    // layout of TBBUTTON the caller uses.
    SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(bar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
    // The first field is an index into the standard images loaded above. The last button has state
    // 0, without TBSTATE_ENABLED, and so is shown disabled.
    TBBUTTON buttons[] = {
        {STD_FILEOPEN, probe::kCmdOpen, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {STD_FILESAVE, probe::kCmdSave, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {STD_DELETE, probe::kCmdDisabled, 0, BTNS_BUTTON, {}, 0, 0},
    };
    SendMessageA(bar, TB_ADDBUTTONSA, sizeof buttons / sizeof buttons[0], reinterpret_cast<LPARAM>(buttons));
    // The bar was created with size 0 by 0; this lets it work out its height from the buttons
    // added.
    SendMessageA(bar, TB_AUTOSIZE, 0, 0);
}

void createStatusBar(HWND window, HINSTANCE instance)
{
    HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                               reinterpret_cast<HMENU>(probe::kStatusBar), instance, nullptr);
    // Right edges of the parts, in pixels from the left: 0-100, 100-250, 250-300, and -1 lets the
    // last part reach the window's right border.
    int edges[] = {100, 250, 300, -1};
    SendMessageA(bar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
    const char* texts[] = {probe::kStatusPart0, probe::kStatusPart1, probe::kStatusPart2, probe::kStatusPart3};
    for (int part = 0; part < 4; ++part)
        SendMessageA(bar, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(texts[part]));
}

void createControls(HWND window, HINSTANCE instance)
{
    createToolBar(window, instance);
    CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 40, 400, 22, window,
                    reinterpret_cast<HMENU>(probe::kResultEdit), instance, nullptr);
    CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 70, 200,
                    22, window, reinterpret_cast<HMENU>(probe::kTypingEdit), instance, nullptr);
    CreateWindowExA(0, "BUTTON", "Click me", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 220, 70, 90, 24,
                    window, reinterpret_cast<HMENU>(probe::kClickButton), instance, nullptr);
    HWND buddy = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_NUMBER, 10, 100, 60, 22,
                                 window, reinterpret_cast<HMENU>(probe::kUpDownBuddy), instance, nullptr);
    HWND upDown = CreateWindowExA(0, UPDOWN_CLASSA, "",
                                  WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0,
                                  0, window, reinterpret_cast<HMENU>(probe::kUpDown), instance, nullptr);
    // The buddy is set before the position, so that UDS_SETBUDDYINT has an edit to write the
    // number into. UDS_ALIGNRIGHT also places the control at the buddy's edge, which is why it was
    // created without a size.
    SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    // The position is held within this range, so kUpDownStart has to lie between 0 and 100.
    SendMessageA(upDown, UDM_SETRANGE32, 0, 100);
    SendMessageA(upDown, UDM_SETPOS32, 0, probe::kUpDownStart);
    // Without LBS_SORT the items keep the order of kListItems, on which the index kListSelection
    // depends: 1 is "beta".
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 320, 40, 150,
                                60, window, reinterpret_cast<HMENU>(probe::kListBox), instance, nullptr);
    for (const char* item : probe::kListItems)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageA(list, LB_SETCURSEL, probe::kListSelection, 0);
    // The height of 100 includes the dropped-down list. No item is selected afterwards, as the
    // tests expect an empty selection.
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 320, 105, 150, 100,
                                 window, reinterpret_cast<HMENU>(probe::kComboBox), instance, nullptr);
    for (const char* item : probe::kComboItems)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    HWND check = CreateWindowExA(0, "BUTTON", "Checked", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 90, 100, 90, 22,
                                 window, reinterpret_cast<HMENU>(probe::kCheckBox), instance, nullptr);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    HWND progress = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 130, 300, 16, window,
                                    reinterpret_cast<HMENU>(probe::kProgressBar), instance, nullptr);
    // The range goes first, since a position is clamped to the range in force, by default 0 to
    // 100.
    SendMessageA(progress, PBM_SETRANGE32, probe::kProgressLow, probe::kProgressHigh);
    SendMessageA(progress, PBM_SETPOS, probe::kProgressStart, 0);
    createStatusBar(window, instance);
}

// Tool tips of the tool bar come on demand.
void onNotify(NMHDR* header)
{
    // Other notifications carry different structures behind the NMHDR, so the cast below is valid
    // only after this check.
    if (header->code != TTN_GETDISPINFOA)
        return;
    NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    // For a tool bar's tip, idFrom is the command id of the button. The texts are constants that
    // stay valid after the return, and the disabled button matches neither branch, so it gets no
    // text.
    if (header->idFrom == static_cast<UINT_PTR>(probe::kCmdOpen))
        info->lpszText = const_cast<char*>(probe::kOpenTip);
    else if (header->idFrom == static_cast<UINT_PTR>(probe::kCmdSave))
        info->lpszText = const_cast<char*>(probe::kSaveTip);
}

LRESULT CALLBACK probeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // lParam points to the creation data only during WM_CREATE. Creating the controls here
        // means that they all exist by the time CreateWindowExA returns in WinMain.
        createControls(window, reinterpret_cast<CREATESTRUCTA*>(lParam)->hInstance);
        return 0;
    case WM_COMMAND:
        onCommand(window, LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        onNotify(reinterpret_cast<NMHDR*>(lParam));
        return 0;
    case WM_SIZE:
        // Neither bar follows its parent by itself; each works out its own place and width from
        // the parent, so no sizes are passed on.
        SendMessageA(control(window, probe::kStatusBar), WM_SIZE, 0, 0);
        SendMessageA(control(window, probe::kToolBar), TB_AUTOSIZE, 0, 0);
        return 0;
    case WM_DESTROY:
        // Ends the message loop with exit code 0, which ProbeTest checks after closing the window.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // The classes have to be registered before the main window is created, because its WM_CREATE
    // already makes controls of them. ICC_BAR_CLASSES covers the tool bar, the status bar and the
    // tool tips.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA cls = {};
    cls.lpfnWndProc = probeWindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = probe::kWindowClass;
    if (!RegisterClassA(&cls))
        return 1;
    HWND window = CreateWindowExA(0, probe::kWindowClass, probe::kWindowTitle, WS_OVERLAPPEDWINDOW, 40, 40, 500,
                                  240, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, showCommand);
    // FVIRTKEY makes 'K' a key and not a character, so the state of Caps Lock does not matter.
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'K', probe::kCmdAccelerator}};
    HACCEL accelerators = CreateAcceleratorTableA(keys, 1);
    MSG msg;
    // Ends on WM_QUIT (0) and also on an error (-1), which a plain test for non-zero would take
    // for a message.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Tried before dispatching, and for the main window whichever control has the focus. A
        // translated key is dropped here, so Ctrl+K never reaches the edit.
        if (TranslateAcceleratorA(window, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DestroyAcceleratorTable(accelerators);
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}
