// RunAndWait with a stand-in program of our own: exit codes, the command line it gets,
// its working folder, a document handed to the shell, a missing file, and a program
// that runs until the caller's own messages have been served.
#include "cvShell.h"

#include "sysTestUtil.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The dot belongs to the extension, because the string is used unchanged as the registry key name.
// The document test spells the same ending out in its file name, so the two must change together.
const char kDocExtension[] = ".vlmtestdoc";
const char kDocClass[] = "VellumarkTestDocument";

struct TRecord {
    std::string commandLine;
    std::string folder;
};

class RunAndWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The blank in the file name makes the quoting of the program path matter in each test
        // that starts it.
        program_ = folder_ / "stand in.exe";
        ASSERT_TRUE(CopyFileA(e2e::programFromEnvironment("VLM_STANDIN_EXE").c_str(), program_.c_str(), FALSE));
        record_ = folder_ / "record.txt";
        SetEnvironmentVariableA("VLM_STANDIN_RECORD", record_.c_str());
        SetEnvironmentVariableA("VLM_STANDIN_EXIT", nullptr);
        SetEnvironmentVariableA("VLM_STANDIN_RELEASE", nullptr);
    }
    void TearDown() override
    {
        for (const char* name : {"VLM_STANDIN_RECORD", "VLM_STANDIN_EXIT", "VLM_STANDIN_RELEASE"})
            SetEnvironmentVariableA(name, nullptr);
    }

    // The stand-in's record of its last run, removed so that the next run writes anew.
    TRecord TakeRecord()
    {
        std::string text = e2e::readFileOr(record_, "");
        DeleteFileA(record_.c_str());
        std::string::size_type newline = text.find('\n');
        // With no line break the whole text counts as the command line. A missing record therefore
        // gives two empty strings, which match no expected command line or folder.
        if (newline == std::string::npos)
            return {text, ""};
        return {text.substr(0, newline), text.substr(newline + 1)};
    }

    e2e::TempFolder folder_{"vlm run"};
    std::string program_;
    std::string record_;
};

TEST_F(RunAndWaitTest, GivesTheExitCodeAndQuotesTheProgram)
{
    SetEnvironmentVariableA("VLM_STANDIN_EXIT", "3");
    // Trailing blanks are dropped, leading ones stay behind the one separating blank: two leading
    // blanks before "x y" give three after the quoted program. Parameters of blanks only add
    // nothing, not even the separator.
    const struct {
        const char* parameters;
        std::string commandLine;
    } cases[] = {
        {"", "\"" + program_ + "\""},
        {"  \t", "\"" + program_ + "\""},
        {"a b", "\"" + program_ + "\" a b"},
        {"  \"x y\" z \t", "\"" + program_ + "\"   \"x y\" z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunAndWait(nullptr, program_, c.parameters, "", SW_HIDE), 3) << c.parameters;
        EXPECT_EQ(TakeRecord().commandLine, c.commandLine) << c.parameters;
    }
}

TEST_F(RunAndWaitTest, WorkingFolderRules)
{
    std::string work = folder_ / "work dir";
    ASSERT_TRUE(CreateDirectoryA(work.c_str(), nullptr));
    char current[MAX_PATH];
    // The call returns the length without the terminating null, and it has filled the buffer by
    // the time the string is built from it.
    std::string here(current, GetCurrentDirectoryA(MAX_PATH, current));
    // An empty or blank folder means the caller's current one. Blanks and line ends around a path
    // are trimmed, and of a quoted path only the part between the quotes counts.
    const struct {
        std::string workDir;
        std::string expected;
    } cases[] = {
        {"", here},
        {work, work},
        {"\"" + work + "\"", work},
        {" \t" + work + " \r\n", work},
        {"\"" + work + "\" and the rest", work},
        {"  \t", here},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunAndWait(nullptr, program_, "", c.workDir, SW_HIDE), 0) << c.workDir;
        EXPECT_EQ(TakeRecord().folder, c.expected) << c.workDir;
    }
}

