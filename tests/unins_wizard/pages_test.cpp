// The wizard pages in this process: ShowWizardPage runs a page of the program's own
// resources on this thread while a second thread works it through the end-to-end driver
// (real keys, posted clicks and commands), as the user would.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "Uninstall.h"
#include "UninstallPages.h"
#include "UninstallTexts.h"
#include "cvRegIni.h"
#include "cvUtils.h"
#include "e2eDriver.h"
#include "wizardTestLog.h"

using namespace wizardtest;

#ifndef PBM_GETBARCOLOR
#define PBM_GETBARCOLOR (WM_USER + 15)  // the bar colour that PBM_SETBARCOLOR set
#endif

namespace {

// The standard log in a folder of its own, named by LogFileName while the test runs.
class TPageLog {
public:
    TPageLog() : folder_("unins-pages")
    {
        static int serial = 0;
        path_ = folder_ / ("install" + std::to_string(++serial) + ".log");
        e2e::writeFile(path_, StandardLog("PageTestProduct"));
        LogFileName = path_;
        UninstallKey = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PageTestProduct";
    }
    ~TPageLog()
    {
        DestroyPreviousPage();
        DropCachedIni(path_);
        LogFileName.clear();
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return folder_ / name; }

private:
    e2e::TempFolder folder_;
    std::string path_;
};

// Runs `drive` on a second thread once the page with that caption is visible; the
// thread's failure (a wait that timed out) comes back as text.
class TPageDriver {
public:
    TPageDriver(const char* caption, std::function<void(HWND)> drive)
        : thread_([this, caption, drive] {
              try {
                  HWND page = e2e::waitForTopWindow(GetCurrentProcessId(), "#32770", caption);
                  // Keys count once the page's own loop runs, right after it became
                  // PrevPageWnd; while it is being shown they pass by the dialog manager.
                  e2e::waitUntil([&] { return PrevPageWnd == page; }, "the page's loop");
                  drive(page);
              } catch (const std::exception& error) {
                  failure_ = error.what();
                  // Ends the page, so that the test thread does not wait for ever.
                  PageResult = PageCancel;
              }
          })
    {
    }
    ~TPageDriver()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // Waits for the driving thread; its failure, "" when it did all it had to.
    std::string Finish()
    {
        thread_.join();
        return failure_;
    }

private:
    std::string failure_;
    std::thread thread_;
};

// Keys are pressed for real, with the focus on the page's control `id`: Wine's dialog
// manager takes Esc and Enter from the keyboard only, not from a posted WM_KEYDOWN.
void PressKey(HWND page, WORD key, int id = 102) { e2e::pressKey(e2e::child(page, id), key); }

// Ways of leaving a page, and the result each gives.
struct TLeave {
    const char* name;
    std::function<void(HWND)> act;
    int32_t result;
};

const TLeave kLeaves[] = {
    {"Esc", [](HWND page) { PressKey(page, VK_ESCAPE); }, PageCancel},
    {"close box", [](HWND page) { PostMessageA(page, WM_SYSCOMMAND, SC_CLOSE, 0); }, PageCancel},
    {"Cancel", [](HWND page) { e2e::clickButton(e2e::child(page, 103)); }, PageCancel},
    {"Back", [](HWND page) { e2e::clickButton(e2e::child(page, 101)); }, PageBack},
    {"Next", [](HWND page) { e2e::clickButton(e2e::child(page, 102)); }, PageNext},
    {"Enter", [](HWND page) { PressKey(page, VK_RETURN); }, PageNext},
};

class WizardPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitCommonControls();
        MainWnd = nullptr;
        OwnerWindow = nullptr;
        RunMode = ModeUninstall;
    }
};

