/*
 * Wraps Win32 windows and common controls in a small set of classes and creation functions. Forms
 * and frames share ownerWindowProc, which ties a window to its C++ object through the window's
 * user data and sends each message to the virtual handleMessage under guarded. Panels use the same
 * user data slot for their scrolling state instead, and pass the notifications of their children
 * up to their parent. Edit fields can be subclassed with a key filter. Menu and tool bar are built
 * from actions and carry the actions' command ids.
 */
#include "controls.h"

#include "application.h"

#include <stdexcept>
#include <unordered_map>

namespace forms {

namespace {

const char kPanelClass[] = "TPanel";

void registerClass(const char* className, WNDPROC proc, HICON icon = nullptr)
{
    WNDCLASSA cls = {};
    // A class is registered once; for a later window of the same class the first procedure and
    // icon stay in force.
    if (GetClassInfoA(Application.instance(), className, &cls))
        return;
    cls.lpfnWndProc = proc;
    cls.hInstance = Application.instance();
    cls.hIcon = icon;
    cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A system colour serves as a class brush when its index is raised by one.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = className;
    if (!RegisterClassA(&cls))
        throw std::runtime_error(std::string("Cannot register window class ") + className);
}

// The scrolling state of a panel, hung off its window from the first setPanelContent.
struct PanelScroll {
    // Height in pixels of all that can be scrolled; line is the step of one arrow click.
    int content = 0;
    int line = 1;
    int wheelRest = 0;   // wheel movement short of one notch
};

// The bevel is drawn inside the client area as two edges of one pixel each, so the content has to
// keep clear of them.
const int kPanelBevel = 2;

SCROLLINFO scrollInfo(UINT mask)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = mask;
    return info;
}

// Null for a panel that has had no setPanelContent; such a panel does not scroll.
PanelScroll* panelScroll(HWND panel) { return reinterpret_cast<PanelScroll*>(GetWindowLongPtrA(panel, GWLP_USERDATA)); }

// The part of the client area inside the bevels: what scrolls.
RECT panelInside(HWND panel)
{
    RECT r;
    GetClientRect(panel, &r);
    InflateRect(&r, -kPanelBevel, -kPanelBevel);
    return r;
}

int panelPage(HWND panel)
{
    RECT r;
    GetClientRect(panel, &r);
    // A client rectangle starts at 0, so its bottom is its height.
    return r.bottom;
}

int panelOffset(HWND panel)
{
    // The scroll bar itself holds the offset; there is no second copy to keep in step. Without a
    // bar the offset is 0.
    SCROLLINFO info = scrollInfo(SIF_POS);
    return GetScrollInfo(panel, SB_VERT, &info) ? info.nPos : 0;
}

void scrollPanelTo(HWND panel, int offset)
{
    const PanelScroll* state = panelScroll(panel);
    // The largest offset shows the end of the content at the panel's lower edge. The upper limit
    // is applied before the lower one, so content shorter than the page ends at 0: 100 of content
    // on a page of 300 gives most = -200, which is then raised to 0.
    int most = state ? state->content - panelPage(panel) : 0;
    if (offset > most)
        offset = most;
    if (offset < 0)
        offset = 0;
    int old = panelOffset(panel);
    if (offset == old)
        return;
    SCROLLINFO info = scrollInfo(SIF_POS);
    info.nPos = offset;
    SetScrollInfo(panel, SB_VERT, &info, TRUE);
    RECT inside = panelInside(panel);
    // Moves the child windows along with the pixels. From offset 0 to 42 the distance is -42, so
    // the rows go up. The clip rectangle keeps the bevels from being dragged along.
    ScrollWindowEx(panel, 0, old - offset, nullptr, &inside, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void panelVScroll(HWND panel, int code)
{
    const PanelScroll* state = panelScroll(panel);
    if (!state)
        return;
    int offset = panelOffset(panel), page = panelPage(panel);
    switch (code) {
    case SB_LINEUP: offset -= state->line; break;
    case SB_LINEDOWN: offset += state->line; break;
    case SB_PAGEUP: offset -= page; break;
    case SB_PAGEDOWN: offset += page; break;
    case SB_TOP: offset = 0; break;
    // Beyond the last valid offset on purpose; scrollPanelTo cuts it back.
    case SB_BOTTOM: offset = state->content; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message itself carries just 16 bits of the thumb position; the scroll info gives all
        // 32.
        SCROLLINFO info = scrollInfo(SIF_TRACKPOS);
        GetScrollInfo(panel, SB_VERT, &info);
        offset = info.nTrackPos;
        break;
    }
    // Other codes, such as the end of a scroll, move nothing.
    default: return;
    }
    scrollPanelTo(panel, offset);
}

void panelWheel(HWND panel, int delta)
{
    PanelScroll* state = panelScroll(panel);
    if (!state)
        return;
    // Stays 3 if the system setting can't be read.
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    state->wheelRest += delta;
    // Fine wheels send parts of a notch, which add up: with 120 to a notch, two movements of 80
    // give first 0 notches, then 1 with 40 left over. Division rounds towards zero, so it works
    // alike in both directions.
    int notches = state->wheelRest / WHEEL_DELTA;
    state->wheelRest -= notches * WHEEL_DELTA;
    // A positive movement scrolls up. One notch at 3 lines of 21 pixels changes the offset by 63.
    if (notches != 0)
        scrollPanelTo(panel, panelOffset(panel) - notches * static_cast<int>(lines) * state->line);
}

LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL:
        panelVScroll(window, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // Taken here in any case: the parent hands its wheel to the panel.
        panelWheel(window, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_NCDESTROY:
        // The last message of the window: the state from setPanelContent is freed here, and the
        // slot is cleared so that nothing reads it afterwards.
        delete panelScroll(window);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT r;
        GetClientRect(window, &r);
        DrawEdge(dc, &r, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
        // Controls notify their direct parent, which is the panel. The form's answer has to go
        // back to the control, so the message is sent on, not posted.
        return SendMessageA(GetParent(window), message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

struct KeyFilter {
    // The field's own procedure, to which everything that is not swallowed goes on.
    WNDPROC previous;
    std::function<void(char&)> onKeyPress;
};

// The filters by edit field. Kept here rather than as window properties: a property is a
// round trip to the window server on every message of the field.
std::unordered_map<HWND, std::unique_ptr<KeyFilter>>& keyFilters()
{
    static std::unordered_map<HWND, std::unique_ptr<KeyFilter>> filters;
    return filters;
}

LRESULT CALLBACK keyFilterProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Throws if the field has no entry, so the entry must exist for as long as this procedure is
    // installed.
    KeyFilter* filter = keyFilters().at(edit).get();
    WNDPROC previous = filter->previous;
    if (message == WM_CHAR && filter->onKeyPress) {
        // The handler gets the key by reference: it can replace the character, or set it to '\0'
        // to swallow it.
        char key = static_cast<char>(wParam);
        guarded([&] { filter->onKeyPress(key); });
        if (key == '\0')
            return 0;
        // Through unsigned char, since a character above 127 may be negative as a char and would
        // be widened to a wrong code.
        wParam = static_cast<unsigned char>(key);
    } else if (message == WM_NCDESTROY) {
        // The field is going away: its own procedure is put back and the filter freed. The call
        // below uses the local copy of the pointer, because the filter no longer exists by then.
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        keyFilters().erase(edit);
    }
    return CallWindowProcA(previous, edit, message, wParam, lParam);
}

// The window procedure of an object that owns its window: the object comes in as the
// create parameter and hangs off the window from WM_NCCREATE to WM_NCDESTROY, where its
// handle is cleared. A handler that fails has been shown by guarded; its message goes
// to DefWindowProcA.
template <class Owner>
LRESULT ownerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HWND Owner::*handle,
                        LRESULT (Owner::*handler)(UINT, WPARAM, LPARAM))
{
    if (message == WM_NCCREATE) {
        auto create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto owner = reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Reached by messages that come before WM_NCCREATE, and by those that come after a destructor
    // has detached its object.
    if (!owner)
        return DefWindowProcA(window, message, wParam, lParam);
    // Set before the handler runs, because handlers use the handle while CreateWindowExA has not
    // yet returned it.
    if (message == WM_NCCREATE)
        owner->*handle = window;
    LRESULT result = 0;
    // Cleared after the handler has returned; an exception caught by guarded skips that line and
    // leaves it true.
    bool failed = true;
    guarded([&] {
        result = (owner->*handler)(message, wParam, lParam);
        failed = false;
    });
    // The object is detached after its handler has seen the message. A null handle then tells the
    // destructor that the window is gone, so the object itself must still exist at this point.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        owner->*handle = nullptr;
    }
    return failed ? DefWindowProcA(window, message, wParam, lParam) : result;
}

}  // namespace

HFONT defaultFont()
{
    // Created at the first call and shared by all callers, who must not delete it. A negative
    // height asks for the character height of 11 pixels, without the internal leading.
    static TGdiObject<HFONT> font(CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                              DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif"));
    return font.get();
}

HWND createChild(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                 HWND parent, int id, DWORD exStyle)
{
    // For a child window the menu parameter carries the control id, which comes back in its
    // WM_COMMAND and WM_NOTIFY messages.
    HWND window = CreateWindowExA(exStyle, className, text, WS_CHILD | style, x, y, width, height, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Application.instance(), nullptr);
    if (!window)
        throw std::runtime_error(std::string("Cannot create control ") + className);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont()), FALSE);
    return window;
}

// ---- TTimer -------------------------------------------------------------------------------

TTimer::TTimer(HWND owner, UINT_PTR id, UINT intervalMs) : owner_(owner), id_(id), interval_(intervalMs) {}

// Stops the system timer, so no WM_TIMER is generated for a timer object that is gone.
TTimer::~TTimer() { setEnabled(false); }

void TTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    // Turning it off needs a live window: once the owner has been destroyed, the system has
    // removed its timers already.
    enabled_ = enabled;
    if (enabled)
        SetTimer(owner_, id_, interval_, nullptr);
    else if (IsWindow(owner_))
        KillTimer(owner_, id_);
}

// ---- TForm ----------------------------------------------------------------------------------

TForm::~TForm()
{
    // Timers go first, while the window they must be removed from still exists.
    timers_.clear();
    if (handle_ && IsWindow(handle_)) {
        // Detached before it is destroyed: the messages that DestroyWindow sends then go to
        // DefWindowProcA, not to an object whose derived part has already been torn down.
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

void TForm::createWindow(const char* className, const char* caption, DWORD style, DWORD exStyle, int width,
                         int height, HWND owner, HMENU menu, bool clientSize)
{
    registerClass(className, windowProc, LoadIconA(Application.instance(), "MAINICON"));
    // Width and height mean the inner area here, so the frame, the caption and, if there is one,
    // the menu bar are added.
    if (clientSize) {
        RECT r = {0, 0, width, height};
        AdjustWindowRectEx(&r, style, menu != nullptr, exStyle);
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    // The object travels as the create parameter, and ownerWindowProc picks it up in WM_NCCREATE.
    handle_ = CreateWindowExA(exStyle, className, caption, style, CW_USEDEFAULT, CW_USEDEFAULT, width, height, owner,
                              menu, Application.instance(), this);
    if (!handle_)
        throw std::runtime_error(std::string("Cannot create window ") + className);
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont()), FALSE);
}

LRESULT CALLBACK TForm::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ownerWindowProc(window, message, wParam, lParam, &TForm::handle_, &TForm::handleMessage);
}

LRESULT TForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        for (auto& timer : timers_) {
            if (timer->id() == wParam) {
                // The handler may release the timer: keep what is needed on the stack.
                TTimer* sender = timer.get();
                std::function<void(TTimer*)> handler = sender->onTimer;
                if (handler)
                    handler(sender);
                // Leaves the loop at once: the handler may have changed timers_, so the iteration
                // must not go on.
                return 0;
            }
        }
        return 0;
    case WM_CLOSE:
        // While modal, closing just ends the loop in showModal and the window stays. Otherwise
        // DefWindowProcA destroys it.
        if (modal_) {
            modal_ = false;
            return 0;
        }
        break;
    }
    return DefWindowProcA(handle_, message, wParam, lParam);
}

