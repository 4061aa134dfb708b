// Message boxes and the input box, shown for real on this thread while a helper thread
// finds them and works them through the end-to-end driver.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>

#include "cvUtils.h"
#include "e2eDriver.h"
#include "resource.h"

namespace {

const DWORD kWaitMs = 5000;

// Runs `show`, which opens modal UI on this thread and returns when it closes, while
// `drive` works that UI from a helper thread. Returns the helper's failure ("" when
// none); after a failure every dialog of the process is dismissed so that `show` returns.
std::string driveModal(const std::function<void()>& show, const std::function<void()>& drive)
{
    std::string failure;
    std::thread helper([&] {
        try {
            drive();
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown failure";
        }
        if (!failure.empty()) {
            for (HWND box : e2e::topWindows(GetCurrentProcessId(), "#32770")) {
                PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
        }
    });
    show();
    helper.join();
    return failure;
}

// Waits until the window's rectangle is centred on the work area (within the screen).
void expectCentredOnWorkArea(HWND window)
{
    RECT workArea{};
    ASSERT_TRUE(WorkAreaRect(workArea));
    RECT last{};
    bool centred = false;
    try {
        e2e::waitUntil(
            [&] {
                last = e2e::windowRect(window);
                const int left = workArea.left + (RectWidth(workArea) - RectWidth(last)) / 2;
                const int top = workArea.top + (RectHeight(workArea) - RectHeight(last)) / 2;
                return last.left == left && last.top == top;
            },
            "the box centred on the work area", 2000);
        centred = true;
    } catch (const e2e::E2EWaitError&) {
    }
    EXPECT_TRUE(centred) << "box at (" << last.left << "," << last.top << ") size " << RectWidth(last) << "x"
                         << RectHeight(last) << ", work area " << RectWidth(workArea) << "x" << RectHeight(workArea);
}

// A visible top-level window in the screen's upper left corner, destroyed at the end.
class CornerWindow {
public:
    CornerWindow()
        : window_(CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 240, 160, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr))
    {
    }
    CornerWindow(const CornerWindow&) = delete;
    CornerWindow& operator=(const CornerWindow&) = delete;
    ~CornerWindow() { DestroyWindow(window_); }
    HWND get() const { return window_; }

private:
    HWND window_;
};

// Keeps the unit settings that a test changes and puts them back.
class SettingsScope {
public:
    SettingsScope() : title_(MessageTitle), owner_(OwnerWindow), ok_(InputOkCaption), cancel_(InputCancelCaption) {}
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;
    ~SettingsScope()
    {
        MessageTitle = title_;
        OwnerWindow = owner_;
        InputOkCaption = ok_;
        InputCancelCaption = cancel_;
    }

private:
    std::string title_;
    HWND owner_;
    std::string ok_;
    std::string cancel_;
};

struct BoxCase {
    const char* title;                 // MessageTitle set before the box
    void (*show)(const std::string&);  // ShowErrorBox or ShowWarningBox
    const char* expectedTitle;
};

TEST(MessageBoxTest, ErrorAndWarningBoxesAreCentredAndTitled)
{
    SettingsScope settings;
    CornerWindow owner;
    OwnerWindow = owner.get();
    const BoxCase cases[] = {
        {"", ShowErrorBox, "Error"},
        {"", ShowWarningBox, "Warning"},
        {"Corvane Uninstaller", ShowErrorBox, "Corvane Uninstaller"},
        {"Corvane Uninstaller", ShowWarningBox, "Corvane Uninstaller"},
    };
    for (const BoxCase& c : cases) {
        MessageTitle = c.title;
        e2e::MessageBoxInfo box;
        HWND boxOwner = nullptr;
        std::string failure = driveModal([&] { c.show("Something went wrong."); },
                                         [&] {
                                             box = e2e::waitForMessageBox(GetCurrentProcessId(), kWaitMs);
                                             boxOwner = GetWindow(box.window, GW_OWNER);
                                             expectCentredOnWorkArea(box.window);
                                             e2e::answerMessageBox(box, IDOK);
                                         });
        ASSERT_EQ("", failure) << c.expectedTitle;
        EXPECT_EQ(c.expectedTitle, box.title);
        EXPECT_EQ("Something went wrong.", box.text);
        EXPECT_TRUE(box.hasIcon);
        EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
        EXPECT_EQ(owner.get(), boxOwner);
    }
}

TEST(MessageBoxTest, CentredBoxGivesTheButtonAndTheHookActsOnce)
{
    SettingsScope settings;
    int result = 0;
    std::string failure = driveModal(
        [&] { result = CentredMessageBox(nullptr, "Question", "Go on?", MB_YESNO | MB_ICONQUESTION); },
        [&] {
            e2e::MessageBoxInfo box = e2e::waitForMessageBox(GetCurrentProcessId(), kWaitMs);
            EXPECT_EQ("Question", box.title);
            EXPECT_EQ((std::vector<int>{IDYES, IDNO}), box.buttons);
            expectCentredOnWorkArea(box.window);
            e2e::answerMessageBox(box, IDNO);
        });
    ASSERT_EQ("", failure);
    EXPECT_EQ(IDNO, result);

    // The hook is gone with the box: a window activated now stays where it is.
    CornerWindow later;
    SetActiveWindow(later.get());
    RECT r = e2e::windowRect(later.get());
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
}

// ---- two threads opening centred boxes at once ----

// Test hooks that line the two threads up. Each is set before its thread opens its box,
// so it runs after that box's centring hook. Thread A's, when A's box is being created
// (before it is activated), lets thread B open its box and waits until B's box has been
// activated; thread B's reports that activation. Both centring hooks are then set at the
// same moment. The threads wait on events only, never on each other's windows.
struct TInterleaving {
    HHOOK hookA = nullptr;
    HHOOK hookB = nullptr;
    HANDLE startB = nullptr;
    HANDLE activatedB = nullptr;
    bool fired = false;
    bool sawB = false;
};
TInterleaving* interleaving = nullptr;

LRESULT CALLBACK letThreadBOpenItsBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && !interleaving->fired) {
        interleaving->fired = true;
        SetEvent(interleaving->startB);
        interleaving->sawB = WaitForSingleObject(interleaving->activatedB, kWaitMs) == WAIT_OBJECT_0;
    }
    return CallNextHookEx(interleaving->hookA, code, wParam, lParam);
}

