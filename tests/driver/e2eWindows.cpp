// Finding another process's windows and working them with messages.
#include "e2eDriver.h"
#include "e2eInternal.h"

#include <cstdio>

namespace e2e {

namespace detail {

std::string hex(UINT_PTR value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    return text;
}

// Reads the last error first, before another call here can change it. Error 2 becomes "error 2
// (...)" with the system's text in the parentheses, or plain "error 2" when the system has no text
// for it.
std::string lastErrorText()
{
    DWORD code = GetLastError();
    char* text = nullptr;
    // ALLOCATE_BUFFER makes the call store a pointer to a buffer of its own in `text`, hence the
    // cast here and LocalFree at the end. IGNORE_INSERTS leaves marks such as %1 alone, as there
    // are no arguments for them.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string result = "error " + std::to_string(code);
    if (n && text) {
        std::string message(text, n);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        result += " (" + message + ")";
    }
    LocalFree(text);
    return result;
}

// Sends no message to the window, so it can describe one that hangs, as the error text of
// sendQuery needs.
std::string describeWindow(HWND window)
{
    std::string text = "window " + hex(reinterpret_cast<UINT_PTR>(window));
    if (!IsWindow(window))
        return text + " (gone)";
    text += " (class \"" + windowClass(window) + "\"";
    if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)
        text += ", id " + std::to_string(GetDlgCtrlID(window));
    return text + ")";
}

LRESULT sendQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs)
{
    // No SMTO_ABORTIFHUNG: on a busy machine Wine counts a program that has not asked for
    // a message for 5 s as hung and fails the query at once; the time limit covers a hang.
    DWORD_PTR result = 0;
    // The answer comes in `result`, apart from the success of the call, so an answer of 0 is no
    // failure. Every failed send throws E2EWaitError, also one to a window that is gone.
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result))
        throw E2EWaitError("timed out waiting for " + describeWindow(window) + " to answer message " +
                           hex(message) + " (" + std::to_string(timeoutMs) + " ms)");
    return static_cast<LRESULT>(result);
}

// Returns before the window handles the message, so a command that opens a modal box does not hold
// the caller.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!PostMessageA(window, message, wParam, lParam))
        throw std::runtime_error("cannot post message " + hex(message) + " to " + describeWindow(window) +
                                 ": " + lastErrorText());
}

}  // namespace detail

using detail::describeWindow;

namespace {

std::string quoted(const char* text)
{
    return text ? "\"" + std::string(text) + "\"" : "any";
}

// className and title narrow the search, null standing for any. byOwner chooses which of the other
// two is compared: the owner alone, or the process alone.
struct TopWindowSearch {
    DWORD processId;
    const char* className;
    const char* title;
    HWND owner;
    bool byOwner;
    std::vector<HWND> found;
    // Stands last so that the braced lists which end at `found` leave it false; allTopWindows sets
    // it by name.
    bool hiddenToo = false;
};

BOOL CALLBACK collectTopWindow(HWND window, LPARAM parameter)
{
    TopWindowSearch& search = *reinterpret_cast<TopWindowSearch*>(parameter);
    if (!search.hiddenToo && !IsWindowVisible(window))
        return TRUE;
    if (search.byOwner) {
        if (GetWindow(window, GW_OWNER) != search.owner)
            return TRUE;
    } else {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        if (processId != search.processId)
            return TRUE;
    }
    if (search.className && windowClass(window) != search.className)
        return TRUE;
    if (search.title && windowTitle(window) != search.title)
        return TRUE;
    search.found.push_back(window);
    return TRUE;
}

std::vector<HWND> collectTopWindows(TopWindowSearch search)
{
    EnumWindows(collectTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

DWORD processOf(HWND window)
{
    DWORD processId = 0;
    if (window)
        GetWindowThreadProcessId(window, &processId);
    return processId;
}

// Runs a wait for a window of the process; when it fails, its message also says which
// windows the process had then.
template <typename Wait>
void waitShowingWindows(DWORD processId, Wait wait)
{
    // Only a failed wait gets the list of windows; other exceptions pass through as they are.
    try {
        wait();
    } catch (const E2EWaitError& error) {
        throw E2EWaitError(std::string(error.what()) + "; top-level windows of process " +
                           std::to_string(processId) + ":" + describeTopWindows(processId));
    }
}

struct ChildSearch {
    int id;
    const char* className;
    std::vector<HWND> found;
};

BOOL CALLBACK collectChild(HWND window, LPARAM parameter)
{
    ChildSearch& search = *reinterpret_cast<ChildSearch*>(parameter);
    if (search.className ? windowClass(window) == search.className : GetDlgCtrlID(window) == search.id)
        search.found.push_back(window);
    return TRUE;
}

// GetDlgItem knows direct children only; controls nested deeper are found by the walk over all
// descendants. With duplicate ids a direct child wins, then the first one the walk meets.
HWND findChild(HWND parent, int id)
{
    if (HWND direct = GetDlgItem(parent, id))
        return direct;
    ChildSearch search{id, nullptr, {}};
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&search));
    return search.found.empty() ? nullptr : search.found.front();
}

}  // namespace

