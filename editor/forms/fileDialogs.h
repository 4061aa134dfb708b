// The common file-open and file-save dialogs, with the filter in the form
// "Name|Pattern|Name|Pattern".
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

namespace forms {

struct TFileDialogSettings {
    std::string title;        // "" = the dialog's own
    std::string filter;
    std::string defaultExt;   // without the point
    DWORD options = 0;        // OFN_ flags
};

// Shows the dialog owned by `owner`, starting from `fileName`; on OK `fileName` is the
// chosen full name and the result true. A name typed without an extension gets the
// default extension also when the file does not exist yet (Wine's dialog adds it only
// to an existing file; Windows adds it in both cases).
bool runOpenDialog(HWND owner, const TFileDialogSettings& settings, std::string& fileName);
bool runSaveDialog(HWND owner, const TFileDialogSettings& settings, std::string& fileName);

// The default extension added to a chosen name that has none and names no existing file.
std::string withDefaultExtension(const std::string& fileName, const std::string& defaultExt);

}  // namespace forms