int TForm::fitHeight() const
{
    RECT r;
    GetClientRect(handle_, &r);
    // Answering with the present client height makes setAutoSize keep the size, short of the limit
    // set by the work area.
    return r.bottom;
}

void TForm::setAutoSize(bool on)
{
    if (!on || !handle_)
        return;
    RECT client, window, work;
    GetClientRect(handle_, &client);
    GetWindowRect(handle_, &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The frame's share stays as it is: a window of 400 with a client height of 350 that needs 450
    // becomes 400 + 450 - 350 = 500.
    int height = window.bottom - window.top + fitHeight() - client.bottom;
    int top = window.top;
    // A window that is too high gets the full height of the work area and moves to its top.
    if (height > work.bottom - work.top) {
        height = work.bottom - work.top;
        top = work.top;
    }
    // An unchanged size and place cause no call, and so no size messages.
    if (height != window.bottom - window.top || top != window.top)
        SetWindowPos(handle_, nullptr, window.left, top, window.right - window.left, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | (top == window.top ? SWP_NOMOVE : 0));
}

int TForm::height() const
{
    RECT r;
    GetWindowRect(handle_, &r);
    return r.bottom - r.top;
}

void TForm::setHeight(int height)
{
    RECT r;
    GetWindowRect(handle_, &r);
    SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::centre()
{
    RECT r, work;
    GetWindowRect(handle_, &r);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int width = r.right - r.left, height = r.bottom - r.top;
    // Centred on the whole screen, then kept out of a task bar at the left or top: on a screen of
    // 1080 a height of 1100 gives y = -10, which becomes the top of the work area.
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(handle_, nullptr, x < work.left ? work.left : x, y < work.top ? work.top : y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::show()
{
    if (!shown_) {
        // Set before onShow, so that a show from inside the handler does not run it a second time.
        shown_ = true;
        if (onShow)
            guarded(onShow);
        // After onShow, which may change the size (the main window gets its rows there).
        centre();
    }
    ShowWindow(handle_, SW_SHOW);
    UpdateWindow(handle_);
}

TTimer* TForm::createTimer(UINT intervalMs, std::function<void(TTimer*)> onTimer)
{
    // The form owns the timer. The list holds pointers, so the returned address stays valid while
    // the list grows, until releaseTimer or the form's end. Ids count up and are not reused.
    timers_.push_back(std::make_unique<TTimer>(handle_, nextTimerId_++, intervalMs));
    TTimer* timer = timers_.back().get();
    timer->onTimer = std::move(onTimer);
    timer->setEnabled(true);
    return timer;
}

void TForm::releaseTimer(TTimer* timer)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->get() == timer) {
            // Erasing runs the timer's destructor, which stops it; the caller's pointer is dead
            // afterwards. A timer that is not in the list is ignored.
            timers_.erase(it);
            return;
        }
    }
}

void TForm::showModal(HWND owner)
{
    modal_ = true;
    // Remembered so that an owner already disabled, for instance by an outer modal form, is not
    // enabled when this one closes.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    show();
    MSG msg;
    bool quit = false;
    // Ends when WM_CLOSE clears modal_ or the window is destroyed. These messages do not pass
    // through TApplication::run, so shortcuts and its Tab handling rest meanwhile.
    while (modal_ && IsWindow(handle_)) {
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    modal_ = false;
    // Enabled before this window is hidden; with the owner still disabled, the system would
    // activate some other window, perhaps of another program.
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (handle_)
        ShowWindow(handle_, SW_HIDE);
    if (owner)
        SetActiveWindow(owner);
    // This loop has consumed the WM_QUIT, so it is posted again for the loop outside, with the
    // same exit code.
    if (quit)
        PostQuitMessage(static_cast<int>(msg.wParam));
}

// ---- panel, label, memo ---------------------------------------------------------------------

HWND createPanel(HWND parent, int id, int x, int y, int width, int height)
{
    registerClass(kPanelClass, panelProc);
    // WS_EX_CONTROLPARENT lets the search for the next tab stop go into the panel's children.
    return createChild(kPanelClass, "", WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, parent, id,
                       WS_EX_CONTROLPARENT);
}

void setPanelContent(HWND panel, int contentHeight, int lineHeight)
{
    PanelScroll* state = panelScroll(panel);
    // Created at the first call and kept for later ones; the panel's WM_NCDESTROY frees it.
    if (!state) {
        state = new PanelScroll;
        SetWindowLongPtrA(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    state->content = contentHeight;
    // At least 1, so that the arrows and the wheel still move something.
    state->line = lineHeight > 0 ? lineHeight : 1;
    int page = panelPage(panel);
    bool scrolls = contentHeight > page;
    // Back into the range first, so that the children stand right when the bar goes.
    scrollPanelTo(panel, scrolls ? panelOffset(panel) : 0);
    SCROLLINFO info = scrollInfo(SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL);
    // The range is inclusive and the bar stops at nMax - nPage + 1. Content 630 on a page of 300
    // gives 629 - 300 + 1 = 330, the same limit that scrollPanelTo computes as 630 - 300.
    info.nMax = scrolls ? contentHeight - 1 : 0;
    info.nPage = scrolls ? static_cast<UINT>(page) : 0;
    SetScrollInfo(panel, SB_VERT, &info, TRUE);
    ShowScrollBar(panel, SB_VERT, scrolls);
}

int panelScrollOffset(HWND panel) { return panelOffset(panel); }

void scrollPanelIntoView(HWND panel, HWND window)
{
    HWND child = window;
    // Climbs to the direct child of the panel, so that for a field inside a row the whole row
    // comes into view. A window outside the panel ends at null and changes nothing.
    while (child && GetParent(child) != panel)
        child = GetParent(child);
    if (!child)
        return;
    RECT r;
    GetWindowRect(child, &r);
    // The two corners are turned from screen into client coordinates, which already include the
    // present scroll offset.
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
    RECT inside = panelInside(panel);
    int offset = panelOffset(panel);
    // Scrolls no further than needed: a top at -40 against an inner top of 2 lowers the offset by
    // 42. If both ends stick out, the top wins.
    if (r.top < inside.top)
        scrollPanelTo(panel, offset - (inside.top - r.top));
    else if (r.bottom > inside.bottom)
        scrollPanelTo(panel, offset + (r.bottom - inside.bottom));
}

HWND createLabel(HWND parent, int id, const char* text, int x, int y, int width, DWORD style)
{
    int height = 13;
    // Width 0 asks for a label as large as its text. The font has to be selected first, since a
    // fresh device context would measure with the system font.
    if (width == 0) {
        TWindowDC dc(parent);
        TSelection font(dc.get(), defaultFont());
        SIZE size = {};
        GetTextExtentPoint32A(dc.get(), text, lstrlenA(text), &size);
        width = size.cx;
        height = size.cy;
    } else if (style & SS_EDITCONTROL) {
        height = 26;   // two lines of word-wrapped text
    }
    return createChild("STATIC", text, WS_VISIBLE | SS_NOPREFIX | style, x, y, width, height, parent, id);
}

void TMemo::create(HWND parent, int id)
{
    // Without WS_VISIBLE the field starts hidden. ES_AUTOHSCROLL keeps long lines from being
    // wrapped.
    handle_ = createChild("EDIT", "", ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, 0, 0, 100, 40, parent, id);
    SendMessageA(handle_, EM_SETLIMITTEXT, 0, 0);   // no limit of its own
}

std::string windowText(HWND window)
{
    int n = GetWindowTextLengthA(window);
    // One more for the terminating zero. The reported length can be larger than the real one, so
    // the text is cut to the number of characters copied.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(window, &text[0], n + 1);
    text.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return text;
}

std::string TMemo::text() const { return windowText(handle_); }

void TMemo::setText(const std::string& text)
{
    if (!SetWindowTextA(handle_, text.c_str()))
        throw std::runtime_error("Text exceeds memo capacity");
}

// ---- image list and menu ----------------------------------------------------------------------

TImageList::~TImageList()
{
    if (list_)
        ImageList_Destroy(list_);
}

void TImageList::load(HINSTANCE instance, int bitmapId)
{
    TGdiObject<HBITMAP> strip(static_cast<HBITMAP>(
        LoadImageA(instance, MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!strip.get())
        throw std::runtime_error("Cannot load the action pictures");
    BITMAP info = {};
    GetObjectA(strip.get(), sizeof info, &info);
    // The strip holds pictures of 16 pixels side by side: a width of 160 makes 10 of them. An
    // action's imageIndex counts along it from 0.
    list_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, info.bmWidth / 16, 0);
    // Magenta pixels become transparent.
    ImageList_AddMasked(list_, strip.get(), RGB(255, 0, 255));
}

void TMainMenu::create(const TImageList& images)
{
    menu_ = CreateMenu();
    // Just the handle is kept, so the image list must outlive the menu. Call this before addPopup,
    // which needs both members.
    images_ = images.handle();
}

void TMainMenu::addPopup(const char* caption, const std::vector<TAction*>& actions)
{
    HMENU popup = CreatePopupMenu();
    for (TAction* action : actions) {
        // A null entry stands for a separator.
        if (!action) {
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string text = action->caption();
        std::string key = action->shortcut().text();
        // The tab puts the shortcut into the menu's right-hand column, as in "Open", tab,
        // "Ctrl+O".
        if (!key.empty())
            text += "\t" + key;
        UINT flags = MF_STRING | (action->enabled() ? MF_ENABLED : MF_GRAYED);
        AppendMenuA(popup, flags, static_cast<UINT_PTR>(action->id()), text.c_str());
        if (action->imageIndex() >= 0 && images_) {
            // Drawn on demand (measureItem, drawItem): a bitmap of its own would be opaque,
            // and Wine inverts a highlighted item's bitmap.
            MENUITEMINFOA item = {};
            item.cbSize = sizeof item;
            item.fMask = MIIM_BITMAP | MIIM_DATA;
            item.hbmpItem = HBMMENU_CALLBACK;
            // drawItem gets this number back as itemData and uses it as the picture's index.
            item.dwItemData = static_cast<ULONG_PTR>(action->imageIndex());
            SetMenuItemInfoA(popup, static_cast<UINT>(action->id()), FALSE, &item);
        }
    }
    AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), caption);
}

bool TMainMenu::measureItem(MEASUREITEMSTRUCT& item) const
{
    // False tells the caller that the item is not one of this menu's pictures.
    if (item.CtlType != ODT_MENU || !images_)
        return false;
    SIZE size = menuPictureSize();
    item.itemWidth = static_cast<UINT>(size.cx);
    item.itemHeight = static_cast<UINT>(size.cy);
    return true;
}

bool TMainMenu::drawItem(const DRAWITEMSTRUCT& item) const
{
    if (item.CtlType != ODT_MENU || !images_)
        return false;
    drawMenuPicture(item.hDC, item.rcItem, images_, static_cast<int>(item.itemData));
    return true;
}

namespace {
const int kMenuPictureSide = 16;
const int kMenuPictureGap = 4;   // between the picture and the caption
}  // namespace

SIZE menuPictureSize() { return {kMenuPictureSide + kMenuPictureGap, kMenuPictureSide}; }

void drawMenuPicture(HDC dc, const RECT& area, HIMAGELIST images, int index)
{
    // Centred in height: in an area 20 pixels high the picture starts 2 below the top.
    int top = area.top + (area.bottom - area.top - kMenuPictureSide) / 2;
    ImageList_Draw(images, index, dc, area.left, top, ILD_TRANSPARENT);
}

// ---- tool bar ------------------------------------------------------------------------------------

void TToolBar::create(HWND parent, int id, int height, const TImageList& images, const std::vector<Button>& buttons)
{
    height_ = height;
    // Kept in the same order as the control's buttons, separators included, because hintAt uses
    // the control's index to look things up here.
    buttons_ = buttons;
    handle_ = createChild(TOOLBARCLASSNAMEA, "",
                          WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE |
                              CCS_NOPARENTALIGN | CCS_NODIVIDER,
                          0, 0, 400, height, parent, id);
    // The control must know the structure's size before any button is added.
    SendMessageA(handle_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(handle_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.handle()));
    SendMessageA(handle_, TB_SETBITMAPSIZE, 0, MAKELONG(16, 16));
    SendMessageA(handle_, TB_SETBUTTONSIZE, 0, MAKELONG(23, 22));
    std::vector<TBBUTTON> items;
    for (const Button& button : buttons) {
        TBBUTTON item = {};
        if (button.action) {
            item.iBitmap = button.action->imageIndex();
            item.idCommand = button.action->id();
            item.fsState = button.action->enabled() ? TBSTATE_ENABLED : 0;
            item.fsStyle = BTNS_BUTTON;
        } else {
            item.iBitmap = 8;   // the separator's width
            item.fsStyle = BTNS_SEP;
        }
        item.iString = -1;
        items.push_back(item);
    }
    SendMessageA(handle_, TB_ADDBUTTONSA, items.size(), reinterpret_cast<LPARAM>(items.data()));
}

std::string TToolBar::toolTip(int commandId) const
{
    for (const Button& button : buttons_)
        if (button.action && button.action->id() == commandId)
            return button.showHint ? getShortHint(button.action->hint()) : std::string();
    return {};
}

std::string TToolBar::hintAt(POINT client) const
{
    // Negative when the point is on no button or on a separator; otherwise the index from 0.
    int index = static_cast<int>(SendMessageA(handle_, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&client)));
    if (index < 0 || index >= static_cast<int>(buttons_.size()) || !buttons_[static_cast<size_t>(index)].action)
        return {};
    return buttons_[static_cast<size_t>(index)].action->hint();
}

bool TToolBar::handleNotify(const NMHDR* header)
{
    // The tip asks in ANSI or in Unicode form, depending on the window that is notified, so both
    // are answered. idFrom is the command id of the button.
    if (header->code == TTN_GETDISPINFOA) {
        auto info = reinterpret_cast<NMTTDISPINFOA*>(const_cast<NMHDR*>(header));
        tipText_ = toolTip(static_cast<int>(header->idFrom));
        info->hinst = nullptr;
        // Cuts a long hint to the 79 characters that fit before the terminator.
        lstrcpynA(info->szText, tipText_.c_str(), sizeof info->szText);
        info->lpszText = info->szText;
        return true;
    }
    if (header->code == TTN_GETDISPINFOW) {
        auto info = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(header));
        tipText_ = toolTip(static_cast<int>(header->idFrom));
        info->hinst = nullptr;
        MultiByteToWideChar(CP_ACP, 0, tipText_.c_str(), -1, info->szText, 80);
        // A hint too long for the buffer is converted without a terminator, so one is set in the
        // last place.
        info->szText[79] = L'\0';
        info->lpszText = info->szText;
        return true;
    }
    return false;
}

// ---- status bar ----------------------------------------------------------------------------------

void TStatusBar::create(HWND parent, int id, int height, const std::vector<int>& fixedPanelWidths)
{
    height_ = height;
    handle_ = createChild(STATUSCLASSNAMEA, "", WS_VISIBLE | WS_CLIPSIBLINGS | CCS_NORESIZE | CCS_NOPARENTALIGN,
                          0, 0, 400, height, parent, id);
    std::vector<int> edges;
    int right = 0;
    for (int width : fixedPanelWidths)
        edges.push_back(right += width);
    edges.push_back(-1);   // to the right edge
    SendMessageA(handle_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void TStatusBar::setPanelText(int index, const std::string& text)
{
    SendMessageA(handle_, SB_SETTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
}

void TStatusBar::setSimplePanel(bool simple)
{
    // Simple mode shows one text in place of the panels.
    SendMessageA(handle_, SB_SIMPLE, simple, 0);
}

void TStatusBar::setSimpleText(const std::string& text)
{
    // This text is stored apart from those of the panels, which reappear unchanged when simple
    // mode ends.
    SendMessageA(handle_, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
}

// ---- frames ------------------------------------------------------------------------------------------

TFrame::~TFrame()
{
    // If the parent was destroyed first, WM_NCDESTROY has already cleared the handle and nothing
    // is left to do.
    if (handle_ && IsWindow(handle_)) {
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

void TFrame::createWindow(const char* className, HWND parent, int id, int x, int y, int width, int height,
                          DWORD style)
{
    registerClass(className, windowProc);
    // The frame's name is also its window text, so a name set before creation takes effect here
    // and a later one through setName.
    handle_ = CreateWindowExA(WS_EX_CONTROLPARENT, className, name_.c_str(), WS_CHILD | WS_CLIPSIBLINGS | style, x, y,
                              width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              Application.instance(), this);
    if (!handle_)
        throw std::runtime_error(std::string("Cannot create frame ") + className);
}

LRESULT CALLBACK TFrame::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ownerWindowProc(window, message, wParam, lParam, &TFrame::handle_, &TFrame::handleMessage);
}

LRESULT TFrame::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(handle_, message, wParam, lParam);
}

void TFrame::setName(const std::string& name)
{
    name_ = name;
    if (handle_)
        SetWindowTextA(handle_, name.c_str());
}

int TFrame::top() const
{
    RECT r;
    GetWindowRect(handle_, &r);
    // Relative to the parent's client area, scrolling included: a row placed at 42 in a panel
    // scrolled by 63 reports -21. setTop takes the same kind of value.
    MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
    return r.top;
}

int TFrame::left() const
{
    RECT r;
    GetWindowRect(handle_, &r);
    MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
    return r.left;
}

void TFrame::setTop(int top)
{
    SetWindowPos(handle_, nullptr, left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- edit filter, spin button, picture button ----------------------------------------------

void setKeyFilter(HWND edit, std::function<void(char& key)> onKeyPress)
{
    auto owned = std::make_unique<KeyFilter>(KeyFilter{nullptr, std::move(onKeyPress)});
    KeyFilter* filter = owned.get();
    // Entered before the procedure is installed, because keyFilterProc looks up the entry on its
    // first message. A second call for the same field would replace the entry and take the filter
    // itself as the previous procedure, so call it once per field.
    keyFilters()[edit] = std::move(owned);
    filter->previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(keyFilterProc)));
}

HWND createUpDown(HWND parent, int id, int x, int y, int width, int height, HWND buddy, int minimum, int maximum)
{
    // The control writes its position into the field as plain digits: 1200, without a thousands
    // separator.
    HWND upDown = createChild(UPDOWN_CLASSA, "",
                              WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, x, y, width,
                              height, parent, id);
    SendMessageA(upDown, UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
    SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    // Attaching may move the button next to its field: put it back where it belongs.
    SetWindowPos(upDown, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return upDown;
}

HWND createPictureButton(HWND parent, int id, int x, int y, int width, int height, HBITMAP picture)
{
    HWND button = createChild("BUTTON", "", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_BITMAP, x, y, width, height,
                              parent, id);
    // The button does not take over the bitmap: the caller keeps it alive while the button shows
    // it and deletes it afterwards.
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    return button;
}

}  // namespace forms
