// The status line through the undo's stages: whenever a stage is marked finished, the
// status line shows the last item of that stage's last section with lines; with the worker
// on the page's thread and on a thread of its own, where its texts reach the page through
// a queue. And the queue itself: every text in its order, however the two threads meet.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Uninstall.h"
#include "UninstallProgress.h"
#include "UninstallStatusQueue.h"
#include "UninstallUndo.h"
#include "undoTestUtil.h"

using namespace undotest;

namespace {

const int kStatusLine = 105;

// A stand-in page's procedure: it takes the queued status texts as the real page does.
LRESULT CALLBACK TakeQueuedTextsProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kStatusTextsQueued) {
        ApplyQueuedStatusTexts(page);
        return 0;
    }
    return DefWindowProcA(page, message, wParam, lParam);
}

// A hidden stand-in of the progress page: it takes the queued status texts as the real
// page does, the status line is a real static control, and each stage mark, when shown,
// notes what the status line shows at that moment.
class TStatusReadingPage {
public:
    TStatusReadingPage()
    {
        WNDCLASSA markClass{};
        markClass.lpfnWndProc = MarkProc;
        markClass.hInstance = GetModuleHandleA(nullptr);
        markClass.lpszClassName = kMarkClass;
        RegisterClassA(&markClass);
        WNDCLASSA pageClass{};
        pageClass.lpfnWndProc = TakeQueuedTextsProc;
        pageClass.hInstance = markClass.hInstance;
        pageClass.lpszClassName = kPageClass;
        RegisterClassA(&pageClass);
        page_ = CreateWindowExA(0, kPageClass, "", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr, markClass.hInstance,
                                nullptr);
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_PATHELLIPSIS, 0, 0, 500, 16, page_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusLine)), markClass.hInstance, nullptr);
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 20, 500, 16, page_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(106)), markClass.hInstance, nullptr);
        for (int id = 300; id <= 313; ++id)
            CreateWindowExA(0, kMarkClass, "", WS_CHILD, 0, 40, 10, 10, page_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), markClass.hInstance, nullptr);
        PageWnd = page_;
        shown().clear();
    }
    TStatusReadingPage(const TStatusReadingPage&) = delete;
    TStatusReadingPage& operator=(const TStatusReadingPage&) = delete;
    ~TStatusReadingPage()
    {
        PageWnd = nullptr;
        DestroyWindow(page_);
        UnregisterClassA(kMarkClass, GetModuleHandleA(nullptr));
        UnregisterClassA(kPageClass, GetModuleHandleA(nullptr));
    }
    HWND window() const { return page_; }
    // What the status line showed when each mark was shown, by the mark's id.
    static std::map<int, std::string>& shown()
    {
        static std::map<int, std::string> texts;
        return texts;
    }

private:
    static constexpr const char* kMarkClass = "UndoStatusReadingMark";
    static constexpr const char* kPageClass = "UndoStatusReadingPage";
    static LRESULT CALLBACK MarkProc(HWND mark, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_SHOWWINDOW && wParam) {
            char text[1024] = "";
            GetDlgItemTextA(GetParent(mark), kStatusLine, text, sizeof text);
            shown()[GetDlgCtrlID(mark)] = text;
        }
        return DefWindowProcA(mark, message, wParam, lParam);
    }
    HWND page_ = nullptr;
};

const DWORD kWorkerLimitMs = 120000;