// Closes every dialog box of this process that shows up while it runs (the shell's
// error boxes), and counts them.
class TBoxCloser {
public:
    TBoxCloser()
        : thread_([this] {
              while (!stop_) {
                  EnumWindows(CloseIfBox, reinterpret_cast<LPARAM>(this));
                  Sleep(10);
              }
          })
    {
    }
    // The thread holds a pointer to this object, so a copy must not exist.
    TBoxCloser(const TBoxCloser&) = delete;
    TBoxCloser& operator=(const TBoxCloser&) = delete;
    ~TBoxCloser()
    {
        // The flag has to be set before the join, or the loop would never end and the join would
        // wait for ever.
        stop_ = true;
        thread_.join();
    }
    int closed() const { return closed_; }

private:
    static BOOL CALLBACK CloseIfBox(HWND window, LPARAM self)
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char className[32] = "";
        GetClassNameA(window, className, sizeof className);
        // "#32770" is the system's window class for dialog boxes. The process check leaves the
        // boxes of other programs alone.
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::string(className) == "#32770") {
            // Posting returns at once, so this thread never waits for the one that shows the box.
            PostMessageA(window, WM_COMMAND, IDOK, 0);
            PostMessageA(window, WM_CLOSE, 0, 0);
            ++reinterpret_cast<TBoxCloser*>(self)->closed_;
        }
        return TRUE;
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> closed_{0};
    // Declared last because members are initialised in this order: the thread reads stop_ and
    // closed_ as soon as it starts.
    std::thread thread_;
};

TEST_F(RunAndWaitTest, MissingFileStartsNothing)
{
    // Must exist before the first call, since an error box would otherwise hold up RunAndWait
    // until somebody closed it.
    TBoxCloser closer;
    for (const char* name : {"missing.exe", "missing.txt"})
        EXPECT_EQ(RunAndWait(nullptr, folder_ / name, "", "", SW_HIDE), -1) << name;
    EXPECT_FALSE(e2e::fileExists(record_));
    if (closer.closed())
        std::printf("note: the shell showed %d error box(es) for the missing files\n", closer.closed());
}

TEST_F(RunAndWaitTest, DocumentIsHandedToTheShell)
{
    // A document type of our own whose open command is the stand-in.
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, kDocExtension, &key), ERROR_SUCCESS);
    RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(kDocClass), sizeof kDocClass);
    RegCloseKey(key);
    // The shell puts the document's path in place of %1. The quotes keep it one argument, as the
    // document's name holds a blank.
    std::string command = "\"" + program_ + "\" \"%1\"";
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, (std::string(kDocClass) + "\\shell\\open\\command").c_str(), &key),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes the terminating null, hence the one added here; sizeof
    // already counts it for the class name above.
    RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>(command.size() + 1));
    RegCloseKey(key);

    std::string document = folder_ / "a document.vlmtestdoc";
    e2e::writeFile(document, "text");
    SetEnvironmentVariableA("VLM_STANDIN_EXIT", "5");
    int result = RunAndWait(nullptr, document, "", "", SW_HIDE);
    TRecord record = TakeRecord();
    // The keys must last until RunAndWait has returned, because the shell finds the open command
    // through them. SHDeleteKeyA also removes the subkeys.
    SHDeleteKeyA(HKEY_CLASSES_ROOT, kDocClass);
    SHDeleteKeyA(HKEY_CLASSES_ROOT, kDocExtension);

    EXPECT_EQ(result, 5);
    EXPECT_NE(record.commandLine.find(document), std::string::npos) << record.commandLine;
}

// A hidden window whose timer releases the stand-in after a few ticks: the program can
// only end when the waiting caller keeps dispatching its messages.
struct TTimerWindow {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_TIMER) {
            // Testing for exactly 3 writes the file once, although the timer goes on ticking until
            // it is killed.
            if (++ticks == 3) {
                try {
                    e2e::writeFile(releaseFile, "go");
                } catch (const std::exception&) {
                    // No exception leaves the window procedure; the wait for the program then fails.
                }
            }
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Static because a window procedure is a plain callback without an object. The values outlast
    // a test, so the test sets both before it starts the timer.
    static int ticks;
    static std::string releaseFile;
};
int TTimerWindow::ticks = 0;
std::string TTimerWindow::releaseFile;

TEST_F(RunAndWaitTest, ServesMessagesWhileTheProgramRuns)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TTimerWindow::Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VellumarkRunWaitTimer";
    RegisterClassA(&windowClass);
    // Timer messages go to the thread that created the window, so RunAndWait has to be called on
    // this same thread to dispatch them.
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    TTimerWindow::ticks = 0;
    TTimerWindow::releaseFile = folder_ / "release";
    SetEnvironmentVariableA("VLM_STANDIN_RELEASE", TTimerWindow::releaseFile.c_str());
    SetTimer(window, 1, 50, nullptr);

    DWORD start = GetTickCount();
    int result = RunAndWait(nullptr, program_, "", "", SW_HIDE);
    DWORD elapsed = GetTickCount() - start;
    KillTimer(window, 1);
    DestroyWindow(window);

    EXPECT_EQ(result, 0) << "99: the stand-in was never released";
    EXPECT_GE(TTimerWindow::ticks, 3);
    // Three ticks of 50 ms take about 150 ms; the lower bound leaves room for the coarse steps of
    // the tick count.
    EXPECT_GE(elapsed, 100u);
}

}  // namespace
