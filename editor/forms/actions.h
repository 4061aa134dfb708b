// Actions: a command with caption, hints, shortcut, picture and enabled state, bound to
// menu items and tool buttons by its command id; and the standard actions (file open and
// save-as dialogs, exit, run, edit undo, cut, copy, paste).
#pragma once

#include "fileDialogs.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace forms {

struct TShortCut {
    WORD key = 0;         // virtual key; 0 = none
    bool ctrl = false;
    std::string text() const;   // "Ctrl+N", "F3", "" for none
};

TShortCut ctrlKey(char letter);
TShortCut functionKey(int number);

class TActionManager;

class TAction {
public:
    // `hint` is the short hint, "|" and the long hint.
    TAction(TActionManager& manager, int id, std::string category, std::string caption, std::string hint,
            TShortCut shortcut, int imageIndex, bool enabled);
    TAction(const TAction&) = delete;
    TAction& operator=(const TAction&) = delete;
    virtual ~TAction() = default;

    int id() const { return id_; }
    const std::string& category() const { return category_; }
    const std::string& caption() const { return caption_; }
    const std::string& hint() const { return hint_; }
    const TShortCut& shortcut() const { return shortcut_; }
    int imageIndex() const { return imageIndex_; }

    bool enabled() const { return enabled_; }
    // Also enables or disables the menu items and tool buttons bound to the action.
    void setEnabled(bool enabled);

    // Runs the action and returns true; does nothing and returns false while it is
    // disabled. Failures pass on to the caller.
    bool execute();
    // Brings the enabled state up to date (standard actions that follow a target).
    virtual void update() {}

    std::function<void(TAction*)> onExecute;

protected:
    virtual void executeTarget();

private:
    TActionManager& manager_;
    int id_;
    std::string category_, caption_, hint_;
    TShortCut shortcut_;
    int imageIndex_;
    bool enabled_;
};

// Holds the actions of a window; menu and tool bar are bound to it.
class TActionManager {
public:
    TActionManager() = default;
    TActionManager(const TActionManager&) = delete;
    TActionManager& operator=(const TActionManager&) = delete;
    ~TActionManager();

    void add(TAction* action) { actions_.push_back(action); }
    TAction* find(int id) const;
    const std::vector<TAction*>& actions() const { return actions_; }

    // Where the enabled state shows.
    void bindMenu(HMENU menu) { menu_ = menu; }
    void bindToolBar(HWND toolBar) { toolBar_ = toolBar; }
    void showEnabled(const TAction& action) const;

    // Runs the action of a command id; false when no action has that id.
    bool executeCommand(int id);
    // Updates every action (on idle).
    void updateActions();

    // The accelerator table of the shortcuts; owned by the manager.
    HACCEL accelerators();

private:
    std::vector<TAction*> actions_;
    HMENU menu_ = nullptr;
    HWND toolBar_ = nullptr;
    HACCEL accelerators_ = nullptr;
};

// A file dialog as an action: on accept onAccept runs with fileName() set. It starts
// from its own last file name, which it keeps between uses.
class TFileDialogAction : public TAction {
public:
    using TAction::TAction;
    TFileDialogSettings dialog;
    const std::string& fileName() const { return fileName_; }
    std::function<void(TAction*)> onAccept;

protected:
    // Shows the dialog through `run` (runOpenDialog or runSaveDialog); a cancel leaves
    // the last file name as it was and runs nothing.
    void runDialog(bool (*run)(HWND, const TFileDialogSettings&, std::string&));
    std::string fileName_;
};

// The open dialog.
class TFileOpen : public TFileDialogAction {
public:
    using TFileDialogAction::TFileDialogAction;

protected:
    void executeTarget() override;
};

// The save-as dialog.
class TFileSaveAs : public TFileDialogAction {
public:
    using TFileDialogAction::TFileDialogAction;
    void setFileName(const std::string& name) { fileName_ = name; }

protected:
    void executeTarget() override;
};

// Closes the application's main window.
class TFileExit : public TAction {
public:
    using TAction::TAction;

protected:
    void executeTarget() override;
};

// Asks the shell to apply an operation to a file. A shell result of 32 or less throws
// the system's error text for it.
class TFileRun : public TAction {
public:
    using TAction::TAction;
    std::string operation = "open";
    std::string fileName;
    std::string parameters;
    std::string directory;
    int showCmd = SW_SHOWNORMAL;
    HWND parentWindow = nullptr;

protected:
    void executeTarget() override;
};

// The edit actions act on the focused edit field of the application.
class TEditAction : public TAction {
public:
    using TAction::TAction;
    // The focused edit field of this process, or null.
    static HWND target();

protected:
    // Sends `message` to the focused edit field; nothing when none has the focus.
    static void sendToTarget(UINT message);
};

// Cut and Copy: enabled while the focused edit field has a selection.
class TEditSelectionAction : public TEditAction {
public:
    using TEditAction::TEditAction;
    void update() override;
};

class TEditUndo : public TEditAction {
public:
    using TEditAction::TEditAction;
    void update() override;

protected:
    void executeTarget() override;
};

class TEditCut : public TEditSelectionAction {
public:
    using TEditSelectionAction::TEditSelectionAction;

protected:
    void executeTarget() override;
};

class TEditCopy : public TEditSelectionAction {
public:
    using TEditSelectionAction::TEditSelectionAction;

protected:
    void executeTarget() override;
};

class TEditPaste : public TEditAction {
public:
    using TEditAction::TEditAction;
    void update() override;

protected:
    void executeTarget() override;
};

}  // namespace forms
