// Driver for end-to-end tests: starts a real program under Wine and works its windows
// from another process, as a user would. Every wait has a time limit; a failing wait
// throws E2EWaitError, whose message says what was awaited.
//
// How a test uses it (tests/harness_e2e shows each of these):
// - Declare TempFolder before Process: the program then ends (destructor) before its
//   folder is removed.
// - A command that opens a message box or a file dialog must be posted (postCommand); a
//   sent command returns only when the modal UI has ended.
// - Posted input (typeChars, postCommand, clickButton) returns before the target has acted:
//   wait for the effect (waitForText, waitForMessageBox, waitUntil), never sleep.
// - Real input (pressKey, typeKeys, clickAt) needs the desktop to itself: such tests pass
//   RUN_SERIAL to vellumark_gtest.
// - Under Wine, GetMenuItemCount and the like fail on another process's menu: share the
//   command ids with the program instead.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Limit of a wait that names none: generous, since a loaded machine runs many test
// programs at once. A wait that comes true returns at once, so only failures take this long.
const DWORD kDefaultTimeoutMs = 30000;
// Limit of a program's first input idle at its start.
const DWORD kInputIdleTimeoutMs = 10000;

class E2EWaitError : public std::runtime_error {
public:
    explicit E2EWaitError(const std::string& what) : std::runtime_error(what) {}
};

// ---- paths and folders ----------------------------------------------------------------
// The Windows form of a Unix path ("/a/b" -> "Z:\a\b"); a Windows path comes back as it is.
std::string windowsPath(const std::string& path);
// The program named by an environment variable that ctest sets (VLMEDIT_EXE, UNINSTALL_EXE,
// VLM_STANDIN_EXE),
// in Windows form; throws when it is not set.
std::string programFromEnvironment(const char* variable);
// A new empty folder under the Wine user's temp folder; its name starts with `stem`.
std::string makeTempFolder(const std::string& stem);
// Deletes a folder with everything in it (read-only and hidden files too); no error when missing.
void removeTree(const std::string& folder);
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);     // throws when it cannot be read
// The bytes, or `unreadable` when the file is missing or cannot be opened; shares the file
// with writers and deleters, so it can watch a file that another program still writes.
std::string readFileOr(const std::string& path, const std::string& unreadable);
bool fileExists(const std::string& path);
void copyFile(const std::string& from, const std::string& to);
bool folderExists(const std::string& path);
// The last part of a path ("C:\\a\\b.txt" gives "b.txt").
std::string fileName(const std::string& path);

// A temp folder (makeTempFolder) that is removed with everything in it at the end of scope.
class TempFolder {
public:
    explicit TempFolder(const std::string& stem) : path_(makeTempFolder(stem)) {}
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { removeTree(path_); }
    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Makes `folder` the current folder while it lives, then puts the previous one back.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const std::string& folder);
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;
    ~CurrentFolderScope();

private:
    std::string previous_;
};

// ---- waiting ----------------------------------------------------------------------------
// Polls `condition` every 15 ms until it holds; throws E2EWaitError("timed out waiting for " + what).
void waitUntil(const std::function<bool()>& condition, const std::string& what,
               DWORD timeoutMs = kDefaultTimeoutMs);