TEST_F(WizardPageTest, ConfirmationPagesEndWithTheirButtonsKeysAndCloseBox)
{
    TPageLog log;
    for (const char* name : {"DLG_BEFOREUNINSTALL", "DLG_BEFOREREPAIR"}) {
        const char* caption = std::string(name) == "DLG_BEFOREUNINSTALL" ? kBeforeUninstallCaption : kBeforeRepairCaption;
        for (const TLeave& leave : kLeaves) {
            TPageDriver driver(caption, leave.act);
            EXPECT_EQ(leave.result, ShowWizardPage(name)) << name << ", " << leave.name;
            EXPECT_EQ("", driver.Finish());
            EXPECT_EQ(PageWnd, PrevPageWnd) << "the page stays until the next one is visible";
            EXPECT_TRUE(IsWindowVisible(PrevPageWnd));
            EXPECT_EQ(nullptr, OwnerWindow) << "the owner of boxes is restored";
            DestroyPreviousPage();  // the next driver must not find this page
        }
    }
}

TEST_F(WizardPageTest, FinalPageHasOneButtonAndEveryWayOutEndsIt)
{
    TPageLog log;
    std::vector<int> buttons;
    RECT nextRect = {};
    TPageDriver looker(kFinishedCaption, [&](HWND page) {
        for (HWND button : e2e::childrenOfClass(page, "Button"))
            buttons.push_back(GetDlgCtrlID(button));
        nextRect = e2e::windowRect(e2e::child(page, 102));
        RECT cancelPlace = {277, 202, 277 + 50, 202 + 15};
        MapDialogRect(page, &cancelPlace);
        RECT client = e2e::clientRectOnScreen(page);
        OffsetRect(&nextRect, -client.left, -client.top);
        EXPECT_EQ(cancelPlace.left, nextRect.left);
        EXPECT_EQ(cancelPlace.top, nextRect.top);
        EXPECT_EQ(cancelPlace.right, nextRect.right);
        EXPECT_EQ("&Finish", e2e::windowText(e2e::child(page, 102)));
        SavePagePicture(page, "DLG_UNINSTALLSUCCEEDED");
        PressKey(page, VK_RETURN);
    });
    EXPECT_EQ(PageNext, ShowWizardPage("DLG_UNINSTALLSUCCEEDED"));
    EXPECT_EQ("", looker.Finish());
    EXPECT_EQ(std::vector<int>{102}, buttons);
    DestroyPreviousPage();
    for (const TLeave& leave : kLeaves) {
        if (leave.result == PageBack || std::string(leave.name) == "Cancel")
            continue;  // the page has neither button
        TPageDriver driver(kFinishedCaption, leave.act);
        EXPECT_EQ(leave.result, ShowWizardPage("DLG_UNINSTALLSUCCEEDED")) << leave.name;
        EXPECT_EQ("", driver.Finish()) << leave.name;
        DestroyPreviousPage();
    }
}

// The progress page's worker for the test: checks the page while it runs, tries every
// way of ending it, and ends it itself.
struct TProgressCheck {
    std::atomic<bool> ran{false};
    bool buttonsDisabled = false;
    bool marksHidden = false;
    bool stagesShown = false;
    COLORREF barColour = 0;
    int32_t resultAfterTries = -1;
};
TProgressCheck* ProgressCheck = nullptr;

DWORD WINAPI ProgressWorker(LPVOID)
{
    TProgressCheck& check = *ProgressCheck;
    check.ran = true;
    HWND page = PageWnd;
    // Resumed while the page is being shown: its own loop runs once it is PrevPageWnd.
    e2e::waitUntil([&] { return PrevPageWnd == page; }, "the progress page's loop");
    check.buttonsDisabled = !IsWindowEnabled(GetDlgItem(page, 101)) && !IsWindowEnabled(GetDlgItem(page, 102)) &&
                            !IsWindowEnabled(GetDlgItem(page, 103));
    check.marksHidden = true;
    for (int id = 300; id <= 313; ++id)
        check.marksHidden = check.marksHidden && !IsWindowVisible(GetDlgItem(page, id));
    check.stagesShown = IsWindowVisible(GetDlgItem(page, 206)) != FALSE;
    check.barColour = static_cast<COLORREF>(SendDlgItemMessageA(page, 106, PBM_GETBARCOLOR, 0, 0));
    SavePagePicture(page, "DLG_UNINSTALL");
    // Every way that ends other pages; the caption set last shows they were all handled.
    PressKey(page, VK_ESCAPE, 105);  // the buttons are disabled: the focus on the status line
    PressKey(page, VK_RETURN, 105);
    PostMessageA(page, WM_SYSCOMMAND, SC_CLOSE, 0);
    for (int id : {1, 2, 101, 102, 103})
        PostMessageA(page, WM_COMMAND, id, 0);
    // A bar position posted behind them shows when they have all been handled.
    PostMessageA(GetDlgItem(page, 106), PBM_SETPOS, 42, 0);
    e2e::waitUntil([&] { return e2e::progressPosition(GetDlgItem(page, 106)) == 42; }, "the tries handled");
    check.resultAfterTries = PageResult;
    PageResult = PageNext;
    return 0;
}

