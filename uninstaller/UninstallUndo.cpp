// The undo worker: counts the steps, runs the stages in their order through the section
// routines, and reports its progress on the progress page; RunUndo and the clean-up
// after a successful undo.
#include "UninstallUndo.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <exception>

#include "Uninstall.h"
#include "UninstallPages.h"
#include "UninstallSections.h"
#include "UninstallShared.h"
#include "UninstallTexts.h"
#include "cvFileUtils.h"
#include "cvGuard.h"
#include "cvRegIni.h"
#include "cvUtils2.h"

namespace {

// Controls of the progress page that the worker drives.
const int kStatusLineId = 105;
const int kProgressBarId = 106;
const int kRunningMarkBase = 300;   // + 2 x stage
const int kFinishedMarkBase = 301;  // + 2 x stage
const int kLastStage = 6;

const char kProgressPage[] = "DLG_UNINSTALL";

// The bar's position as last set; each change is a message that the main thread must
// handle while the worker waits, so an unchanged position is not sent again.
int ShownPosition = -1;

// The sections whose lines make up the progress total, in the order of the undo.
const char* const kCountedSections[] = {"PreRunApp", "SharedAssemblies", "Shortcuts", "AddReg",
                                        "CreateKeys", "AddIni", "RegFonts", "RegServers",
                                        "CopyFiles", "CreateDirs", "RunApp"};

void ShowPageControl(int id) { ShowWindow(GetDlgItem(PageWnd, id), SW_SHOW); }

void ShowRunningMark(int stage) { ShowPageControl(kRunningMarkBase + 2 * stage); }

// Stages 0 to 6; false when a PreRunApp or RunApp entry failed.
bool RunStages()
{
    StageIndex = 0;
    StepsDone = 0;
    StepsTotal = 0;
    ShownPosition = -1;
    for (const char* section : kCountedSections)
        StepsTotal += SectionLineCount(section);
    ShowRunningMark(0);
    SendDlgItemMessageA(PageWnd, kProgressBarId, PBM_SETRANGE, 0, MAKELPARAM(0, 100));

    if (!RunCommandSection(true))
        return false;
    DecideSharedFiles();
    UndoAssemblies();
    StageDone();
    UndoShortcuts();
    StageDone();
    UndoRegistry();
    UndoIni();
    StageDone();
    UndoFonts();
    StageDone();
    UndoComServers();
    StageDone();
    UndoCopyFiles();
    UndoDirectories();
    StageDone();
    if (!RunCommandSection(false))
        return false;
    StageDone();
    return true;
}

// Waits for the worker's end while serving this thread's messages: for a way out of
// RunUndo on which the worker may still send to the page.
void WaitServingMessages(HANDLE thread)
{
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

// True when the thread has been resumed (it runs or has ended); leaves its state as it was.
bool WorkerWasStarted(HANDLE thread)
{
    const DWORD previous = SuspendThread(thread);
    if (previous == static_cast<DWORD>(-1))
        return true;
    ResumeThread(thread);
    return previous == 0;
}

// The product's uninstall key, the log and its companion file, and (unless rolling back)
// the program itself: each failure but the batch file's is ignored.
void CleanUpAfterUndo()
{
    DeleteRegKey(UninstallKey, true);
    ForceDeleteFile(LogFileName);
    ForceDeleteFile(CompanionFileName(LogFileName));
    if (RunMode != ModeRollback)
        StartSelfDelete();
}

}  // namespace

int ProgressPosition(int done, int total)
{
    if (total <= 0)
        return 100;
    if (done <= 0)
        return 0;
    // done x 100 / total in integers, a remainder of half the total going to the even
    // neighbour: exact where a floating-point product is not (23 of 40 is 57.5, not 57.49...).
    const long long scaled = static_cast<long long>(done) * 100;
    long long position = scaled / total;
    const long long twiceRemainder = (scaled % total) * 2;
    if (twiceRemainder > total || (twiceRemainder == total && position % 2 != 0))
        ++position;
    return position > 100 ? 100 : static_cast<int>(position);
}

namespace {

// One conversion of a status text after its "%": [index ":"] ["-"] [width] ["." precision]
// type, as the log's texts write them. Only a string conversion that reads the one item
// is accepted: index 0 or none (the next argument), a number of digits for width and
// precision ("*" would read a number from the arguments), the type "s" or "S".
struct TStatusConversion {
    bool leftAligned = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
};

bool IsDigitAt(const std::string& pattern, size_t at)
{
    return at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9';
}

// Reads the decimal digits at `at`; false when there are none or too many to mean anything.
bool ReadDigits(const std::string& pattern, size_t& at, size_t& value)
{
    const size_t start = at;
    value = 0;
    for (; IsDigitAt(pattern, at); ++at)
        value = value * 10 + static_cast<size_t>(pattern[at] - '0');
    return at > start && at - start <= 9;
}

// Parses the conversion that starts after the "%" at `at` and moves `at` past it; false
// when it is none that reads the item. `nextArgument` is the argument that a conversion
// without index reads; the item is argument 0.
bool ReadStatusConversion(const std::string& pattern, size_t& at, size_t& nextArgument, TStatusConversion& conversion)
{
    size_t number = 0;
    size_t argument = nextArgument;
    bool hasNumber = IsDigitAt(pattern, at);
    if (hasNumber && !ReadDigits(pattern, at, number))
        return false;
    if (at < pattern.size() && pattern[at] == ':') {
        if (!hasNumber)
            return false;
        argument = number;
        ++at;
        hasNumber = false;
    }
    if (!hasNumber && at < pattern.size() && pattern[at] == '-') {
        conversion.leftAligned = true;
        ++at;
    }
    if (hasNumber)
        conversion.width = number;
    else if (IsDigitAt(pattern, at) && !ReadDigits(pattern, at, conversion.width))
        return false;
    if (at < pattern.size() && pattern[at] == '.') {
        ++at;
        if (!ReadDigits(pattern, at, conversion.precision))
            return false;
        conversion.hasPrecision = true;
    }
    if (at >= pattern.size() || (pattern[at] != 's' && pattern[at] != 'S') || argument != 0)
        return false;
    ++at;
    nextArgument = argument + 1;
    return true;
}

}  // namespace

std::string FormatStatusText(const std::string& pattern, const std::string& item)
{
    std::string text;
    text.reserve(pattern.size() + item.size());
    size_t nextArgument = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i++];
        if (c != '%') {
            text += c;
            continue;
        }
        if (i < pattern.size() && pattern[i] == '%') {
            text += '%';
            ++i;
            continue;
        }
        TStatusConversion conversion;
        if (!ReadStatusConversion(pattern, i, nextArgument, conversion))
            throw EStatusFormatError("Format '" + pattern + "' invalid or incompatible with argument");
        const std::string shown = conversion.hasPrecision ? item.substr(0, conversion.precision) : item;
        const std::string padding(conversion.width > shown.size() ? conversion.width - shown.size() : 0, ' ');
        text += conversion.leftAligned ? shown + padding : padding + shown;
    }
    return text;
}

