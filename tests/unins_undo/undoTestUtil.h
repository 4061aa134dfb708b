// Helpers of the undo tests: a scratch install log with the run state set up for it, a
// stand-in progress page that records what the worker shows, and scratch registry keys.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2eDriver.h"

namespace undotest {

// What the section routines and the worker showed on the stand-in page.
struct TPageRecord {
    std::vector<std::string> StatusTexts;  // every text set on the status line, in order
    std::vector<int> Positions;            // every position set on the bar, in order
    int RangeLow = -1;
    int RangeHigh = -1;
    std::vector<int> MarksShown;           // ids of the marks made visible, in order
    // The status texts ("status: <text>") and the marks shown ("mark <id>") in the order
    // in which they came.
    std::vector<std::string> Events;
};

// A hidden top-level window of the calling thread with the progress page's controls
// (status line 105, bar 106, stage labels and marks 300 to 313, all hidden) that records
// every update. PageWnd names it while it lives.
class TRecordingPage {
public:
    TRecordingPage();
    TRecordingPage(const TRecordingPage&) = delete;
    TRecordingPage& operator=(const TRecordingPage&) = delete;
    ~TRecordingPage();
    HWND window() const { return window_; }
    const TPageRecord& record() const;

private:
    HWND window_ = nullptr;
};

// Closes every message box that appears in this process while it lives (the shell's
// error box for a program that is missing, say) and counts them: a box shown by a call
// that has returned is counted.
class TBoxCloser {
public:
    TBoxCloser();
    TBoxCloser(const TBoxCloser&) = delete;
    TBoxCloser& operator=(const TBoxCloser&) = delete;
    ~TBoxCloser();
    int closed() const { return closed_; }

private:
    static DWORD WINAPI Run(LPVOID self);
    volatile LONG stop_ = 0;
    volatile LONG closed_ = 0;
    HANDLE thread_ = nullptr;
};

// A top-level window on a thread of its own that counts WM_FONTCHANGE, as every other
// program's windows would see it. The handler, when given, runs on that thread at each
// change before it is counted, while the sender still waits for the answer.
class TFontChangeWatcher {
public:
    explicit TFontChangeWatcher(std::function<void()> onChange = nullptr);
    TFontChangeWatcher(const TFontChangeWatcher&) = delete;
    TFontChangeWatcher& operator=(const TFontChangeWatcher&) = delete;
    ~TFontChangeWatcher();
    int count() const { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Run();
    std::function<void()> onChange_;
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<int> count_{0};
};

// A temp folder with an install log "install.log" of the given text, the run state set
// up for it (LogFileName, LogIni, SectionLines, KeptSharedFiles, AppDir) and a fresh INI
// cache. The destructor writes back and drops the cache, frees the state and removes the
// folder.
class TScratchLog {
public:
    explicit TScratchLog(const std::string& logText, const std::string& stem = "undo");
    TScratchLog(const TScratchLog&) = delete;
    TScratchLog& operator=(const TScratchLog&) = delete;
    ~TScratchLog();
    const std::string& folder() const { return folder_.path(); }
    std::string operator/(const std::string& name) const { return folder_ / name; }
    const std::string& logPath() const { return log_; }

private:
    e2e::TempFolder folder_;
    std::string log_;
};

// A scratch key "HKCU\Software\VellumarkTests\<stem>-<unique>", deleted with its subkeys
// before and after.
class TScratchKey {
public:
    explicit TScratchKey(const std::string& stem, const std::string& root = "HKCU");
    TScratchKey(const TScratchKey&) = delete;
    TScratchKey& operator=(const TScratchKey&) = delete;
    ~TScratchKey();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

private:
    std::string path_;
};

// The bytes of a registry value and its type; false when it is missing.
bool ReadValue(const std::string& keyPath, const std::string& name, DWORD& type, std::string& bytes);
void WriteValue(const std::string& keyPath, const std::string& name, DWORD type, const std::string& bytes);
// A text that no other run uses at the same time.
std::string UniqueSuffix();
// A file built beside this test program.
std::string BuiltFile(const std::string& fileName);
// An install log of sections: each pair is a section name and its lines.
std::string LogOf(const std::vector<std::pair<std::string, std::vector<std::string>>>& sections);
// The Strings section with status texts 10 to 19 as "<N> %s", the form the tests read back.
std::vector<std::string> NumberedStatusTexts();

}  // namespace undotest
