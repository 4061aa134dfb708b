// Wizard pages (part of the program unit Uninstall).
#include "UninstallPages.h"

#include <commctrl.h>

#include <stdexcept>

#include "UninstallProgress.h"
#include "UninstallState.h"
#include "UninstallTexts.h"
#include "cvFileUtils.h"
#include "cvGuard.h"
#include "cvRegIni.h"
#include "cvShell.h"
#include "cvUtils.h"
#include "resource.h"

bool LeftBannerAllowed = true;
const char kProgressPage[] = "DLG_UNINSTALL";

namespace {

const char kStartPage[] = "DLG_START";
const char kBeforeUninstallPage[] = "DLG_BEFOREUNINSTALL";
const char kBeforeRepairPage[] = "DLG_BEFOREREPAIR";
const char kBrowsePage[] = "DLG_BROWSEFORSETUP";
const char kBrowseSection[] = "Dialog.DLG_BROWSEFORSETUP";
const char kTitleFont[] = "MS Sans Serif,10,0,B";
const char kSubtitleFont[] = "MS Sans Serif,8";
const COLORREF kProgressBarColour = RGB(156, 255, 140);

HINSTANCE programInstance() { return GetModuleHandleA(nullptr); }

// The page whose loop runs (from before it is shown until its loop has ended), or none.
// Main thread only.
HWND RunningPage = nullptr;

// While it lives, the page is the running page and OwnerWindow: what opens through
// OwnerWindow in that time (the browse page's warning, the worker's shared-file question)
// is owned by the page. Afterwards both name again what they named before, also when an
// exception passes.
class TOwnerWindowScope {
public:
    explicit TOwnerWindowScope(HWND page) : savedOwner_(OwnerWindow.load()), savedPage_(RunningPage)
    {
        OwnerWindow = page;
        RunningPage = page;
    }
    TOwnerWindowScope(const TOwnerWindowScope&) = delete;
    TOwnerWindowScope& operator=(const TOwnerWindowScope&) = delete;
    ~TOwnerWindowScope()
    {
        RunningPage = savedPage_;
        OwnerWindow = savedOwner_;
    }

private:
    HWND savedOwner_;
    HWND savedPage_;
};

// Bound of the page loop's idle pause: the loop looks at the page result at least this
// often, for a result that no message and no end of the worker comes with.
const DWORD kPageIdlePauseMs = 100;

// The page loop's pause once the queue is empty. A result set while the loop dispatched
// needs no pause. The worker sets its result as its last act before it ends, so its end
// ends the pause, as does any message: the result is noticed at once, and an idle page
// wakes only every kPageIdlePauseMs instead of every millisecond.
void pausePageLoop()
{
    if (PageResult != PageRunning)
        return;
    PauseForMessages(kPageIdlePauseMs, WorkerThread);
}

// True when someone has destroyed a wizard page while its loop runs: the page then ends
// as cancelled, for no result could come from it any more. The progress page ends only
// with the worker, which goes on to its end without the page.
bool endedByDestruction()
{
    if (PageResult != PageRunning || PageName == kProgressPage || IsWindow(PageWnd))
        return false;
    PageResult = PageCancel;
    return true;
}

}  // namespace

// Dispatches every waiting message at once and pauses when the queue is empty, until the
// page has a result, has been destroyed, or a page procedure kept an exception.
void RunPageLoop()
{
    if (HasPendingError())
        return;
    for (;;) {
        if (endedByDestruction())
            return;
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(PageWnd, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (HasPendingError())
                return;
            continue;
        }
        pausePageLoop();
        if (PageResult != PageRunning)
            return;
    }
}

