// Shell services: the folder browser with an optional Create button, and starting a
// program or document and waiting for its end (unit cvShell).
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

// Texts of the browser and of its Create input box; the program may change them.
extern std::string CreateButtonCaption;   // "Create..."
extern std::string BrowseOkCaption;       // "OK"
extern std::string BrowseCancelCaption;   // "Cancel"
extern std::string CreateDirTitle;        // "Create directory"
extern std::string CreateDirPrompt;       // "Name"

// Control id of the Create button that the browser gets on request.
const int kCreateButtonId = 100;

// A shell call of the browser failed; what() holds the system's text for the code.
class EShellError : public std::runtime_error {
public:
    EShellError(DWORD code, const std::string& message) : std::runtime_error(message), code_(code) {}
    DWORD code() const { return code_; }

private:
    DWORD code_;
};

// The folder browser rooted at My Computer, showing only file-system folders. True when
// the user chose a folder; `path` (the start folder on entry) then holds it without a
// trailing backslash, so a drive comes back as "C:". The new dialog style brings its own
// new-folder button, so no Create button is added with it. Throws EShellError when the
// shell fails.
bool PickFolder(HWND owner, const std::string& caption, const std::string& prompt, std::string& path,
                bool createButton, bool newDialogStyle);
// The general browser: root is a CSIDL value, flags are BIF_ flags. True and the chosen
// folder's path as the system gives it, or false with `path` unchanged on Cancel. With a
// Create button, a confirmed name makes that folder below the current selection and
// opens the browser again on it. Throws EShellError when the shell fails.
// An exception raised in the browser's callbacks stops there and stays as the thread's
// pending error (cvGuard).
bool PickFolderEx(HWND owner, const std::string& caption, const std::string& prompt, int root, UINT flags,
                  std::string& path, bool createButton);

// Starts a program (.exe, .com, .bat, .pif that exists) directly, or hands any other file
// to the shell, and waits for the process while serving the calling thread's messages.
// Gives the exit code, 0 when it cannot be read, or -1 when nothing was started.
int RunAndWait(HWND owner, const std::string& fileName, const std::string& parameters,
               const std::string& workDir, int showCommand);
