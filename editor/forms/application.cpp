/*
 * Runs the main message loop and the services that hang on it: hints and tool tips that follow the
 * pointer, shortcuts, Tab movement, idle work and the display of failures. Each message passes the
 * loop's filters in a fixed order before it is dispatched, and once the queue is empty onIdle
 * runs. Event handlers are called through guarded, which turns exceptions into an error box. The
 * single Application object holds the shared state, and the free functions for boxes take its main
 * window and title.
 */
#include "application.h"

#include <commctrl.h>

#include <vector>

namespace forms {

TApplication Application;

namespace {

bool belongsToThisProcess(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

}  // namespace

void Abort() { throw EAbort(); }

void TApplication::initialize(HINSTANCE instance) { instance_ = instance; }

void TApplication::setHint(const std::string& hint)
{
    // Mouse moves set the same hint again and again; without this test onHint would run for each
    // of them.
    if (hint == hint_)
        return;
    hint_ = hint;
    if (onHint)
        guarded(onHint);
}

void TApplication::setHintSource(HWND window, std::function<std::string(POINT)> source)
{
    hintSources_[window] = std::move(source);
}

void TApplication::setHint(HWND window, const std::string& hint)
{
    // The text is captured by value, since the source outlives this call.
    setHintSource(window, [hint](POINT) { return hint; });
}

void TApplication::removeHintSource(HWND window) { hintSources_.erase(window); }

std::string TApplication::hintUnderPointer() const
{
    POINT screen;
    if (!GetCursorPos(&screen))
        return {};
    // Climbs from the innermost window outwards. A source that answers with an empty text does not
    // end the search, so a parent can still supply the hint.
    for (HWND window = WindowFromPoint(screen); window && belongsToThisProcess(window);
         window = GetParent(window)) {
        auto found = hintSources_.find(window);
        if (found != hintSources_.end()) {
            // Converted afresh from the screen point for each window, as every source expects its
            // own client coordinates.
            POINT client = screen;
            ScreenToClient(window, &client);
            std::string hint = found->second(client);
            if (!hint.empty())
                return getLongHint(hint);
        }
    }
    return {};
}

void TApplication::idle()
{
    if (onIdle)
        guarded(onIdle);
}

void TApplication::followPointer(const MSG& msg)
{
    bool leave = msg.message == WM_MOUSELEAVE || msg.message == WM_NCMOUSELEAVE;
    if (leave) {
        // A leave that a newer tracking has replaced says nothing.
        if (msg.hwnd != tracked_)
            return;
        tracked_ = nullptr;
    } else if (msg.hwnd != tracked_) {
        // Tracking is one-shot and belongs to one window, so it is requested anew whenever the
        // pointer enters another. If the request fails, tracked_ stays as it was and the next
        // mouse message tries again.
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, msg.hwnd, 0};
        if (msg.message == WM_NCMOUSEMOVE)
            track.dwFlags |= TME_NONCLIENT;
        if (TrackMouseEvent(&track))
            tracked_ = msg.hwnd;
        armToolTip(msg.hwnd);
    }
    guarded([this] {
        if (!menuActive_)
            setHint(hintUnderPointer());
    });
}

void TApplication::setToolTip(HWND control, const std::string& text) { toolTips_[control] = text; }

void TApplication::removeToolTip(HWND control)
{
    toolTips_.erase(control);
    if (control == armed_)
        armToolTip(nullptr);
}

HWND TApplication::toolTipWindow()
{
    // The tip window is owned by the main window and dies with it, which leaves a stale handle
    // here.
    if (toolTip_ && !IsWindow(toolTip_))
        toolTip_ = nullptr;
    if (!toolTip_ && IsWindow(mainWindow)) {
        toolTip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mainWindow, nullptr, instance_,
                                   nullptr);
    }
    return toolTip_;
}

