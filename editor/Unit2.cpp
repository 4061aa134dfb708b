#include "Unit2.h"

#include "forms/application.h"
#include "resource.h"

const char* const kPlaceholderLink = "http://www.example.com/";

namespace {

const char kDeleteHint[] = "Delete";
const char kSemicolonMessage[] = "Semi-colon (;) can not be used.";

// The delete button's picture, loaded once; the buttons show it and never own it.
HBITMAP deletePicture()
{
    static forms::TGdiObject<HBITMAP> picture(static_cast<HBITMAP>(LoadImageA(
        forms::Application.instance(), MAKEINTRESOURCEA(IDB_DELETE), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)));
    return picture.get();
}

// A row's edit field holding `text`. The text goes in as a text, never as the window
// name at creation: a name that begins with the byte 0xFF is read as the ordinal form of
// a resource name, and the field would hold something else.
HWND createEdit(HWND parent, int id, int left, int width, const std::string& text)
{
    HWND edit = forms::createChild("EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, left, 0, width,
                                   TiFrame::kHeight, parent, id, WS_EX_CLIENTEDGE);
    SetWindowTextA(edit, text.c_str());
    return edit;
}

}  // namespace

TiFrame::TiFrame(HWND parent, const std::string& name, int top, const std::string& index,
                 const std::string& caption, const std::string& url)
{
    setName(name);
    createWindow("TiFrame", parent, IDC_ROW_FRAME, 2, top, kWidth, kHeight, WS_VISIBLE);
    // In tab order.
    itemIndex = createEdit(handle(), IDC_ITEM_INDEX, 21, 21, index);
    itemName = createEdit(handle(), IDC_ITEM_NAME, 55, 76, caption);
    itemURL = createEdit(handle(), IDC_ITEM_URL, 132, 210, url);
    UpDown1 = forms::createUpDown(handle(), IDC_ITEM_UPDOWN, 42, 0, 12, kHeight, itemIndex, 0, 100);
    BitBtn1 = forms::createPictureButton(handle(), IDC_ITEM_DELETE, 344, 0, 21, kHeight, deletePicture());
    forms::setKeyFilter(itemIndex, [this](char& key) { itemIndexKeyPress(itemIndex, key); });
    forms::setKeyFilter(itemName, [this](char& key) { itemKeyPress(itemName, key); });
    forms::setKeyFilter(itemURL, [this](char& key) { itemKeyPress(itemURL, key); });
    forms::Application.setHint(BitBtn1, kDeleteHint);
    forms::Application.setToolTip(BitBtn1, kDeleteHint);
}

TiFrame::~TiFrame()
{
    forms::Application.removeHintSource(BitBtn1);
    forms::Application.removeToolTip(BitBtn1);
}

std::string TiFrame::indexText() const { return forms::windowText(itemIndex); }
std::string TiFrame::captionText() const { return forms::windowText(itemName); }
std::string TiFrame::urlText() const { return forms::windowText(itemURL); }
void TiFrame::setIndexText(const std::string& text) { SetWindowTextA(itemIndex, text.c_str()); }
void TiFrame::setCaptionText(const std::string& text) { SetWindowTextA(itemName, text.c_str()); }
void TiFrame::setUrlText(const std::string& text) { SetWindowTextA(itemURL, text.c_str()); }

void TiFrame::takeTextsOf(const TiFrame& other)
{
    setIndexText(other.indexText());
    setCaptionText(other.captionText());
    setUrlText(other.urlText());
}

LRESULT TiFrame::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_ITEM_DELETE && HIWORD(wParam) == BN_CLICKED &&
        onDelete_) {
        BitBtn1Click(reinterpret_cast<void*>(lParam));
        return 0;
    }
    return TFrame::handleMessage(message, wParam, lParam);
}

void TiFrame::itemIndexKeyPress(void*, char& Key)
{
    if (Key != '\b' && !(Key >= '0' && Key <= '9'))
        Key = '\0';
}

void TiFrame::itemKeyPress(void*, char& Key)
{
    if (Key == ';') {
        forms::showMessage(kSemicolonMessage);
        Key = '\0';
    }
}

void TiFrame::BitBtn1Click(void* Sender)
{
    // Keep the handler on the stack: the owner may free other rows, never this one.
    std::function<void(HWND)> onDelete = onDelete_;
    onDelete(static_cast<HWND>(Sender));
}