// ---- windows -----------------------------------------------------------------------------

std::vector<HWND> topWindows(DWORD processId, const char* className, const char* title)
{
    return collectTopWindows({processId, className, title, nullptr, false, {}});
}

std::vector<HWND> allTopWindows(DWORD processId, const char* className, const char* title)
{
    TopWindowSearch search{processId, className, title, nullptr, false, {}};
    search.hiddenToo = true;
    return collectTopWindows(search);
}

HWND waitForTopWindow(DWORD processId, const char* className, const char* title, DWORD timeoutMs)
{
    HWND found = nullptr;
    waitShowingWindows(processId, [&] {
        waitUntil(
            [&] {
                std::vector<HWND> windows = topWindows(processId, className, title);
                found = windows.empty() ? nullptr : windows.front();
                return found != nullptr;
            },
            "a top-level window of process " + std::to_string(processId) + " with class " + quoted(className) +
                " and title " + quoted(title),
            timeoutMs);
    });
    return found;
}

HWND findOwnedWindow(HWND owner, const char* className)
{
    std::vector<HWND> windows = collectTopWindows({0, className, nullptr, owner, true, {}});
    return windows.empty() ? nullptr : windows.front();
}

HWND waitForOwnedWindow(HWND owner, const char* className, DWORD timeoutMs)
{
    HWND found = nullptr;
    // The process id is taken before the wait, while the owner still exists, so that a failure can
    // list the windows even when the owner has gone since.
    waitShowingWindows(processOf(owner), [&] {
        waitUntil([&] { return (found = findOwnedWindow(owner, className)) != nullptr; },
                  "a window of class " + quoted(className) + " owned by " + describeWindow(owner), timeoutMs);
    });
    return found;
}

// A hidden window counts as gone, so the handle may still be valid afterwards.
void waitForWindowGone(HWND window, DWORD timeoutMs)
{
    std::string what = "the end of " + describeWindow(window);
    waitShowingWindows(processOf(window), [&] {
        waitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, what, timeoutMs);
    });
}

// Waits because a dialog may still be creating its controls. It throws E2EWaitError when the
// control does not come in time, so the result is never null.
HWND child(HWND parent, int id, DWORD timeoutMs)
{
    HWND found = nullptr;
    waitUntil([&] { return (found = findChild(parent, id)) != nullptr; },
              "control id " + std::to_string(id) + " in " + describeWindow(parent), timeoutMs);
    return found;
}

