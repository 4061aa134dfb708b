/*
 * Carries out commands and keeps their enabled state in step with the menu and tool bar. A command
 * id goes through executeCommand to the action's execute, which refreshes the state through update
 * and then calls the virtual executeTarget. On idle updateActions refreshes the whole list the
 * same way, and a changed state is passed back through the manager to the bound menu and tool bar.
 * The edit actions hold no target of their own: they look up the focused field each time.
 */
#include "actions.h"

#include "application.h"

#include <commctrl.h>
#include <shellapi.h>

namespace forms {

std::string TShortCut::text() const
{
    if (key == 0)
        return {};
    std::string name;
    // VK_F1 + 2 gives "F3". Other keys are taken as characters, which fits letters and digits,
    // whose virtual key codes equal their upper-case ASCII codes.
    if (key >= VK_F1 && key <= VK_F12)
        name = "F" + std::to_string(key - VK_F1 + 1);
    else
        name = std::string(1, static_cast<char>(key));
    return ctrl ? "Ctrl+" + name : name;
}

// Needs an upper-case letter: 'n' has the code of the keypad's decimal key, not of N.
TShortCut ctrlKey(char letter) { return {static_cast<WORD>(letter), true}; }
TShortCut functionKey(int number) { return {static_cast<WORD>(VK_F1 + number - 1), false}; }

// ---- TAction ----------------------------------------------------------------------------

TAction::TAction(TActionManager& manager, int id, std::string category, std::string caption, std::string hint,
                 TShortCut shortcut, int imageIndex, bool enabled)
    : manager_(manager), id_(id), category_(std::move(category)), caption_(std::move(caption)),
      hint_(std::move(hint)), shortcut_(shortcut), imageIndex_(imageIndex), enabled_(enabled)
{
    // The manager keeps the bare pointer and has no removal, so the action must live as long as
    // the manager is used.
    manager_.add(this);
}

void TAction::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    // Stored first, because showEnabled reads the state back from the action.
    enabled_ = enabled;
    manager_.showEnabled(*this);
}

bool TAction::execute()
{
    // The state may date from the last idle; a shortcut can arrive after the focus or selection
    // has changed.
    update();
    if (!enabled_)
        return false;
    executeTarget();
    return true;
}

void TAction::executeTarget()
{
    if (onExecute)
        onExecute(this);
}

// ---- TActionManager -----------------------------------------------------------------------

TActionManager::~TActionManager()
{
    if (accelerators_)
        DestroyAcceleratorTable(accelerators_);
}

TAction* TActionManager::find(int id) const
{
    for (TAction* action : actions_)
        if (action->id() == id)
            return action;
    return nullptr;
}

void TActionManager::showEnabled(const TAction& action) const
{
    if (menu_)
        EnableMenuItem(menu_, static_cast<UINT>(action.id()),
                       MF_BYCOMMAND | (action.enabled() ? MF_ENABLED : MF_GRAYED));
    // The tool bar may already have been destroyed with its parent.
    if (toolBar_ && IsWindow(toolBar_))
        SendMessageA(toolBar_, TB_ENABLEBUTTON, static_cast<WPARAM>(action.id()), MAKELONG(action.enabled(), 0));
}

bool TActionManager::executeCommand(int id)
{
    TAction* action = find(id);
    if (!action)
        return false;
    // The result is dropped: true means that the id is known, even if the action was disabled and
    // did nothing.
    action->execute();
    return true;
}

void TActionManager::updateActions()
{
    for (TAction* action : actions_)
        action->update();
}

HACCEL TActionManager::accelerators()
{
    // Built once: actions added after the first table exists get no accelerator. An empty table is
    // not created, and null is returned.
    if (accelerators_)
        return accelerators_;
    std::vector<ACCEL> table;
    for (TAction* action : actions_) {
        const TShortCut& key = action->shortcut();
        if (key.key == 0)
            continue;
        ACCEL accel = {};
        accel.fVirt = static_cast<BYTE>(FVIRTKEY | (key.ctrl ? FCONTROL : 0));
        accel.key = key.key;
        accel.cmd = static_cast<WORD>(action->id());
        table.push_back(accel);
    }
    if (!table.empty())
        accelerators_ = CreateAcceleratorTableA(table.data(), static_cast<int>(table.size()));
    return accelerators_;
}

// ---- standard actions -------------------------------------------------------------------------

void TFileDialogAction::runDialog(bool (*run)(HWND, const TFileDialogSettings&, std::string&))
{
    std::string name = fileName_;   // the dialog shows its last name again
    if (!run(Application.mainWindow, dialog, name))
        return;
    fileName_ = name;
    if (onAccept)
        onAccept(this);
}

void TFileOpen::executeTarget() { runDialog(runOpenDialog); }

void TFileSaveAs::executeTarget() { runDialog(runSaveDialog); }

void TFileExit::executeTarget()
{
    // Posted, not sent, so the running command handler returns before the window starts to close.
    if (Application.mainWindow)
        PostMessageA(Application.mainWindow, WM_CLOSE, 0, 0);
}

void TFileRun::executeTarget()
{
    HINSTANCE result = ShellExecuteA(parentWindow, operation.empty() ? nullptr : operation.c_str(), fileName.c_str(),
                                     parameters.empty() ? nullptr : parameters.c_str(),
                                     directory.empty() ? nullptr : directory.c_str(), showCmd);
    // The returned handle is really a number: above 32 means success, while 2, for example, means
    // that the file was not found.
    INT_PTR code = reinterpret_cast<INT_PTR>(result);
    if (code <= 32)
        throw std::runtime_error(systemErrorText(static_cast<DWORD>(code)));
}

HWND TEditAction::target()
{
    // GetFocus sees just the calling thread's windows, so it gives null while another program has
    // the focus.
    HWND focus = GetFocus();
    if (!focus)
        return nullptr;
    char cls[16] = "";
    GetClassNameA(focus, cls, sizeof cls);
    return lstrcmpiA(cls, "Edit") == 0 ? focus : nullptr;
}

void TEditAction::sendToTarget(UINT message)
{
    if (HWND edit = target())
        SendMessageA(edit, message, 0, 0);
}

void TEditUndo::update()
{
    HWND edit = target();
    setEnabled(edit && SendMessageA(edit, EM_CANUNDO, 0, 0));
}

void TEditUndo::executeTarget() { sendToTarget(EM_UNDO); }

namespace {

bool hasSelection(HWND edit)
{
    // Full 32-bit positions; the message's return value packs them into 16 bits each. Equal
    // positions are a bare caret.
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return end > start;
}

}  // namespace

void TEditSelectionAction::update()
{
    HWND edit = target();
    setEnabled(edit && hasSelection(edit));
}

void TEditCut::executeTarget() { sendToTarget(WM_CUT); }

void TEditCopy::executeTarget() { sendToTarget(WM_COPY); }

void TEditPaste::update()
{
    HWND edit = target();
    setEnabled(edit && (IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT)));
}

void TEditPaste::executeTarget() { sendToTarget(WM_PASTE); }

}  // namespace forms
