// The preview of the menu in the browser and the clean-up of its page.
#include "Unit1.h"

#include "jsUtilBlock.h"

#include <windows.h>

#include <algorithm>

namespace {

const UINT kCleanUpIntervalMs = 2000;

// The folder of the program file, with its trailing backslash.
std::string programFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

unsigned long millisecondsOfDay()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ((now.wHour * 60ul + now.wMinute) * 60ul + now.wSecond) * 1000ul + now.wMilliseconds;
}

// True once the page is no longer there: deleted now, or already gone (deleted by hand,
// say), so that a timer never outlives its page.
bool deletePage(const std::string& path)
{
    if (DeleteFileA(path.c_str()))
        return true;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

void TmainForm::APreviewExecute(void*)
{
    generateMenuCode();
    const std::string page = previewPageText(Memo1.text());
    const std::string path = programFolder() + previewPageName(previewPageNumber(millisecondsOfDay()));
    // Throws EFCreateError: no browser, no timer.
    forms::saveToFile(path, htmlTextOf(page));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);   // a failure here is ignored

    FileRun.parameters = path;
    try {
        FileRun.execute();
    } catch (...) {
        // No browser holds the page and no timer would ever delete it.
        DeleteFileA(path.c_str());
        throw;
    }

    TPreviewPage pending;
    pending.previewFileName = path;
    pending.previewTimer = createTimer(kCleanUpIntervalMs, [this](forms::TTimer* timer) { delFileTimer(timer); });
    previewPages.push_back(pending);
}

void TmainForm::delFileTimer(forms::TTimer* Sender)
{
    auto pending = std::find_if(previewPages.begin(), previewPages.end(),
                                [Sender](const TPreviewPage& p) { return p.previewTimer == Sender; });
    if (pending == previewPages.end())
        return;
    // While the browser still holds the page the deletion fails: the next tick tries again.
    if (!deletePage(pending->previewFileName))
        return;
    previewPages.erase(pending);
    Sender->setEnabled(false);
    releaseTimer(Sender);   // from inside its own tick, which the form allows
}
