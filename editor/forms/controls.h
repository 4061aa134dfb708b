// Windows and controls of the editor's window layer: forms with automatic height,
// panels, labels, edit fields, the spin button, the picture button, the hidden memo, the
// main menu, the tool bar with its image list, the status bar and timers.
#pragma once

#include "actions.h"
#include "owners.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

// The font of the editor's windows: "MS Sans Serif", height -11. Made once.
HFONT defaultFont();
// Creates a child window with the default font. Throws when it cannot be created.
HWND createChild(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                 HWND parent, int id, DWORD exStyle = 0);

// A timer owned by a form; ticks arrive on the message loop as onTimer(timer).
class TTimer {
public:
    TTimer(HWND owner, UINT_PTR id, UINT intervalMs);
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    ~TTimer();
    UINT_PTR id() const { return id_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::function<void(TTimer*)> onTimer;

private:
    HWND owner_;
    UINT_PTR id_;
    UINT interval_;
    bool enabled_ = false;
};

// A top-level window. Subclasses handle messages in handleMessage; failures inside are
// shown by the default handler and never leave the window procedure.
class TForm {
public:
    TForm() = default;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;
    virtual ~TForm();

    HWND handle() const { return handle_; }

    // Automatic sizing: turning it on fits the client height to the content (fitHeight)
    // at once; turning it off leaves the height as it is. The window never grows past
    // the height of the screen's work area: once it would, it takes that height at the
    // work area's top, and its content is left to scroll.
    void setAutoSize(bool on);
    int height() const;
    void setHeight(int height);

    // Shows the window: the first time onShow runs first, then the window is centred on
    // the screen.
    void show();
    std::function<void()> onShow;

    // Timers owned by the form. A timer may be released from inside its own tick.
    TTimer* createTimer(UINT intervalMs, std::function<void(TTimer*)> onTimer);
    void releaseTimer(TTimer* timer);

    // Runs the form modally over `owner` until it is closed.
    void showModal(HWND owner);

protected:
    // Registers the class (once) and creates the window; `clientWidth`/`clientHeight`
    // give the size of the client area when `clientSize` is set, else of the window.
    void createWindow(const char* className, const char* caption, DWORD style, DWORD exStyle, int width,
                      int height, HWND owner, HMENU menu, bool clientSize = false);
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The client height that fits the content; the default keeps the current one.
    virtual int fitHeight() const;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void centre();

