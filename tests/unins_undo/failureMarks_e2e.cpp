// The stage marks of the real progress page after a failing PreRunApp or RunApp entry.
// The page ends as soon as the worker has ended, so the test holds the page's thread in
// the system's modal move loop while the failing entry ends: that thread still handles
// the worker's updates, which are sent to it, but does not return to the page loop, and
// the page stays as the worker left it until the test lets go.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2eDriver.h"
#include "undoTestUtil.h"

using namespace e2e;

namespace {

const char kPageCaption[] = "Marks test";

// The ids of the threads of a process.
std::vector<DWORD> ThreadsOf(DWORD processId)
{
    std::vector<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL found = Thread32First(snapshot, &entry); found; found = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId)
            threads.push_back(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return threads;
}

// The ids of the visible stage marks of the progress page.
std::vector<int> VisibleMarks(HWND page)
{
    std::vector<int> marks;
    for (int id = 300; id <= 313; ++id) {
        if (IsWindowVisible(GetDlgItem(page, id)))
            marks.push_back(id);
    }
    return marks;
}

std::vector<int> MarksUpTo(int lastId)
{
    std::vector<int> marks;
    for (int id = 300; id <= lastId; ++id)
        marks.push_back(id);
    return marks;
}

// Holds the page's thread in the move loop that the window menu's Move command starts,
// and lets it go (Esc) at the end.
class TPageHeld {
public:
    explicit TPageHeld(HWND page) : page_(page), thread_(GetWindowThreadProcessId(page, nullptr))
    {
        PostMessageA(page_, WM_SYSCOMMAND, SC_MOVE, 0);
        waitUntil([this] { return InMoveLoop(); }, "the page's thread in its move loop");
    }
    TPageHeld(const TPageHeld&) = delete;
    TPageHeld& operator=(const TPageHeld&) = delete;
    ~TPageHeld() { PostMessageA(page_, WM_KEYDOWN, VK_ESCAPE, 0); }
    bool InMoveLoop() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(thread_, &info) && (info.flags & GUI_INMOVESIZE) != 0;
    }

private:
    HWND page_;
    DWORD thread_;
};

// A log of one PreRunApp entry, one shortcut and one RunApp entry, of which one entry
// waits for its release and then fails with exit code 3.
TEST(UndoFailureMarksE2ETest, AFailedEntryLeavesTheMarksWhereTheUndoStopped)
{
    const struct {
        const char* failing;       // "pre" or "run"
        std::vector<int> marks;    // the visible marks after the failure
        int position;              // the bar after the failure: steps of 3
        const char* status;        // the status line: the failing entry's own text
    } cases[] = {
        {"pre", {300}, 0, "Preparing"},
        {"run", MarksUpTo(312), 67, "Finishing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("failing: ") + c.failing);
        TempFolder folder("undo-marks");
        const std::string program = folder / "Uninstall.exe";
        copyFile(programFromEnvironment("UNINSTALL_EXE"), program);
        const std::string standIn = programFromEnvironment("VLM_STANDIN_EXE");
        const std::string record = folder / "record.txt";
        const std::string release = folder / "release";
        auto entry = [&](const std::string& word, const std::string& status) {
            std::string words = word;
            if (word == c.failing)
                words += " exit=3 \"wait=" + release + "\"";
            return "1=\"" + standIn + "\",\"record=" + record + "\" " + words + ",,0," + status + ",1,1";
        };
        const std::string log = folder / "install.log";
        writeFile(log, undotest::LogOf({
            {"Strings", {"AppID=VellumarkMarks-" + undotest::UniqueSuffix(), "14=Removing %s"}},
            {"Dialog.DLG_UNINSTALL", {std::string("Caption=") + kPageCaption}},
            {"PreRunApp", {entry("pre", "Preparing")}},
            {"Shortcuts", {folder / "a=1"}},
            {"RunApp", {entry("run", "Finishing")}},
        }));
        Process uninstaller = Process::start(program, "\"" + log + "\" /rollback", folder.path(), 0);
        HWND page = waitForTopWindow(uninstaller.id(), "#32770", kPageCaption);
        waitUntil([&] { return readFileOr(record, "").find(std::string(" ") + c.failing) != std::string::npos; },
                  "the failing entry's start");
        // Every thread but the page's is the worker's, or ends with it.
        const DWORD pageThread = GetWindowThreadProcessId(page, nullptr);
        std::vector<DWORD> others;
        for (DWORD thread : ThreadsOf(uninstaller.id())) {
            if (thread != pageThread)
                others.push_back(thread);
        }
        ASSERT_FALSE(others.empty()) << "no worker thread";
        {
            TPageHeld held(page);
            writeFile(release, "");
            waitUntil([&] {
                const std::vector<DWORD> now = ThreadsOf(uninstaller.id());
                for (DWORD thread : others) {
                    if (std::find(now.begin(), now.end(), thread) != now.end())
                        return false;
                }
                return true;
            }, "the worker's end");
            ASSERT_TRUE(held.InMoveLoop()) << "the page's thread left its move loop before the check";
            EXPECT_EQ(c.marks, VisibleMarks(page));
            EXPECT_EQ(c.position, progressPosition(GetDlgItem(page, 106)));
            EXPECT_EQ(c.status, windowText(GetDlgItem(page, 105)));
        }
        EXPECT_EQ(0u, uninstaller.waitForExit(20000));
        EXPECT_TRUE(fileExists(log)) << "a failed undo keeps its log";
    }
}

}  // namespace
