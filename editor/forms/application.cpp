#include "application.h"

#include <vector>

namespace forms {

TApplication Application;

namespace {

const UINT kIdleIntervalMs = 100;

void CALLBACK idleTimerProc(HWND, UINT, UINT_PTR, DWORD) {}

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
    setHintSource(window, [hint](POINT) { return hint; });
}

void TApplication::removeHintSource(HWND window) { hintSources_.erase(window); }

std::string TApplication::hintUnderPointer() const
{
    POINT screen;
    if (!GetCursorPos(&screen))
        return {};
    for (HWND window = WindowFromPoint(screen); window && belongsToThisProcess(window);
         window = GetParent(window)) {
        auto found = hintSources_.find(window);
        if (found != hintSources_.end()) {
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
    guarded([this] {
        if (!menuActive_)
            setHint(hintUnderPointer());
        if (onIdle)
            onIdle();
    });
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
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    MessageBoxA(mainWindow, text.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::run()
{
    // A thread timer keeps idle work (hints, the enabling of the edit actions) going
    // while no other message arrives.
    UINT_PTR idleTimer = SetTimer(nullptr, 0, kIdleIntervalMs, idleTimerProc);
    MSG msg;
    while (IsWindow(mainWindow) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (accelerators && IsWindow(mainWindow) && TranslateAcceleratorA(mainWindow, accelerators, &msg))
            continue;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && IsChild(mainWindow, msg.hwnd)) {
            // Tab and Shift+Tab move between the edit fields, as in a dialog.
            bool back = GetKeyState(VK_SHIFT) < 0;
            if (HWND next = GetNextDlgTabItem(mainWindow, msg.hwnd, back))
                SetFocus(next);
            continue;
        }
        if (msg.message == WM_CHAR && msg.wParam == '\t' && IsChild(mainWindow, msg.hwnd))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        MSG next;
        if (msg.message == WM_TIMER || !PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE))
            idle();
    }
    if (idleTimer)
        KillTimer(nullptr, idleTimer);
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
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text(buffer ? buffer : "", buffer ? n : 0);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "System error, code " + std::to_string(code);
    return text;
}

}  // namespace forms
