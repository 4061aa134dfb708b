// Real keyboard and mouse input reaches another process's window.
#include <gtest/gtest.h>

#include "e2eDriver.h"
#include "e2eProbeIds.h"
#include "probeFixture.h"

using namespace e2e;

// Sends key strokes and clicks to the probe and reads the outcome from its edits. It adds nothing
// to ProbeTest but a suite name, by which these tests can be selected on their own.
class ProbeInputTest : public ProbeTest {};

TEST_F(ProbeInputTest, KeysReachTheFocusedEditAndAccelerators)
{
    HWND edit = child(window_, probe::kTypingEdit);
    pressKey(edit, 'A');
    pressKey(edit, 'B', {VK_SHIFT});
    // Home puts the caret in front of "aB", so the next key gives "caB".
    pressKey(edit, VK_HOME);
    pressKey(edit, 'C');
    waitForText(edit, "caB");
    pressKey(edit, 'K', {VK_CONTROL});
    waitForText(result_, "accelerator");
    EXPECT_EQ("caB", windowText(edit));  // Ctrl+K typed nothing
    pressKey(edit, VK_END);
    typeKeys(edit, " Hi, 1+1=2!");
    waitForText(edit, "caB Hi, 1+1=2!");
}

TEST_F(ProbeInputTest, MouseClickPressesTheButtonUnderIt)
{
    HWND button = child(window_, probe::kClickButton);
    RECT rect = {};
    GetClientRect(button, &rect);
    // The middle of the button, in its own client coordinates.
    clickAt(button, rect.right / 2, rect.bottom / 2);
    waitForText(result_, "clicked");
}

TEST_F(ProbeInputTest, MouseClickOnAToolButtonRunsItsCommand)
{
    HWND toolBar = child(window_, probe::kToolBar);
    RECT open = toolButtonRect(toolBar, probe::kCmdOpen);
    clickAt(toolBar, (open.left + open.right) / 2, (open.top + open.bottom) / 2);
    // The dialog has to be closed before the probe can report a result.
    cancelFileDialog(waitForFileDialog(probe_->id(), probe::kOpenTitle));
    waitForText(result_, "open:cancel");
}
