// One run of the real Uninstall.exe on a sample product of its own, for end-to-end tests
// that watch the pages, the shared-file question and the main window from outside.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "e2eDriver.h"
#include "sampleProduct.h"

namespace productrun {

// Captions that the sample product's log gives the windows.
extern const char kStartPage[];
extern const char kReadyPage[];
extern const char kProgressPage[];
extern const char kDonePage[];
extern const char kQuestion[];
extern const char kMainWindowClass[];
// Limit of every wait for the program: a loaded machine can be slow to start it.
const DWORD kRunTimeoutMs = 30000;

// A sample product installed into a temp folder of its own, its log without the sections
// named; the registry that it made is removed at the end, then the folder. Declare it
// before the Process that runs its uninstaller.
class TInstalledProduct {
public:
    explicit TInstalledProduct(sample::TSampleOptions options = {},
                               const std::vector<std::string>& sectionsLeftOut = {});
    TInstalledProduct(const TInstalledProduct&) = delete;
    TInstalledProduct& operator=(const TInstalledProduct&) = delete;
    ~TInstalledProduct();
    const sample::TSampleProduct& product() const { return product_; }
    // Starts the product's uninstaller with those arguments, from the temp folder.
    e2e::Process Start(const std::string& arguments = "") const;

private:
    e2e::TempFolder root_;
    sample::TSampleProduct product_;
};

// The visible page of the process with that caption.
HWND WaitForPage(const e2e::Process& uninstaller, const char* caption);
// The zero-size main window of the process (it may be hidden).
HWND MainWindowOf(const e2e::Process& uninstaller);
// Next on the first page, with the uninstall choice that it starts with, and on the
// confirmation page; returns the progress page once it is visible.
HWND PassTheWizard(const e2e::Process& uninstaller);
// Once an invalidated page has painted, every message posted to its thread before has
// been handled.
void WaitForRepaint(HWND page);
// Waits until the self-deleting batch file has removed the uninstaller (the removal of
// its folder is the undo tests' matter); a failure names what is left in the folder.
void WaitForSelfDeletion(const sample::TSampleProduct& product);
// True when the product is still installed as it was: its files, log, companion file,
// uninstall key and registry values all there, and PreRunApp never run. `why` names what
// is missing.
bool StillInstalled(const sample::TSampleProduct& product, std::string& why);

}  // namespace productrun
