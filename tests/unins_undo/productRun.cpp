/*
 * Installs a throwaway sample product and drives its real uninstaller from outside, through window
 * captions and posted commands. A TInstalledProduct writes the product and its log into a temp
 * folder, and Start runs the uninstaller there; the wait functions then find its windows by
 * process id, caption or class. PassTheWizard walks from the first page to the progress page,
 * after which a test can look at the main window or wait for the self-deletion. The captions must
 * equal those that InstallSampleProduct writes into the log.
 */
#include "productRun.h"

#include <vector>

#include "undoTestUtil.h"

using namespace e2e;

namespace productrun {

const char kStartPage[] = "Sample Product - Welcome";
const char kReadyPage[] = "Sample Product - Ready";
const char kProgressPage[] = "Sample Product - Removing";
const char kDonePage[] = "Sample Product - Done";
const char kQuestion[] = "Shared file";
const char kMainWindowClass[] = "ZLUninstallMainWindow";

namespace {

// The log without the named section (its header, its lines and the blank line after them).
void RemoveLogSection(const std::string& log, const std::string& section)
{
    std::string text = readFile(log);
    const size_t start = text.find("[" + section + "]\r\n");
    if (start == std::string::npos)
        throw std::runtime_error("the log has no section " + section);
    // Each section ends with a blank line, so the first double line break after the header closes
    // it. With start 100 and end 180, 84 characters go, the 4 of the double break included;
    // without one, the rest of the log goes.
    const size_t end = text.find("\r\n\r\n", start);
    text.erase(start, end == std::string::npos ? std::string::npos : end + 4 - start);
    writeFile(log, text);
}

}  // namespace

TInstalledProduct::TInstalledProduct(sample::TSampleOptions options, const std::vector<std::string>& sectionsLeftOut)
    : root_("undo-run")
{
    const std::string helpers = undotest::BuiltFile("");
    options.Root = root_.path();
    // InstallSampleProduct puts its own backslash before a helper's name, so the last character of
    // the built folder's path is dropped.
    options.HelperFolder = helpers.substr(0, helpers.size() - 1);
    options.UninstallExe = programFromEnvironment("UNINSTALL_EXE");
    options.StandIn = programFromEnvironment("VLM_STANDIN_EXE");
    options.Id = undotest::UniqueSuffix();
    product_ = sample::InstallSampleProduct(options);
    for (const std::string& section : sectionsLeftOut)
        RemoveLogSection(product_.Log, section);
}

TInstalledProduct::~TInstalledProduct() { sample::RemoveSampleRegistry(product_); }

Process TInstalledProduct::Start(const std::string& arguments) const
{
    // The page loop polls its queue, which Wine never takes for input idle.
    return Process::start(product_.Uninstaller, arguments, root_.path(), 0);
}

HWND WaitForPage(const Process& uninstaller, const char* caption)
{
    return waitForTopWindow(uninstaller.id(), "#32770", caption, kRunTimeoutMs);
}

HWND MainWindowOf(const Process& uninstaller)
{
    HWND main = nullptr;
    waitUntil(
        [&] {
            const std::vector<HWND> windows = allTopWindows(uninstaller.id(), kMainWindowClass);
            main = windows.empty() ? nullptr : windows.front();
            return main != nullptr;
        },
        "the main window", kRunTimeoutMs);
    return main;
}

HWND PassTheWizard(const Process& uninstaller)
{
    // 102 is the Next button, as the log's page texts number it. Waiting for each page first keeps
    // the command from being sent before the page is there.
    postCommand(WaitForPage(uninstaller, kStartPage), 102);
    postCommand(WaitForPage(uninstaller, kReadyPage), 102);
    return WaitForPage(uninstaller, kProgressPage);
}

void WaitForRepaint(HWND page)
{
    // Windows makes a WM_PAINT only once the thread's posted messages are taken, so an empty
    // update region means they are through.
    InvalidateRect(page, nullptr, TRUE);
    waitUntil([&] { return !GetUpdateRect(page, nullptr, FALSE); }, "the page's repaint", kRunTimeoutMs);
}

void WaitForSelfDeletion(const sample::TSampleProduct& p)
{
    try {
        // The batch file runs at idle priority: slow on a loaded machine.
        waitUntil([&] { return !fileExists(p.Uninstaller); }, "the self-deletion of the uninstaller", 2 * kRunTimeoutMs);
    } catch (const E2EWaitError& error) {
        std::string left;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((p.Product + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                left += std::string(" ") + found.cFileName;
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        throw E2EWaitError(std::string(error.what()) + "; left in " + p.Product + ":" + left);
    }
}

bool StillInstalled(const sample::TSampleProduct& p, std::string& why)
{
    std::vector<std::string> files = p.ProductFiles;
    files.insert(files.end(), {p.Uninstaller, p.Log, p.Companion, p.Ini});
    files.insert(files.end(), p.SharedFiles.begin(), p.SharedFiles.end());
    for (const std::string& file : files) {
        if (!fileExists(file)) {
            why = "the file " + file + " is gone";
            return false;
        }
    }
    std::string text;
    // The installation left "new text" and the log would restore 'old text', so any other value
    // shows that the undo reached the registry.
    if (!readRegistryString(p.RegBase + "\\Settings", "Str", text) || text != "new text") {
        why = "the registry value Str was restored";
        return false;
    }
    if (!registryKeyExists(p.UninstallKey)) {
        why = "the uninstall key is gone";
        return false;
    }
    if (fileExists(p.PreRunRecord)) {
        why = "PreRunApp ran";
        return false;
    }
    return true;
}

}  // namespace productrun
