// Folder browser and run-and-wait.
#include "cvShell.h"

#include "cvFileUtils.h"
#include "cvGuard.h"
#include "cvHandles.h"
#include "cvStrUtils.h"
#include "cvUtils.h"

#include <shellapi.h>
#include <shlobj.h>

std::string CreateButtonCaption = "Create...";
std::string BrowseOkCaption = "OK";
std::string BrowseCancelCaption = "Cancel";
std::string CreateDirTitle = "Create directory";
std::string CreateDirPrompt = "Name";

namespace {

// What one opening of the browser knows. The message hook gets no context of its own, and
// the browser and the enumeration of its children are started without one, so all the
// callbacks reach the browsing thread's state through browseState; PickFolderEx owns the
// object, and its TBrowseScope clears the pointer on every path out.
struct TBrowseState {
    std::string caption;
    HWND tree = nullptr;
    HWND okButton = nullptr;
    HWND cancelButton = nullptr;
    int buttonCount = 0;
    RECT treeRect = {};
    RECT okRect = {};
    HWND createButton = nullptr;
    std::string currentPath;
    HHOOK hook = nullptr;
    bool createWanted = false;
    bool reopen = false;
    HFONT font = nullptr;
};

thread_local TBrowseState* browseState = nullptr;

// The file-system path of an item; empty when it has none.
std::string pathOfItem(LPCITEMIDLIST item)
{
    char path[MAX_PATH] = "";
    return item && SHGetPathFromIDListA(item, path) ? std::string(path) : std::string();
}

// True for a file that CreateProcess starts itself: a program by its extension.
bool isProgramFile(const std::string& fileName)
{
    const std::string extension = PathExtension(fileName);
    for (const char* program : {".exe", ".com", ".bat", ".pif"})
        if (SameTextAscii(extension, program))
            return true;
    return false;
}

// Visits one child of the browse dialog: gives it the font and finds the tree and the
// OK and Cancel buttons, which get the program's captions. The buttons are told by their
// ids: the new dialog style puts its new-folder button before OK, where the order alone
// would give the OK caption to that button and the Cancel caption to OK.
BOOL visitBrowseChild(HWND child, TBrowseState& state)
{
    if (state.font)
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    char className[256] = "";
    GetClassNameA(child, className, sizeof className);
    if (CompareTextsByLocale(className, 7, "SYSTREE", 7, true) == 0) {
        state.tree = child;
    } else if (CompareTextsByLocale(className, 6, "BUTTON", 6, true) == 0) {
        ++state.buttonCount;
        int id = GetDlgCtrlID(child);
        if (id == IDOK && !state.okButton) {
            state.okButton = child;
            SetWindowTextA(child, BrowseOkCaption.c_str());
        } else if (id == IDCANCEL && !state.cancelButton) {
            state.cancelButton = child;
            SetWindowTextA(child, BrowseCancelCaption.c_str());
        }
    }
    return TRUE;
}

BOOL CALLBACK BrowseChildProc(HWND child, LPARAM)
{
    TBrowseState* state = browseState;
    if (!state)
        return FALSE;
    return GuardedCall(FALSE, [state, child] { return visitBrowseChild(child, *state); });
}

void CaptureBrowseRects(HWND dialog, TBrowseState& state)
{
    if (state.tree)
        ChildRectInParent(dialog, state.tree, state.treeRect);
    if (state.okButton)
        ChildRectInParent(dialog, state.okButton, state.okRect);
}

// The Create button: a push button at the tree's left edge on the OK button's line, of
// the OK button's size and font.
void AddCreateButton(HWND dialog, TBrowseState& state)
{
    state.createButton = CreateWindowExA(
        0, "BUTTON", CreateButtonCaption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, state.treeRect.left,
        state.okRect.top, RectWidth(state.okRect), RectHeight(state.okRect), dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCreateButtonId)), GetModuleHandleA(nullptr), nullptr);
    if (state.createButton && state.okButton) {
        LRESULT font = SendMessageA(state.okButton, WM_GETFONT, 0, 0);
        SendMessageA(state.createButton, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    }
}

// Asks for the new folder's name and, when confirmed, makes it below the current path
// and closes the browser through its OK button, so that PickFolderEx opens it again.
void createButtonPressed(TBrowseState& state)
{
    InputOkCaption = BrowseOkCaption;
    InputCancelCaption = BrowseCancelCaption;
    std::string name;
    if (!AskText(state.okButton, CreateDirTitle, CreateDirPrompt, name))
        return;
    state.currentPath = AddTrailingBackslash(state.currentPath) + name;
    MakeDirectoryPath(state.currentPath);
    state.reopen = true;
    SendMessageA(state.okButton, BM_CLICK, 0, 0);
}

