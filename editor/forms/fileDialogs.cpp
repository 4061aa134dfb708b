/*
 * Runs the system's open and save dialogs through one shared routine and completes the chosen name
 * with the default extension. The caller's name is copied into a buffer that the dialog edits in
 * place, and the caller's string changes only on acceptance; a cancelled or failed dialog returns
 * false.
 */
#include "fileDialogs.h"

#include <commdlg.h>

#include <vector>

namespace forms {

namespace {

// "A|B|C|D" -> "A\0B\0C\0D\0\0".
std::string filterText(const std::string& filter)
{
    std::string text = filter;
    for (char& c : text)
        if (c == '|')
            c = '\0';
    text.append(2, '\0');
    return text;
}

bool runDialog(bool save, HWND owner, const TFileDialogSettings& settings, std::string& fileName)
{
    std::vector<char> buffer(32768, '\0');
    fileName.copy(buffer.data(), buffer.size() - 1);
    // A named copy, since ofn holds a bare pointer into it until the dialog returns.
    std::string filter = filterText(settings.filter);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = settings.title.empty() ? nullptr : settings.title.c_str();
    ofn.lpstrDefExt = settings.defaultExt.empty() ? nullptr : settings.defaultExt.c_str();
    ofn.Flags = settings.options | OFN_EXPLORER;
    BOOL accepted = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!accepted)
        return false;
    fileName = withDefaultExtension(buffer.data(), settings.defaultExt);
    return true;
}

}  // namespace

std::string withDefaultExtension(const std::string& fileName, const std::string& defaultExt)
{
    if (defaultExt.empty() || fileName.empty())
        return fileName;
    size_t nameStart = fileName.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    // Only the part after the last separator counts: with "js", a new "C:\a.b\menu" has its dot in
    // the folder and becomes "C:\a.b\menu.js".
    if (fileName.find('.', nameStart) != std::string::npos)
        return fileName;
    // An existing file is kept as chosen; an extended name would point to another file.
    if (GetFileAttributesA(fileName.c_str()) != INVALID_FILE_ATTRIBUTES)
        return fileName;
    return fileName + "." + defaultExt;
}

bool runOpenDialog(HWND owner, const TFileDialogSettings& settings, std::string& fileName)
{
    return runDialog(false, owner, settings, fileName);
}

bool runSaveDialog(HWND owner, const TFileDialogSettings& settings, std::string& fileName)
{
    return runDialog(true, owner, settings, fileName);
}

}  // namespace forms