// Serves this thread's messages until the thread has ended, then dispatches what it posted
// before its end; the thread's exit code (2 when it did not end within the limit).
DWORD ServeUntilEnded(HANDLE thread)
{
    const DWORD start = GetTickCount();
    DWORD waited;
    while ((waited = MsgWaitForMultipleObjects(1, &thread, FALSE, 1000, QS_ALLINPUT)) != WAIT_OBJECT_0) {
        if (waited == WAIT_TIMEOUT && GetTickCount() - start > kWorkerLimitMs)
            return 2;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    DWORD code = 2;
    GetExitCodeThread(thread, &code);
    return code;
}

// The worker as RunUndo runs it, on a thread of its own beside the page's thread.
DWORD RunWorkerBesideThePage()
{
    HANDLE worker = CreateThread(nullptr, 0, UndoThread, nullptr, 0, nullptr);
    if (!worker)
        return 2;
    const DWORD code = ServeUntilEnded(worker);
    if (code == 2)
        TerminateThread(worker, 2);
    CloseHandle(worker);
    return code;
}

TEST(UndoStatusLineTest, ShowsTheLastItemOfEachStageWhenTheStageIsFinished)
{
    const std::string standin = e2e::programFromEnvironment("VLM_STANDIN_EXE");
    struct TCase {
        const char* title;
        bool ownThread;
        int rounds;
    };
    // On its own thread the worker's texts are queued while its marks are sent. With 407
    // steps in all, the bar does not move on the last step of stages 1, 2 and 5, so no
    // message of the bar lets the page catch up before the mark: the order in which a mark
    // would overtake the last text. The rounds repeat it.
    for (const TCase& c : {TCase{"worker on the page's thread", false, 3}, TCase{"worker on its own thread", true, 10}}) {
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(std::string(c.title) + ", round " + std::to_string(round));
            e2e::TempFolder app("undo-status");
            const std::string keyBase = "HKCU\\Software\\VellumarkTests\\status-" + UniqueSuffix();
            std::vector<std::string> files, copyFilesLines;
            for (int i = 0; i < 400; ++i) {
                files.push_back(app / ("f" + std::to_string(i) + ".dll"));
                copyFilesLines.push_back(files.back() + "=1");
                e2e::writeFile(files.back(), "x");
            }
            TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                                   {"Shortcuts", {app / "first=1", app / "second=1"}},
                                   // Deleted deepest first: the key itself comes last.
                                   {"CreateKeys", {keyBase + "=1", keyBase + "\\Sub=1"}},
                                   {"CopyFiles", copyFilesLines},
                                   {"CreateDirs", {app / "outer=1", app / "outer\\inner=1"}},
                                   {"RunApp", {"x=\"" + standin + "\",,,0,Finishing,1,1"}}}));
            TStatusReadingPage page;
            PageResult = 0;
            ASSERT_EQ(0u, c.ownThread ? RunWorkerBesideThePage() : UndoThread(nullptr));
            const std::map<int, std::string>& shown = TStatusReadingPage::shown();
            auto atFinish = [&](int stage) {
                auto found = shown.find(301 + 2 * stage);
                return found == shown.end() ? std::string("(stage not finished)") : found->second;
            };
            EXPECT_EQ("", atFinish(0)) << "stage 0 has no lines";
            EXPECT_EQ("14 " + app / "second", atFinish(1));
            EXPECT_EQ("12 " + keyBase, atFinish(2));
            EXPECT_EQ("12 " + keyBase, atFinish(3)) << "stage 3 has no lines: the status line stays";
            EXPECT_EQ("12 " + keyBase, atFinish(4));
            EXPECT_EQ("15 " + app / "outer", atFinish(5));
            EXPECT_EQ("Finishing", atFinish(6));
            for (const std::string& file : files)
                EXPECT_FALSE(e2e::fileExists(file)) << file;
        }
    }
}

const int kTexts = 2500;

DWORD WINAPI SetNumberedTexts(LPVOID)
{
    for (int i = 0; i < kTexts; ++i)
        SetStatusText("text " + std::to_string(i));
    return 0;
}

// Serves this thread's messages until `done` holds; false when it did not within the limit.
bool ServeUntil(const std::function<bool()>& done, DWORD limitMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    return true;
}

// Texts from another thread, more than the queue holds before the worker waits for the
// page: the page sets every one, in order, the last ones too, which came after the last
// notice and which the page takes when it looks again on its own.
TEST(UndoStatusLineTest, EveryTextFromAnotherThreadIsSetInOrder)
{
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TRecordingPage page;
        HANDLE worker = CreateThread(nullptr, 0, SetNumberedTexts, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, worker);
        ASSERT_EQ(0u, ServeUntilEnded(worker));
        CloseHandle(worker);
        const std::vector<std::string>& texts = page.record().StatusTexts;
        EXPECT_TRUE(ServeUntil([&] { return texts.size() >= static_cast<size_t>(kTexts); }, 5000))
            << texts.size() << " texts set";
        ASSERT_EQ(static_cast<size_t>(kTexts), texts.size());
        for (int i = 0; i < kTexts; ++i)
            ASSERT_EQ("text " + std::to_string(i), texts[i]);
    }
}

// A shown stand-in of the progress page: it takes the queued status texts as the real
// page does, with a real status line and, below it, a line of the same kind that the
// test sets itself. Shown without being activated, so that it takes no one's keys.
class TShownPage {
public:
    static const int kOwnLine = 199;
    TShownPage()
    {
        WNDCLASSA pageClass{};
        pageClass.lpfnWndProc = TakeQueuedTextsProc;
        pageClass.hInstance = GetModuleHandleA(nullptr);
        pageClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        pageClass.lpszClassName = kPageClass;
        RegisterClassA(&pageClass);
        page_ = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPageClass, "", WS_POPUP, 0, 0,
                                480, 60, nullptr, nullptr, pageClass.hInstance, nullptr);
        for (int id : {kStatusLine, kOwnLine})
            CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_PATHELLIPSIS, 4, id == kStatusLine ? 4 : 30,
                            460, 20, page_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), pageClass.hInstance,
                            nullptr);
        ShowWindow(page_, SW_SHOWNOACTIVATE);
        UpdateWindow(page_);
        PageWnd = page_;
    }
    TShownPage(const TShownPage&) = delete;
    TShownPage& operator=(const TShownPage&) = delete;
    ~TShownPage()
    {
        PageWnd = nullptr;
        DestroyWindow(page_);
        UnregisterClassA(kPageClass, GetModuleHandleA(nullptr));
    }
    HWND line(int id) const { return GetDlgItem(page_, id); }

