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

class PageLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PageWnd = nullptr;
        PageResult = PageRunning;
        MSG left;
        while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override { PageResult = PageRunning; }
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

// A thread that sends `sends` messages to the window one after the other and keeps each
// answer's time in microseconds; then it calls `finish`.
std::vector<double> SendAndTime(HWND window, int sends, const std::function<void()>& run,
                                const std::function<void()>& finish)
{
    std::vector<double> micros;
    std::atomic<bool> wrong{false};
    std::thread sender([&] {
        LARGE_INTEGER frequency, before, after;
        QueryPerformanceFrequency(&frequency);
        for (int i = 0; i < sends; ++i) {
            QueryPerformanceCounter(&before);
            const LRESULT answer = SendMessageA(window, kAnswer, static_cast<WPARAM>(i), 0);
            QueryPerformanceCounter(&after);
            if (answer != i)
                wrong = true;
            micros.push_back(1e6 * static_cast<double>(after.QuadPart - before.QuadPart) /
                             static_cast<double>(frequency.QuadPart));
        }
        finish();
    });
    run();
    sender.join();
    EXPECT_FALSE(wrong.load()) << "an answer was not the one sent for";
    return micros;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A loop that sleeps through its pause answers a message that came during it only at the
// pause's end: on average half a pause (1 ms here, up to a 15.6 ms timer tick on Windows)
// later than a thread that waits in GetMessage. The loops must answer as fast as that
// thread, within a small part of the pause.
const double kAnswerMarginMicros = 400.0;

// The answer time of a thread that waits in GetMessage: the best that any loop can do on
// this machine at this moment.
double ReferenceAnswerMicros()
{
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> threadId{0};
    std::thread receiver([&] {
        TCountingWindow own;
        threadId = GetCurrentThreadId();
        window = own.get();
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
    });
    while (!window)
        std::this_thread::yield();
    const std::vector<double> micros =
        SendAndTime(window, 200, [] {}, [&] { PostThreadMessageA(threadId, WM_QUIT, 0, 0); });
    receiver.join();
    return Median(micros);
}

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
        for (int round = 0; round < 3; ++round) {
            PageResult = PageRunning;
            TLoopLimit limit;
            std::atomic<bool> stop{false};
            const double reference = ReferenceAnswerMicros();
            const std::vector<double> micros =
                SendAndTime(window.get(), 200, [&] { loop.run(stop); }, [&] { loop.finish(stop); });
            const double median = Median(micros);
            std::printf("%s, round %d: median answer %.0f us (GetMessage: %.0f us), slowest %.0f us\n", loop.name,
                        round, median, reference, *std::max_element(micros.begin(), micros.end()));
            EXPECT_LT(median, reference + kAnswerMarginMicros) << loop.name << ", round " << round;
        }
    }
}

}  // namespace
