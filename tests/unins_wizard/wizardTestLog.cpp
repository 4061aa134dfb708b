/*
 * Builds the text of the install log that the wizard tests put beside the uninstaller, and saves
 * pictures of its pages on request. StandardLog lists the log's sections line by line, puts the
 * shared caption constants into them and hands the list to CrLfLines, which makes the file's text.
 * Tests compare windows with the same constants, so a changed text stays in step on both sides.
 * SavePagePicture stands apart from this and depends only on an environment variable.
 */
#include "wizardTestLog.h"

namespace wizardtest {

// These const arrays are visible to other sources only because the header included above declares
// them extern; without that, const would keep them local.
const char kStartCaption[] = "Start page";
const char kBeforeUninstallCaption[] = "Uninstall confirmation";
const char kBeforeRepairCaption[] = "Repair confirmation";
const char kBrowseCaption[] = "Setup folder";
const char kProgressCaption[] = "Uninstalling";
const char kFinishedCaption[] = "Finished";
const char kMainCaption[] = "Wizard Test Uninstaller";
const char kSetupMissingWarning[] = "The setup program is not in that folder.";
const char kBrowserCaption[] = "Find the setup program";
const char kBrowserPrompt[] = "Pick the folder that holds the setup program.";

std::string CrLfLines(const std::vector<std::string>& lines)
{
    std::string text;
    // The last line gets its break too, so {"a", "b"} becomes "a\r\nb\r\n" and an empty list gives
    // an empty text.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string StandardLog(const std::string& appId, const std::vector<std::string>& extraLines)
{
    // A literal joined to a caption constant is wrapped in std::string, since two char arrays
    // cannot be added. The id goes in as it is: an empty one leaves the line "AppID=" with no
    // value.
    std::vector<std::string> lines = {
        "[Strings]",
        "AppID=" + appId,
        std::string("1=") + kMainCaption,
        std::string("2=") + kSetupMissingWarning,
        "[Dialog.DLG_START]",
        std::string("Caption=") + kStartCaption,
        "101=< &Back", "102=&Next >", "103=Cancel",
        "104=Welcome to the Wizard Test uninstaller",
        "105=This wizard removes Wizard Test from your computer, or repairs it.",
        "106=&Uninstall", "107=&Repair",
        "109=Removes every file, shortcut and registry entry that the setup made.",
        "110=Runs the setup program again to put back missing or damaged files.",
        "[Dialog.DLG_BEFOREUNINSTALL]",
        std::string("Caption=") + kBeforeUninstallCaption,
        "Title=Ready to uninstall",
        "Subtitle=Wizard Test is about to be removed.||Nothing has been changed yet.",
        "101=< &Back", "102=&Next >", "103=Cancel",
        "104=Press Next to remove Wizard Test and all of its files from your computer.",
        "[Dialog.DLG_BEFOREREPAIR]",
        std::string("Caption=") + kBeforeRepairCaption,
        "Title=Ready to repair",
        "Subtitle=The setup program of Wizard Test will be started.",
        "101=< &Back", "102=&Next >", "103=Cancel",
        "104=Press Next to start the setup program for a repair.",
        "[Dialog.DLG_BROWSEFORSETUP]",
        std::string("Caption=") + kBrowseCaption,
        "Title=Where is the setup program?",
        "Subtitle=The setup program is not where it was installed from.",
        "101=< &Back", "102=&Next >", "103=Cancel",
        "104=Type or pick the folder that holds the setup program of Wizard Test.",
        "105=Folder of the setup program:",
        "107=B&rowse...",
        std::string("200=") + kBrowserCaption,
        std::string("201=") + kBrowserPrompt,
        "[Dialog.DLG_UNINSTALL]",
        std::string("Caption=") + kProgressCaption,
        "Title=Uninstalling",
        "Subtitle=Please wait while Wizard Test is removed.",
        "101=< &Back", "102=&Next >", "103=Cancel",
        "104=Progress:",
        "200=Programs and shared files", "201=Shortcuts", "202=Registry and INI entries", "203=Fonts",
        "204=COM servers", "205=Files and folders", "206=Last programs",
        "[Dialog.DLG_UNINSTALLSUCCEEDED]",
        std::string("Caption=") + kFinishedCaption,
        "Title=Uninstall complete",
        "Subtitle=Wizard Test has been removed from your computer.",
        "102=&Finish",
        "104=Press Finish to close the wizard.",
    };
    // Appended behind the final page's section, so extra lines belong to DLG_UNINSTALLSUCCEEDED
    // unless they open with a section line of their own.
    lines.insert(lines.end(), extraLines.begin(), extraLines.end());
    return CrLfLines(lines);
}

}  // namespace wizardtest

#include "e2eDriver.h"

namespace wizardtest {

void SavePagePicture(HWND page, const std::string& name)
{
    char folder[MAX_PATH] = "";
    // The result is 0 when the variable is unset or empty, and the size needed when the buffer is
    // too small, in which case the buffer holds no usable path. Both end the call without a
    // picture.
    DWORD length = GetEnvironmentVariableA("VLM_PAGE_PICTURES", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    e2e::saveWindowPicture(page, e2e::windowsPath(folder) + "\\" + name + ".bmp");
}

}  // namespace wizardtest
