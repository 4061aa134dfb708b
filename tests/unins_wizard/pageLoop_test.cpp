// The two message loops of the uninstaller's main thread, the page loop and the message
// pump: what they dispatch before they pause, where they end, and how soon a message
// that another thread sends is answered while they are idle.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Uninstall.h"
#include "UninstallPages.h"
#include "cvUtils.h"

namespace {

const UINT kCount = WM_APP + 1;       // counted
const UINT kFinish = WM_APP + 2;      // counted, and ends the page
const UINT kAnswer = WM_APP + 3;      // answered with its wParam

// A message-only window of the calling thread that counts what reaches it.
class TCountingWindow {
public:
    TCountingWindow()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "UninsPageLoopTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
        counted = 0;
    }
    TCountingWindow(const TCountingWindow&) = delete;
    TCountingWindow& operator=(const TCountingWindow&) = delete;
    ~TCountingWindow()
    {
        DestroyWindow(window_);
        UnregisterClassA("UninsPageLoopTest", GetModuleHandleA(nullptr));
    }
    HWND get() const { return window_; }

    static std::atomic<int> counted;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case kCount: ++counted; return 0;
        case kFinish: ++counted; PageResult = PageNext; return 0;
        case kAnswer: return static_cast<LRESULT>(wParam);
        default: return DefWindowProcA(window, message, wParam, lParam);
        }
    }
    HWND window_ = nullptr;
};
std::atomic<int> TCountingWindow::counted{0};

// Ends the page loop with Cancel after a generous limit, so that a loop that misses its
// result fails the test instead of hanging it.
class TLoopLimit {
public:
    TLoopLimit()
        : thread_([this] {
              if (WaitForSingleObject(done_, 20000) == WAIT_TIMEOUT)
                  PageResult = PageCancel;
          })
    {
    }
    ~TLoopLimit()
    {
        SetEvent(done_);
        thread_.join();
        CloseHandle(done_);
    }

private:
    HANDLE done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread thread_;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class PageLoopTest : public ::testing::Test {
protected:
    // A window stands for the running page: the loop ends a page that is gone.
    void SetUp() override
    {
        PageWnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, PageWnd);
        PageResult = PageRunning;
        MSG left;
        while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        DestroyWindow(PageWnd);
        PageWnd = nullptr;
        PageResult = PageRunning;
    }
};

