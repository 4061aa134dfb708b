// The HTML commands of the main window: insert, read and remove the menu block.
#include "Unit1.h"

#include "jsUtilBlock.h"

#include <commdlg.h>

#include <stdexcept>

namespace {

// The text of an HTML file in the line model. A file that holds NUL bytes lies outside
// that model (writing it back would lose bytes), so it is refused, by name, before
// anything has changed. Throws EFOpenError when the file cannot be read.
std::string readHtmlText(const std::string& path)
{
    std::string bytes = forms::loadFromFile(path);
    if (holdsNulBytes(bytes))
        throw std::runtime_error(nulBytesMessage(path));
    return htmlTextOf(bytes);
}

// Creates the file anew with the text's lines, each followed by CR LF. Throws
// EFCreateError when it cannot be created; the file is then unchanged.
void writeHtmlText(const std::string& path, const std::string& text)
{
    forms::saveToFile(path, htmlTextOf(text));
}

// Asks for an HTML file with `title` and reads it; false when the user cancelled. The
// failures are those of readHtmlText.
bool chooseHtmlText(const std::string& title, std::string& path, std::string& text)
{
    if (!promptHtmlFile(path, title))
        return false;
    text = readHtmlText(path);
    return true;
}

}  // namespace

bool promptHtmlFile(std::string& path, const std::string& title)
{
    forms::TFileDialogSettings settings;
    settings.title = title;
    settings.filter = "HTML File (*.htm;*.html)|*.htm;*.html|All File (*)|*";
    settings.defaultExt = "htm";
    // The chosen file need not exist.
    settings.options = OFN_HIDEREADONLY | OFN_ENABLESIZING;
    return forms::runOpenDialog(mainForm->handle(), settings, path);
}

void TmainForm::applyInsertExecute(void*)
{
    std::string path, text;
    if (!chooseHtmlText("Insert menu into HTML", path, text))
        return;
    if (htmlHasMenu(text)) {
        if (!forms::confirmYesNo(kReplaceMenuQuestion))
            return;
        removeMenuBlock(text);
    }
    // Fresh code from the rows; from here on the rows count as unchanged.
    generateMenuCode();
    appendMenuBlock(text, Memo1.text());
    writeHtmlText(path, text);
}

void TmainForm::applyReadExecute(void*)
{
    if (!confirmDiscard())
        return;
    std::string path, text;
    if (!chooseHtmlText("Read menu from HTML", path, text))
        return;
    if (!extractMenuCode(text)) {
        forms::showMessage(kReadMenuErrorMessage);
        return;
    }
    loadMenuCode(text);
}

void TmainForm::applyRemoveExecute(void*)
{
    std::string path, text;
    if (!chooseHtmlText("Remove menu from HTML", path, text))
        return;
    if (!removeMenuBlock(text)) {
        forms::showMessage(kRemoveMenuErrorMessage);
        return;
    }
    writeHtmlText(path, text);
}
