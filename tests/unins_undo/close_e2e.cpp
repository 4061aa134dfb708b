// Ways out of a run of the real Uninstall.exe that do not come from a page's own buttons:
// a close of the main window (a polite request to end the program, or Close in the menu
// of its taskbar button) and a page destroyed by someone else. No run is left without a
// window: before the undo the run ends on its own with nothing changed; during the undo
// the undo goes on to its end as usual.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2eDriver.h"
#include "productRun.h"
#include "sampleProduct.h"

using namespace e2e;
using namespace productrun;
using namespace sample;

namespace {

const int kNoToAll = 110;
// A run that ends on its own ends within a few seconds; this limit leaves room for a
// loaded machine.
const DWORD kEndTimeoutMs = 20000;

struct TCloseCase {
    const char* name;
    UINT message;
    WPARAM wParam;
};
const TCloseCase kCloses[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"Close of the taskbar button", WM_SYSCOMMAND, SC_CLOSE}};

// The wizard pages before the undo, and how to reach each from the start.
struct TWizardPage {
    const char* caption;
    bool confirmation;
};
const TWizardPage kWizardPages[] = {{kStartPage, false}, {kReadyPage, true}};

HWND ReachPage(const Process& uninstaller, const TWizardPage& page)
{
    HWND start = WaitForPage(uninstaller, kStartPage);
    if (!page.confirmation)
        return start;
    postCommand(start, 102);
    return WaitForPage(uninstaller, kReadyPage);
}

void PostClose(HWND mainWindow, const TCloseCase& close)
{
    ASSERT_TRUE(PostMessageA(mainWindow, close.message, close.wParam, 0));
}

// The run has ended by itself, with exit code 0 and the product as it was.
void ExpectEndedWithNothingChanged(Process& uninstaller, const TSampleProduct& p)
{
    try {
        EXPECT_EQ(0u, uninstaller.waitForExit(kEndTimeoutMs));
    } catch (const E2EWaitError& error) {
        ADD_FAILURE() << "the run goes on: " << error.what() << "; windows:" << describeTopWindows(uninstaller.id());
        return;
    }
    std::string why;
    EXPECT_TRUE(StillInstalled(p, why)) << why;
}

// Destroys another process's window as the end of its parent would: the window becomes
// a child of a window of this test, whose destruction takes its children with it,
// whichever thread runs them.
void DestroyFromOutside(HWND window)
{
    HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, parent);
    ASSERT_NE(nullptr, SetParent(window, parent));
    ASSERT_EQ(parent, GetAncestor(window, GA_PARENT));
    DestroyWindow(parent);
    waitUntil([&] { return !IsWindow(window); }, "the destroyed page to be gone", kRunTimeoutMs);
}

TEST(MainWindowCloseE2ETest, BeforeTheUndoTheRunEndsWithNothingChanged)
{
    for (const TCloseCase& close : kCloses) {
        for (const TWizardPage& page : kWizardPages) {
            SCOPED_TRACE(std::string(close.name) + " on " + page.caption);
            TSampleOptions options;
            options.SharedFiles = false;
            TInstalledProduct installed(options);
            Process uninstaller = installed.Start();
            ReachPage(uninstaller, page);
            PostClose(MainWindowOf(uninstaller), close);
            ExpectEndedWithNothingChanged(uninstaller, installed.product());
        }
    }
}

// The close comes while the worker waits in the shared-file question, and again while it
// waits for a RunApp program: the progress page refuses both, and the main window stays.
TEST(MainWindowCloseE2ETest, DuringTheUndoTheUndoGoesOnToItsEnd)
{
    for (const TCloseCase& close : kCloses) {
        SCOPED_TRACE(close.name);
        TempFolder releases("undo-release");
        const std::string release = releases / "release-runapp";
        TSampleOptions options;
        options.RunAppWait = release;
        TInstalledProduct installed(options);
        const TSampleProduct& p = installed.product();
        Process uninstaller = installed.Start();
        HWND page = PassTheWizard(uninstaller);
        HWND mainWindow = MainWindowOf(uninstaller);
        auto closeAndExpectTheRunGoesOn = [&](const char* moment) {
            PostClose(mainWindow, close);
            WaitForRepaint(page);
            EXPECT_TRUE(IsWindow(mainWindow)) << moment;
            EXPECT_TRUE(isVisible(page)) << moment;
            EXPECT_TRUE(uninstaller.running()) << moment;
        };

        HWND question = waitForOwnedWindow(page, "#32770", kRunTimeoutMs);
        closeAndExpectTheRunGoesOn("at the question");
        EXPECT_TRUE(IsWindow(question));
        postCommand(question, kNoToAll);
        waitUntil([&] { return fileExists(p.RunAppRecord); }, "the RunApp program", kRunTimeoutMs);
        closeAndExpectTheRunGoesOn("while RunApp runs");
        writeFile(release, "");

        postCommand(WaitForPage(uninstaller, kDonePage), 102);
        EXPECT_EQ(0u, uninstaller.waitForExit(kRunTimeoutMs));
        EXPECT_FALSE(fileExists(p.Log)) << "the undo did not succeed";
        EXPECT_FALSE(registryKeyExists(p.UninstallKey));
        WaitForSelfDeletion(p);
    }
}

TEST(DestroyedPageE2ETest, APageDestroyedWhileItRunsEndsTheRunWithNothingChanged)
{
    for (const TWizardPage& page : kWizardPages) {
        SCOPED_TRACE(page.caption);
        TSampleOptions options;
        options.SharedFiles = false;
        TInstalledProduct installed(options);
        Process uninstaller = installed.Start();
        DestroyFromOutside(ReachPage(uninstaller, page));
        ExpectEndedWithNothingChanged(uninstaller, installed.product());
    }
}

}  // namespace