void ShowStatus(int number, const std::string& item) { SetStatusText(FormatStatusText(UiText(number), item)); }

void SetStatusText(const std::string& text) { SetDlgItemTextA(PageWnd, kStatusLineId, text.c_str()); }

void ProgressStep()
{
    ++StepsDone;
    const int position = ProgressPosition(StepsDone, StepsTotal);
    if (position == ShownPosition)
        return;
    ShownPosition = position;
    SendDlgItemMessageA(PageWnd, kProgressBarId, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void StageDone()
{
    ShowPageControl(kFinishedMarkBase + 2 * StageIndex);
    if (StageIndex < kLastStage) {
        ++StageIndex;
        ShowRunningMark(StageIndex);
    }
}

void LoadSectionLines(const std::string& section)
{
    SectionLines->clear();
    ReadIniSectionLines(LogFileName, section, *SectionLines);
}

std::string LineKey(const std::string& line)
{
    const size_t equals = line.rfind('=');
    return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

int SectionLineCount(const std::string& section)
{
    const int index = LogIni->Sections.SectionIndexOf(section);
    return index < 0 ? 0 : LogIni->Sections.SectionLinesAt(index).Count();
}

DWORD WINAPI UndoThread(LPVOID)
{
    const HRESULT com = CoInitialize(nullptr);
    const DWORD result = GuardedCall<DWORD>(1, [] { return RunStages() ? 0u : 1u; });
    // An exception has made the undo fail; it is not shown to the user.
    TakePendingError();
    if (SUCCEEDED(com))
        CoUninitialize();
    PageResult = PageNext;
    return result;
}

bool RunUndo()
{
    WorkerThread = CreateThread(nullptr, 0, UndoThread, nullptr, CREATE_SUSPENDED, &WorkerThreadId);
    if (WorkerThread == nullptr)
        return false;
    TKernelHandle worker(WorkerThread);
    struct TForgetWorker {
        ~TForgetWorker() { WorkerThread = nullptr; }
    } forget;

    try {
        ShowWizardPage(kProgressPage);
    } catch (...) {
        // The worker uses the run state that the caller frees on its way out.
        if (WorkerWasStarted(worker.get()))
            WaitServingMessages(worker.get());
        throw;
    }
    WaitForSingleObject(worker.get(), INFINITE);
    DWORD exitCode = 1;
    if (!GetExitCodeThread(worker.get(), &exitCode) || exitCode != 0)
        return false;
    CleanUpAfterUndo();
    return true;
}
