// Message boxes, window placement, the input box and small system helpers.
#include "cvUtils.h"

#include "cvGuard.h"
#include "cvStrUtils.h"
#include "cvUtilsRes.h"

#include <float.h>

#include <cstdarg>
#include <cstdio>

// Unit settings: start-up sets the message style and title and the owner; the page loop
// points OwnerWindow at the running page; the folder browser sets the input captions.
std::string MessageTitle;
// Combined with the style of every box that CentredMessageBox opens.
DWORD MessageFlags = 0;
// Atomic because boxes may be opened on a thread other than the one that sets the window.
std::atomic<HWND> OwnerWindow{nullptr};
std::string InputOkCaption = "OK";
std::string InputCancelCaption = "Cancel";

namespace {

const char kInputDialogName[] = "DLG_INPUTQUERYSTR";
// Counts the terminator, so at most 1023 characters of a typed text are taken over.
const int kInputBufferSize = 1024;

// The centring hook of this thread; set only while CentredMessageBox opens a box. Each
// thread has its own, so boxes opened at once by the main thread and the worker each get
// centred by their own hook, and each hook is removed by the thread that set it.
thread_local HHOOK centringHookHandle = nullptr;

// Removes the centring hook on every path out of CentredMessageBox when it has not
// removed itself already.
class TCentringHookGuard {
public:
    TCentringHookGuard()
    {
        // The hook is limited to the calling thread, which is why no module handle is needed. If
        // setting it fails, the handle is null and the box still opens, only not centred.
        centringHookHandle = SetWindowsHookExA(WH_CBT, CentringHook, nullptr, GetCurrentThreadId());
    }
    TCentringHookGuard(const TCentringHookGuard&) = delete;
    TCentringHookGuard& operator=(const TCentringHookGuard&) = delete;
    ~TCentringHookGuard()
    {
        // CentringHook clears the handle once it has done its work, so this removal happens only
        // when no window was activated, for example because the box could not be opened.
        if (centringHookHandle)
            UnhookWindowsHookEx(centringHookHandle);
        centringHookHandle = nullptr;
    }
};

// The input box of one thread: what the dialog shows and, after OK, what was typed.
struct TInputBoxState {
    std::string caption;
    std::string prompt;
    std::string value;
    HFONT font = nullptr;
};
// DialogBoxParamA runs InputBoxProc on the thread that called AskText, so both see the same copy
// and two threads can ask at once without mixing their texts.
thread_local TInputBoxState inputBox;

// Restores the process error mode when the quiet load is over.
class TErrorModeGuard {
public:
    // SetErrorMode returns the mode it replaces, so one call both sets the new mode and saves the
    // old one for the destructor.
    explicit TErrorModeGuard(UINT mode) : previous_(SetErrorMode(mode)) {}
    TErrorModeGuard(const TErrorModeGuard&) = delete;
    TErrorModeGuard& operator=(const TErrorModeGuard&) = delete;
    ~TErrorModeGuard() { SetErrorMode(previous_); }

private:
    UINT previous_;
};

// The system's version numbers (GetVersionExA); zeros when it fails.
OSVERSIONINFOA systemVersionInfo()
{
    OSVERSIONINFOA info{};
    // GetVersionExA uses this size to tell which structure it was given and fails when it is not
    // set.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) {
        info = OSVERSIONINFOA{};
        info.dwOSVersionInfoSize = sizeof info;
    }
    return info;
}

std::string formatText(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // A result longer than 511 characters is cut but still terminated; only a negative return, a
    // formatting error, gives empty text.
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer);
}

void onInputBoxInit(HWND dialog)
{
    // Without a font from the owner the box keeps the one of its template.
    if (inputBox.font)
        SetFontDeep(dialog, inputBox.font);
    SetWindowTextA(dialog, inputBox.caption.c_str());
    SetDlgItemTextA(dialog, IDC_INPUT_PROMPT, inputBox.prompt.c_str());
    SetDlgItemTextA(dialog, IDC_INPUT_VALUE, inputBox.value.c_str());
    // Selects the whole start value, so that typing replaces it.
    SendDlgItemMessageA(dialog, IDC_INPUT_VALUE, EM_SETSEL, 0, static_cast<LPARAM>(inputBox.value.size()));
    SetDlgItemTextA(dialog, IDC_INPUT_OK, InputOkCaption.c_str());
    SetDlgItemTextA(dialog, IDC_INPUT_CANCEL, InputCancelCaption.c_str());
    SetFocus(GetDlgItem(dialog, IDC_INPUT_VALUE));
}