// Watches the messages sent to the thread's windows for the Create button's command.
LRESULT CALLBACK CreateButtonHook(int code, WPARAM wParam, LPARAM lParam)
{
    TBrowseState* state = browseState;
    HHOOK hook = state ? state->hook : nullptr;
    if (code >= 0 && state) {
        const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (message->message == WM_COMMAND && LOWORD(message->wParam) == kCreateButtonId)
            GuardedCall([state] { createButtonPressed(*state); });
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

void browseInitialized(HWND dialog, TBrowseState& state)
{
    SetWindowTextA(dialog, state.caption.c_str());
    if (state.font)
        SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    state.buttonCount = 0;
    EnumChildWindows(dialog, BrowseChildProc, 0);
    CaptureBrowseRects(dialog, state);
    if (state.tree) {
        LONG_PTR style = GetWindowLongPtrA(state.tree, GWL_STYLE);
        SetWindowLongPtrA(state.tree, GWL_STYLE, style | TVS_SHOWSELALWAYS);
    }
    if (state.createWanted)
        AddCreateButton(dialog, state);
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(state.currentPath.c_str()));
    state.hook = SetWindowsHookExA(WH_CALLWNDPROC, CreateButtonHook, nullptr, GetCurrentThreadId());
}

void BrowseSelChanged(LPCITEMIDLIST item, TBrowseState& state)
{
    state.currentPath = pathOfItem(item);
    if (state.createButton)
        EnableWindow(state.createButton, state.okButton && IsWindowEnabled(state.okButton));
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM)
{
    TBrowseState* state = browseState;
    if (!state)
        return 0;
    GuardedCall([&] {
        if (message == BFFM_INITIALIZED)
            browseInitialized(dialog, *state);
        else if (message == BFFM_SELCHANGED)
            BrowseSelChanged(reinterpret_cast<LPCITEMIDLIST>(lParam), *state);
    });
    return 0;
}

// Makes the state reachable from the callbacks for one browse, and on every path out
// removes the hook and the Create button and forgets the state.
class TBrowseScope {
public:
    explicit TBrowseScope(TBrowseState& state) : state_(state) { browseState = &state; }
    TBrowseScope(const TBrowseScope&) = delete;
    TBrowseScope& operator=(const TBrowseScope&) = delete;
    ~TBrowseScope()
    {
        if (state_.hook)
            UnhookWindowsHookEx(state_.hook);
        if (state_.createButton)
            DestroyWindow(state_.createButton);
        browseState = nullptr;
    }

private:
    TBrowseState& state_;
};

}  // namespace

bool PickFolderEx(HWND owner, const std::string& caption, const std::string& prompt, int root, UINT flags,
                  std::string& path, bool createButton)
{
    TItemIdList rootItem;
    HRESULT hr = SHGetSpecialFolderLocation(nullptr, root, rootItem.put());
    if (FAILED(hr))
        throw EShellError(static_cast<DWORD>(hr), SystemErrorText(static_cast<DWORD>(hr)));

    TBrowseState state;
    state.createWanted = createButton;
    state.caption = caption;
    state.currentPath = path;
    if (owner && IsWindow(owner))
        state.font = reinterpret_cast<HFONT>(SendMessageA(owner, WM_GETFONT, 0, 0));

    bool chosen = false;
    {
        TBrowseScope scope(state);
        char displayName[MAX_PATH] = "";
        BROWSEINFOA info = {};
        info.hwndOwner = owner;
        info.pidlRoot = rootItem.get();
        info.pszDisplayName = displayName;
        info.lpszTitle = prompt.c_str();
        info.ulFlags = flags;
        info.lpfn = BrowseCallback;
        info.lParam = 0;
        TItemIdList item(SHBrowseForFolderA(&info));
        if (item.get()) {
            char chosenPath[MAX_PATH] = "";
            if (!SHGetPathFromIDListA(item.get(), chosenPath)) {
                DWORD code = GetLastError();
                throw EShellError(code, SystemErrorText(code));
            }
            path = chosenPath;
            chosen = true;
        }
    }
    if (state.reopen) {
        path = state.currentPath;
        return PickFolderEx(owner, caption, prompt, root, flags, path, createButton);
    }
    return chosen;
}

bool PickFolder(HWND owner, const std::string& caption, const std::string& prompt, std::string& path,
                bool createButton, bool newDialogStyle)
{
    UINT flags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    if (newDialogStyle) {
        flags |= BIF_NEWDIALOGSTYLE;
        createButton = false;
    }
    if (!PickFolderEx(owner, caption, prompt, CSIDL_DRIVES, flags, path, createButton))
        return false;
    path = StripTrailingBackslash(path);
    return true;
}

int RunAndWait(HWND owner, const std::string& fileName, const std::string& parameters,
               const std::string& workDir, int showCommand)
{
    TKernelHandle process;
    if (FileExistsNoDir(fileName) && isProgramFile(fileName)) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(showCommand);
        std::string folder = workDir.empty() ? std::string() : TrimBlanksAndControls(UnquoteIfQuoted(workDir, '"'));
        std::string commandLine = TrimBlanksAndControls("\"" + fileName + "\" " + parameters);
        PROCESS_INFORMATION info = {};
        // A folder of blanks alone is no folder: the caller's current folder, as for none.
        if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
            process.reset(info.hProcess);
            TKernelHandle thread(info.hThread);  // not needed: closed at once
        }
    } else {
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.hwnd = owner;
        info.lpFile = fileName.c_str();
        info.lpParameters = parameters.c_str();
        info.lpDirectory = workDir.empty() ? nullptr : workDir.c_str();
        info.nShow = showCommand;
        if (ShellExecuteExA(&info))
            process.reset(info.hProcess);
    }
    if (!process.get())
        return -1;

    DWORD waited;
    do {
        waited = WaitForSingleObject(process.get(), 100);
        PumpMessages();
    } while (waited == WAIT_TIMEOUT);
    DWORD exitCode = 0;
    return GetExitCodeProcess(process.get(), &exitCode) ? static_cast<int>(exitCode) : 0;
}
