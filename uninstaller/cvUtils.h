// The uninstaller's lowest user-interface layer (unit cvUtils): centred task-modal
// message boxes, window placement, small rectangle, screen and system questions, the
// one-line input box, fonts for a window tree, the message pump, quiet library loads
// and the description of the running Windows version.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

// ---- unit settings: set by the program at start-up, the page loop and the folder browser ----
// Title of error and warning boxes; when empty, "Error" or "Warning".
extern std::string MessageTitle;
// Style bits added to every box that CentredMessageBox shows.
extern DWORD MessageFlags;
// Window whose last active pop-up owns error and warning boxes (none: no owner). Written
// by the main thread only; the undo worker reads it for the boxes and the question that it
// opens, so it is atomic.
extern std::atomic<HWND> OwnerWindow;
// Captions of the input box's buttons ("OK", "Cancel").
extern std::string InputOkCaption;
extern std::string InputCancelCaption;

// ---- message boxes (the hook is per thread: any thread may open one) ----
// MessageBoxA(owner, text, caption) with MB_TASKMODAL, MessageFlags and `flags`, centred
// on the work area by a one-shot hook. The id of the button that closed the box; 0 when
// the box cannot be shown. Without the hook the box is shown where the system puts it.
int CentredMessageBox(HWND owner, const std::string& caption, const std::string& text, UINT flags);
// The WH_CBT hook of CentredMessageBox: centres the first window activated in the thread,
// then removes itself. Every other notification is passed on. Only the hook that the
// calling thread set is passed on to and removed.
LRESULT CALLBACK CentringHook(int code, WPARAM wParam, LPARAM lParam);
// Stop-icon box owned by OwnerWindow's last active pop-up, titled MessageTitle or "Error".
void ShowErrorBox(const std::string& text);
// Exclamation box, the same with "Warning".
void ShowWarningBox(const std::string& text);

// ---- window placement ----
// Moves the window (no resize, no activation, z-order kept) to the middle of the work
// area, kept on the screen.
void CentreWindow(HWND window);
// Moves the rectangle, keeping its size, into (0, 0, screen width, screen height).
void KeepRectOnScreen(RECT& rect);
// KeepRectOnScreen for a screen of the given size: right, left, bottom, top in this order.
void KeepRectInside(RECT& rect, int screenWidth, int screenHeight);
// The rectangle of a window of `windowRect`'s size centred on `workArea` and kept
// inside a screen of the given size (the placement CentreWindow makes).
RECT CentredRect(const RECT& windowRect, const RECT& workArea, int screenWidth, int screenHeight);

// ---- small operations ----
RECT MakeRect(int left, int top, int right, int bottom);
int RectWidth(const RECT& rect);
int RectHeight(const RECT& rect);
// SM_CXSCREEN and SM_CYSCREEN.
void ScreenSize(int& width, int& height);
// The desktop's work area (SPI_GETWORKAREA); the system's answer.
bool WorkAreaRect(RECT& rect);
// Invalidates the whole window and repaints it at once.
void RedrawNow(HWND window);
// The child's window rectangle in the parent's client coordinates.
void ChildRectInParent(HWND parent, HWND child, RECT& rect);
// The Windows directory; empty when the system call fails.
std::string WindowsFolder();
// The text as a signed 32-bit integer (TryTextToInt); 0 for anything else.
int32_t StrToIntOrZero(const std::string& text);
// Full path of the program's own file (at most 260 characters); empty on failure.
std::string GetModulePath();
// The system's error text for an error or result code, as the uninstaller shows it:
// "System Error.  Code: <code>." CR LF and the system's message (FormatMessageA) without
// blanks and line ends at its ends; the message part is empty for a code the system does
// not know.
std::string SystemErrorText(DWORD code);

// ---- input box (dialog DLG_INPUTQUERYSTR of cvUtils.rc; state per thread) ----
// Runs the input box owned by `owner` (its font when it has one). True and `value`
// replaced by the typed text (at most 1023 characters) when the user confirms with
// OK or Enter; false and `value` unchanged otherwise, also when the box cannot be made.
// An exception raised while the box runs ends it the same way and stays as the thread's
// pending error (cvGuard).
bool AskText(HWND owner, const std::string& caption, const std::string& prompt, std::string& value);
// Dialog procedure of the input box.
INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- fonts, messages, libraries ----
// WM_SETFONT without redrawing to the window and every descendant.
void SetFontDeep(HWND window, HFONT font);
// Per-child callback of SetFontDeep: lParam is the font; always goes on.
BOOL CALLBACK SetFontOfChild(HWND child, LPARAM lParam);
// Empties the calling thread's message queue (translating and dispatching), then pauses
// for at most kMessagePauseMs (PauseForMessages). A WM_QUIT ends it at once, undispatched
// and without the pause.
const DWORD kMessagePauseMs = 1;
void PumpMessages();
// The idle pause of the message loops: waits at most `milliseconds`, and no longer than
// until a message (posted, sent by another thread, or input) waits for the calling thread
// or the object `endsOn` (none: null) is signalled. Dispatches nothing.
void PauseForMessages(DWORD milliseconds, HANDLE endsOn);
// LoadLibraryA without critical-error boxes, keeping the floating-point control word;
// null on failure.
HMODULE LoadLibraryQuiet(const std::string& fileName);

// ---- Windows version ----
struct TOSVersion {
    uint8_t Kind = 0;          // 0 "32s", 1 "95", 2 "98", 3 "NT", 4 "2000", 5 "Me", 6 "XP"
    int32_t Major = 0;
    int32_t Minor = 0;
    std::string VersionText;   // "%d.%d" when Minor is 0, else "%d.%.2d"
    int32_t Build = 0;         // 9x family: low 16 bits only
    std::string CSDVersion;    // service-pack text
    std::string Text;          // "Windows %s %s.%.4d %s", trimmed
};
// The name of a kind ("32s" ... "XP"); "" beyond 6.
const char* OSKindName(uint8_t kind);
// The record for the system's numbers (GetVersionEx's platform id, major, minor, build
// and service-pack text). Platform ids other than Win32s and the 9x family are taken
// as the NT family.
TOSVersion OSVersionFromNumbers(DWORD platformId, DWORD major, DWORD minor, DWORD build,
                                const std::string& csdVersion);
// The record of the running system.
TOSVersion QueryOSVersion();
// True when the running system is of the NT family (GetVersionExA's platform id
// VER_PLATFORM_WIN32_NT), asked anew at each call.
bool IsNtFamily();
// The running system's record, computed once when the unit starts.
extern const TOSVersion OSVersion;
