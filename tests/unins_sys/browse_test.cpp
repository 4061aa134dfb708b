// The folder browser end to end under the system's own browse dialog: this thread runs
// PickFolder while a second thread works the dialog through the end-to-end driver, as a
// user would (posted clicks, typed names), and reads its tree directly (same process).
#include "cvShell.h"

#include "e2eDriver.h"
#include "sysTestUtil.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Limits for a machine that runs many test programs at once. The first window of a
// process can be slow to come under a busy Wine.
const DWORD kDialogTimeoutMs = 30000;
const DWORD kStepTimeoutMs = 20000;
// How long PickFolder may take to return once the driving thread is done with the dialog
// (dialogs of a failed step are cancelled meanwhile).
const DWORD kReturnTimeoutMs = 30000;
// A query of the dialog's thread; it answers at once unless that thread hangs.
const UINT kQueryTimeoutMs = 15000;

struct TBrowseResult {
    bool chosen = false;
    std::string path;
    std::string failure;                  // what the driving thread could not do
    std::vector<std::string> selections;  // paths the browser was asked to select
};

// The paths that the browser is asked to select (BFFM_SETSELECTIONA with a path), seen
// by a message hook of the browsing thread; readable from the driving thread.
class TSelectionRequests {
public:
    TSelectionRequests()
    {
        instance_ = this;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
    }
    TSelectionRequests(const TSelectionRequests&) = delete;
    TSelectionRequests& operator=(const TSelectionRequests&) = delete;
    ~TSelectionRequests()
    {
        UnhookWindowsHookEx(hook_);
        instance_ = nullptr;
    }
    std::vector<std::string> paths() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code >= 0 && instance_ && message->message == BFFM_SETSELECTIONA && message->wParam) {
            std::lock_guard<std::mutex> lock(instance_->mutex_);
            instance_->paths_.push_back(reinterpret_cast<const char*>(message->lParam));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static TSelectionRequests* instance_;
    HHOOK hook_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};
TSelectionRequests* TSelectionRequests::instance_ = nullptr;

// Sends a message to a window of the browsing thread with a time limit, so that a hung
// browser is reported instead of hanging the driving thread too.
LRESULT Query(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kQueryTimeoutMs, &answer))
        throw e2e::E2EWaitError("no answer from the browsing thread to message " + std::to_string(message));
    return static_cast<LRESULT>(answer);
}

// The window's text, or a note that its thread did not answer.
std::string TextOrNoAnswer(HWND window)
{
    try {
        return e2e::windowText(window);
    } catch (const e2e::E2EWaitError&) {
        return "(no answer)";
    }
}

std::string DescribeOwnWindows()
{
    std::string text;
    for (HWND window : e2e::allTopWindows(GetCurrentProcessId()))
        text += " [" + e2e::windowClass(window) + " \"" + TextOrNoAnswer(window) + "\"" +
                (IsWindowVisible(window) ? " visible]" : " hidden]");
    return text.empty() ? " none" : text;
}

// The visible browse dialog of this process with the caption `title`. The caption is
// asked with a time limit (the dialog belongs to the browsing thread), unlike a search
// by GetWindowText, which waits as long as that thread does not answer.
HWND WaitForDialog(const std::string& title, DWORD timeoutMs = kDialogTimeoutMs)
{
    HWND found = nullptr;
    e2e::waitUntil(
        [&] {
            for (HWND dialog : e2e::topWindows(GetCurrentProcessId(), "#32770")) {
                if (TextOrNoAnswer(dialog) == title)
                    return (found = dialog) != nullptr;
            }
            return false;
        },
        "the browse dialog \"" + title + "\"", timeoutMs);
    return found;
}