    HWND handle_ = nullptr;
    bool shown_ = false;
    bool modal_ = false;
    UINT_PTR nextTimerId_ = 1;
    std::vector<std::unique_ptr<TTimer>> timers_;
};

// A panel: a child window that paints a raised inner and lowered outer bevel and passes
// commands and notifications of its children on to its parent.
HWND createPanel(HWND parent, int id, int x, int y, int width, int height);
// Vertical scrolling of a panel: when its content (the children, `contentHeight` pixels
// from its top) is taller than its client area, a scroll bar shows, and the bar, the
// mouse wheel and scrollPanelIntoView move all children by whole lines of `lineHeight`.
// A child at content position y then sits at y - panelScrollOffset on the panel. Call
// again whenever the content or the panel's height changes.
void setPanelContent(HWND panel, int contentHeight, int lineHeight);
int panelScrollOffset(HWND panel);
// Scrolls the panel until the child of the panel that holds `window` is wholly in view;
// nothing when it already is or when `window` is not on the panel.
void scrollPanelIntoView(HWND panel, HWND window);
// A label: a static text at a point, as wide as its text.
HWND createLabel(HWND parent, int id, const char* text, int x, int y, int width = 0, DWORD style = 0);

// The whole text of a window (of an edit field, say).
std::string windowText(HWND window);

// The hidden memo: the text buffer of a window.
class TMemo {
public:
    void create(HWND parent, int id);
    std::string text() const;
    void setText(const std::string& text);
    HWND handle() const { return handle_; }

private:
    HWND handle_ = nullptr;
};

// Owns an image list.
class TImageList {
public:
    TImageList() = default;
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;
    ~TImageList();
    // Loads a strip of 16 x 16 pictures from a bitmap resource; magenta is transparent.
    void load(HINSTANCE instance, int bitmapId);
    HIMAGELIST handle() const { return list_; }

private:
    HIMAGELIST list_ = nullptr;
};

// The main menu: popup menus of actions, with their captions, shortcuts, pictures and
// enabled states. The menu goes with the window that carries it (DestroyWindow destroys
// it). The pictures stay the image list's, which must outlive the menu; the menu's window
// draws them through measureItem and drawItem, on the item's own background.
class TMainMenu {
public:
    void create(const TImageList& images);
    void addPopup(const char* caption, const std::vector<TAction*>& actions);   // null = separator
    HMENU handle() const { return menu_; }
    // WM_MEASUREITEM and WM_DRAWITEM of the window that carries the menu; true when the
    // item was a picture of this menu.
    bool measureItem(MEASUREITEMSTRUCT& item) const;
    bool drawItem(const DRAWITEMSTRUCT& item) const;

private:
    HMENU menu_ = nullptr;
    HIMAGELIST images_ = nullptr;
};

// Draws picture `index` of `images` at the left of `area`, centred in its height, with
// the pixels that the picture leaves empty untouched.
void drawMenuPicture(HDC dc, const RECT& area, HIMAGELIST images, int index);
// The space a menu picture takes before its caption: the picture and a gap.
SIZE menuPictureSize();

// The tool bar: flat buttons of actions with pictures and tool tips, separators 8 wide.
class TToolBar {
public:
    struct Button {
        TAction* action;   // null = separator
        bool showHint = true;
    };
    void create(HWND parent, int id, int height, const TImageList& images, const std::vector<Button>& buttons);
    HWND handle() const { return handle_; }
    int height() const { return height_; }
    // The tool tip of a button: its action's short hint, or "" when it shows none.
    std::string toolTip(int commandId) const;
    // The hint of the button under a point of the tool bar ("" when none).
    std::string hintAt(POINT client) const;
    // Answers the tool tip requests; true when the notification was one of them.
    bool handleNotify(const NMHDR* header);

private:
    HWND handle_ = nullptr;
    int height_ = 0;
    std::vector<Button> buttons_;
    std::string tipText_;
};

// The status bar: panels of fixed widths, then one panel that runs to the bar's right
// edge, and the simple-panel mode.
class TStatusBar {
public:
    void create(HWND parent, int id, int height, const std::vector<int>& fixedPanelWidths);
    HWND handle() const { return handle_; }
    int height() const { return height_; }
    void setPanelText(int index, const std::string& text);
    void setSimplePanel(bool simple);
    void setSimpleText(const std::string& text);

private:
    HWND handle_ = nullptr;
    int height_ = 0;
};

// A frame: a child window holding a group of controls, with a component name that is
// also its window text (so that other programs can read it).
class TFrame {
public:
    TFrame() = default;
    TFrame(const TFrame&) = delete;
    TFrame& operator=(const TFrame&) = delete;
    virtual ~TFrame();

    HWND handle() const { return handle_; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name);
    int top() const;
    void setTop(int top);
    int left() const;

protected:
    // `style` adds to WS_CHILD | WS_CLIPSIBLINGS (WS_VISIBLE to show it at once).
    void createWindow(const char* className, HWND parent, int id, int x, int y, int width, int height,
                      DWORD style = 0);
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND handle_ = nullptr;
    std::string name_;
};

// Key filter of an edit field: onKeyPress sees each typed character and may set it to
// NUL, which drops the keystroke. Pasted or set text is not filtered.
void setKeyFilter(HWND edit, std::function<void(char& key)> onKeyPress);

// A spin button attached to an edit field: writes its position into the field as plain
// digits and starts from the number in it; arrow keys active, no wrap.
HWND createUpDown(HWND parent, int id, int x, int y, int width, int height, HWND buddy, int minimum,
                  int maximum);

// A button that shows a picture only.
HWND createPictureButton(HWND parent, int id, int x, int y, int width, int height, HBITMAP picture);

}  // namespace forms