TEST_F(WizardPageTest, ProgressPageStartsTheWorkerAndOnlyTheWorkerEndsIt)
{
    TPageLog log;
    TProgressCheck check;
    ProgressCheck = &check;
    WorkerThread = CreateThread(nullptr, 0, ProgressWorker, nullptr, CREATE_SUSPENDED, &WorkerThreadId);
    ASSERT_TRUE(WorkerThread);
    EXPECT_EQ(PageNext, ShowWizardPage("DLG_UNINSTALL"));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(WorkerThread, 10000));
    CloseHandle(WorkerThread);
    WorkerThread = nullptr;
    EXPECT_TRUE(check.ran);
    EXPECT_TRUE(check.buttonsDisabled);
    EXPECT_TRUE(check.marksHidden);
    EXPECT_TRUE(check.stagesShown);
    EXPECT_EQ(RGB(156, 255, 140), check.barColour);
    EXPECT_EQ(PageRunning, check.resultAfterTries) << "keys, close box and commands leave the page running";
    EXPECT_EQ("Programs and shared files", GetControlText(GetDlgItem(PrevPageWnd, 200)));
}

TEST_F(WizardPageTest, FontsOfThePageGoWithIt)
{
    TPageLog log;
    HGDIOBJ headingFont = nullptr;
    TPageDriver driver(kStartCaption, [&](HWND page) {
        headingFont = reinterpret_cast<HGDIOBJ>(SendMessageA(e2e::child(page, 104), WM_GETFONT, 0, 0));
        e2e::clickButton(e2e::child(page, 103));
    });
    EXPECT_EQ(PageCancel, ShowWizardPage("DLG_START"));
    EXPECT_EQ("", driver.Finish());
    ASSERT_TRUE(headingFont);
    EXPECT_EQ(headingFont, GetPropA(GetDlgItem(PrevPageWnd, 104), "Font"));
    LOGFONTA made = {};
    ASSERT_TRUE(GetObjectA(headingFont, sizeof made, &made));
    EXPECT_EQ(FW_BOLD, made.lfWeight);
    EXPECT_STREQ("MS Sans Serif", made.lfFaceName);
    DestroyPreviousPage();
    EXPECT_EQ(nullptr, PrevPageWnd);
    EXPECT_EQ(0u, GetObjectType(headingFont)) << "the page's destruction deletes the heading's font";
}

// The log file held open without sharing: the reader cannot open it.
class TLockedFile {
public:
    explicit TLockedFile(const std::string& path)
        : file_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~TLockedFile() { CloseHandle(file_); }

private:
    HANDLE file_;
};

TEST_F(WizardPageTest, ExceptionWhileThePageSetsItselfUpLeavesShowWizardPage)
{
    TPageLog log;
    TLockedFile locked(log.path());
    try {
        ShowWizardPage("DLG_BEFOREUNINSTALL");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("Cannot open file")) << error.what();
    }
    EXPECT_EQ(nullptr, PageWnd) << "the page that could not set itself up is gone";
}

