// The real programs start, show their first window and end cleanly under the driver.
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

TEST(HarnessTest, UninstallerWithoutLogShowsErrorNamingTheLogBesideTheProgram)
{
    TempFolder programFolder("harness-uninstall");
    TempFolder otherFolder("harness-workdir");
    std::string program = programFolder / "Uninstall.exe";
    copyFile(programFromEnvironment("UNINSTALL_EXE"), program);

    Process uninstaller = Process::start(program, "", otherFolder.path());
    MessageBoxInfo box = waitForMessageBox(uninstaller.id());
    EXPECT_EQ("Corvane Uninstaller", box.title);
    EXPECT_EQ("Installation log file " + (programFolder / "install.log") + " not found!", box.text);
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
    answerMessageBox(box, IDOK);
    EXPECT_EQ(0u, uninstaller.waitForExit());
}
