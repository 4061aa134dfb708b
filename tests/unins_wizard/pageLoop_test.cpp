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

// A thread of its own that answers what is sent to its window, in one of two ways:
// waiting in GetMessage, the best answer time that any loop can give on this machine at
// this moment; or as a loop that sleeps through its pause (Sleep(kMessagePauseMs) once its
// queue is empty), which answers a message that came during a pause only at the pause's end.
class TReceiverThread {
public:
    enum TKind { WaitsInGetMessage, SleepsThroughPause };
    explicit TReceiverThread(TKind kind)
        : thread_([this, kind] {
              TCountingWindow own;
              threadId_ = GetCurrentThreadId();
              window_ = own.get();
              MSG message;
              if (kind == WaitsInGetMessage) {
                  while (GetMessageA(&message, nullptr, 0, 0) > 0)
                      DispatchMessageA(&message);
                  return;
              }
              for (;;) {
                  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                      if (message.message == WM_QUIT)
                          return;
                      DispatchMessageA(&message);
                  }
                  Sleep(kMessagePauseMs);
              }
          })
    {
        while (!window_)
            std::this_thread::yield();
    }
    ~TReceiverThread()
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

// How much longer than the thread in GetMessage the loop under test and the loop that
// sleeps through its pause took to answer each message, in microseconds.
struct TAnswerTimes {
    std::vector<double> extra;
    std::vector<double> sleeperExtra;
};

// Sends `sends` messages from a thread of its own, each to the thread in GetMessage, to
// the loop that sleeps through its pause and to the window that `run` serves on this
// thread (the last two in turns of order), then calls `finish`. The three answers of one
// message see the machine's load alike.
TAnswerTimes AnswerTimes(HWND window, int sends, const std::function<void()>& run, const std::function<void()>& finish)
{
    TReceiverThread reference(TReceiverThread::WaitsInGetMessage);
    TReceiverThread sleeping(TReceiverThread::SleepsThroughPause);
    TAnswerTimes times;
    std::atomic<bool> wrong{false};
    auto timedSend = [&](HWND to, int i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        if (SendMessageA(to, kAnswer, static_cast<WPARAM>(i), 0) != i)
            wrong = true;
        QueryPerformanceCounter(&end);
        return MicrosBetween(start, end);
    };
    std::thread sender([&] {
        for (int i = 0; i < sends; ++i) {
            const double best = timedSend(reference.window(), i);
            double loop, asleep;
            if (i % 2 == 0) {
                loop = timedSend(window, i);
                asleep = timedSend(sleeping.window(), i);
            } else {
                asleep = timedSend(sleeping.window(), i);
                loop = timedSend(window, i);
            }
            times.extra.push_back(loop - best);
            times.sleeperExtra.push_back(asleep - best);
        }
        finish();
    });
    run();
    sender.join();
    EXPECT_FALSE(wrong.load()) << "an answer was not the one sent for";
    return times;
}

// A loop that sleeps through its pause answers a message that came during it only at the
// pause's end: on average half a pause (half of 1 ms here, of up to a 15.6 ms timer tick
// on Windows) later than the thread in GetMessage. A round of sends tells the loops apart
// when the sleeping loop shows its pause in it; a loaded machine can hide the pause (the
// sleeping loop then spends its time in PeekMessage rather than asleep), and such a round
// decides nothing. In a round that decides, the loop under test must answer in at most
// half the sleeping loop's extra time: the two see the same load, and a loop that sleeps
// through its pause answers no sooner than the sleeping loop does.
const double kPauseShownMicros = 0.3 * 1000.0 * kMessagePauseMs;
const int kPassesNeeded = 2;
const int kFailuresAllowed = 2;
const int kMaxRounds = 12;
const double kExtraLimitMicros = 15600.0 / 4;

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
        int passes = 0, failures = 0;
        for (int round = 0; round < kMaxRounds && passes < kPassesNeeded && failures <= kFailuresAllowed; ++round) {
            PageResult = PageRunning;
            TLoopLimit limit;
            std::atomic<bool> stop{false};
            const TAnswerTimes times = AnswerTimes(window.get(), 200, [&] { loop.run(stop); }, [&] { loop.finish(stop); });
            const double extra = Median(times.extra);
            const double sleeperExtra = Median(times.sleeperExtra);
            const bool decides = sleeperExtra >= kPauseShownMicros;
            if (decides)
                ++(extra <= sleeperExtra / 2 ? passes : failures);
            std::printf("%s, round %d: median %.0f us longer than GetMessage, the sleeping loop %.0f us%s\n",
                        loop.name, round, extra, sleeperExtra, decides ? "" : " (decides nothing)");
            all.insert(all.end(), times.extra.begin(), times.extra.end());
        }
        EXPECT_GE(passes, kPassesNeeded) << loop.name << ": answered as late as a loop that sleeps through its pause in "
                                         << failures << " deciding round(s)";
        EXPECT_LT(Median(all), kExtraLimitMicros) << loop.name;
    }
}

}  // namespace
