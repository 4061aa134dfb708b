// Reading and working another process's tree view: TVM_GETITEM takes a pointer, which is
// not marshalled between processes, so the item record and its text go through memory in
// the target. Item handles are plain values and pass as they are.
#include "e2eDriver.h"
#include "e2eInternal.h"

#include <commctrl.h>

namespace e2e {

using detail::RemoteBuffer;
using detail::sendQuery;

namespace {

const SIZE_T kItemTextSize = 1024;

HTREEITEM nextItem(HWND tree, UINT relation, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(sendQuery(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

HTREEITEM treeSelection(HWND tree)
{
    return nextItem(tree, TVGN_CARET, nullptr);
}

std::vector<HTREEITEM> treeChildren(HWND tree, HTREEITEM parent)
{
    std::vector<HTREEITEM> children;
    HTREEITEM child = parent ? nextItem(tree, TVGN_CHILD, parent) : nextItem(tree, TVGN_ROOT, nullptr);
    for (; child; child = nextItem(tree, TVGN_NEXT, child))
        children.push_back(child);
    return children;
}

std::string treeItemText(HWND tree, HTREEITEM item)
{
    // The record first, its text buffer behind it in the same remote block.
    RemoteBuffer buffer(tree, sizeof(TVITEMA) + kItemTextSize);
    std::string text(kItemTextSize, '\0');
    buffer.write(text.data(), text.size(), sizeof(TVITEMA));
    TVITEMA info = {};
    info.mask = TVIF_TEXT | TVIF_HANDLE;
    info.hItem = item;
    info.pszText = reinterpret_cast<LPSTR>(buffer.address(sizeof(TVITEMA)));
    info.cchTextMax = static_cast<int>(kItemTextSize);
    buffer.write(&info, sizeof info);
    if (!sendQuery(tree, TVM_GETITEMA, 0, buffer.address()))
        throw std::runtime_error("no item " + detail::hex(reinterpret_cast<UINT_PTR>(item)) + " in tree view " +
                                 detail::describeWindow(tree));
    // The control may point pszText at its own copy instead of filling the buffer.
    buffer.read(&info, sizeof info);
    if (info.pszText != reinterpret_cast<LPSTR>(buffer.address(sizeof(TVITEMA))))
        throw std::runtime_error("tree view " + detail::describeWindow(tree) + " gave its text elsewhere");
    buffer.read(&text[0], text.size(), sizeof(TVITEMA));
    text[kItemTextSize - 1] = '\0';
    return text.c_str();
}

HTREEITEM findTreeChild(HWND tree, HTREEITEM parent, const std::string& text)
{
    for (HTREEITEM child : treeChildren(tree, parent))
        if (lstrcmpiA(treeItemText(tree, child).c_str(), text.c_str()) == 0)
            return child;
    return nullptr;
}

void expandTreeItem(HWND tree, HTREEITEM item)
{
    sendQuery(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

void selectTreeItem(HWND tree, HTREEITEM item)
{
    if (!sendQuery(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)))
        throw std::runtime_error("cannot select item " + detail::hex(reinterpret_cast<UINT_PTR>(item)) +
                                 " of tree view " + detail::describeWindow(tree));
}

}  // namespace e2e
