// One run of the real uninstaller for the wizard tests: a copy of the program in a temp
// folder with the standard log beside it, and the product's uninstall key in the test
// prefix; the key and the folder go at the end.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2eDriver.h"

namespace wizardtest {

const char kUninstallKeyRoot[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The first window of a program can be slow to come under a busy Wine.
const DWORD kPageTimeoutMs = 30000;

// A product id that no other run uses at the same time.
std::string UniqueProductId(const std::string& stem);

class TWizardSession {
public:
    // Writes the program copy and the log for `appId` (UniqueProductId("VlmWizard") when
    // none is given; an empty one stays empty); the uninstall key is made only when asked
    // for (WriteKeyValue).
    explicit TWizardSession(const std::optional<std::string>& appId = std::nullopt,
                            const std::vector<std::string>& extraLogLines = {});
    TWizardSession(const TWizardSession&) = delete;
    TWizardSession& operator=(const TWizardSession&) = delete;
    ~TWizardSession();

    const std::string& folder() const { return folder_.path(); }
    std::string operator/(const std::string& name) const { return folder_ / name; }
    const std::string& appId() const { return appId_; }
    std::string keyPath() const { return kUninstallKeyRoot + appId_; }
    std::string logPath() const { return folder_ / "install.log"; }

    // The companion file that allows a repair.
    void WriteCompanion();
    void WriteKeyValue(const std::string& name, const std::string& value);
    void WriteKeyDword(const std::string& name, DWORD value);

    // Starts the program with those arguments from another folder.
    e2e::Process& Start(const std::string& arguments = "");
    e2e::Process& process() { return *process_; }
    // The page with that caption, once visible.
    HWND WaitForPage(const char* caption);
    // The zero-size main window (hidden ones included).
    HWND MainWindow();
    // Waits for the end and checks the exit code 0.
    void ExpectExitCodeZero();

private:
    e2e::TempFolder folder_;
    e2e::TempFolder elsewhere_;
    std::string appId_;
    std::unique_ptr<e2e::Process> process_;
};

// Clicks the page's button and waits until the page is gone: a page stays on screen
// until the next one is visible, and one of the same caption must not be taken for the
// next.
void LeavePage(HWND page, int button);
// Ways of leaving a page. The keys are real (SendInput): Wine's dialog manager takes Esc
// and Enter from the keyboard only, not from a posted WM_KEYDOWN; tests that press them
// have the desktop to themselves (RUN_SERIAL).
void PressEsc(HWND page);  // with the focus on Next; returns when the page is gone
void PressEnter(HWND control);  // to the control, which gets the focus first
void PressCloseBox(HWND page);

}  // namespace wizardtest