LRESULT CALLBACK reportActivationOfB(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE)
        SetEvent(interleaving->activatedB);
    return CallNextHookEx(interleaving->hookB, code, wParam, lParam);
}

// True when a window that the calling thread activates stays in the screen's corner:
// no centring hook of this thread is left.
bool activatedWindowStaysInCorner()
{
    CornerWindow later;
    SetActiveWindow(later.get());
    RECT r = e2e::windowRect(later.get());
    return r.left == 0 && r.top == 0;
}

TEST(MessageBoxTest, TwoThreadsOpenCentredBoxesAtOnceAndNoHookIsLeft)
{
    TInterleaving state;
    state.startB = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    state.activatedB = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    interleaving = &state;
    int resultA = 0;
    int resultB = 0;
    bool cornerA = false;
    bool cornerB = false;
    std::thread threadA([&] {
        state.hookA = SetWindowsHookExA(WH_CBT, letThreadBOpenItsBox, nullptr, GetCurrentThreadId());
        resultA = CentredMessageBox(nullptr, "Box A", "From thread A", MB_OK);
        UnhookWindowsHookEx(state.hookA);
        cornerA = activatedWindowStaysInCorner();
    });
    std::thread threadB([&] {
        if (WaitForSingleObject(state.startB, kWaitMs) != WAIT_OBJECT_0)
            return;
        state.hookB = SetWindowsHookExA(WH_CBT, reportActivationOfB, nullptr, GetCurrentThreadId());
        resultB = CentredMessageBox(nullptr, "Box B", "From thread B", MB_OK);
        UnhookWindowsHookEx(state.hookB);
        cornerB = activatedWindowStaysInCorner();
    });
    std::string failure;
    try {
        for (const char* title : {"Box B", "Box A"}) {
            HWND window = e2e::waitForTopWindow(GetCurrentProcessId(), "#32770", title, kWaitMs);
            expectCentredOnWorkArea(window);
            e2e::answerMessageBox(e2e::readMessageBox(window), IDOK);
        }
    } catch (const std::exception& error) {
        failure = error.what();
        SetEvent(state.startB);
        for (HWND box : e2e::topWindows(GetCurrentProcessId(), "#32770"))
            PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    threadA.join();
    threadB.join();
    interleaving = nullptr;
    CloseHandle(state.startB);
    CloseHandle(state.activatedB);

    ASSERT_EQ("", failure);
    EXPECT_TRUE(state.sawB) << "thread B's box was activated while thread A's was being made";
    EXPECT_EQ(IDOK, resultA);
    EXPECT_EQ(IDOK, resultB);
    EXPECT_TRUE(cornerA) << "thread A's centring hook was left behind";
    EXPECT_TRUE(cornerB) << "thread B's centring hook was left behind";
}

TEST(CentreWindowTest, MovesAWindowToTheMiddleOfTheWorkArea)
{
    CornerWindow window;
    CentreWindow(window.get());
    expectCentredOnWorkArea(window.get());
    RECT r = e2e::windowRect(window.get());
    EXPECT_EQ(240, RectWidth(r));
    EXPECT_EQ(160, RectHeight(r));
}

TEST(CentringHookTest, CentresTheActivatedWindowAndPassesOtherNotificationsOn)
{
    // Wine centres message boxes on the work area by itself, so the hook's own work shows
    // on a window of ours handed to it directly.
    CornerWindow window;
    CentringHook(HCBT_MOVESIZE, reinterpret_cast<WPARAM>(window.get()), 0);
    CentringHook(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(window.get()), 0);
    RECT r = e2e::windowRect(window.get());
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    CentringHook(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(window.get()), 0);
    expectCentredOnWorkArea(window.get());
}

// ---- the input box ----

// What the helper saw of the input box.
struct SeenInputBox {
    std::string caption;
    std::string prompt;
    std::string value;
    std::string okCaption;
    std::string cancelCaption;
    DWORD selStart = 1;
    DWORD selEnd = 0;
    HFONT editFont = nullptr;
};

// Runs AskText while `answer` works the box (its dialog and value edit) from the helper.
bool askWhileDriving(HWND owner, std::string& value, SeenInputBox& seen,
                     const std::function<void(HWND dialog, HWND edit)>& answer)
{
    bool confirmed = false;
    std::string failure = driveModal([&] { confirmed = AskText(owner, "New folder", "Folder name:", value); },
                                     [&] {
                                         HWND dialog = e2e::waitForTopWindow(GetCurrentProcessId(), "#32770",
                                                                             "New folder", kWaitMs);
                                         HWND edit = e2e::child(dialog, IDC_INPUT_VALUE, kWaitMs);
                                         seen.caption = e2e::windowText(dialog);
                                         seen.prompt = e2e::windowText(e2e::child(dialog, IDC_INPUT_PROMPT));
                                         seen.value = e2e::windowText(edit);
                                         seen.okCaption = e2e::windowText(e2e::child(dialog, IDC_INPUT_OK));
                                         seen.cancelCaption = e2e::windowText(e2e::child(dialog, IDC_INPUT_CANCEL));
                                         SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&seen.selStart),
                                                      reinterpret_cast<LPARAM>(&seen.selEnd));
                                         seen.editFont = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
                                         answer(dialog, edit);
                                         e2e::waitForWindowGone(dialog, kWaitMs);
                                     });
    EXPECT_EQ("", failure);
    return confirmed;
}