namespace {

// ---- handlers shared by the pages ----

void initPage(HWND page)
{
    PageResult = PageRunning;
    ApplyPageTexts(page, PageName);
    SetClassLongPtrA(page, GCLP_HICON, reinterpret_cast<LONG_PTR>(LoadIconA(programInstance(), "MAINICON")));
    CentreWindow(page);
    SetFocus(GetDlgItem(page, IDC_PAGE_NEXT));
}

// Banner, title and subtitle of every page but the first.
void drawPageItem(const DRAWITEMSTRUCT& item)
{
    if (item.itemAction != ODA_DRAWENTIRE)
        return;
    switch (item.CtlID) {
    case IDC_PAGE_BANNER: DrawBanner(item.hDC, "TopBanner"); break;
    case IDC_PAGE_TITLE: DrawLabel(item.hDC, kTitleFont, false); break;
    case IDC_PAGE_SUBTITLE: DrawLabel(item.hDC, kSubtitleFont, true); break;
    default: break;
    }
}

// The page result that a command of the page gives: Next, Cancel or Back; none for others.
void setResultOfCommand(int id)
{
    switch (id) {
    case IDOK:
    case IDC_PAGE_NEXT: PageResult = PageNext; break;
    case IDCANCEL:
    case IDC_PAGE_CANCEL: PageResult = PageCancel; break;
    case IDC_PAGE_BACK: PageResult = PageBack; break;
    default: break;
    }
}

// ---- the first page ----

bool repairAllowed()
{
    return FileExistsNoDir(CompanionFileName(LogFileName)) && !ReadRegBool(UninstallKey, "NoRepair", false);
}

void initStartPage(HWND page)
{
    SetControlFont(GetDlgItem(page, IDC_START_HEADING), kTitleFont);
    if (RunMode == ModeUninstall)
        CheckDlgButton(page, IDC_START_UNINSTALL, BST_CHECKED);
    else if (RunMode == ModeRepair)
        CheckDlgButton(page, IDC_START_REPAIR, BST_CHECKED);
    EnableWindow(GetDlgItem(page, IDC_PAGE_BACK), FALSE);
    if (!repairAllowed()) {
        EnableWindow(GetDlgItem(page, IDC_START_REPAIR), FALSE);
        EnableWindow(GetDlgItem(page, IDC_START_REPAIR_TEXT), FALSE);
    }
}

void takeStartChoice(HWND page)
{
    if (IsDlgButtonChecked(page, IDC_START_UNINSTALL) == BST_CHECKED)
        RunMode = ModeUninstall;
    else if (IsDlgButtonChecked(page, IDC_START_REPAIR) == BST_CHECKED)
        RunMode = ModeRepair;
    else
        RunMode = ModeNone;
}

// The left banner, then the whole page over it at once; the nested draw request of the
// banner that this repaint makes is skipped. The repaint names the children explicitly:
// without RDW_ALLCHILDREN, Wine leaves every control of the page unpainted.
void drawLeftBanner(HWND page, const DRAWITEMSTRUCT& item)
{
    if (item.CtlID != IDC_PAGE_BANNER || item.itemAction != ODA_DRAWENTIRE || !LeftBannerAllowed)
        return;
    LeftBannerAllowed = false;
    struct TAllowAgain {
        ~TAllowAgain() { LeftBannerAllowed = true; }
    } allowAgain;
    DrawBanner(item.hDC, "LeftBanner");
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---- the progress page ----

void initProgressPage(HWND page)
{
    for (int id : {IDC_PAGE_BACK, IDC_PAGE_NEXT, IDC_PAGE_CANCEL})
        EnableWindow(GetDlgItem(page, id), FALSE);
    for (int id = IDC_PROGRESS_FIRST_MARK; id <= IDC_PROGRESS_LAST_MARK; ++id)
        ShowWindow(GetDlgItem(page, id), SW_HIDE);
    SendDlgItemMessageA(page, IDC_PROGRESS_BAR, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(kProgressBarColour));
}

// ---- the browse page ----

void initBrowsePage(HWND page)
{
    SetEditText(page, IDC_BROWSE_FOLDER, DirectoryPart(SetupFileName));
    SetFocus(GetDlgItem(page, IDC_BROWSE_FOLDER));
}

// True when the setup program lies in the folder of the field; SetupFileName then names
// it. Otherwise the warning, and the page stays.
bool acceptBrowsedFolder(HWND page)
{
    const std::string folder = GetControlText(GetDlgItem(page, IDC_BROWSE_FOLDER));
    const std::string candidate = AddTrailingBackslash(folder) + FileNamePart(SetupFileName);
    if (FileExistsNoDir(candidate)) {
        SetupFileName = candidate;
        return true;
    }
    ShowWarningBox(UiText(2));
    return false;
}

void browseForFolder(HWND page)
{
    HWND field = GetDlgItem(page, IDC_BROWSE_FOLDER);
    std::string folder = GetControlText(field);
    if (PickFolder(page, LogText(kBrowseSection, "200", ""), LogText(kBrowseSection, "201", ""), folder, false,
                   false)) {
        SetEditText(page, IDC_BROWSE_FOLDER, folder);
        SetFocus(field);
    }
}

// ---- dispatch ----

void handleCommand(HWND page, int id)
{
    // The page shown before stays on screen until the new one is visible; what it is
    // still sent then must not decide the new page's result.
    if (page != PageWnd)
        return;
    if (PageName == kProgressPage)
        return;  // the worker alone ends the progress page
    if (PageName == kStartPage && (id == IDOK || id == IDC_PAGE_NEXT))
        takeStartChoice(page);
    if (PageName == kBrowsePage) {
        if (id == IDC_BROWSE_PICK)
            browseForFolder(page);
        // Enter reaches the page as Next; both confirmations need the setup program.
        if ((id == IDOK || id == IDC_PAGE_NEXT) && !acceptBrowsedFolder(page))
            return;
    }
    setResultOfCommand(id);
}

INT_PTR handlePageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool startPage = PageName == kStartPage;
    switch (message) {
    case WM_DESTROY:
        EnumChildWindows(page, FreeControlFont, 0);
        break;
    case WM_INITDIALOG:
        initPage(page);
        if (startPage)
            initStartPage(page);
        else if (PageName == kProgressPage)
            initProgressPage(page);
        else if (PageName == kBrowsePage)
            initBrowsePage(page);
        break;
    case WM_DRAWITEM:
        if (startPage)
            drawLeftBanner(page, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        else
            drawPageItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_CTLCOLORSTATIC:
        if (startPage)
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        break;
    case WM_SHOWWINDOW:
        if (PageName == kProgressPage && wParam)
            ResumeThread(WorkerThread);
        break;
    case WM_COMMAND:
        handleCommand(page, LOWORD(wParam));
        break;
    case kStatusTextsQueued:
        ApplyQueuedStatusTexts(page);
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace

std::string CompanionFileName(const std::string& logPath) { return ChangeExtension(logPath, ".sss"); }

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return GuardedCall<INT_PTR>(0, [&] { return handlePageMessage(page, message, wParam, lParam); });
}

BOOL CALLBACK FreeControlFont(HWND child, LPARAM)
{
    GuardedCall([&] {
        DeleteControlFont(child);
    });
    return TRUE;
}

void CloseRunningPage()
{
    if (RunningPage)
        SendMessageA(RunningPage, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void DestroyPreviousPage()
{
    if (PrevPageWnd) {
        DestroyWindow(PrevPageWnd);
        PrevPageWnd = nullptr;
    }
}

int32_t ShowWizardPage(const std::string& name)
{
    PageName = name;
    PageWnd = CreateDialogParamA(programInstance(), name.c_str(), OwnerWindow.load(), PageProc, 0);
    if (HasPendingError()) {
        // Raised while the page set itself up: it never shows.
        if (PageWnd)
            DestroyWindow(PageWnd);
        PageWnd = nullptr;
        RethrowPendingError();
    }
    if (!PageWnd)
        throw std::runtime_error("Cannot create the page " + name);
    // The page owns from before it is shown: showing the progress page starts the worker,
    // whose first question may come at once.
    TOwnerWindowScope owner(PageWnd);
    // Errors that the page raises from here on end its loop, once the page has become
    // PrevPageWnd for the clean-up.
    ShowWindow(PageWnd, SW_SHOW);
    PumpMessages();
    BringWindowToTop(PageWnd);
    PumpMessages();
    DestroyPreviousPage();
    PrevPageWnd = PageWnd;
    RunPageLoop();
    RethrowPendingError();
    return PageResult;
}

int32_t RunWizard()
{
    std::string page = kStartPage;
    for (;;) {
        const int32_t result = ShowWizardPage(page);
        if (result == PageCancel)
            return PageCancel;
        const bool next = result == PageNext;
        if (page == kStartPage) {
            // Back is disabled there: any other result goes by the choice.
            page = RunMode == ModeUninstall ? kBeforeUninstallPage
                   : RunMode == ModeRepair  ? kBeforeRepairPage
                                            : kStartPage;
        } else if (page == kBeforeUninstallPage) {
            if (next)
                return PageNext;
            page = kStartPage;
        } else if (page == kBeforeRepairPage) {
            if (!next) {
                page = kStartPage;
                continue;
            }
            SetupFileName = ReadRegAsText(UninstallKey, "InstallSourceFile", "");
            if (FileExistsNoDir(SetupFileName))
                return PageNext;
            page = kBrowsePage;
        } else {  // the browse page made sure that SetupFileName exists
            if (next)
                return PageNext;
            page = kBeforeRepairPage;
        }
    }
}