private:
    static constexpr const char* kPageClass = "UndoStatusShownPage";
    HWND page_ = nullptr;
};

std::string WindowText(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The page sets the texts it takes unseen but the last one, which it draws: the status
// line must then look as a line of the same kind with that text set directly. A line set
// but left undrawn goes on showing what was drawn before.
TEST(UndoStatusLineTest, TheStatusLineIsDrawnWithTheLastTextTaken)
{
    TShownPage page;
    const HWND statusLine = page.line(kStatusLine);
    const HWND ownLine = page.line(TShownPage::kOwnLine);
    const std::vector<COLORREF> blank = e2e::captureDrawnWindow(ownLine).pixels;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string last = "Deleting C:\\Program Files\\Bench " + std::to_string(round) + "\\last.dat";
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            StartProgress(301);
            for (int i = 0; i < 300; ++i)
                SetStatusText("Deleting C:\\Program Files\\Bench\\file" + std::to_string(i) + ".dat");
            SetStatusText(last);
            ended = true;
        });
        const bool shown = ServeUntil([&] { return ended && WindowText(statusLine) == last; }, 5000);
        worker.join();
        ASSERT_TRUE(shown) << WindowText(statusLine);
        UpdateWindow(statusLine);
        SetWindowTextA(ownLine, last.c_str());
        UpdateWindow(ownLine);
        const std::vector<COLORREF> expected = e2e::captureDrawnWindow(ownLine).pixels;
        ASSERT_NE(blank, expected) << "the text drew nothing to compare";
        EXPECT_TRUE(expected == e2e::captureDrawnWindow(statusLine).pixels)
            << "the status line does not show \"" << last << "\"";
    }
}

// The queue between the two threads without a window: the page takes while texts come,
// and where a take finds none it sleeps until a text tells it. Streamed texts meet the
// page's takes anywhere; texts one at a time, each added as soon as the page has taken
// the one before, land right while the page is finding the queue empty and ending its
// notice, the order in which a text would be left with no notice on its way. Either way
// every text reaches the page, in order, and the page is never left asleep.
TEST(StatusTextQueueTest, EveryTextReachesAPageThatSleepsWhenItFindsNone)
{
    struct TCase {
        bool oneAtATime;
        int count;
    };
    for (const TCase& c : {TCase{false, 20000}, TCase{true, 4000}}) {
        const bool oneAtATime = c.oneAtATime;
        const int kCount = c.count;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(oneAtATime ? "one at a time" : "streamed") + ", round " + std::to_string(round));
            TStatusTextQueue queue;
            HANDLE notices = CreateSemaphoreA(nullptr, 0, kCount + 1, nullptr);
            ASSERT_NE(nullptr, notices);
            std::atomic<int> taken{0};
            std::atomic<bool> pageGaveUp{false};
            std::thread worker([&] {
                for (int i = 0; i < kCount && !pageGaveUp; ++i) {
                    if (queue.add(std::to_string(i)).tellPage)
                        ReleaseSemaphore(notices, 1, nullptr);
                    while (oneAtATime && taken <= i && !pageGaveUp)
                        std::this_thread::yield();
                }
            });
            int sleeps = 0;
            std::string outOfOrder;
            while (taken < kCount) {
                const std::vector<std::string> texts = queue.takeWhileTheyCome();
                for (const std::string& text : texts) {
                    if (outOfOrder.empty() && text != std::to_string(taken))
                        outOfOrder = text + " in place of " + std::to_string(taken);
                    ++taken;
                }
                if (texts.empty()) {
                    ++sleeps;
                    if (WaitForSingleObject(notices, 10000) != WAIT_OBJECT_0)
                        break;
                }
            }
            pageGaveUp = true;
            worker.join();
            CloseHandle(notices);
            EXPECT_EQ(kCount, taken) << "the page slept with a text waiting and no notice on its way";
            EXPECT_EQ("", outOfOrder);
            if (oneAtATime) {
                EXPECT_GT(sleeps, 100) << "the page hardly ever found the queue empty";
            }
        }
    }
}

}  // namespace
