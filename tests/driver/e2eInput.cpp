// Real keyboard and mouse input (SendInput) to another process's window. Input goes to
// the window that has the focus on the one desktop, so tests using it run one at a time.
#include "e2eDriver.h"
#include "e2eInternal.h"

namespace e2e {

namespace {

// Both conditions are needed: a thread keeps its own focus window even while another program is in
// the foreground, and real input would then go elsewhere.
bool hasFocus(DWORD thread, HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && info.hwndFocus == window && GetForegroundWindow() == GetAncestor(window, GA_ROOT);
}

void sendInputs(std::vector<INPUT>& inputs)
{
    // One call for the whole batch keeps other input from slipping in between its events.
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        throw std::runtime_error("SendInput sent " + std::to_string(sent) + " of " + std::to_string(inputs.size()) +
                                 " events: " + detail::lastErrorText());
}

INPUT keyInput(WORD virtualKey, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// The position stays zero and unused without a move flag, so a button event acts wherever the
// pointer is.
INPUT mouseInput(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

void focusWindow(HWND window, DWORD timeoutMs)
{
    // AttachThreadInput needs a message queue on this thread too; any user32 call on
    // messages makes one.
    MSG unused;
    PeekMessageA(&unused, nullptr, 0, 0, PM_NOREMOVE);
    HWND top = GetAncestor(window, GA_ROOT);
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    DWORD self = GetCurrentThreadId();
    waitUntil(
        [&] {
            if (hasFocus(thread, window))
                return true;
            // SetFocus works only on windows of the caller's own input queue, so the two threads
            // share one for a moment. If attaching fails, the next poll tries again.
            bool attached = AttachThreadInput(self, thread, TRUE) != FALSE;
            SetForegroundWindow(top);
            SetActiveWindow(top);
            SetFocus(window);
            // Detached in the same poll, so the threads are not left tied together between tries
            // or after a time-out.
            if (attached)
                AttachThreadInput(self, thread, FALSE);
            return hasFocus(thread, window);
        },
        "the keyboard focus on " + detail::describeWindow(window), timeoutMs);
}

void pressKey(HWND window, WORD virtualKey, const std::vector<WORD>& modifiers)
{
    focusWindow(window);
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers)
        inputs.push_back(keyInput(modifier, false));
    inputs.push_back(keyInput(virtualKey, false));
    inputs.push_back(keyInput(virtualKey, true));
    // Modifiers are released in reverse: Ctrl+Shift+S sends Ctrl, Shift and S down, then S, Shift
    // and Ctrl up. No key stays held for the next input.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        inputs.push_back(keyInput(*it, true));
    sendInputs(inputs);
}

void typeKeys(HWND window, const std::string& text)
{
    for (char c : text) {
        // The low byte is the key, the high byte the modifiers. On a US layout "A" gives 0x0141:
        // key 0x41 with bit 1, Shift.
        SHORT scan = VkKeyScanA(c);
        if (scan == -1)
            throw std::runtime_error(std::string("no key types the character \"") + c + "\"");
        std::vector<WORD> modifiers;
        if (HIBYTE(scan) & 1)
            modifiers.push_back(VK_SHIFT);
        if (HIBYTE(scan) & 2)
            modifiers.push_back(VK_CONTROL);
        if (HIBYTE(scan) & 4)
            modifiers.push_back(VK_MENU);
        // Characters are sent one by one, so those before an untypable one have already arrived
        // when the exception comes.
        pressKey(window, LOBYTE(scan), modifiers);
    }
}

void clickAt(HWND window, int x, int y)
{
    HWND top = GetAncestor(window, GA_ROOT);
    // The focus goes to the top-level window only; what the click does to a control's focus is
    // left to the program.
    focusWindow(top);
    POINT point = {x, y};
    if (!ClientToScreen(window, &point))
        throw std::runtime_error("ClientToScreen failed for " + detail::describeWindow(window));
    if (!SetCursorPos(point.x, point.y))
        throw std::runtime_error("SetCursorPos failed: " + detail::lastErrorText());
    // The button events carry no position, so the pointer must have arrived first. A point off the
    // screen is clipped by the system and ends in this time-out.
    waitUntil(
        [&] {
            POINT now = {};
            return GetCursorPos(&now) && now.x == point.x && now.y == point.y;
        },
        "the mouse pointer at " + std::to_string(point.x) + "," + std::to_string(point.y), 2000);
    std::vector<INPUT> inputs = {mouseInput(MOUSEEVENTF_LEFTDOWN), mouseInput(MOUSEEVENTF_LEFTUP)};
    sendInputs(inputs);
}

}  // namespace e2e
