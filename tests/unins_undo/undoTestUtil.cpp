/*
 * Provides the surroundings the undo tests need: a page whose controls record messages, threads
 * that close message boxes or count font broadcasts, and scratch logs and registry keys. The
 * fixtures set up in their constructors and undo it in their destructors, so a test gets its
 * cleanup from scope. Control messages run through the window procedures into the single
 * file-level Record, which each new recording page empties. The log fixture works on program-wide
 * globals such as LogIni and AppDir, so two of them cannot usefully live at once. The helper
 * threads are stopped and waited for before their objects go away.
 */
#include "undoTestUtil.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <stdexcept>

#include "Uninstall.h"
#include "UninstallProgress.h"
#include "cvRegIni.h"

namespace undotest {

namespace {

const char kPageClass[] = "UndoTestRecordingPage";
const char kControlClass[] = "UndoTestRecordingControl";

// One page at a time: the tests run on one thread.
TPageRecord Record;

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int id = GetDlgCtrlID(window);
    switch (message) {
    case WM_SETTEXT:
        if (id == 105) {
            Record.StatusTexts.push_back(reinterpret_cast<const char*>(lParam));
            Record.Events.push_back(std::string("status: ") + reinterpret_cast<const char*>(lParam));
        }
        break;
    case PBM_SETRANGE:
        // The message packs both ends into one lParam: a range of 0 to 100 arrives as 0x00640000,
        // low word 0 and high word 100.
        Record.RangeLow = LOWORD(lParam);
        Record.RangeHigh = HIWORD(lParam);
        return 0;
    case PBM_SETPOS:
        Record.Positions.push_back(static_cast<int>(wParam));
        return 0;
    case WM_SHOWWINDOW:
        // A nonzero wParam means the window is being shown; hiding one is not recorded.
        if (wParam) {
            Record.MarksShown.push_back(id);
            Record.Events.push_back("mark " + std::to_string(id));
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Takes the worker's queued status texts as the real page does.
LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kStatusTextsQueued) {
        ApplyQueuedStatusTexts(page);
        return 0;
    }
    return DefWindowProcA(page, message, wParam, lParam);
}

void RegisterClasses()
{
    // A window class stays registered for the life of the process, so pages after the first reuse
    // it.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA page{};
    page.lpfnWndProc = PageProc;
    page.hInstance = GetModuleHandleA(nullptr);
    page.lpszClassName = kPageClass;
    RegisterClassA(&page);
    WNDCLASSA control{};
    control.lpfnWndProc = ControlProc;
    control.hInstance = GetModuleHandleA(nullptr);
    control.lpszClassName = kControlClass;
    RegisterClassA(&control);
    registered = true;
}

HWND MakeControl(HWND page, int id)
{
    // For a child window the menu argument carries the control id, which ControlProc reads back
    // with GetDlgCtrlID. Without WS_VISIBLE the control starts hidden, so creating it records no
    // mark.
    return CreateWindowExA(0, kControlClass, "", WS_CHILD, 0, 0, 10, 10, page,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

std::pair<HKEY, std::string> SplitPath(const std::string& keyPath)
{
    HKEY root = nullptr;
    std::string subKey;
    ParseRegPath(keyPath, root, subKey);
    return {root, subKey};
}

}  // namespace

TRecordingPage::TRecordingPage()
{
    RegisterClasses();
    // Emptied before any control exists, so nothing from an earlier page is left in this one's
    // record.
    Record = TPageRecord();
    window_ = CreateWindowExA(0, kPageClass, "undo test page", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (!window_)
        throw std::runtime_error("cannot make the recording page");
    MakeControl(window_, 105);
    MakeControl(window_, 106);
    for (int id = 300; id <= 313; ++id)
        MakeControl(window_, id);
    // Published last, when all the controls exist; if window creation throws, PageWnd has not been
    // touched.
    PageWnd = window_;
}

TRecordingPage::~TRecordingPage()
{
    // Cleared first, so PageWnd never names a destroyed window. Destroying the page destroys its
    // child controls too.
    PageWnd = nullptr;
    DestroyWindow(window_);
}

// The reference is to the shared Record, so it shows later updates and is emptied when the next
// page is made.
const TPageRecord& TRecordingPage::record() const { return Record; }

TBoxCloser::TBoxCloser() { thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr); }

TBoxCloser::~TBoxCloser()
{
    InterlockedExchange(&stop_, 1);
    // The thread works on this object through a plain pointer, so it must have ended before the
    // members go away.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
}

DWORD WINAPI TBoxCloser::Run(LPVOID parameter)
{
    TBoxCloser& self = *static_cast<TBoxCloser*>(parameter);
    while (!self.stop_) {
        for (HWND box : e2e::topWindows(GetCurrentProcessId(), "#32770")) {
            // 0xFFFF is the id a message box gives its text control; other dialogs of class #32770
            // are normally without it.
            if (GetDlgItem(box, 0xFFFF) == nullptr)
                continue;  // not a message box
            // Counted before it is closed: once the call that showed it has returned,
            // the count includes it.
            InterlockedIncrement(&self.closed_);
            // Posted rather than sent, so this thread does not block on the one that shows the
            // box.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
            // Waits until the box is gone, since the next scan would otherwise find and count it
            // again. The stop flag ends the wait too, or the destructor could hang here.
            while (IsWindow(box) && !self.stop_)
                Sleep(5);
        }
        Sleep(10);
    }
    return 0;
}

TFontChangeWatcher::TFontChangeWatcher(std::function<void()> onChange) : onChange_(std::move(onChange))
{
    // Started in the body, not the initializer list: window_ and count_ are declared after thread_
    // and would not be initialized yet when Run used them.
    thread_ = std::thread([this] { Run(); });
    e2e::waitUntil([this] { return window_ != nullptr; }, "the font watcher's window");
}

TFontChangeWatcher::~TFontChangeWatcher()
{
    // A window can be destroyed only by its own thread, so the request is posted there. Proc then
    // destroys it and posts the quit message, which ends the loop in Run and lets join return.
    PostMessageA(window_, WM_CLOSE, 0, 0);
    thread_.join();
}

LRESULT CALLBACK TFontChangeWatcher::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive during CreateWindowExA, before Run has stored the pointer.
    auto* self = reinterpret_cast<TFontChangeWatcher*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_FONTCHANGE && self) {
        if (self->onChange_)
            self->onChange_();
        ++self->count_;
    }
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void TFontChangeWatcher::Run()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "UndoTestFontWatcher";
    // With a second watcher this fails because the class exists already, and the window is made
    // from the existing class, which has the same Proc.
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Set after the user data: the constructor waits for this, so once it returns Proc can find
    // the object.
    window_ = window;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
}

TScratchLog::TScratchLog(const std::string& logText, const std::string& stem)
    : folder_(stem), log_(folder_ / "install.log")
{
    // The text must be on disk before LogIni is opened on it below.
    e2e::writeFile(log_, logText);
    FlushAllIni();
    LogFileName = log_;
    AppDir = folder_.path() + "\\";
    LogIni = TcvIniFile::Create(log_, true);
    SectionLines.reset(new TTextList);
    KeptSharedFiles.reset(new TTextList);
}

TScratchLog::~TScratchLog()
{
    // An exception must not leave a destructor, and the globals below have to be reset even when
    // the write fails. The folder is removed only after this body, as a member, so the write still
    // finds it.
    try {
        FlushAllIni();
    } catch (...) {
    }
    LogIni.reset();
    SectionLines.reset();
    KeptSharedFiles.reset();
    LogFileName.clear();
    AppDir.clear();
}

TScratchKey::TScratchKey(const std::string& stem, const std::string& root)
    : path_(root + "\\Software\\VellumarkTests\\" + stem + "-" + UniqueSuffix())
{
    // Only clears the path; the key itself comes into being when something is written under it.
    e2e::deleteRegistryTree(path_);
}

TScratchKey::~TScratchKey() { e2e::deleteRegistryTree(path_); }

bool ReadValue(const std::string& keyPath, const std::string& name, DWORD& type, std::string& bytes)
{
    const auto path = SplitPath(keyPath);
    HKEY key;
    if (RegOpenKeyExA(path.first, path.second.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // The first query asks only for the size, the second fetches the data. If the key or value is
    // missing, bytes keeps its old content.
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        bytes.assign(size, '\0');
        result = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(size ? &bytes[0] : nullptr), &size);
        bytes.resize(size);
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void WriteValue(const std::string& keyPath, const std::string& name, DWORD type, const std::string& bytes)
{
    const auto path = SplitPath(keyPath);
    HKEY key;
    if (RegCreateKeyA(path.first, path.second.c_str(), &key) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create " + keyPath);
    // The bytes go in exactly as given, so for a string type the caller includes the terminating
    // zero.
    RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

std::string UniqueSuffix()
{
    static LONG counter = 0;
    // The process id separates runs going on together, the tick count runs that reuse an id, and
    // the counter calls within one tick.
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
           std::to_string(InterlockedIncrement(&counter));
}

std::string BuiltFile(const std::string& fileName)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    // Keeps the backslash: for "C:\out\tests.exe" it is found at 6, and the first 7 characters,
    // "C:\out\", are kept.
    return folder.substr(0, folder.find_last_of('\\') + 1) + fileName;
}

std::string LogOf(const std::vector<std::pair<std::string, std::vector<std::string>>>& sections)
{
    std::string text;
    for (const auto& section : sections) {
        // A section "Files" with the line "a=1" becomes "[Files]\r\na=1\r\n".
        text += "[" + section.first + "]\r\n";
        for (const std::string& line : section.second)
            text += line + "\r\n";
    }
    return text;
}

std::vector<std::string> NumberedStatusTexts()
{
    std::vector<std::string> lines;
    for (int n = 10; n <= 19; ++n)
        lines.push_back(std::to_string(n) + "=" + std::to_string(n) + " %s");
    return lines;
}

}  // namespace undotest
