// The real editor starts, shows its first window and ends cleanly under the driver (the
// uninstaller's start has its end-to-end test in tests/unins_base).
#include <gtest/gtest.h>

#include "e2eDriver.h"

using namespace e2e;

TEST(HarnessTest, EditorShowsItsWindowAndEndsWithZeroWhenClosed)
{
    Process editor = Process::start(programFromEnvironment("VLMEDIT_EXE"));
    HWND window = waitForTopWindow(editor.id(), nullptr, "Vellumark");
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, editor.waitForExit());
}
