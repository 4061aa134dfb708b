#include "wizardSession.h"

#include <gtest/gtest.h>

#include "wizardTestLog.h"

namespace wizardtest {

std::string UniqueProductId(const std::string& stem)
{
    static int serial = 0;
    return stem + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
           std::to_string(++serial);
}

TWizardSession::TWizardSession(const std::optional<std::string>& appId, const std::vector<std::string>& extraLogLines)
    : folder_("unins-wizard"), elsewhere_("unins-wizcwd"), appId_(appId ? *appId : UniqueProductId("VlmWizard"))
{
    e2e::copyFile(e2e::programFromEnvironment("UNINSTALL_EXE"), folder_ / "Uninstall.exe");
    e2e::writeFile(logPath(), StandardLog(appId_, extraLogLines));
}

TWizardSession::~TWizardSession()
{
    process_.reset();
    // Only a key of this run's own: a hostile id's path is never deleted here.
    if (!appId_.empty() && appId_.find('\\') == std::string::npos && appId_.find("..") == std::string::npos)
        e2e::deleteRegistryTree(keyPath());
}

void TWizardSession::WriteCompanion() { e2e::writeFile(folder_ / "install.sss", ""); }

void TWizardSession::WriteKeyValue(const std::string& name, const std::string& value)
{
    e2e::setRegistryString(keyPath(), name, value);
}

void TWizardSession::WriteKeyDword(const std::string& name, DWORD value)
{
    e2e::setRegistryDword(keyPath(), name, value);
}

e2e::Process& TWizardSession::Start(const std::string& arguments)
{
    // The page loop polls its queue, which Wine never takes for input idle.
    process_.reset(
        new e2e::Process(e2e::Process::start(folder_ / "Uninstall.exe", arguments, elsewhere_.path(), 0)));
    return *process_;
}

HWND TWizardSession::WaitForPage(const char* caption)
{
    return e2e::waitForTopWindow(process_->id(), "#32770", caption, kPageTimeoutMs);
}

HWND TWizardSession::MainWindow()
{
    HWND main = nullptr;
    e2e::waitUntil(
        [&] {
            std::vector<HWND> windows = e2e::allTopWindows(process_->id(), "ZLUninstallMainWindow");
            main = windows.empty() ? nullptr : windows.front();
            return main != nullptr;
        },
        "the main window", kPageTimeoutMs);
    return main;
}

void TWizardSession::ExpectExitCodeZero()
{
    try {
        EXPECT_EQ(0u, process_->waitForExit(kPageTimeoutMs));
    } catch (const e2e::E2EWaitError& error) {
        ADD_FAILURE() << error.what();
    }
}

void LeavePage(HWND page, int button)
{
    e2e::clickButton(e2e::child(page, button));
    e2e::waitForWindowGone(page, kPageTimeoutMs);
}

void PressEsc(HWND page)
{
    // A key that comes before the page's own loop runs (while the page is being shown)
    // passes by the dialog manager: press again while the page stays, within a limit for
    // a loaded machine. A key more on a page that has taken Esc is Esc again.
    const DWORD start = GetTickCount();
    for (;;) {
        try {
            if (HWND next = GetDlgItem(page, 102))
                e2e::pressKey(next, VK_ESCAPE);
        } catch (const e2e::E2EWaitError&) {
            if (IsWindow(page) && IsWindowVisible(page))
                throw;  // the page stays but takes no focus
        }
        try {
            e2e::waitForWindowGone(page, 3000);
            return;
        } catch (const e2e::E2EWaitError&) {
            if (GetTickCount() - start >= kPageTimeoutMs)
                throw;
        }
    }
}

void PressEnter(HWND control) { e2e::pressKey(control, VK_RETURN); }

void PressCloseBox(HWND page) { PostMessageA(page, WM_SYSCOMMAND, SC_CLOSE, 0); }

}  // namespace wizardtest