// True when the command ended the box.
bool onInputBoxCommand(HWND dialog, int id)
{
    if (id == IDC_INPUT_OK) {
        char buffer[kInputBufferSize] = {};
        GetDlgItemTextA(dialog, IDC_INPUT_VALUE, buffer, kInputBufferSize);
        // Stored before the box ends, since AskText reads it as soon as DialogBoxParamA returns.
        // The end code 1 stands for OK; Cancel ends with 2.
        inputBox.value = buffer;
        EndDialog(dialog, 1);
        return true;
    }
    // The dialog manager sends IDCANCEL for the Esc key and for closing the window, so both count
    // as Cancel.
    if (id == IDC_INPUT_CANCEL || id == IDCANCEL) {
        EndDialog(dialog, 2);
        return true;
    }
    return false;
}

// The last active pop-up of OwnerWindow, read once; none without an owner window.
HWND boxOwner()
{
    const HWND window = OwnerWindow.load();
    // GetLastActivePopup gives the window itself when it has no active pop-up; otherwise the box
    // is owned by the dialog the user is working in and appears above it.
    return window ? GetLastActivePopup(window) : nullptr;
}

}  // namespace

// ---- message boxes ----

LRESULT CALLBACK CentringHook(int code, WPARAM wParam, LPARAM lParam)
{
    // For HCBT_ACTIVATE, wParam is the window about to be activated; every other event is only
    // passed on.
    if (code != HCBT_ACTIVATE)
        return CallNextHookEx(centringHookHandle, code, wParam, lParam);
    // GuardedCall keeps an exception from leaving through the system code that called the hook.
    GuardedCall([wParam] { CentreWindow(reinterpret_cast<HWND>(wParam)); });
    LRESULT result = CallNextHookEx(centringHookHandle, code, wParam, lParam);
    // The hook works once: the first activated window is the message box, and windows activated
    // while it is open must not be moved. The removal follows CallNextHookEx, which still gets the
    // handle, and the null value tells TCentringHookGuard that nothing is left to remove.
    if (centringHookHandle)
        UnhookWindowsHookEx(centringHookHandle);
    centringHookHandle = nullptr;
    return result;
}

int CentredMessageBox(HWND owner, const std::string& caption, const std::string& text, UINT flags)
{
    // Must stand before the MessageBoxA call, since the box is activated inside it, and lives
    // until that call has returned.
    TCentringHookGuard hook;
    // With a null owner, MB_TASKMODAL disables the thread's other top-level windows, so the box
    // stays modal even when boxOwner finds no window.
    return MessageBoxA(owner, text.c_str(), caption.c_str(), MessageFlags | MB_TASKMODAL | flags);
}

void ShowErrorBox(const std::string& text)
{
    CentredMessageBox(boxOwner(), MessageTitle.empty() ? "Error" : MessageTitle, text, MB_ICONHAND);
}

void ShowWarningBox(const std::string& text)
{
    CentredMessageBox(boxOwner(), MessageTitle.empty() ? "Warning" : MessageTitle, text, MB_ICONEXCLAMATION);
}

// ---- window placement ----

void KeepRectInside(RECT& rect, int screenWidth, int screenHeight)
{
    // The order decides what happens to a rectangle larger than the screen: the left and top edges
    // are corrected last and win. A span of 0 to 1000 on a width of 800 moves to -200 to 800 and
    // then back to 0 to 1000, so the title and left edge stay visible.
    if (rect.right > screenWidth)
        OffsetRect(&rect, screenWidth - rect.right, 0);
    if (rect.left < 0)
        OffsetRect(&rect, -rect.left, 0);
    if (rect.bottom > screenHeight)
        OffsetRect(&rect, 0, screenHeight - rect.bottom);
    if (rect.top < 0)
        OffsetRect(&rect, 0, -rect.top);
}

void KeepRectOnScreen(RECT& rect)
{
    int width = 0;
    int height = 0;
    ScreenSize(width, height);
    KeepRectInside(rect, width, height);
}

RECT CentredRect(const RECT& windowRect, const RECT& workArea, int screenWidth, int screenHeight)
{
    const int w = RectWidth(windowRect);
    const int h = RectHeight(windowRect);
    // In a work area of 1024 by 738 at 0,0, a window of 400 by 200 gets x = 312 and y = 269.
    // Offsets turn negative for a window larger than the area, and KeepRectInside then corrects
    // the position.
    const int x = (RectWidth(workArea) - w) / 2;
    const int y = (RectHeight(workArea) - h) / 2;
    RECT placed = MakeRect(workArea.left + x, workArea.top + y, workArea.left + x + w, workArea.top + y + h);
    KeepRectInside(placed, screenWidth, screenHeight);
    return placed;
}

