// One running vlmedit.exe for a test, in a temp folder of its own, with the views of its
// main window that the tests read: rows, status panels, the hidden memo, the tool bar.
#pragma once

#include "e2eDriver.h"
#include "jsUtil.h"

#include <string>
#include <vector>

struct RowTexts {
    std::string index, caption, url;
};

bool operator==(const RowTexts& a, const RowTexts& b);
std::ostream& operator<<(std::ostream& out, const RowTexts& row);

extern const char* const kUnsavedQuestion;   // the question of the unsaved-data check
extern const char* const kPlaceholder;       // the link of a new row

// Items "Entry 1" to "Entry <count>" with links of their own, for large menus.
std::vector<TMenuItem> numberedItems(int count);

class EditorSession {
public:
    // Runs the program of the build.
    EditorSession();
    // Runs a copy of the program put into `programFolder` (an existing folder), for the
    // files that the program writes beside itself; the copy is deleted at the end.
    explicit EditorSession(const std::string& programFolder);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    const std::string& folder() const { return folder_; }   // the working folder, Windows form
    std::string pathIn(const std::string& name) const { return folder_ + "\\" + name; }
    e2e::Process& process() { return process_; }
    HWND main() const { return main_; }
    HWND toolBar() const;
    HWND statusBar() const;
    HWND panel() const;

    // The row frames, top to bottom.
    std::vector<HWND> rowFrames() const;
    std::vector<RowTexts> rows() const;
    // Waits until there are `count` rows.
    void waitForRowCount(size_t count) const;
    HWND rowControl(size_t row, int id) const;
    // The frame's top and left relative to the panel's client area.
    POINT rowPosition(size_t row) const;

    std::string memo() const;
    std::string fileNamePanel() const;   // status panel 1
    int height() const;
    bool toolEnabled(int commandId) const;

    // A command without modal UI: returns when handled; fails when a box comes up.
    void send(int commandId) const;
    // A command that brings up a box or a dialog.
    void post(int commandId) const;
    e2e::MessageBoxInfo waitForBox() const;
    // Waits for a "Vellumark" box, checks its text and whether it shows an icon, and
    // answers OK.
    void dismissNotice(const std::string& text, bool hasIcon) const;
    HWND waitForFileDialog() const;
    // Runs the open dialog on `path` (no question expected).
    void open(const std::string& path) const;
    // True when the process shows no message box or dialog now, after all posted work.
    bool showsNoBox() const;

private:
    void waitForMainWindow();

    std::string folder_;
    std::string programCopy_;   // "" when the program of the build runs
    e2e::Process process_;
    HWND main_ = nullptr;
};
