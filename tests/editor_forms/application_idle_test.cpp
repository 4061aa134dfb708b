// The window layer's message loop when nothing happens: with the pointer away from the
// program's windows it takes no messages and runs no idle work, so an idle program costs
// nothing; and under a burst of messages it runs the idle work only once the burst is done.
#include "forms/application.h"
#include "forms/controls.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace {

class TIdleForm : public forms::TForm {
public:
    TIdleForm(int x, int y)
    {
        createWindow("TIdleTestForm", "Idle", WS_OVERLAPPEDWINDOW, 0, 200, 100, nullptr, nullptr);
        SetWindowPos(handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
};

int retrieved = 0;          // messages taken from the queue while the loop runs
UINT_PTR endTimer = 0;

LRESULT CALLBACK countRetrieved(int code, WPARAM removed, LPARAM message)
{
    const MSG* msg = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removed == PM_REMOVE && !(msg->message == WM_TIMER && msg->wParam == endTimer))
        ++retrieved;
    return CallNextHookEx(nullptr, code, removed, message);
}

void CALLBACK endOfSpan(HWND, UINT, UINT_PTR, DWORD) { DestroyWindow(forms::Application.mainWindow); }

TEST(ApplicationLoop, TakesNoMessagesAndRunsNoIdleWorkWhileNothingHappens)
{
    forms::Application.initialize(GetModuleHandleA(nullptr));
    POINT pointer = {};
    GetCursorPos(&pointer);
    // Shown where the pointer is not.
    TIdleForm form(pointer.x > 400 ? 0 : 600, pointer.y > 300 ? 0 : 500);
    forms::Application.mainWindow = form.handle();
    int idleRuns = 0;
    forms::Application.onIdle = [&] { ++idleRuns; };
    ShowWindow(form.handle(), SW_SHOW);
    UpdateWindow(form.handle());
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))   // what the showing brought
        DispatchMessageA(&msg);

    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, countRetrieved, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    retrieved = 0;
    idleRuns = 0;
    const UINT spanMs = 2000;
    endTimer = SetTimer(nullptr, 0, spanMs, endOfSpan);
    forms::Application.run();   // until the end of the span destroys the window
    KillTimer(nullptr, endTimer);
    UnhookWindowsHookEx(hook);
    forms::Application.onIdle = nullptr;
    forms::Application.mainWindow = nullptr;
    std::cout << "in " << spanMs << " ms: " << retrieved << " messages taken, idle work " << idleRuns << " times\n";
    // The end of the span itself runs the idle work once, after its timer message.
    EXPECT_LE(retrieved, 2);
    EXPECT_LE(idleRuns, 3);
}

}  // namespace

namespace {

const UINT kBurstMessage = WM_APP + 1;

// Counts the messages of a burst that it has handled.
class TBurstForm : public forms::TForm {
public:
    TBurstForm(int x, int y)
    {
        createWindow("TBurstTestForm", "Burst", WS_OVERLAPPEDWINDOW, 0, 200, 100, nullptr, nullptr);
        SetWindowPos(handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    int handled = 0;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kBurstMessage) {
            ++handled;
            return 0;
        }
        return forms::TForm::handleMessage(message, wParam, lParam);
    }
};

TEST(ApplicationLoop, RunsTheIdleWorkOnlyOnceABurstOfMessagesIsDone)
{
    forms::Application.initialize(GetModuleHandleA(nullptr));
    POINT pointer = {};
    GetCursorPos(&pointer);
    TBurstForm form(pointer.x > 400 ? 0 : 600, pointer.y > 300 ? 0 : 500);
    forms::Application.mainWindow = form.handle();
    ShowWindow(form.handle(), SW_SHOW);
    UpdateWindow(form.handle());
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);

    // Each burst is posted at once, the next one from the idle work after the last.
    const int kBurst = 400, kBursts = 3;
    int posted = 0, bursts = 0;
    auto postBurst = [&] {
        for (int i = 0; i < kBurst; ++i)
            PostMessageA(form.handle(), kBurstMessage, 0, 0);
        posted += kBurst;
        ++bursts;
    };
    std::vector<int> waitingAtIdle;   // messages of a burst not yet handled, at each idle run
    forms::Application.onIdle = [&] {
        waitingAtIdle.push_back(posted - form.handled);
        if (form.handled < posted)
            return;
        if (bursts < kBursts)
            postBurst();
        else
            DestroyWindow(form.handle());
    };
    postBurst();
    UINT_PTR limit = SetTimer(nullptr, 0, 20000, endOfSpan);   // should the loop never go idle
    forms::Application.run();
    KillTimer(nullptr, limit);
    forms::Application.onIdle = nullptr;
    forms::Application.mainWindow = nullptr;
    std::cout << kBursts << " bursts of " << kBurst << " messages: idle work " << waitingAtIdle.size() << " times\n";
    EXPECT_EQ(form.handled, kBurst * kBursts);
    ASSERT_GE(waitingAtIdle.size(), static_cast<size_t>(kBursts));
    EXPECT_LE(waitingAtIdle.size(), static_cast<size_t>(kBursts + 3));
    int midBurst = 0;
    for (int waiting : waitingAtIdle)
        midBurst += waiting > 0;
    EXPECT_EQ(midBurst, 0) << "idle work ran while messages of a burst were still queued";
}

}  // namespace
