// Shared files: their counters under SharedDLLs and the question whether a file that no
// other product uses any more is deleted.
#include "UninstallShared.h"

#include <algorithm>

#include "UninstallProgress.h"
#include "UninstallState.h"
#include "UninstallTexts.h"
#include "cvFileUtils.h"
#include "cvGuard.h"
#include "cvRegIni.h"
#include "cvStrUtils.h"
#include "cvUtils.h"
#include "resource.h"

const char kSharedDllsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\\";

namespace {

const char kQuestionDialog[] = "DLG_DELSHARED";
const int kNoAnswer = 0;

// True when one of the names equals the name (by the user's locale, case ignored).
bool holdsName(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& held) { return SameNameIgnoringCase(held, name); });
}

// True when a CopyFiles line of SectionLines has a name part equal to the file.
bool isCopiedFile(const std::string& file)
{
    for (const std::string& line : *SectionLines) {
        if (SameNameIgnoringCase(NamePart(line), file))
            return true;
    }
    return false;
}

void onInitQuestion(HWND dialog)
{
    ApplyPageTexts(dialog, kQuestionDialog);
    SetDlgItemTextA(dialog, IDC_DELSHARED_NAME, FileNamePart(SharedFileAsked).c_str());
    SetDlgItemTextA(dialog, IDC_DELSHARED_FOLDER, DirectoryPart(SharedFileAsked).c_str());
}

void onQuestionCommand(HWND dialog, int id)
{
    switch (id) {
    case IDC_DELSHARED_YES:
        EndDialog(dialog, AnswerYes);
        break;
    case IDC_DELSHARED_YESTOALL:
        EndDialog(dialog, AnswerYesToAll);
        break;
    case IDC_DELSHARED_NO:
    case IDCANCEL:  // Esc
        EndDialog(dialog, AnswerNo);
        break;
    case IDC_DELSHARED_NOTOALL:
        EndDialog(dialog, AnswerNoToAll);
        break;
    default:
        break;
    }
}

typedef DWORD(WINAPI* TGetLongPathName)(LPCSTR, LPSTR, DWORD);

// GetLongPathNameA where the system has it (not the first Windows 95).
TGetLongPathName longPathFunction()
{
    static const TGetLongPathName function = reinterpret_cast<TGetLongPathName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA")));
    return function;
}

// A system call that fills a buffer of the given size and returns the length written, or
// the size needed when the buffer is too small, or 0 on failure.
template <typename Call>
bool callForText(Call call, std::string& text)
{
    std::string buffer(MAX_PATH, '\0');
    DWORD length = call(&buffer[0], static_cast<DWORD>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.assign(length + 1, '\0');
        length = call(&buffer[0], static_cast<DWORD>(buffer.size()));
    }
    if (length == 0 || length >= buffer.size())
        return false;
    buffer.resize(length);
    text.swap(buffer);
    return true;
}

bool longPathOf(const std::string& path, std::string& longPath)
{
    const TGetLongPathName getLongPath = longPathFunction();
    return getLongPath &&
           callForText([&](char* buffer, DWORD size) { return getLongPath(path.c_str(), buffer, size); }, longPath);
}

}  // namespace

std::string FullLongPath(const std::string& path)
{
    std::string full;
    if (!callForText([&](char* buffer, DWORD size) { return GetFullPathNameA(path.c_str(), size, buffer, nullptr); },
                     full))
        return path;
    std::string longPath;
    if (longPathOf(full, longPath))
        return longPath;
    // A file that is gone, or a mask: the long form of its folder and the name as written.
    const std::string folder = DirectoryPart(full);
    if (!folder.empty() && longPathOf(folder, longPath))
        return AddTrailingBackslash(longPath) + full.substr(folder.size());
    return full;
}

TKeptSharedFiles::TKeptSharedFiles(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        for (const std::string& name : {LineKey(line), NamePart(line)}) {
            if (name.empty() || std::find(texts_.begin(), texts_.end(), name) != texts_.end())
                continue;
            texts_.push_back(name);
            files_.push_back(FullLongPath(name));
        }
    }
}

bool TKeptSharedFiles::Holds(const std::string& path) const
{
    if (texts_.empty())
        return false;
    return holdsName(texts_, path) || holdsName(files_, FullLongPath(path));
}

INT_PTR CALLBACK SharedFileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    const bool handled = GuardedCall(false, [&] {
        if (message == WM_INITDIALOG)
            onInitQuestion(dialog);
        else if (message == WM_COMMAND)
            onQuestionCommand(dialog, LOWORD(wParam));
        return true;
    });
    // The error waits as the thread's pending error; AskDeleteShared passes it on.
    if (!handled)
        EndDialog(dialog, -1);
    return FALSE;
}

int AskDeleteShared(const std::string& file)
{
    SharedFileAsked = file;
    const INT_PTR answer =
        DialogBoxParamA(GetModuleHandleA(nullptr), kQuestionDialog, OwnerWindow.load(), SharedFileDialogProc, 0);
    RethrowPendingError();
    return static_cast<int>(answer);
}

void DecideSharedFiles()
{
    int remembered = kNoAnswer;
    KeptSharedFiles->clear();
    ReadIniSectionLines(LogFileName, "SharedFiles", *KeptSharedFiles);
    if (KeptSharedFiles->empty())
        return;
    LoadSectionLines("CopyFiles");

    size_t index = 0;
    while (index < KeptSharedFiles->size()) {
        const std::string file = LineKey((*KeptSharedFiles)[index]);
        ShowStatus(StatusSharedFile, file);
        if (!isCopiedFile(file)) {
            ++index;
            continue;
        }
        const int32_t counter = static_cast<int32_t>(ReadRegDword(kSharedDllsKey, file, 1));
        if (counter > 1) {
            WriteRegDword(kSharedDllsKey, file, static_cast<DWORD>(counter - 1));
            ++index;
            continue;
        }
        if (remembered != AnswerYesToAll && remembered != AnswerNoToAll)
            remembered = AskDeleteShared(file);
        if (remembered == AnswerYes || remembered == AnswerYesToAll) {
            DeleteRegValue(kSharedDllsKey, file);
            KeptSharedFiles->erase(KeptSharedFiles->begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            ++index;
        }
    }
}
