/*
 * Moves the menu between the item rows and the text of Memo1 in both directions. Writing collects
 * caption and URL from each row in order; reading decodes the whole text before it touches a row,
 * so code that fails to decode leaves no partial set of new rows.
 */
#include "jsUtilRows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "jsUtil.h"

bool generateMenuCode()
{
    std::vector<TMenuItem> items;
    items.reserve(itemRows.size());
    for (const TiFrame* row : itemRows)
        items.push_back({row->captionText(), row->urlText()});
    mainForm->Memo1.setText(buildMenuCode(items));
    return true;
}

bool parseMenuCode()
{
    std::vector<TMenuCodeEntry> entries;
    try {
        entries = readMenuCode(mainForm->Memo1.text());
    } catch (const EBadHexDigit&) {
        // The open-error path: no rows, the document closed as by a menu click, and the
        // running operation ends without a further message.
        forms::showMessage(kOpenErrorMessage);
        clearItemRows();
        mainForm->FileClose.execute();
        // Abort leaves by an exception, so the loop below is not reached.
        forms::Abort();
    }
    for (const TMenuCodeEntry& entry : entries) {
        switch (entry.kind) {
        case TMenuCodeEntry::Item:
            addItemRow();
            itemRows.back()->setCaptionText(entry.item.caption);
            itemRows.back()->setUrlText(entry.item.url);
            break;
        case TMenuCodeEntry::FrameOption:
            forms::showMessage(kFrameOptionMessage);
            break;
        case TMenuCodeEntry::FontOption:
            forms::showMessage(kFontOptionMessage);
            break;
        }
    }
    return true;
}
