/*
 * Launches the editor in a temporary working folder, waits until its window and first rows are up,
 * then lets a test read and drive it from outside. Row frames, texts and positions are looked up
 * anew on each call, so a result may be out of date after the next command. The lookups start from
 * the main window handle, which the constructors set. Commands that end without a dialog are sent;
 * the others are posted, followed by a wait for the box.
 */
#include "editorSession.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <ostream>

using namespace e2e;

const char* const kUnsavedQuestion = "All unsaved data will be lost.\r\nDo you want to continue?";
const char* const kPlaceholder = "http://www.example.com/";

std::vector<TMenuItem> numberedItems(int count)
{
    std::vector<TMenuItem> items;
    for (int i = 1; i <= count; ++i)
        items.push_back({"Entry " + std::to_string(i), "http://www.example.com/" + std::to_string(i) + ".htm"});
    return items;
}

bool operator==(const RowTexts& a, const RowTexts& b)
{
    return a.index == b.index && a.caption == b.caption && a.url == b.url;
}

std::ostream& operator<<(std::ostream& out, const RowTexts& row)
{
    return out << "{" << row.index << ", " << row.caption << ", " << row.url << "}";
}

namespace {

Process startEditor(const std::string& program, const std::string& folder)
{
    return Process::start(program, "", folder);
}

std::string copyOfProgram(const std::string& programFolder)
{
    std::string copy = programFolder + "\\vlmedit.exe";
    copyFile(programFromEnvironment("VLMEDIT_EXE"), copy);
    return copy;
}

}  // namespace

EditorSession::EditorSession()
    : folder_(makeTempFolder("vlmedit")), process_(startEditor(programFromEnvironment("VLMEDIT_EXE"), folder_))
{
    waitForMainWindow();
}

// Members are initialized in the order the class declares them: folder, copy, process. The copy
// must be complete before it is started, so that order has to stay.
EditorSession::EditorSession(const std::string& programFolder)
    : folder_(makeTempFolder("vlmedit")),
      programCopy_(copyOfProgram(programFolder)),
      process_(startEditor(programCopy_, folder_))
{
    waitForMainWindow();
}

EditorSession::~EditorSession()
{
    // Windows does not delete the executable of a running process, nor a folder that is its
    // current directory, so the process ends first.
    process_.terminate();
    if (!programCopy_.empty())
        DeleteFileA(programCopy_.c_str());
    removeTree(folder_);
}

void EditorSession::waitForMainWindow()
{
    main_ = waitForTopWindow(process_.id(), "TmainForm", "Vellumark");
    // Finding the window does not prove that its rows are there. The count searches under main_,
    // so the handle must be set before this.
    waitForRowCount(3);
}

HWND EditorSession::toolBar() const { return child(main_, IDC_TOOLBAR); }
HWND EditorSession::statusBar() const { return child(main_, IDC_STATUSBAR); }
HWND EditorSession::panel() const { return child(main_, IDC_PANEL); }

std::vector<HWND> EditorSession::rowFrames() const
{
    // A frame that goes while it is looked at (a delete still in progress) is left out.
    std::vector<std::pair<LONG, HWND>> placed;
    for (HWND frame : childrenOfClass(main_, "TiFrame")) {
        RECT rect;
        if (GetWindowRect(frame, &rect))
            placed.push_back({rect.top, frame});
    }
    // Pairs compare by screen top first, which gives the visual order whatever order the child
    // windows were listed in.
    std::sort(placed.begin(), placed.end());
    std::vector<HWND> frames;
    for (const auto& p : placed)
        frames.push_back(p.second);
    return frames;
}

std::vector<RowTexts> EditorSession::rows() const
{
    std::vector<RowTexts> texts;
    for (HWND frame : rowFrames())
        texts.push_back({windowText(child(frame, IDC_ITEM_INDEX)), windowText(child(frame, IDC_ITEM_NAME)),
                         windowText(child(frame, IDC_ITEM_URL))});
    return texts;
}

void EditorSession::waitForRowCount(size_t count) const
{
    waitUntil([&] { return rowFrames().size() == count; }, std::to_string(count) + " rows");
}

// Rows count from 0 in visual order; a row past the end throws instead of yielding a null handle.
HWND EditorSession::rowControl(size_t row, int id) const
{
    std::vector<HWND> frames = rowFrames();
    if (row >= frames.size())
        throw std::runtime_error("no row " + std::to_string(row));
    return child(frames[row], id);
}

POINT EditorSession::rowPosition(size_t row) const
{
    RECT frame = windowRect(rowFrames().at(row));
    RECT client = clientRectOnScreen(panel());
    // With the frame's top at 218 and the panel's client top at 200 on screen, y is 18.
    return {frame.left - client.left, frame.top - client.top};
}

std::string EditorSession::memo() const { return windowText(child(main_, IDC_MEMO)); }

std::string EditorSession::fileNamePanel() const
{
    std::vector<std::string> texts = statusBarTexts(statusBar());
    return texts.size() > 1 ? texts[1] : std::string();
}

int EditorSession::height() const
{
    RECT r = windowRect(main_);
    return r.bottom - r.top;
}

bool EditorSession::toolEnabled(int commandId) const { return toolButtonEnabled(toolBar(), commandId); }

void EditorSession::send(int commandId) const { sendCommand(main_, commandId); }

void EditorSession::post(int commandId) const { postCommand(main_, commandId); }

MessageBoxInfo EditorSession::waitForBox() const { return waitForMessageBox(process_.id()); }

void EditorSession::dismissNotice(const std::string& text, bool hasIcon) const
{
    MessageBoxInfo box = waitForBox();
    // These checks do not stop the test, so the box is answered even when its text is wrong.
    EXPECT_EQ(box.title, "Vellumark");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.hasIcon, hasIcon);
    answerMessageBox(box, IDOK);
}

// The qualifier is needed: inside the class the plain name finds this member, which takes no
// argument.
HWND EditorSession::waitForFileDialog() const { return e2e::waitForFileDialog(process_.id()); }

void EditorSession::open(const std::string& path) const
{
    // Sending would block here until the modal dialog closed, and the next line is what closes it.
    post(IDM_FILE_OPEN);
    confirmFileDialog(waitForFileDialog(), path);
}

bool EditorSession::showsNoBox() const
{
    // A sent message is handled only after the handlers before it have ended, or inside
    // the modal loop of a box they show: either way any box is up by then.
    sendCommand(main_, 0);
    // "#32770" is the Windows class of dialog windows, so message boxes and file dialogs both
    // count.
    return topWindows(process_.id(), "#32770").empty();
}