// ---- processes ---------------------------------------------------------------------------
// A started program. The destructor ends it (TerminateProcess) if it still runs.
class Process {
public:
    // Starts `exe` with `arguments` (appended after the quoted program path) in `workDir`
    // ("" = the driver's own), then waits up to `inputIdleMs` for its input idle. A program
    // that polls its queue (PeekMessage and Sleep) never counts as idle under Wine: pass 0
    // and wait for its window instead. Throws when it cannot start.
    static Process start(const std::string& exe, const std::string& arguments = "",
                         const std::string& workDir = "", DWORD inputIdleMs = kInputIdleTimeoutMs);
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    DWORD id() const { return id_; }
    HANDLE handle() const { return process_; }
    bool running() const;
    // Waits for the end and returns the exit code; throws E2EWaitError on time-out.
    DWORD waitForExit(DWORD timeoutMs = kDefaultTimeoutMs);
    void terminate();

private:
    Process(HANDLE process, DWORD id) : process_(process), id_(id) {}
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// ---- windows -----------------------------------------------------------------------------
// The waits for a window below (and for a message box or a file dialog) that fail add to
// their message what was there: describeTopWindows of the process concerned.
// Top-level windows of a process that are visible and match (null = any class / title).
std::vector<HWND> topWindows(DWORD processId, const char* className = nullptr, const char* title = nullptr);
// The same, hidden windows included (a program's invisible main window that owns its boxes).
std::vector<HWND> allTopWindows(DWORD processId, const char* className = nullptr, const char* title = nullptr);
HWND waitForTopWindow(DWORD processId, const char* className, const char* title,
                      DWORD timeoutMs = kDefaultTimeoutMs);
// A visible top-level window owned by `owner` (a message box, a dialog), or waits for one.
HWND findOwnedWindow(HWND owner, const char* className = nullptr);
HWND waitForOwnedWindow(HWND owner, const char* className = nullptr, DWORD timeoutMs = kDefaultTimeoutMs);
void waitForWindowGone(HWND window, DWORD timeoutMs = kDefaultTimeoutMs);
// Direct or deeper child with the control id; waits for it; throws naming the id.
HWND child(HWND parent, int id, DWORD timeoutMs = kDefaultTimeoutMs);
// Children (any depth) of a class, in Z order.
std::vector<HWND> childrenOfClass(HWND parent, const char* className);
std::string windowClass(HWND window);
std::string windowText(HWND window);            // WM_GETTEXT, works across processes
// The caption as the system keeps it (GetWindowTextA): sends nothing, so it answers even
// while the window's thread is busy. For top-level windows; use windowText for controls.
std::string windowTitle(HWND window);
// One line per child (class, id, text, hidden/disabled), indented by depth: for failure
// messages and for finding out what a window holds.
std::string describeTree(HWND window);
// One line per top-level window of the process, hidden ones too: handle, class, caption,
// owner (with its class and caption), hidden/disabled. Sends nothing, so a busy program
// cannot hold it up. For failure messages: what was there instead of the awaited window.
std::string describeTopWindows(DWORD processId);
RECT windowRect(HWND window);                   // screen coordinates
RECT clientRectOnScreen(HWND window);
bool isEnabled(HWND window);
bool isVisible(HWND window);
// Waits until WM_GETTEXT of the window gives `expected`; the error names the last text seen.
void waitForText(HWND window, const std::string& expected, DWORD timeoutMs = kDefaultTimeoutMs);

// ---- input -------------------------------------------------------------------------------
void postCommand(HWND window, int commandId);   // WM_COMMAND posted: safe for modal UI
void sendCommand(HWND window, int commandId);   // WM_COMMAND sent: returns when handled
void clickButton(HWND button);                  // posted BM_CLICK
void setText(HWND control, const std::string& text);   // WM_SETTEXT: bypasses key filters
// Posted WM_CHAR per character; returns before the target has read them, so wait for
// their effect (waitForText).
void typeChars(HWND control, const std::string& text);
// Brings the window's top-level window to the foreground and gives `window` the keyboard
// focus; waits until GetGUIThreadInfo of its thread shows it.
void focusWindow(HWND window, DWORD timeoutMs = kDefaultTimeoutMs);
// Real keyboard input (SendInput) to `window` after bringing it to the foreground and
// giving it the focus. `modifiers` are virtual keys held during the key (VK_CONTROL, ...).
void pressKey(HWND window, WORD virtualKey, const std::vector<WORD>& modifiers = {});
// Real key presses that type `text` (each character through VkKeyScanA, Shift as needed).
void typeKeys(HWND window, const std::string& text);
// Real mouse click at a point of the window's client area.
void clickAt(HWND window, int x, int y);

// ---- message boxes -------------------------------------------------------------------------
struct MessageBoxInfo {
    HWND window = nullptr;
    std::string title;
    std::string text;          // the static with id 0xFFFF
    bool hasIcon = false;      // control 1088
    std::vector<int> buttons;  // ids of the visible buttons (IDOK, IDYES, ...)
};
// Waits for a visible message box of the process, or one owned by `owner`: a "#32770"
// window with a 0xFFFF static and no controls but statics and buttons (a program's own
// dialog of only labels and buttons would count too).
MessageBoxInfo waitForMessageBox(DWORD processId, DWORD timeoutMs = kDefaultTimeoutMs);
MessageBoxInfo waitForOwnedMessageBox(HWND owner, DWORD timeoutMs = kDefaultTimeoutMs);
MessageBoxInfo readMessageBox(HWND box);
// Presses a button of the box (posted) and waits until the box is gone; throws at once
// when the box has no such button.
void answerMessageBox(const MessageBoxInfo& box, int buttonId);

// ---- common file dialogs ---------------------------------------------------------------------
// Waits for an open or save dialog of the process (with that title, when given).
HWND waitForFileDialog(DWORD processId, const char* title = nullptr, DWORD timeoutMs = kDefaultTimeoutMs);
std::string fileDialogName(HWND dialog);        // the text of the file-name box
// Types `name` into the file-name box and confirms. When the dialog asks a question
// (overwrite, create), `answer` (IDYES, IDNO) presses that button and the box's text is
// returned in `question` when not null. Returns when the dialog is gone, or, after a No,
// when it is back. Throws when a question comes and `answer` is 0.
void confirmFileDialog(HWND dialog, const std::string& name, int answer = 0, std::string* question = nullptr);
void cancelFileDialog(HWND dialog);

// ---- common controls in another process --------------------------------------------------------
// Texts of every part of a status bar (SB_GETTEXT through memory in the target process).
std::vector<std::string> statusBarTexts(HWND statusBar);
bool statusBarIsSimple(HWND statusBar);
// The tool tip text of the tool bar button with that command id ("" when it has none).
std::string toolTipText(HWND toolBar, int commandId);
// Button rectangles of a tool bar, in tool bar client coordinates, by command id.
RECT toolButtonRect(HWND toolBar, int commandId);
bool toolButtonEnabled(HWND toolBar, int commandId);   // throws when there is no such button
bool toolButtonChecked(HWND toolBar, int commandId);
int toolButtonCount(HWND toolBar);                     // separators included
// Up-down control position (UDM_GETPOS32).
int upDownPosition(HWND upDown);
// Check boxes and radio buttons: BM_GETCHECK gives BST_CHECKED.
bool buttonChecked(HWND button);
int progressPosition(HWND progressBar);
std::pair<int, int> progressRange(HWND progressBar);   // low, high
// Item texts and the selected index (-1 = none) of list boxes and combo boxes.
std::vector<std::string> listBoxItems(HWND listBox);
int listBoxSelection(HWND listBox);
std::vector<std::string> comboBoxItems(HWND comboBox);
int comboBoxSelection(HWND comboBox);

// ---- registry --------------------------------------------------------------------------------
// Small helpers for setting up and checking keys in tests; paths like "HKCU\Software\X".
void setRegistryString(const std::string& keyPath, const std::string& name, const std::string& value);
bool readRegistryString(const std::string& keyPath, const std::string& name, std::string& value);
bool registryKeyExists(const std::string& keyPath);
void setRegistryDword(const std::string& keyPath, const std::string& name, DWORD value);
bool readRegistryDword(const std::string& keyPath, const std::string& name, DWORD& value);
bool registryValueExists(const std::string& keyPath, const std::string& name);
void deleteRegistryTree(const std::string& keyPath);

// ---- deletion at restart (NT family) -------------------------------------------------------
// The strings of the system's pending renames, source and target after each other (the
// empty target of a deletion stays as ""); none when there is no such value.
std::vector<std::string> pendingRenameEntries();
// Takes the pending renames whose source lies in `folder` out again at the end of scope.
// Other test programs of the run schedule and take out renames of their own meanwhile, so
// the value is written back only when this folder has some, and never as a whole copy of
// what it was before.
class PendingRenamesOf {
public:
    explicit PendingRenamesOf(const std::string& folder) : folder_(folder) {}
    PendingRenamesOf(const PendingRenamesOf&) = delete;
    PendingRenamesOf& operator=(const PendingRenamesOf&) = delete;
    ~PendingRenamesOf();

private:
    std::string folder_;
};

// ---- pictures ----------------------------------------------------------------------------------
// Saves the screen area of a window as a 24-bit BMP file (for looking at the layout).
void saveWindowPicture(HWND window, const std::string& bmpPath);

// ---- tree views in another process (the folder browser's) -------------------------------------
// The selected item (null when none).
HTREEITEM treeSelection(HWND tree);
// The items below `parent` in display order; null `parent` gives the top-level items.
// Items that the tree has not made yet (a folder never expanded) are not there.
std::vector<HTREEITEM> treeChildren(HWND tree, HTREEITEM parent);
// The item's text (TVM_GETITEMA through memory in the target process).
std::string treeItemText(HWND tree, HTREEITEM item);
// The child of `parent` with that text, letter case ignored; null when there is none.
HTREEITEM findTreeChild(HWND tree, HTREEITEM parent, const std::string& text);
// Expands the item (TVM_EXPAND): a folder browser then adds its subfolders.
void expandTreeItem(HWND tree, HTREEITEM item);
// Selects the item as the user's click would (TVM_SELECTITEM with TVGN_CARET); the
// control tells its owner, so a folder browser takes it as the chosen folder.
void selectTreeItem(HWND tree, HTREEITEM item);

}  // namespace e2e

// ---- screen, status bar parts, wheel, processor time ------------------------------------------
namespace e2e {

// The pixels of a screen area, top row first.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const;   // throws outside the picture
};
ScreenPixels captureScreen(const RECT& area);
// The pixels of a window's client area as the window has drawn them, read from its own
// device context: windows over it do not change them.
ScreenPixels captureDrawnWindow(HWND window);
// A part's rectangle in the status bar's client coordinates (SB_GETRECT).
RECT statusBarPartRect(HWND statusBar, int part);
// The wheel turned `notches` steps towards the user (negative: away) over a point of the
// window's client area: the WM_MOUSEWHEEL that the system delivers for it, posted to the
// deepest visible child under the point. (Under Wine a real wheel turn sent with SendInput
// from another process does not reach the program.)
void postWheel(HWND window, POINT client, int notches);
// User and kernel processor time of a process so far, in seconds.
double processorSeconds(HANDLE process);

}  // namespace e2e
