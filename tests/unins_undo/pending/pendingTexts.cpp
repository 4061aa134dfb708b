/*
 * Reads display texts from the INI file LogFileName, turning || into a carriage return, and puts
 * them on a page's caption and controls. ShowWizardPage answers 102 without showing anything.
 */
#include "UninstallTexts.h"
#include "Uninstall.h"
#include "cvRegIni.h"
#include "cvStrUtils.h"
#include <vector>
std::string LogText(const std::string& section, const std::string& key, const std::string& defaultText)
{
    return ReplaceAllText(ReadIniText(LogFileName, section, key, defaultText), "||", "\r");
}
std::string UiText(int number) { return LogText("Strings", std::to_string(number), ""); }
void ApplyPageTexts(HWND page, const std::string& pageName)
{
    const std::string section = "Dialog." + pageName;
    SetWindowTextA(page, LogText(section, "Caption", "").c_str());
    std::vector<std::string> lines;
    ReadIniSectionLines(LogFileName, section, lines);
    // The line's name is the control's id: 104=Progress: gives control 104 its text.
    for (const std::string& line : lines)
        SetDlgItemTextA(page, atoi(NamePart(line).c_str()), ReplaceAllText(ValuePart(line), "||", "\r").c_str());
}
int ShowWizardPage(const std::string&) { return 102; }
