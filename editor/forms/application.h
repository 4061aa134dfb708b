// The application object of the editor's small window layer: the title, the current
// hint and its event, the message loop, the default failure handler and the silent
// abort, and the message and confirmation boxes.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace forms {

// Ends the running operation without any message: the default handler shows nothing.
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("Operation aborted") {}
};

// Throws EAbort.
[[noreturn]] void Abort();

class TApplication {
public:
    TApplication() = default;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void initialize(HINSTANCE instance);
    HINSTANCE instance() const { return instance_; }

    std::string title;

    // The main window: the message loop ends when it is destroyed, and the boxes are
    // owned by it. Its accelerators are translated by the loop.
    HWND mainWindow = nullptr;
    HACCEL accelerators = nullptr;

    // The current hint: the long part of the hint of the control or menu item under the
    // pointer. onHint runs whenever it changes. The pointer is followed by the mouse
    // messages of the program's windows and the system's mouse-leave tracking, so nothing
    // runs while it is elsewhere.
    const std::string& hint() const { return hint_; }
    void setHint(const std::string& hint);
    std::function<void()> onHint;

    // A hint source answers the hint of a window for a point of its client area; the
    // window under the pointer, or the nearest parent with a source, gives the hint.
    void setHintSource(HWND window, std::function<std::string(POINT)> source);
    void setHint(HWND window, const std::string& hint);   // a fixed hint
    void removeHintSource(HWND window);
    // While a menu is open the menu gives the hint, not the pointer.
    void setMenuActive(bool active) { menuActive_ = active; }

    // Tool tips of single controls, shown by one tool tip window of the application. A
    // control joins that window only while the pointer is over it, so that many controls
    // cost nothing until they are pointed at.
    void setToolTip(HWND control, const std::string& text);
    void removeToolTip(HWND control);

    // Runs on idle: each time the message queue has emptied.
    std::function<void()> onIdle;
    // Runs after Tab or Shift+Tab has moved the focus to `window`.
    std::function<void(HWND window)> onTabFocus;

    // The default failure handler: an error box with a stop icon titled with the title;
    // a full stop is added when the message's last character comes after ".".
    // EAbort shows nothing.
    void handleException(const std::exception& failure);
    void showException(const std::string& message);

    // Runs the message loop until the main window has been destroyed.
    void run();

private:
    void idle();
    std::string hintUnderPointer() const;
    // A mouse message of one of the program's windows is about to be dispatched.
    void followPointer(const MSG& msg);
    void armToolTip(HWND control);
    HWND toolTipWindow();

    HINSTANCE instance_ = nullptr;
    std::string hint_;
    std::map<HWND, std::function<std::string(POINT)>> hintSources_;
    bool menuActive_ = false;
    HWND tracked_ = nullptr;   // the window whose mouse-leave is being tracked
    std::map<HWND, std::string> toolTips_;
    HWND toolTip_ = nullptr;   // the tool tip window
    HWND armed_ = nullptr;     // the control that is a tool of it now
    std::string armedText_;
};

extern TApplication Application;

// Runs `handler`, showing any failure through the default handler; nothing escapes.
// The window procedures of the forms and frames, the key filter and the application's
// events run their handlers through this. The panel's procedure runs none: it only
// scrolls, paints its bevels and passes its children's messages on to its parent, whose
// own procedure guards them.
void guarded(const std::function<void()>& handler);

// The short part of a hint (before "|") and the long part (after it; the whole hint
// when it has no "|").
std::string getShortHint(const std::string& hint);
std::string getLongHint(const std::string& hint);

// A plain box titled with the application's title, with an OK button.
void showMessage(const std::string& text);
// A confirmation box titled "Confirm" with a question icon and the buttons Yes and No;
// true when the answer was Yes.
bool confirmYesNo(const std::string& text);

// The system's error text for an error code, without trailing blanks, line breaks and
// full stops.
std::string systemErrorText(DWORD code);

}  // namespace forms
