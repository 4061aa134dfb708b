// Install logs for the wizard tests: every page's texts, each page with a caption of its
// own so that a test can tell the pages apart by their captions.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wizardtest {

// Captions that the standard log gives the pages.
extern const char kStartCaption[];
extern const char kBeforeUninstallCaption[];
extern const char kBeforeRepairCaption[];
extern const char kBrowseCaption[];
extern const char kProgressCaption[];
extern const char kFinishedCaption[];
// Texts 1 and 2 of its "Strings" section, and the browser's caption and prompt.
extern const char kMainCaption[];
extern const char kSetupMissingWarning[];
extern const char kBrowserCaption[];
extern const char kBrowserPrompt[];

// The lines joined by CR LF, the line break that the log reader takes.
std::string CrLfLines(const std::vector<std::string>& lines);
// The standard log for a product id; `extraLines` (without line breaks) are appended.
std::string StandardLog(const std::string& appId, const std::vector<std::string>& extraLines = {});

}  // namespace wizardtest

namespace wizardtest {

// Saves the page's screen area as NAME.bmp in the folder that VLM_PAGE_PICTURES names,
// for looking at the pages; does nothing when it is not set.
void SavePagePicture(HWND page, const std::string& name);

}  // namespace wizardtest
