// The row list of the main window and the menu code glue between the rows and the memo
// (the text layer itself is jsUtil).
#include "Unit1Rows.h"

#include "Unit2.h"
#include "forms/application.h"
#include "forms/sysUtils.h"
#include "jsUtil.h"

// Written only here, by the changes of the row list below.
std::vector<TiFrame*> itemRows;

namespace {

const char kLastItemMessage[] = "The last item can not be deleted";

// The main window's parts that the rows work on (attachRowsWindow).
TRowsWindow rowsWindow;

void deleteItemRow(HWND button);

// The bulk changes of the rows under way (TRowsUpdate).
int rowsUpdates = 0;

// Holds back or lets go the drawing of the panel with its rows.
void holdPanelDrawing(bool hold)
{
    HWND panel = rowsWindow.panel;
    SendMessageA(panel, WM_SETREDRAW, !hold, 0);
    if (!hold)
        RedrawWindow(panel, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Appends a row with these texts at the end of the list.
void appendRow(const std::string& caption, const std::string& url)
{
    size_t n = itemRows.size();
    int top = kFirstRowTop + TiFrame::kHeight * static_cast<int>(n) - forms::panelScrollOffset(rowsWindow.panel);
    auto row = new TiFrame(rowsWindow.panel, "iFrame" + std::to_string(n), top, std::to_string(n + 1), caption, url);
    itemRows.push_back(row);
    row->attachDelete(deleteItemRow);
    growFormHeight(TiFrame::kHeight);
}

// Deletes the row whose delete button is `button` (the click of that button).
void deleteItemRow(HWND button)
{
    size_t n = itemRows.size();
    size_t i = 0;
    while (i < n && itemRows[i]->BitBtn1 != button)
        ++i;
    if (i == n)
        return;
    if (n == 1) {
        forms::showMessage(kLastItemMessage);
        return;
    }
    if (i < n - 1) {
        // The rows below move up by their texts; the last frame goes.
        for (size_t j = i; j + 1 < n; ++j)
            itemRows[j]->takeTextsOf(*itemRows[j + 1]);
        delete itemRows.back();
        itemRows.pop_back();
    } else {
        // The clicked frame is the last one and must outlive its own click: it takes the
        // texts and the place of the row before it, whose frame goes instead.
        TiFrame* clicked = itemRows[n - 1];
        TiFrame* previous = itemRows[n - 2];
        clicked->takeTextsOf(*previous);
        std::string name = previous->name();
        int top = previous->top();
        delete previous;
        itemRows[n - 2] = clicked;
        clicked->setTop(top);
        clicked->setName(name);
        itemRows.pop_back();
    }
    growFormHeight(-TiFrame::kHeight);
}

}  // namespace

// ---- the row list ------------------------------------------------------------------------------------

void attachRowsWindow(const TRowsWindow& window) { rowsWindow = window; }

TRowsUpdate::TRowsUpdate()
{
    if (rowsUpdates++ == 0)
        holdPanelDrawing(true);
}

TRowsUpdate::~TRowsUpdate()
{
    if (--rowsUpdates == 0) {
        rowsWindow.fitWindow();
        holdPanelDrawing(false);
    }
}

void showMessageOverRows(const std::string& text)
{
    if (rowsUpdates == 0) {
        forms::showMessage(text);
        return;
    }
    // The rows as far as they have come, as the user would see them row by row.
    rowsWindow.fitWindow();
    holdPanelDrawing(false);
    forms::showMessage(text);
    holdPanelDrawing(true);
}

void addItemRow()
{
    size_t n = itemRows.size();
    appendRow("Item" + std::to_string(n + 1) + " Caption", kPlaceholderLink);
}

void clearItemRows()
{
    TRowsUpdate update;
    while (!itemRows.empty()) {
        delete itemRows.back();
        itemRows.pop_back();
        growFormHeight(-TiFrame::kHeight);
    }
}

void releaseItemRows()
{
    for (TiFrame* row : itemRows)
        delete row;
    itemRows.clear();
}

void sortItemRows()
{
    size_t n = itemRows.size();
    if (n < 2)
        return;
    for (size_t pass = n; pass >= 2; --pass) {
        for (size_t j = 0; j + 1 < pass; ++j) {
            int first = forms::strToInt(itemRows[j]->indexText());
            int second = forms::strToInt(itemRows[j + 1]->indexText());
            if (first > second) {
                std::string index = itemRows[j]->indexText(), caption = itemRows[j]->captionText(),
                            url = itemRows[j]->urlText();
                itemRows[j]->takeTextsOf(*itemRows[j + 1]);
                itemRows[j + 1]->setIndexText(index);
                itemRows[j + 1]->setCaptionText(caption);
                itemRows[j + 1]->setUrlText(url);
            }
        }
    }
}

void growFormHeight(int delta)
{
    if (rowsUpdates > 0)
        return;   // the end of the bulk change sizes the window once
    rowsWindow.form->setAutoSize(false);
    rowsWindow.form->setHeight(rowsWindow.form->height() + delta);
    rowsWindow.fitWindow();
}

// ---- menu code and rows --------------------------------------------------------------------------------

std::string rowsMenuCode()
{
    std::vector<TMenuItem> items;
    items.reserve(itemRows.size());
    for (const TiFrame* row : itemRows)
        items.push_back({row->captionText(), row->urlText()});
    return buildMenuCode(items);
}

bool generateMenuCode()
{
    rowsWindow.memo->setText(rowsMenuCode());
    return true;
}

bool parseMenuCode()
{
    std::vector<TMenuCodeEntry> entries;
    try {
        entries = readMenuCode(rowsWindow.memo->text());
    } catch (const EBadHexDigit&) {
        // The open-error path: no rows, the document closed as by a menu click, and the
        // running operation ends without a further message.
        showMessageOverRows(kOpenErrorMessage);
        clearItemRows();
        rowsWindow.closeDocument();
        forms::Abort();
    }
    TRowsUpdate update;
    itemRows.reserve(itemRows.size() + entries.size());
    for (const TMenuCodeEntry& entry : entries) {
        switch (entry.kind) {
        case TMenuCodeEntry::Item:
            appendRow(entry.item.caption, entry.item.url);
            break;
        case TMenuCodeEntry::FrameOption:
            showMessageOverRows(kFrameOptionMessage);
            break;
        case TMenuCodeEntry::FontOption:
            showMessageOverRows(kFontOptionMessage);
            break;
        }
    }
    return true;
}