void CentreWindow(HWND window)
{
    RECT workArea{};
    RECT windowRect{};
    // Should the query fail, the area stays all zeros, and the window ends up in the top left
    // corner of the screen.
    WorkAreaRect(workArea);
    GetWindowRect(window, &windowRect);
    int width = 0;
    int height = 0;
    ScreenSize(width, height);
    RECT placed = CentredRect(windowRect, workArea, width, height);
    // Only the position changes: size, stacking order and activation are left alone, which matters
    // because CentringHook calls this in the middle of an activation.
    SetWindowPos(window, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- small operations ----

RECT MakeRect(int left, int top, int right, int bottom)
{
    RECT rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return rect;
}

int RectWidth(const RECT& rect) { return rect.right - rect.left; }

int RectHeight(const RECT& rect) { return rect.bottom - rect.top; }

void ScreenSize(int& width, int& height)
{
    // These metrics describe the primary monitor only, so placement through them pulls a window
    // back from other monitors.
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

bool WorkAreaRect(RECT& rect) { return SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0) != FALSE; }

void RedrawNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

void ChildRectInParent(HWND parent, HWND child, RECT& rect)
{
    GetWindowRect(child, &rect);
    // GetWindowRect gives screen coordinates; converting both corners yields the child's place in
    // the parent's client area, the form needed to position a child window.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
    rect = MakeRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

std::string WindowsFolder()
{
    char buffer[MAX_PATH];
    UINT length = GetWindowsDirectoryA(buffer, MAX_PATH);
    // 0 means failure; a buffer that is too small makes the call return the size it needs, so the
    // buffer is not used in either case.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    return std::string(buffer, length);
}

int32_t StrToIntOrZero(const std::string& text)
{
    int32_t value = 0;
    return TryTextToInt(text, value) ? value : 0;
}

std::string SystemErrorText(DWORD code)
{
    char* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the pointer passed here, hence the cast of &buffer. Inserts are ignored because no
    // arguments are supplied for them.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    const std::string text(buffer ? buffer : "", buffer ? n : 0);
    // The system's buffer belongs to the caller; LocalFree accepts the null left behind when no
    // text was found for the code.
    LocalFree(buffer);
    return "System Error.  Code: " + std::to_string(code) + ".\r\n" + TrimBlanksAndControls(text);
}

std::string GetModulePath()
{
    char buffer[MAX_PATH];
    DWORD length = GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, MAX_PATH);
    // A path that does not fit is cut and the buffer size returned, so a length of MAX_PATH means
    // an incomplete path.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    return std::string(buffer, length);
}

// ---- input box ----

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Differs from the 0 and TRUE that the handlers return, so it can only mean that an exception
    // was stopped in GuardedCall.
    const INT_PTR kFailed = -1;
    INT_PTR result = GuardedCall(kFailed, [&]() -> INT_PTR {
        switch (message) {
        case WM_INITDIALOG:
            onInputBoxInit(dialog);
            return 0;  // the focus stays on the value
        case WM_COMMAND:
            return onInputBoxCommand(dialog, LOWORD(wParam)) ? TRUE : FALSE;
        default:
            return 0;
        }
    });
    if (result != kFailed)
        return result;
    // Out of memory while copying a text: the box ends as if cancelled.
    EndDialog(dialog, 2);
    return TRUE;
}

bool AskText(HWND owner, const std::string& caption, const std::string& prompt, std::string& value)
{
    inputBox.caption = caption;
    inputBox.prompt = prompt;
    inputBox.value = value;
    // The owner's font is borrowed, not owned, so nothing here deletes it; a null font leaves the
    // dialog's own in place.
    inputBox.font = (owner && IsWindow(owner))
                        ? reinterpret_cast<HFONT>(SendMessageA(owner, WM_GETFONT, 0, 0))
                        : nullptr;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), kInputDialogName, owner, InputBoxProc, 0);
    // Cancel gives 2 and a dialog that could not be created gives 0 or -1; in all these cases
    // `value` keeps what the caller passed.
    if (result != 1)
        return false;
    value = inputBox.value;
    return true;
}

// ---- fonts, messages, libraries ----

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM lParam)
{
    GuardedCall([=] { SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(lParam), FALSE); });
    // TRUE continues the enumeration, so one child that fails does not keep the others from
    // getting the font.
    return TRUE;
}

