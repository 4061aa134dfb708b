// The real Uninstall.exe while its worker waits for a RunApp program: the progress page
// stays idle, measured on the program's own Linux process.
#include <gtest/gtest.h>

#include <windows.h>

#include <iostream>
#include <string>

#include "e2eDriver.h"
#include "e2eProcTimes.h"
#include "undoTestUtil.h"

using namespace e2e;

namespace {

TEST(UndoIdleE2ETest, TheProgressPageUsesUnderOnePercentOfACoreWhileRunAppWaits)
{
    TempFolder folder("undo-idle");
    // A copy of the program of its own: its Linux process is the only one of that path.
    const std::string program = folder / "Uninstall.exe";
    copyFile(programFromEnvironment("UNINSTALL_EXE"), program);
    const std::string standIn = programFromEnvironment("VLM_STANDIN_EXE");
    const std::string record = folder / "record.txt";
    const std::string release = folder / "release";
    const std::string log = folder / "install.log";
    writeFile(log, undotest::LogOf({
        {"Strings", {"AppID=VellumarkIdle-" + undotest::UniqueSuffix()}},
        {"Dialog.DLG_UNINSTALL", {"Caption=Idle test"}},
        {"RunApp", {"1=\"" + standIn + "\",\"record=" + record + "\" \"wait=" + release + "\",,0,Waiting,1,1"}},
    }));
    Process uninstaller = Process::start(program, "\"" + log + "\" /rollback", folder.path(), 0);
    const int linuxPid = wineProcessOf(program);
    HWND page = waitForTopWindow(uninstaller.id(), "#32770", "Idle test", 20000);
    waitUntil([&] { return fileExists(record); }, "the RunApp stand-in", 20000);
    waitForText(GetDlgItem(page, 105), "Waiting");
    const double startUp = linuxProcessSeconds(linuxPid);
    ASSERT_GT(startUp, 0.0) << "the uninstaller's start-up took no processor time: not its process";
    // The page's start-up work (its first paint) is over once it answers and a moment has
    // passed; the span then counts only the idle page and the waiting worker.
    windowText(page);
    const DWORD settleMs = 1000, spanMs = 10000;
    ASSERT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(uninstaller.handle(), settleMs));
    const double before = linuxProcessSeconds(linuxPid);
    ASSERT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(uninstaller.handle(), spanMs))
        << "the uninstaller ended while its RunApp program waited";
    const double used = linuxProcessSeconds(linuxPid) - before;
    const double share = 100.0 * used / (spanMs / 1000.0);
    std::cout << "idle progress page: " << used * 1000.0 << " ms of processor time in " << spanMs << " ms (" << share
              << "% of one core)\n";
    EXPECT_LT(share, 1.0);
    EXPECT_TRUE(IsWindowVisible(page));
    writeFile(release, "");
    EXPECT_EQ(0u, uninstaller.waitForExit(20000));
}

}  // namespace
