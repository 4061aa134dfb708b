// Progress reporting of the undo worker on the progress page (status line, bar, stage
// marks) and the install-log section lines that the section routines go through.
#include "UninstallProgress.h"

#include <commctrl.h>

#include <vector>

#include "UninstallState.h"
#include "UninstallStatusQueue.h"
#include "UninstallTexts.h"
#include "cvRegIni.h"
#include "resource.h"

namespace {

// Stage k's marks on the progress page: the running one and, one id further, the
// finished one.
const int kRunningMark = 0;
const int kFinishedMark = 1;
const int kLastStage = 6;

// The bar's position as last set; each change is a message that the main thread must
// handle while the worker waits, so an unchanged position is not sent again.
int shownPosition = -1;

// Status texts on their way from the worker to the page's thread. Sending each one would
// make the worker wait for the main thread once per item, which costs more than undoing
// the item.
TStatusTextQueue queuedStatusTexts;

// Beyond this many queued texts the worker waits until the page has set them.
const size_t kMaxQueuedStatusTexts = 1000;

// While texts come, the page takes them at this pace instead of being told of each: a
// notice per text wakes the page's thread per item, and that waking costs more than
// undoing the item. Twenty updates a second look no different on the status line.
const UINT_PTR kStatusTextsTimer = 105;
const UINT kStatusTextsPeriodMs = 50;

void CALLBACK onStatusTextsTimer(HWND page, UINT, UINT_PTR, DWORD) { ApplyQueuedStatusTexts(page); }

void showStageMark(int stage, int mark)
{
    ShowWindow(GetDlgItem(PageWnd, IDC_PROGRESS_FIRST_MARK + 2 * stage + mark), SW_SHOW);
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

bool isDigitAt(const std::string& pattern, size_t at)
{
    return at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9';
}

// Reads the decimal digits at `at`; false when there are none or too many to mean anything.
bool readDigits(const std::string& pattern, size_t& at, size_t& value)
{
    const size_t start = at;
    value = 0;
    for (; isDigitAt(pattern, at); ++at)
        value = value * 10 + static_cast<size_t>(pattern[at] - '0');
    return at > start && at - start <= 9;
}

// Parses the conversion that starts after the "%" at `at` and moves `at` past it; false
// when it is none that reads the item. `nextArgument` is the argument that a conversion
// without index reads; the item is argument 0.
bool readStatusConversion(const std::string& pattern, size_t& at, size_t& nextArgument, TStatusConversion& conversion)
{
    size_t number = 0;
    size_t argument = nextArgument;
    bool hasNumber = isDigitAt(pattern, at);
    if (hasNumber && !readDigits(pattern, at, number))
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
    else if (isDigitAt(pattern, at) && !readDigits(pattern, at, conversion.width))
        return false;
    if (at < pattern.size() && pattern[at] == '.') {
        ++at;
        if (!readDigits(pattern, at, conversion.precision))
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
        if (!readStatusConversion(pattern, i, nextArgument, conversion))
            throw EStatusFormatError("Format '" + pattern + "' invalid or incompatible with argument");
        const std::string shown = conversion.hasPrecision ? item.substr(0, conversion.precision) : item;
        const std::string padding(conversion.width > shown.size() ? conversion.width - shown.size() : 0, ' ');
        text += conversion.leftAligned ? shown + padding : padding + shown;
    }
    return text;
}

void StartProgress(int stepsTotal)
{
    StageIndex = 0;
    StepsDone = 0;
    StepsTotal = stepsTotal;
    shownPosition = -1;
    // A page of an earlier undo may have gone with its notice still counted as on its way.
    queuedStatusTexts.take();
    showStageMark(0, kRunningMark);
    SendDlgItemMessageA(PageWnd, IDC_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

void ShowStatus(int number, const std::string& item) { SetStatusText(FormatStatusText(UiText(number), item)); }

void SetStatusText(const std::string& text)
{
    if (GetWindowThreadProcessId(PageWnd, nullptr) == GetCurrentThreadId()) {
        SetDlgItemTextA(PageWnd, IDC_PROGRESS_STATUS, text.c_str());
        return;
    }
    const TStatusTextQueue::TAdded added = queuedStatusTexts.add(text);
    if (added.tellPage && !PostMessageA(PageWnd, kStatusTextsQueued, 0, 0))
        queuedStatusTexts.noticeLost();
    if (added.waiting >= kMaxQueuedStatusTexts)
        ShowQueuedStatusTexts();
}

void ApplyQueuedStatusTexts(HWND page)
{
    const std::vector<std::string> texts = queuedStatusTexts.takeWhileTheyCome();
    if (texts.empty()) {
        KillTimer(page, kStatusTextsTimer);
        return;
    }
    // Every text is set, in order; only the last is drawn, the others being covered by
    // the next one at once.
    const HWND line = GetDlgItem(page, IDC_PROGRESS_STATUS);
    SendMessageA(line, WM_SETREDRAW, FALSE, 0);
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        SetWindowTextA(line, texts[i].c_str());
    SendMessageA(line, WM_SETREDRAW, TRUE, 0);
    SetWindowTextA(line, texts.back().c_str());
    SetTimer(page, kStatusTextsTimer, kStatusTextsPeriodMs, onStatusTextsTimer);
}

void ShowQueuedStatusTexts()
{
    if (queuedStatusTexts.size() == 0)
        return;
    SendMessageA(PageWnd, kStatusTextsQueued, 0, 0);
    queuedStatusTexts.take();
}

void ProgressStep()
{
    ++StepsDone;
    const int position = ProgressPosition(StepsDone, StepsTotal);
    if (position == shownPosition)
        return;
    shownPosition = position;
    SendDlgItemMessageA(PageWnd, IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void StageDone()
{
    ShowQueuedStatusTexts();
    showStageMark(StageIndex, kFinishedMark);
    if (StageIndex < kLastStage) {
        ++StageIndex;
        showStageMark(StageIndex, kRunningMark);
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

