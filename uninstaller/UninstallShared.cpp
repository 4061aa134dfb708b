// Shared files: their counters under SharedDLLs and the question whether a file that no
// other product uses any more is deleted.
#include "UninstallShared.h"

#include "Uninstall.h"
#include "UninstallTexts.h"
#include "UninstallUndo.h"
#include "cvGuard.h"
#include "cvFileUtils.h"
#include "cvRegIni.h"
#include "cvStrUtils.h"
#include "cvUtils.h"
#include "resource.h"

const char kSharedDllsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\\";

namespace {

const char kQuestionDialog[] = "DLG_DELSHARED";
const int kStatusSharedFile = 18;
const int kNoAnswer = 0;

// True when a CopyFiles line of SectionLines has a name part equal to the file.
bool IsCopiedFile(const std::string& file)
{
    for (const std::string& line : *SectionLines) {
        if (SameNameIgnoringCase(NamePart(line), file))
            return true;
    }
    return false;
}

void OnInitQuestion(HWND dialog)
{
    ApplyPageTexts(dialog, kQuestionDialog);
    SetDlgItemTextA(dialog, IDC_DELSHARED_NAME, SharedFileName(SharedFileAsked).c_str());
    SetDlgItemTextA(dialog, IDC_DELSHARED_FOLDER, SharedFileFolder(SharedFileAsked).c_str());
}

void OnQuestionCommand(HWND dialog, int id)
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

}  // namespace

std::string SharedFileName(const std::string& path) { return path.substr(DirectoryPart(path).size()); }

std::string SharedFileFolder(const std::string& path) { return DirectoryPart(path); }

INT_PTR CALLBACK SharedFileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    const bool handled = GuardedCall(false, [&] {
        if (message == WM_INITDIALOG)
            OnInitQuestion(dialog);
        else if (message == WM_COMMAND)
            OnQuestionCommand(dialog, LOWORD(wParam));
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
        ShowStatus(kStatusSharedFile, file);
        if (!IsCopiedFile(file)) {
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