void SetFontDeep(HWND window, HFONT font)
{
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // EnumChildWindows also visits the children of children, so a single call reaches every level.
    EnumChildWindows(window, SetFontOfChild, reinterpret_cast<LPARAM>(font));
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Once the queue is empty, a short wait keeps a caller that pumps in a loop from using the
    // processor fully.
    PauseForMessages(kMessagePauseMs, nullptr);
}

// Ends when the time is up, a message is waiting or `endsOn` is signalled. It does not report
// which, so a caller has to test the handle itself.
void PauseForMessages(DWORD milliseconds, HANDLE endsOn)
{
    // Unlike Sleep, the wait ends for a message sent by another thread, so the sender
    // waits no longer than the dispatch takes.
    MsgWaitForMultipleObjectsEx(endsOn ? 1 : 0, endsOn ? &endsOn : nullptr, milliseconds, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}

HMODULE LoadLibraryQuiet(const std::string& fileName)
{
    // Suppresses the system's critical-error boxes, such as the one for a drive without a disk.
    // The mode belongs to the whole process, so it is changed only for this call.
    TErrorModeGuard errorMode(SEM_FAILCRITICALERRORS);
    // Zero for both arguments only reads the control word. Start-up code of the loaded library may
    // change it, so it is put back afterwards.
    const unsigned int controlWord = _control87(0, 0);
    HMODULE module = LoadLibraryA(fileName.c_str());
    // Must come before the control word is restored: an exception flag left set by the library
    // could otherwise raise an error as soon as its exception is unmasked again.
    _clearfp();
    _control87(controlWord, _MCW_EM | _MCW_RC | _MCW_PC | _MCW_IC);
    return module;
}

// ---- Windows version ----

const char* OSKindName(uint8_t kind)
{
    static const char* const names[] = {"32s", "95", "98", "NT", "2000", "Me", "XP"};
    // The positions match the Kind numbers that OSVersionFromNumbers assigns, so the two must
    // change together.
    return kind < 7 ? names[kind] : "";
}

TOSVersion OSVersionFromNumbers(DWORD platformId, DWORD major, DWORD minor, DWORD build,
                                const std::string& csdVersion)
{
    TOSVersion version;
    version.Major = static_cast<int32_t>(major);
    version.Minor = static_cast<int32_t>(minor);
    version.Build = static_cast<int32_t>(build);
    version.CSDVersion = csdVersion;
    if (platformId == VER_PLATFORM_WIN32s) {
        version.Kind = 0;
    } else if (platformId == VER_PLATFORM_WIN32_WINDOWS) {
        // This platform keeps the major and minor numbers in the high word of the build:
        // 0x040A08AE stands for 4.10 and build 2222.
        version.Build = static_cast<int32_t>(build & 0xFFFF);
        // 4.0 is named 95, 4.10 is 98 and 4.90 is Me.
        if (major < 4 || (major == 4 && minor == 0))
            version.Kind = 1;
        else if (major == 4 && minor < 90)
            version.Kind = 2;
        else
            version.Kind = 5;
    } else if (major <= 4) {
        version.Kind = 3;
    } else {
        version.Kind = minor == 0 ? 4 : 6;
    }
    // A minor number other than 0 is written with two digits: 5 and 1 give "5.01", 4 and 10 give
    // "4.10", while 5 and 0 stay "5.0".
    version.VersionText = minor == 0 ? formatText("%d.%d", version.Major, version.Minor)
                                     : formatText("%d.%.2d", version.Major, version.Minor);
    // Without a service pack text the format ends in a blank, which the trimming removes: "Windows
    // 2000 5.0.2195".
    version.Text = TrimBlanksAndControls(formatText("Windows %s %s.%.4d %s", OSKindName(version.Kind),
                                                    version.VersionText.c_str(), version.Build,
                                                    version.CSDVersion.c_str()));
    return version;
}

TOSVersion QueryOSVersion()
{
    const OSVERSIONINFOA info = systemVersionInfo();
    return OSVersionFromNumbers(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
                                info.szCSDVersion);
}

// Asks the system on each call instead of reading OSVersion, so it also works before that constant
// is set.
bool IsNtFamily() { return systemVersionInfo().dwPlatformId == VER_PLATFORM_WIN32_NT; }

// Filled during start-up. The order between source files is not fixed, so initialisers of globals
// elsewhere cannot count on it.
const TOSVersion OSVersion = QueryOSVersion();