TEST_F(WizardPageTest, ExceptionWhileThePageRunsEndsItsLoop)
{
    TPageLog log;
    SetupFileName = log / "setup.exe";  // not there: Next asks for text 2 of the log
    HANDLE lock = INVALID_HANDLE_VALUE;
    TPageDriver driver(kBrowseCaption, [&](HWND page) {
        DropCachedIni(log.path());
        lock = CreateFileA(log.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        e2e::clickButton(e2e::child(page, 102));
    });
    std::string message;
    try {
        ShowWizardPage("DLG_BROWSEFORSETUP");
    } catch (const std::exception& error) {
        message = error.what();
    }
    EXPECT_EQ("", driver.Finish());
    CloseHandle(lock);
    EXPECT_NE(std::string::npos, message.find("Cannot open file")) << message;
    EXPECT_EQ(PageWnd, PrevPageWnd) << "the page is left for the clean-up";
    EXPECT_EQ(nullptr, OwnerWindow) << "the owner of boxes is restored";
    EXPECT_EQ(PageRunning, PageResult);
}

// ---- the page before, page creation and the focus ----

// Commands that reach the first page's dialog procedure, counted on their way to it.
int OldPageCommands = 0;

INT_PTR CALLBACK CountingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        ++OldPageCommands;
    return PageProc(page, message, wParam, lParam);
}

TEST_F(WizardPageTest, CommandsOfThePageBeforeDoNotDecideTheRunningPage)
{
    TPageLog log;
    TPageDriver first(kBeforeUninstallCaption, [](HWND page) { e2e::clickButton(e2e::child(page, 102)); });
    ASSERT_EQ(PageNext, ShowWizardPage("DLG_BEFOREUNINSTALL"));
    ASSERT_EQ("", first.Finish());
    HWND old = PrevPageWnd;
    OldPageCommands = 0;
    SetWindowLongPtrA(old, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(CountingPageProc));
    // Clicks that come to the old page after its loop has ended (a double click on Next)
    // wait in the queue; the next page's loop handles them while that page runs and the
    // old one is still on screen.
    for (int id : {101, 102, 103})
        PostMessageA(GetDlgItem(old, id), BM_CLICK, 0, 0);
    for (int id : {IDOK, IDCANCEL})
        PostMessageA(old, WM_COMMAND, id, 0);
    TPageDriver second(kBeforeRepairCaption, [](HWND page) { e2e::clickButton(e2e::child(page, 101)); });
    EXPECT_EQ(PageBack, ShowWizardPage("DLG_BEFOREREPAIR")) << "only the running page's own Back counts";
    EXPECT_EQ("", second.Finish());
    EXPECT_EQ(5, OldPageCommands) << "every command reached the old page";
}

TEST_F(WizardPageTest, PageThatCannotBeMadeRaisesInsteadOfTakingTheLastResult)
{
    TPageLog log;
    PageResult = PageNext;  // as a confirmation page leaves it
    std::string message;
    try {
        ShowWizardPage("DLG_NOSUCHPAGE");
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    EXPECT_NE(std::string::npos, message.find("DLG_NOSUCHPAGE")) << "raised: \"" << message << "\"";
    EXPECT_EQ(nullptr, PageWnd);
}

TEST_F(WizardPageTest, FreshPageHasTheFocusOnNextOrOnTheFolderField)
{
    TPageLog log;
    SetupFileName = log / "setup.exe";
    struct Page {
        const char* name;
        const char* caption;
        int focused;
    };
    // The progress page is left out: its buttons are disabled, so nothing of it can
    // keep the focus.
    const Page pages[] = {
        {"DLG_START", kStartCaption, 102},
        {"DLG_BEFOREUNINSTALL", kBeforeUninstallCaption, 102},
        {"DLG_BEFOREREPAIR", kBeforeRepairCaption, 102},
        {"DLG_BROWSEFORSETUP", kBrowseCaption, 106},
        {"DLG_UNINSTALLSUCCEEDED", kFinishedCaption, 102},
    };
    const DWORD pageThread = GetCurrentThreadId();
    for (const Page& p : pages) {
        int focused = -1;
        TPageDriver driver(p.caption, [&](HWND page) {
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            if (GetGUIThreadInfo(pageThread, &info) && info.hwndFocus && GetParent(info.hwndFocus) == page)
                focused = GetDlgCtrlID(info.hwndFocus);
            PostMessageA(page, WM_COMMAND, IDCANCEL, 0);
        });
        ShowWizardPage(p.name);
        EXPECT_EQ("", driver.Finish()) << p.name;
        EXPECT_EQ(p.focused, focused) << p.name;
        DestroyPreviousPage();
    }
    SetupFileName.clear();
}

}  // namespace