void TApplication::armToolTip(HWND control)
{
    auto found = toolTips_.find(control);
    // Nothing to do when the control is armed already, or when it has no tip and none is armed.
    // Moving across controls without tips thus never creates the tip window.
    if (control == armed_ || (found == toolTips_.end() && !armed_))
        return;
    HWND tip = toolTipWindow();
    if (!tip)
        return;
    TOOLINFOA info = {};
    info.cbSize = sizeof info;
    if (armed_) {
        // A tool is identified by the pair hwnd and uId, so these must match the values given when
        // it was added.
        info.hwnd = GetParent(armed_);
        info.uId = reinterpret_cast<UINT_PTR>(armed_);
        SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        armed_ = nullptr;
    }
    if (found == toolTips_.end())
        return;
    // Added before the mouse message is dispatched, so the tool's subclass sees it.
    armedText_ = found->second;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = GetParent(control);
    info.uId = reinterpret_cast<UINT_PTR>(control);
    // Points into a member, so the text stays in place even if the map entry is replaced.
    info.lpszText = const_cast<char*>(armedText_.c_str());
    if (SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)))
        armed_ = control;
}

void TApplication::handleException(const std::exception& failure)
{
    if (dynamic_cast<const EAbort*>(&failure))
        return;
    showException(failure.what());
}

void TApplication::showException(const std::string& message)
{
    std::string text = message;
    // Compares character codes: "Not found" and "code 5" get a full stop, while a text ending in
    // ")", "!" or "." is left alone.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    MessageBoxA(mainWindow, text.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::run()
{
    MSG msg;
    // The window is tested before waiting, so the loop ends with the main window even if no
    // WM_QUIT was posted. GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the loop
    // too.
    while (IsWindow(mainWindow) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if ((msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE || msg.message == WM_MOUSELEAVE ||
             msg.message == WM_NCMOUSELEAVE) &&
            msg.hwnd)
            followPointer(msg);
        if (msg.message == WM_MOUSEWHEEL && !(GetWindowLongA(msg.hwnd, GWL_STYLE) & WS_VSCROLL)) {
            // A single-line field keeps the wheel to itself: it belongs to the nearest
            // window around it that scrolls.
            for (HWND around = GetParent(msg.hwnd); around; around = GetParent(around)) {
                if (GetWindowLongA(around, GWL_STYLE) & WS_VSCROLL) {
                    msg.hwnd = around;
                    break;
                }
            }
        }
        // Comes before the Tab handling and dispatch, so a keystroke used as a shortcut does not
        // also reach the focused field.
        if (accelerators && IsWindow(mainWindow) && TranslateAcceleratorA(mainWindow, accelerators, &msg))
            continue;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && IsChild(mainWindow, msg.hwnd)) {
            // Tab and Shift+Tab move between the edit fields, as in a dialog.
            bool back = GetKeyState(VK_SHIFT) < 0;
            if (HWND next = GetNextDlgTabItem(mainWindow, msg.hwnd, back)) {
                SetFocus(next);
                if (onTabFocus)
                    guarded([&] { onTabFocus(next); });
            }
            // Skipping TranslateMessage means that this key press produces no tab character.
            continue;
        }
        // A tab character can still come from another key, such as Ctrl+I, and is dropped here.
        if (msg.message == WM_CHAR && msg.wParam == '\t' && IsChild(mainWindow, msg.hwnd))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        MSG next;
        // PM_NOREMOVE leaves a waiting message in the queue for GetMessageA.
        if (!PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE))
            idle();
    }
}

void guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& failure) {
        Application.handleException(failure);
    } catch (...) {
        Application.showException("Unknown failure");
    }
}

std::string getShortHint(const std::string& hint)
{
    // "Open|Opens a file" gives "Open" here and "Opens a file" from getLongHint.
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string getLongHint(const std::string& hint)
{
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

void showMessage(const std::string& text)
{
    MessageBoxA(Application.mainWindow, text.c_str(), Application.title.c_str(), MB_OK);
}

bool confirmYesNo(const std::string& text)
{
    return MessageBoxA(Application.mainWindow, text.c_str(), "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::string systemErrorText(DWORD code)
{
    char* buffer = nullptr;
    // With IGNORE_INSERTS, placeholders such as %1 stay in the text instead of asking for
    // arguments. The system allocates the buffer, hence the LocalFree below.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text(buffer ? buffer : "", buffer ? n : 0);
    if (buffer)
        LocalFree(buffer);
    // "Access is denied." with its line break becomes "Access is denied", and showException adds
    // the stop again. An unknown code leaves the text empty and falls through to the numbered
    // message.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "System error, code " + std::to_string(code);
    return text;
}

}  // namespace forms