TEST_F(PageLoopTest, DispatchesEverythingWaitingBeforeItLooksAtThePageResult)
{
    TCountingWindow window;
    TLoopLimit limit;
    // The first message ends the page; the two behind it are still dispatched first.
    PostMessageA(window.get(), kFinish, 0, 0);
    PostMessageA(window.get(), kCount, 0, 0);
    PostMessageA(window.get(), kCount, 0, 0);
    RunPageLoop();
    EXPECT_EQ(PageNext, PageResult.load());
    EXPECT_EQ(3, TCountingWindow::counted.load());
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(PageLoopTest, EndsOnAPageResultThatAnotherThreadSetsWhileTheQueueIsEmpty)
{
    TCountingWindow window;
    for (int round = 0; round < 20; ++round) {
        PageResult = PageRunning;
        TLoopLimit limit;
        // The worker's way: messages sent to the page, then the result as its last act.
        std::thread worker([&] {
            for (int i = 0; i < 5; ++i)
                SendMessageA(window.get(), kCount, 0, 0);
            PageResult = PageNext;
        });
        RunPageLoop();
        worker.join();
        EXPECT_EQ(PageNext, PageResult.load()) << "round " << round;
    }
    EXPECT_EQ(100, TCountingWindow::counted.load());
}

// The worker's way: messages sent to the page, then the page result as its last act,
// then its end. The loop notices the result as the worker ends, not at the end of its
// idle pause's bound (100 ms).
struct TWorkerRun {
    HWND window;
    LARGE_INTEGER resultSet;
};

DWORD WINAPI SendThenFinish(LPVOID parameter)
{
    auto* run = static_cast<TWorkerRun*>(parameter);
    for (int i = 0; i < 5; ++i)
        SendMessageA(run->window, kCount, 0, 0);
    QueryPerformanceCounter(&run->resultSet);
    PageResult = PageNext;
    return 0;
}

TEST_F(PageLoopTest, NoticesTheResultThatTheWorkerSetsAsItEnds)
{
    TCountingWindow window;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> delaysMs;
    for (int round = 0; round < 20; ++round) {
        PageResult = PageRunning;
        TLoopLimit limit;
        TWorkerRun run{window.get(), {}};
        WorkerThread = CreateThread(nullptr, 0, SendThenFinish, &run, 0, nullptr);
        ASSERT_NE(nullptr, WorkerThread);
        RunPageLoop();
        LARGE_INTEGER returned;
        QueryPerformanceCounter(&returned);
        WaitForSingleObject(WorkerThread, INFINITE);
        CloseHandle(WorkerThread);
        WorkerThread = nullptr;
        EXPECT_EQ(PageNext, PageResult.load()) << "round " << round;
        delaysMs.push_back(1e3 * static_cast<double>(returned.QuadPart - run.resultSet.QuadPart) /
                           static_cast<double>(frequency.QuadPart));
    }
    EXPECT_EQ(100, TCountingWindow::counted.load());
    std::printf("page result noticed after a median of %.2f ms\n", Median(delaysMs));
    EXPECT_LT(Median(delaysMs), 10.0);
}

double MicrosBetween(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1e6 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A thread that waits in GetMessage for what is sent to its window: the best answer time
// that any loop can give on this machine at this moment.
class TReferenceReceiver {
public:
    TReferenceReceiver()
        : thread_([this] {
              TCountingWindow own;
              threadId_ = GetCurrentThreadId();
              window_ = own.get();
              MSG message;
              while (GetMessageA(&message, nullptr, 0, 0) > 0)
                  DispatchMessageA(&message);
          })
    {
        while (!window_)
            std::this_thread::yield();
    }
    ~TReferenceReceiver()
    {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND window() const { return window_; }

private:
    std::atomic<HWND> window_{nullptr};
    std::atomic<DWORD> threadId_{0};
    std::thread thread_;
};

// Sends `sends` messages from a thread of its own, each first to the reference receiver
// and then to the window that `run` serves on this thread, and keeps how much longer
// the second answer took, in microseconds; then calls `finish`. The pairs see the
// machine's load alike.
std::vector<double> ExtraAnswerMicros(HWND window, int sends, const std::function<void()>& run,
                                      const std::function<void()>& finish)
{
    TReferenceReceiver reference;
    std::vector<double> extra;
    std::atomic<bool> wrong{false};
    std::thread sender([&] {
        for (int i = 0; i < sends; ++i) {
            LARGE_INTEGER start, between, end;
            QueryPerformanceCounter(&start);
            const LRESULT first = SendMessageA(reference.window(), kAnswer, static_cast<WPARAM>(i), 0);
            QueryPerformanceCounter(&between);
            const LRESULT second = SendMessageA(window, kAnswer, static_cast<WPARAM>(i), 0);
            QueryPerformanceCounter(&end);
            if (first != i || second != i)
                wrong = true;
            extra.push_back(MicrosBetween(between, end) - MicrosBetween(start, between));
        }
        finish();
    });
    run();
    sender.join();
    EXPECT_FALSE(wrong.load()) << "an answer was not the one sent for";
    return extra;
}

// A loop that sleeps through its pause answers a message that came during it only at the
// pause's end: most of a pause (1 ms here, up to a 15.6 ms timer tick on Windows) later
// than a thread that waits in GetMessage. The loops must answer as fast as that thread.
const double kExtraLimitMicros = 500.0;

TEST_F(PageLoopTest, AMessageSentFromAnotherThreadIsAnsweredWithoutWaitingForThePause)
{
    TCountingWindow window;
    struct TLoop {
        const char* name;
        std::function<void(std::atomic<bool>&)> run;
        std::function<void(std::atomic<bool>&)> finish;
    };
    const TLoop loops[] = {
        {"the page loop", [](std::atomic<bool>&) { RunPageLoop(); }, [](std::atomic<bool>&) { PageResult = PageNext; }},
        {"the message pump",
         [](std::atomic<bool>& stop) {
             while (!stop)
                 PumpMessages();
         },
         [](std::atomic<bool>& stop) { stop = true; }},
    };
    for (const TLoop& loop : loops) {
        std::vector<double> all;
        for (int round = 0; round < 3; ++round) {
            PageResult = PageRunning;
            TLoopLimit limit;
            std::atomic<bool> stop{false};
            const std::vector<double> extra =
                ExtraAnswerMicros(window.get(), 200, [&] { loop.run(stop); }, [&] { loop.finish(stop); });
            std::printf("%s, round %d: median %.0f us longer than GetMessage\n", loop.name, round, Median(extra));
            all.insert(all.end(), extra.begin(), extra.end());
        }
        EXPECT_LT(Median(all), kExtraLimitMicros) << loop.name;
    }
}

}  // namespace
