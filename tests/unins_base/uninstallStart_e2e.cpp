// Start-up of the real uninstaller up to the log check: the log path comes from the first
// parameter (whatever it is) or lies beside the program, and a missing log ends the
// program after the error box, with exit code 0.
#include <gtest/gtest.h>

#include <windows.h>

#include "e2eDriver.h"

using namespace e2e;

namespace {

TEST(UninstallStartTest, MissingLogIsNamedAsTheCommandLineGivesIt)
{
    struct Case {
        const char* arguments;
        std::string expectedLog;  // "" = install.log beside the program
    };
    const Case cases[] = {
        {"", ""},
        {"/rollback", "/rollback"},  // the switch alone is taken for the log's name
        {"\"no such folder\\my log.ini\" -ROLLBACK", "no such folder\\my log.ini"},
    };
    e2e::TempFolder programFolder("unins-start");
    e2e::TempFolder otherFolder("unins-startcwd");
    const std::string folder = programFolder.path();
    const std::string program = programFolder / "Uninstall.exe";
    copyFile(programFromEnvironment("UNINSTALL_EXE"), program);
    for (const Case& c : cases) {
        Process uninstaller = Process::start(program, c.arguments, otherFolder.path());
        MessageBoxInfo box = waitForMessageBox(uninstaller.id());
        const std::string log = c.expectedLog.empty() ? folder + "\\install.log" : c.expectedLog;
        EXPECT_EQ("Corvane Uninstaller", box.title) << c.arguments;
        EXPECT_EQ("Installation log file " + log + " not found!", box.text) << c.arguments;
        EXPECT_TRUE(box.hasIcon);
        EXPECT_EQ(std::vector<int>{IDOK}, box.buttons) << c.arguments;
        answerMessageBox(box, IDOK);
        EXPECT_EQ(0u, uninstaller.waitForExit()) << c.arguments;
    }
}

}  // namespace