// Closes every browse dialog of this process, so that a failed step cannot leave the
// test hanging in the dialog.
void CancelAllDialogs()
{
    for (HWND dialog : e2e::topWindows(GetCurrentProcessId(), "#32770"))
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Loads, on this thread and once, what the first browser would load while the driving
// thread already works with windows: the common controls (their classes are registered
// under the loader lock) and the display driver. Under Wine a thread that registers
// classes under the loader lock while another one makes its first window calls can
// deadlock the two (seen: the browsing thread waiting in RegisterClassEx, the driving
// thread waiting for a lock of the process, both for good).
void LoadWindowLibraries()
{
    static bool loaded = false;
    if (loaded)
        return;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    LoadLibraryA("shell32.dll");
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(probe);
    loaded = true;
}

// Runs PickFolder here while `drive` works the dialog on a thread of its own. After a
// failed step the driving thread keeps cancelling dialogs until PickFolder has returned,
// also one that opens only after the failure. Should PickFolder not return even so, the
// program is stopped with what was seen: nothing else could end it before ctest's limit.
TBrowseResult Browse(const std::string& caption, const std::string& start, bool createButton, bool newStyle,
                     const std::function<void(const TSelectionRequests&)>& drive, HWND owner = nullptr)
{
    LoadWindowLibraries();
    TBrowseResult result;
    result.path = start;
    TSelectionRequests requests;
    std::atomic<bool> returned{false};
    std::atomic<bool> driving{false};
    std::thread driver([&] {
        // The thread's message queue and a first look at the windows, before the browser
        // starts: the browsing thread then loads libraries and sets up its own windows.
        // (No window is asked anything: the browsing thread answers no messages meanwhile.)
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        e2e::topWindows(GetCurrentProcessId(), "#32770");
        driving = true;
        try {
            drive(requests);
        } catch (const std::exception& e) {
            result.failure = e.what() + std::string("; windows of this process:") + DescribeOwnWindows();
            std::fprintf(stderr, "%s\n", result.failure.c_str());
            std::fflush(stderr);
            systest::WaitFor([&] {
                CancelAllDialogs();
                return returned.load();
            }, kReturnTimeoutMs);
        }
        if (!systest::WaitFor([&] { return returned.load(); }, kReturnTimeoutMs)) {
            std::fprintf(stderr, "PickFolder(\"%s\") has not returned %lu ms after the dialog was left%s%s; "
                                 "windows of this process:%s\n",
                         caption.c_str(), static_cast<unsigned long>(kReturnTimeoutMs),
                         result.failure.empty() ? "" : " on the failure: ", result.failure.c_str(),
                         DescribeOwnWindows().c_str());
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    });
    // The driving thread runs before the browser loads its libraries: a thread that is still
    // starting would wait for the loader that the browsing thread holds meanwhile.
    if (!systest::WaitFor([&] { return driving.load(); }, kDialogTimeoutMs)) {
        result.failure = "the driving thread did not start";
    } else {
        try {
            result.chosen = PickFolder(owner, caption, "Where is it?", result.path, createButton, newStyle);
        } catch (const std::exception& e) {
            result.failure += std::string(" PickFolder raised: ") + e.what();
        }
    }
    returned = true;
    driver.join();
    result.selections = requests.paths();
    return result;
}

HWND TreeOf(HWND dialog)
{
    std::vector<HWND> trees = e2e::childrenOfClass(dialog, "SysTreeView32");
    if (trees.empty())
        throw std::runtime_error("the browse dialog has no tree");
    return trees.front();
}

std::string SelectedItemText(HWND tree)
{
    HTREEITEM item = reinterpret_cast<HTREEITEM>(Query(tree, TVM_GETNEXTITEM, TVGN_CARET));
    if (!item)
        return std::string();
    char text[MAX_PATH] = "";
    TVITEMA info = {};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    Query(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
    return text;
}

std::string ItemText(HWND tree, HTREEITEM item, UINT* state = nullptr)
{
    char text[MAX_PATH] = "";
    TVITEMA info = {};
    info.mask = TVIF_TEXT | TVIF_STATE;
    info.stateMask = 0xFF;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    Query(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
    if (state)
        *state = info.state;
    return text;
}

std::string DescribeTree(HWND tree, HTREEITEM item = TVI_ROOT, int depth = 0)
{
    std::string out;
    HTREEITEM child = reinterpret_cast<HTREEITEM>(
        Query(tree, TVM_GETNEXTITEM, item == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    for (; child; child = reinterpret_cast<HTREEITEM>(
                      Query(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
        UINT state = 0;
        out += std::string(depth, '>') + ItemText(tree, child, &state) + "(" + std::to_string(state) + ") ";
        if (state & TVIS_EXPANDED)
            out += DescribeTree(tree, child, depth + 1);
    }
    return out;
}

// Waits until the tree's selection is an item whose text contains `text`.
void WaitForSelection(HWND tree, const std::string& text)
{
    try {
        e2e::waitUntil([&] { return SelectedItemText(tree).find(text) != std::string::npos; },
                       "the selection \"" + text + "\"", kStepTimeoutMs);
    } catch (const e2e::E2EWaitError& e) {
        throw e2e::E2EWaitError(std::string(e.what()) + "; now \"" + SelectedItemText(tree) + "\", " +
                                std::to_string(Query(tree, TVM_GETCOUNT)) + " items: " + DescribeTree(tree));
    }
}

// The same for at most `timeoutMs`; false when the selection did not come.
bool TrySelection(HWND tree, const std::string& text, DWORD timeoutMs)
{
    return systest::WaitFor([&] { return SelectedItemText(tree).find(text) != std::string::npos; }, timeoutMs);
}

RECT RectInDialog(HWND dialog, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The unit's captions for one test, restored afterwards.
class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {BrowseOkCaption, BrowseCancelCaption, CreateButtonCaption};
        data_ = folder_ / "Data";
        ASSERT_TRUE(CreateDirectoryA(data_.c_str(), nullptr));
    }
    void TearDown() override
    {
        BrowseOkCaption = saved_[0];
        BrowseCancelCaption = saved_[1];
        CreateButtonCaption = saved_[2];
    }
    std::vector<std::string> saved_;
    // Not below the temp folder: under Wine the browser's selection by path now and then
    // stops short of a folder there (the tree is opened down to the level above it and
    // nothing is selected), while it holds steadily for a folder of its own on C:.
    systest::TTempFolderIn folder_{"C:\\", "vlm browse"};
    std::string data_;
};

TEST_F(BrowseTest, CaptionsStartFolderAndChoice)
{
    BrowseOkCaption = "Take";
    BrowseCancelCaption = "Leave";
    std::string okText, cancelText, promptSeen;
    bool showSelAlways = false, createButton = true;
    TBrowseResult result = Browse("Pick a folder", data_ + "\\", false, false, [&](const TSelectionRequests&) {
        HWND dialog = WaitForDialog("Pick a folder");
        HWND tree = TreeOf(dialog);
        WaitForSelection(tree, "Data");
        okText = e2e::windowText(e2e::child(dialog, IDOK));
        cancelText = e2e::windowText(e2e::child(dialog, IDCANCEL));
        for (HWND label : e2e::childrenOfClass(dialog, "Static")) {
            if (e2e::windowText(label) == "Where is it?")
                promptSeen = "Where is it?";
        }
        showSelAlways = (GetWindowLongA(tree, GWL_STYLE) & TVS_SHOWSELALWAYS) != 0;
        createButton = GetDlgItem(dialog, kCreateButtonId) != nullptr;
        e2e::clickButton(e2e::child(dialog, IDOK));
        e2e::waitForWindowGone(dialog, kStepTimeoutMs);
    });
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(okText, "Take");
    EXPECT_EQ(cancelText, "Leave");
    EXPECT_EQ(promptSeen, "Where is it?");
    EXPECT_TRUE(showSelAlways);
    EXPECT_FALSE(createButton);
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, data_);   // no trailing backslash
    EXPECT_EQ(result.selections, (std::vector<std::string>{data_ + "\\"}));
}

TEST_F(BrowseTest, CancelLeavesThePathAlone)
{
    TBrowseResult result = Browse("Pick a folder", data_, false, false, [&](const TSelectionRequests&) {
        HWND dialog = WaitForDialog("Pick a folder");
        WaitForSelection(TreeOf(dialog), "Data");
        e2e::clickButton(e2e::child(dialog, IDCANCEL));
        e2e::waitForWindowGone(dialog, kStepTimeoutMs);
    });
    ASSERT_EQ(result.failure, "");
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(result.path, data_);
}

TEST_F(BrowseTest, DriveComesBackAsLetterAndColon)
{
    TBrowseResult result = Browse("Pick a drive", "C:\\", false, false, [&](const TSelectionRequests&) {
        HWND dialog = WaitForDialog("Pick a drive");
        WaitForSelection(TreeOf(dialog), "C:");
        e2e::clickButton(e2e::child(dialog, IDOK));
        e2e::waitForWindowGone(dialog, kStepTimeoutMs);
    });
    ASSERT_EQ(result.failure, "");
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, "C:");
    EXPECT_EQ(result.selections, (std::vector<std::string>{"C:\\"}));
}

TEST_F(BrowseTest, CreateMakesTheFolderAndReopensOnIt)
{
    BrowseOkCaption = "Fine";
    BrowseCancelCaption = "Back";
    std::string buttonText, boxTitle, boxPrompt, boxOk, boxCancel;
    RECT createRect = {}, okRect = {}, treeRect = {};
    bool sameDialog = true;
    bool treeShowsNew = false;
    TBrowseResult result = Browse("Pick or create", data_, true, false, [&](const TSelectionRequests& requests) {
        HWND dialog = WaitForDialog("Pick or create");
        HWND tree = TreeOf(dialog);
        WaitForSelection(tree, "Data");
        HWND create = e2e::child(dialog, kCreateButtonId);
        buttonText = e2e::windowText(create);
        createRect = RectInDialog(dialog, create);
        okRect = RectInDialog(dialog, e2e::child(dialog, IDOK));
        treeRect = RectInDialog(dialog, tree);
        e2e::clickButton(create);

        HWND box = e2e::waitForOwnedWindow(dialog, "#32770", kStepTimeoutMs);
        boxTitle = e2e::windowText(box);
        boxPrompt = e2e::windowText(e2e::child(box, 100));
        boxOk = e2e::windowText(e2e::child(box, 102));
        boxCancel = e2e::windowText(e2e::child(box, 103));
        e2e::setText(e2e::child(box, 101), "New");
        e2e::clickButton(e2e::child(box, 102));
        e2e::waitForWindowGone(dialog, kStepTimeoutMs);

        HWND again = WaitForDialog("Pick or create");
        sameDialog = again == dialog;
        e2e::waitUntil([&] { return requests.paths().size() == 2; }, "the selection request of the second browser",
                       kStepTimeoutMs);
        // Wine's tree does not always find a folder that was made a moment ago.
        treeShowsNew = TrySelection(TreeOf(again), "New", 3000);
        e2e::child(again, kCreateButtonId);
        e2e::clickButton(e2e::child(again, IDCANCEL));
        e2e::waitForWindowGone(again, kStepTimeoutMs);
    });
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(buttonText, "Create...");
    EXPECT_EQ(createRect.left, treeRect.left);
    EXPECT_EQ(createRect.top, okRect.top);
    EXPECT_EQ(createRect.right - createRect.left, okRect.right - okRect.left);
    EXPECT_EQ(createRect.bottom - createRect.top, okRect.bottom - okRect.top);
    EXPECT_EQ(boxTitle, "Create directory");
    EXPECT_EQ(boxPrompt, "Name");
    EXPECT_EQ(boxOk, "Fine");
    EXPECT_EQ(boxCancel, "Back");
    EXPECT_FALSE(sameDialog);
    EXPECT_EQ(result.selections, (std::vector<std::string>{data_, data_ + "\\New"}));
    if (!treeShowsNew)
        std::printf("note: the tree of the second browser did not show the new folder selected\n");
    EXPECT_TRUE(e2e::folderExists(data_ + "\\New"));
    // The second browser was cancelled: false, with the new folder in the path.
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(result.path, data_ + "\\New");
}

TEST_F(BrowseTest, CancelledNameCreatesNothing)
{
    TBrowseResult result = Browse("Pick or create", data_, true, false, [&](const TSelectionRequests&) {
        HWND dialog = WaitForDialog("Pick or create");
        WaitForSelection(TreeOf(dialog), "Data");
        e2e::clickButton(e2e::child(dialog, kCreateButtonId));
        HWND box = e2e::waitForOwnedWindow(dialog, "#32770", kStepTimeoutMs);
        e2e::setText(e2e::child(box, 101), "Unwanted");
        e2e::clickButton(e2e::child(box, 103));
        e2e::waitForWindowGone(box, kStepTimeoutMs);
        e2e::clickButton(e2e::child(dialog, IDOK));
        e2e::waitForWindowGone(dialog, kStepTimeoutMs);
    });
    ASSERT_EQ(result.failure, "");
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, data_);
    EXPECT_FALSE(e2e::folderExists(data_ + "\\Unwanted"));
    EXPECT_EQ(result.selections, (std::vector<std::string>{data_}));
}

// A hidden owner window whose font the browser takes over.
struct TFontOwner {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_GETFONT)
            return reinterpret_cast<LRESULT>(font);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    static HFONT font;
};
HFONT TFontOwner::font = nullptr;

// The dialog itself is sent the font too; what it keeps of it is the system's matter.
TEST_F(BrowseTest, OwnerFontReachesTheButtons)
{
    TFontOwner::font = CreateFontA(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TFontOwner::Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VellumarkBrowseOwner";
    RegisterClassA(&windowClass);
    HWND owner = CreateWindowExA(0, windowClass.lpszClassName, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
    ASSERT_NE(owner, nullptr);
    HFONT okFont = nullptr, createFont = nullptr;
    TBrowseResult result = Browse("Owned", data_, true, false, [&](const TSelectionRequests&) {
        HWND dialog = WaitForDialog("Owned");
        okFont = reinterpret_cast<HFONT>(Query(e2e::child(dialog, IDOK), WM_GETFONT));
        createFont = reinterpret_cast<HFONT>(Query(e2e::child(dialog, kCreateButtonId), WM_GETFONT));
        e2e::clickButton(e2e::child(dialog, IDCANCEL));
        e2e::waitForWindowGone(dialog, kStepTimeoutMs);
    }, owner);
    DestroyWindow(owner);
    DeleteObject(TFontOwner::font);
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(okFont, TFontOwner::font);
    EXPECT_EQ(createFont, TFontOwner::font);
}

TEST_F(BrowseTest, NewDialogStyleBringsNoCreateButton)
{
    // The new style has a new-folder button of its own, before OK in the child order.
    BrowseOkCaption = "Take";
    BrowseCancelCaption = "Leave";
    OleInitialize(nullptr);
    std::string createText = "none", okText, cancelText, otherTexts;
    TBrowseResult result = Browse("New style", data_, true, true, [&](const TSelectionRequests&) {
        HWND dialog = WaitForDialog("New style");
        if (HWND create = GetDlgItem(dialog, kCreateButtonId))
            createText = e2e::windowText(create);
        okText = e2e::windowText(e2e::child(dialog, IDOK));
        cancelText = e2e::windowText(e2e::child(dialog, IDCANCEL));
        for (HWND button : e2e::childrenOfClass(dialog, "Button")) {
            if (GetDlgCtrlID(button) != IDOK && GetDlgCtrlID(button) != IDCANCEL)
                otherTexts += e2e::windowText(button) + ";";
        }
        e2e::clickButton(e2e::child(dialog, IDCANCEL));
        e2e::waitForWindowGone(dialog, kStepTimeoutMs);
    });
    OleUninitialize();
    ASSERT_EQ(result.failure, "");
    EXPECT_NE(createText, "Create...");
    EXPECT_EQ(okText, "Take");
    EXPECT_EQ(cancelText, "Leave");
    EXPECT_EQ(otherTexts.find("Take"), std::string::npos) << otherTexts;
    EXPECT_EQ(otherTexts.find("Leave"), std::string::npos) << otherTexts;
    EXPECT_FALSE(result.chosen);
}

}  // namespace