// Takes descendants at every depth, hidden ones included. className must not be null: collectChild
// would then compare ids with 0.
std::vector<HWND> childrenOfClass(HWND parent, const char* className)
{
    ChildSearch search{0, className, {}};
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string windowClass(HWND window)
{
    char name[256];
    int n = GetClassNameA(window, name, sizeof name);
    return std::string(name, n > 0 ? n : 0);
}

// Asks the window itself by message, which reaches the text of a control in another process;
// windowTitle would not get it. Throws E2EWaitError when the window does not answer.
std::string windowText(HWND window)
{
    LRESULT length = detail::sendQuery(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return "";
    // WM_GETTEXTLENGTH may count more than WM_GETTEXT gives (DBCS): trust the copy's result.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The system marshals WM_GETTEXT between processes, so a local buffer will do. The size passed
    // includes the NUL and the result does not: for "abc" 4 is passed and 3 comes back.
    LRESULT copied = detail::sendQuery(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

// GetWindowTextA reads the caption of another process's window without sending it a message, so it
// returns even when that program hangs. Longer titles are cut at 1023 characters.
std::string windowTitle(HWND window)
{
    char text[1024];
    int n = GetWindowTextA(window, text, sizeof text);
    return std::string(text, n > 0 ? n : 0);
}

namespace {

BOOL CALLBACK describeChild(HWND window, LPARAM parameter)
{
    std::string& text = *reinterpret_cast<std::string*>(parameter);
    int depth = 0;
    // Counts the ancestors that are child windows themselves, which sets the indent: a control
    // directly in a top-level window has depth 0 and 2 blanks, a control inside that one depth 1
    // and 4 blanks.
    for (HWND up = GetParent(window); up && (GetWindowLongA(up, GWL_STYLE) & WS_CHILD); up = GetParent(up))
        ++depth;
    text += "\n" + std::string(2 + 2 * depth, ' ') + windowClass(window) + " id " + std::to_string(GetDlgCtrlID(window));
    std::string content;
    try {
        content = windowText(window);
    } catch (const E2EWaitError&) {
        content = "(no answer)";
    }
    text += " \"" + content + "\"";
    if (!IsWindowVisible(window))
        text += " hidden";
    if (!IsWindowEnabled(window))
        text += " disabled";
    return TRUE;
}

}  // namespace

std::string describeTree(HWND window)
{
    std::string text = windowClass(window) + " \"" + windowTitle(window) + "\"";
    EnumChildWindows(window, describeChild, reinterpret_cast<LPARAM>(&text));
    return text;
}

// Sends no messages, for it is called when a wait has failed and the program may be hanging.
// Hidden windows are listed too, and marked.
std::string describeTopWindows(DWORD processId)
{
    auto named = [](HWND window) {
        return describeWindow(window) + " \"" + windowTitle(window) + "\"";
    };
    std::string text;
    for (HWND window : allTopWindows(processId)) {
        text += "\n  " + named(window);
        HWND owner = GetWindow(window, GW_OWNER);
        text += owner ? " owned by " + named(owner) : " without owner";
        if (!IsWindowVisible(window))
            text += ", hidden";
        if (!IsWindowEnabled(window))
            text += ", disabled";
    }
    return text.empty() ? "\n  (none)" : text;
}

RECT windowRect(HWND window)
{
    RECT rect = {};
    if (!GetWindowRect(window, &rect))
        throw std::runtime_error("GetWindowRect failed for " + describeWindow(window));
    return rect;
}

RECT clientRectOnScreen(HWND window)
{
    RECT rect = {};
    if (!GetClientRect(window, &rect))
        throw std::runtime_error("GetClientRect failed for " + describeWindow(window));
    // The rectangle is handed over as two points, its top-left and bottom-right corners, and both
    // are moved from client to screen coordinates.
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool isEnabled(HWND window)
{
    return IsWindowEnabled(window) != FALSE;
}

bool isVisible(HWND window)
{
    return IsWindowVisible(window) != FALSE;
}

// `last` keeps what the final look read, so that the failure can show it. The comparison is exact,
// letter case included. A control that does not answer ends the wait too, as windowText then
// throws.
void waitForText(HWND window, const std::string& expected, DWORD timeoutMs)
{
    std::string last;
    try {
        waitUntil([&] { return (last = windowText(window)) == expected; },
                  "the text \"" + expected + "\" in " + describeWindow(window), timeoutMs);
    } catch (const E2EWaitError& error) {
        throw E2EWaitError(std::string(error.what()) + "; it was \"" + last + "\"");
    }
}

// ---- input by messages ---------------------------------------------------------------------

void postCommand(HWND window, int commandId)
{
    detail::post(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}

// Returns once the command has been carried out. One that opens a modal dialog would hold it until
// the time limit and then throw; postCommand is for those.
void sendCommand(HWND window, int commandId)
{
    detail::sendQuery(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0, kDefaultTimeoutMs);
}

void clickButton(HWND button)
{
    // Posted because the click may open a modal box, which would hold a sent message until the box
    // is closed.
    detail::post(button, BM_CLICK, 0, 0);
}

void setText(HWND control, const std::string& text)
{
    detail::sendQuery(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The characters are only queued when this returns; waitForText can tell when they have arrived.
void typeChars(HWND control, const std::string& text)
{
    // The cast keeps a character above 127 from being sign-extended: 0xE9 stays 0xE9 in wParam.
    // The 1 in lParam is the repeat count.
    for (char c : text)
        detail::post(control, WM_CHAR, static_cast<unsigned char>(c), 1);
}

// ---- message boxes -------------------------------------------------------------------------

namespace {

const int kMessageBoxTextId = 0xFFFF;
const int kMessageBoxIconId = 1088;
const int kFileNameBoxId = 1148;

BOOL CALLBACK checkMessageBoxChild(HWND window, LPARAM parameter)
{
    std::string name = windowClass(window);
    if (name != "Static" && name != "Button") {
        *reinterpret_cast<bool*>(parameter) = false;
        return FALSE;
    }
    return TRUE;
}

// A dialog with the message text static and nothing but statics and buttons: a program's
// own dialogs also use 0xFFFF (IDC_STATIC) for labels, but they have other controls too.
bool isMessageBox(HWND window)
{
    // "#32770" is the system's class for dialogs in general, so the class alone does not tell a
    // message box from a program's own dialog.
    if (windowClass(window) != "#32770")
        return false;
    HWND text = GetDlgItem(window, kMessageBoxTextId);
    if (!text || windowClass(text) != "Static")
        return false;
    bool onlyStaticsAndButtons = true;
    EnumChildWindows(window, checkMessageBoxChild, reinterpret_cast<LPARAM>(&onlyStaticsAndButtons));
    return onlyStaticsAndButtons;
}

bool isFileDialog(HWND window)
{
    return windowClass(window) == "#32770" && GetDlgItem(window, kFileNameBoxId) != nullptr;
}

HWND findOwnedMessageBox(HWND owner)
{
    for (HWND window : collectTopWindows({0, "#32770", nullptr, owner, true, {}}))
        if (isMessageBox(window))
            return window;
    return nullptr;
}

BOOL CALLBACK collectButton(HWND window, LPARAM parameter)
{
    if (IsWindowVisible(window) && windowClass(window) == "Button")
        reinterpret_cast<std::vector<int>*>(parameter)->push_back(GetDlgCtrlID(window));
    return TRUE;
}

}  // namespace

MessageBoxInfo readMessageBox(HWND box)
{
    MessageBoxInfo info;
    info.window = box;
    info.title = windowTitle(box);
    if (HWND text = GetDlgItem(box, kMessageBoxTextId))
        info.text = windowText(text);
    HWND icon = GetDlgItem(box, kMessageBoxIconId);
    // Wine keeps the icon control in every box; a box without an icon has none set in it.
    info.hasIcon = icon && IsWindowVisible(icon) && detail::sendQuery(icon, STM_GETICON, 0, 0) != 0;
    EnumChildWindows(box, collectButton, reinterpret_cast<LPARAM>(&info.buttons));
    return info;
}

MessageBoxInfo waitForMessageBox(DWORD processId, DWORD timeoutMs)
{
    HWND found = nullptr;
    waitShowingWindows(processId, [&] {
        waitUntil(
            [&] {
                // Other dialogs of the process have the same class and may be open at the same
                // time, so each one is tested and the search goes past those that are no message
                // box.
                for (HWND window : topWindows(processId, "#32770"))
                    if (isMessageBox(window))
                        return (found = window) != nullptr;
                return false;
            },
            "a message box of process " + std::to_string(processId), timeoutMs);
    });
    return readMessageBox(found);
}

MessageBoxInfo waitForOwnedMessageBox(HWND owner, DWORD timeoutMs)
{
    HWND found = nullptr;
    waitShowingWindows(processOf(owner), [&] {
        waitUntil([&] { return (found = findOwnedMessageBox(owner)) != nullptr; },
                  "a message box owned by " + describeWindow(owner), timeoutMs);
    });
    return readMessageBox(found);
}

void answerMessageBox(const MessageBoxInfo& box, int buttonId)
{
    // A box ignores a command for a button it does not have: say so now, not after a time-out.
    if (!GetDlgItem(box.window, buttonId)) {
        std::string ids;
        for (int id : box.buttons)
            ids += " " + std::to_string(id);
        throw std::runtime_error("message box \"" + box.text + "\" has no button " + std::to_string(buttonId) +
                                 " (it has" + ids + ")");
    }
    // The same WM_COMMAND that a click on the button gives the dialog: the id in the low word,
    // BN_CLICKED in the high word, the button's handle in lParam. The wait after it makes sure
    // that a later search does not find this box again.
    detail::post(box.window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, buttonId)));
    waitForWindowGone(box.window);
}

// ---- common file dialogs ---------------------------------------------------------------------

HWND waitForFileDialog(DWORD processId, const char* title, DWORD timeoutMs)
{
    HWND found = nullptr;
    waitShowingWindows(processId, [&] {
        waitUntil(
            [&] {
                for (HWND window : topWindows(processId, "#32770", title))
                    if (isFileDialog(window))
                        return (found = window) != nullptr;
                return false;
            },
            "a file dialog of process " + std::to_string(processId) + " with title " + quoted(title), timeoutMs);
    });
    return found;
}

std::string fileDialogName(HWND dialog)
{
    return windowText(child(dialog, kFileNameBoxId));
}

// An answer of 0 means that no question is expected, and one that comes throws. Any other value is
// the id of the button to press. *question gets the text of the latest question, before any throw
// over it, and stays untouched when there is none.
void confirmFileDialog(HWND dialog, const std::string& name, int answer, std::string* question)
{
    setText(child(dialog, kFileNameBoxId), name);
    // Posted, because confirming may open a question box, and a sent message would not return
    // until that box is answered.
    detail::post(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    for (;;) {
        HWND box = nullptr;
        // box is still null when the dialog has gone, as the tests before it end the expression;
        // that is how the next step tells the two outcomes apart.
        waitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog) || (box = findOwnedMessageBox(dialog)); },
                  "the end of file dialog " + describeWindow(dialog) + " or a question from it");
        if (!box)
            return;
        MessageBoxInfo info = readMessageBox(box);
        if (question)
            *question = info.text;
        if (answer == 0)
            throw std::runtime_error("file dialog asked \"" + info.text + "\" when confirming \"" + name + "\"");
        // Returns only when the box is gone, so the next round cannot take it for a new question.
        // After IDYES the loop waits again, for the dialog to close or to ask something else.
        answerMessageBox(info, answer);
        // After No the dialog stays open for another name.
        if (answer == IDNO || answer == IDCANCEL || answer == IDOK)
            return;
    }
}

void cancelFileDialog(HWND dialog)
{
    detail::post(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    waitForWindowGone(dialog);
}

}  // namespace e2e