TEST(AskTextTest, ShowsItsTextsAndReturnsTheTypedTextOnOk)
{
    SettingsScope settings;
    InputOkCaption = "&Create";
    InputCancelCaption = "&Stop";
    std::string value = "old name";
    SeenInputBox seen;
    bool confirmed = askWhileDriving(nullptr, value, seen, [](HWND dialog, HWND edit) {
        e2e::setText(edit, "new name");
        e2e::postCommand(dialog, IDC_INPUT_OK);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ("new name", value);
    EXPECT_EQ("New folder", seen.caption);
    EXPECT_EQ("Folder name:", seen.prompt);
    EXPECT_EQ("old name", seen.value);
    EXPECT_EQ(0u, seen.selStart);
    EXPECT_EQ(8u, seen.selEnd);
    EXPECT_EQ("&Create", seen.okCaption);
    EXPECT_EQ("&Stop", seen.cancelCaption);
}

TEST(AskTextTest, EnterConfirmsEscAndCancelKeepTheValue)
{
    struct Case {
        const char* what;
        std::function<void(HWND, HWND)> answer;
        bool confirmed;
        const char* value;
    };
    const Case cases[] = {
        {"Enter",
         [](HWND, HWND edit) {
             e2e::typeChars(edit, "!");
             PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
         },
         true, "start!"},
        {"Esc",
         [](HWND, HWND edit) {
             e2e::setText(edit, "typed");
             PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
         },
         false, "start"},
        {"Cancel button",
         [](HWND dialog, HWND edit) {
             e2e::setText(edit, "typed");
             e2e::clickButton(e2e::child(dialog, IDC_INPUT_CANCEL));
         },
         false, "start"},
    };
    for (const Case& c : cases) {
        std::string value = "start";
        SeenInputBox seen;
        EXPECT_EQ(c.confirmed, askWhileDriving(nullptr, value, seen, [&](HWND dialog, HWND edit) {
                      // Typed characters replace the selection, so put the caret at the end first.
                      SendMessageA(edit, EM_SETSEL, 5, 5);
                      c.answer(dialog, edit);
                  })) << c.what;
        EXPECT_EQ(c.value, value) << c.what;
    }
}

TEST(AskTextTest, KeepsAtMost1023CharactersAndTakesTheOwnersFont)
{
    CornerWindow owner;
    HFONT font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SendMessageA(owner.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    std::string value;
    SeenInputBox seen;
    const std::string longText(1500, 'x');
    bool confirmed = askWhileDriving(owner.get(), value, seen, [&](HWND dialog, HWND edit) {
        e2e::setText(edit, longText);
        e2e::postCommand(dialog, IDC_INPUT_OK);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(std::string(1023, 'x'), value);
    EXPECT_EQ(font, seen.editFont);
    DeleteObject(font);
}

}  // namespace
