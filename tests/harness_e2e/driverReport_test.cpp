// What a failed wait for a window reports: the top-level windows that were there, each
// with its caption, its owner and whether it is hidden or disabled.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "e2eDriver.h"

using namespace e2e;

namespace {

// A top-level window of this thread, destroyed at the end of scope.
class TScratchWindow {
public:
    TScratchWindow(const char* caption, HWND owner)
        : window_(CreateWindowExA(0, "Static", caption, WS_POPUP, 0, 0, 10, 10, owner, nullptr,
                                  GetModuleHandleA(nullptr), nullptr))
    {
    }
    // A copy would destroy the same window a second time.
    TScratchWindow(const TScratchWindow&) = delete;
    TScratchWindow& operator=(const TScratchWindow&) = delete;
    ~TScratchWindow() { DestroyWindow(window_); }
    HWND get() const { return window_; }

private:
    HWND window_;
};

// Returns the message of the expected error. Other exceptions pass through; if nothing is thrown,
// the test is marked failed and the empty text matches no mention.
std::string WaitErrorOf(const std::function<void()>& wait)
{
    try {
        wait();
    } catch (const E2EWaitError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no E2EWaitError";
    return "";
}

}  // namespace

TEST(DriverReportTest, AFailedWaitForAWindowListsTheWindowsWithOwnerAndCaption)
{
    TScratchWindow owner("Report owner", nullptr);
    // Declared after its owner so that it is destroyed first; destroying an owner also destroys
    // the windows it owns.
    TScratchWindow box("Report box", owner.get());
    ASSERT_NE(nullptr, owner.get());
    ASSERT_NE(nullptr, box.get());
    // Only the owner is disabled, so "disabled" in the report must come from its own state.
    EnableWindow(owner.get(), FALSE);
    const DWORD self = GetCurrentProcessId();
    struct TCase {
        const char* name;
        std::function<void()> wait;
    };
    // Each wait asks for a window this test never creates, so it has to run out.
    const TCase cases[] = {
        {"waitForTopWindow", [&] { waitForTopWindow(self, "NoSuchClass", nullptr, 200); }},
        {"waitForOwnedWindow", [&] { waitForOwnedWindow(owner.get(), "NoSuchClass", 200); }},
        {"waitForMessageBox", [&] { waitForMessageBox(self, 200); }},
        {"waitForOwnedMessageBox", [&] { waitForOwnedMessageBox(box.get(), 200); }},
    };
    // The first two pieces leave unchecked whatever the report prints between "owned by" and the
    // owner's class.
    const std::vector<std::string> mentions = {"\"Report box\" owned by", "(class \"Static\") \"Report owner\"",
                                               "\"Report owner\" without owner, hidden, disabled"};
    for (const TCase& c : cases) {
        const std::string message = WaitErrorOf(c.wait);
        for (const std::string& mention : mentions)
            EXPECT_NE(std::string::npos, message.find(mention)) << c.name << ": " << message;
    }
}
