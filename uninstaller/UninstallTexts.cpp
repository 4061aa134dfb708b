// Page texts, fonts and owner-drawn controls (part of the program unit Uninstall).
#include "UninstallTexts.h"

#include <vector>

#include "UninstallState.h"
#include "cvHandles.h"
#include "cvRegIni.h"
#include "cvStrUtils.h"
#include "cvUtils.h"
#include "resource.h"

namespace {

const char kLineBreak[] = "||";
const char kFontProperty[] = "Font";
const int32_t kDefaultFontSize = 8;
const BYTE kDefaultCharset = 1;  // DEFAULT_CHARSET
// One character fewer than the field, so the terminating null always has room.
const size_t kFaceNameChars = LF_FACESIZE - 1;

// The text "a||b" becomes "a" and "b" on two lines, while a single bar stays as it is.
std::string withLineBreaks(const std::string& text) { return ReplaceAllText(text, kLineBreak, "\r"); }

// The font of a spec, made with the log's charset.
TGdiObject createSpecFont(const TFontSpec& spec)
{
    LOGFONTA record = BuildLogFont(spec.Face, spec.Size, spec.Styles);
    return TGdiObject(CreateFontIndirectA(&record));
}

// The client rectangle of the window that a device context paints.
RECT clientRectOfDC(HDC dc)
{
    // A memory DC belongs to no window, so the call fails and the rectangle stays all zero.
    RECT area = {};
    GetClientRect(WindowFromDC(dc), &area);
    return area;
}

}  // namespace

// ---- texts of the install log ----

std::string LogText(const std::string& section, const std::string& key, const std::string& defaultText)
{
    // The replacement runs on the result, so a default text may contain the line break mark too.
    return withLineBreaks(ReadIniText(LogFileName, section, key, defaultText));
}

std::string StringsText(const std::string& key, const std::string& defaultText)
{
    return LogText("Strings", key, defaultText);
}

// The program's string resource is only the default: an entry in the log's Strings section with
// the number as its key takes precedence. Resource texts are cut at 1023 characters, and a missing
// one counts as empty.
std::string UiText(int number)
{
    char resourceText[1024] = "";
    int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(number), resourceText, sizeof resourceText);
    return StringsText(std::to_string(number), std::string(resourceText, length > 0 ? length : 0));
}

// ---- control texts ----

std::string GetControlText(HWND window)
{
    std::vector<char> buffer(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
    // Building from the pointer stops at the first null, which drops spare buffer space when the
    // reported length was larger than the text.
    return std::string(buffer.data());
}

void SetEditText(HWND window, int id, const std::string& text)
{
    // Id 0 means that the window itself is the edit control.
    HWND target = id == 0 ? window : GetDlgItem(window, id);
    SetWindowTextA(target, text.c_str());
    // Selects the whole text, so that typing replaces it.
    SendMessageA(target, EM_SETSEL, 0, static_cast<LPARAM>(text.size()));
}

// ---- font specs ----

uint8_t ParseFontStyles(const std::string& letters)
{
    uint8_t styles = 0;
    // Letters may come in any order and repeat; lower-case and unknown ones are ignored. "BU"
    // gives bold and underlined.
    for (char letter : letters) {
        switch (letter) {
        case 'B': styles |= FontBold; break;
        case 'I': styles |= FontItalic; break;
        case 'U': styles |= FontUnderline; break;
        case 'S': styles |= FontStrikeOut; break;
        default: break;
        }
    }
    return styles;
}

// A spec has four comma-separated fields: face, size, colour number and style letters.
// Arial,10,255,B gives 10 point bold Arial in red, since a COLORREF keeps red in its lowest byte.
TFontSpec ParseFontSpec(const std::string& spec)
{
    const TCharSet comma = CharSetOf(",");
    TFontSpec result;
    result.Face = ExtractQuotedField(1, spec, comma);
    if (!TryTextToInt(ExtractQuotedField(2, spec, comma), result.Size))
        result.Size = kDefaultFontSize;
    result.Color = static_cast<COLORREF>(StrToIntOrZero(ExtractQuotedField(3, spec, comma)));
    result.Styles = ParseFontStyles(ExtractQuotedField(4, spec, comma));
    return result;
}

LOGFONTA MakeLogFont(const std::string& face, int32_t size, uint8_t styles, int pixelsPerInch, BYTE charset)
{
    LOGFONTA record = {};
    // A negative height asks GDI for the character height without internal leading. A point is
    // 1/72 inch, so size 8 at 96 pixels per inch gives 10.67, rounded to -11.
    record.lfHeight = -MulDiv(size, pixelsPerInch, 72);
    record.lfWeight = (styles & FontBold) ? FW_BOLD : FW_NORMAL;
    record.lfItalic = (styles & FontItalic) ? 1 : 0;
    record.lfUnderline = (styles & FontUnderline) ? 1 : 0;
    record.lfStrikeOut = (styles & FontStrikeOut) ? 1 : 0;
    record.lfCharSet = charset;
    // string::copy writes no terminator; the zeroed record supplies it, and longer names are cut.
    face.copy(record.lfFaceName, kFaceNameChars);
    return record;
}

BYTE LogCharset()
{
    int32_t charset = 0;
    if (!TryTextToInt(LogText("Display", "Charset", ""), charset))
        return kDefaultCharset;
    return static_cast<BYTE>(charset);
}

LOGFONTA BuildLogFont(const std::string& face, int32_t size, uint8_t styles)
{
    int pixelsPerInch = 0;
    {
        TWindowDC screen(MainWnd);
        pixelsPerInch = GetDeviceCaps(screen.get(), LOGPIXELSY);
    }
    return MakeLogFont(face, size, styles, pixelsPerInch, LogCharset());
}

// ---- fonts and texts of windows ----

void SetControlFont(HWND control, const std::string& spec)
{
    TGdiObject font = createSpecFont(ParseFontSpec(spec));
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    // The old font goes only after the control has switched to the new one, because a font still
    // in use must not be deleted.
    DeleteControlFont(control);
    // Once the property holds the handle, DeleteControlFont has to free it, so the guard gives it
    // up.
    if (SetPropA(control, kFontProperty, font.get()))
        font.release();
}

// The property is the only record of the font, so call this while the window still exists. Without
// the property it does nothing.
void DeleteControlFont(HWND control)
{
    if (HANDLE font = GetPropA(control, kFontProperty)) {
        DeleteObject(font);
        RemovePropA(control, kFontProperty);
    }
}

void ApplyDialogTexts(HWND page, const std::string& section)
{
    std::vector<std::string> lines;
    ReadIniSectionLines(LogFileName, section, lines);
    for (const std::string& line : lines) {
        // Names that are no number (Caption, Title, ...) go to id 0, which no page has.
        HWND control = GetDlgItem(page, StrToIntOrZero(NamePart(line)));
        if (control)
            SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(withLineBreaks(ValuePart(line)).c_str()));
    }
}

void ApplyPageTexts(HWND page, const std::string& pageName)
{
    // The page DLG_DELSHARED reads its texts from the section "Dialog.DLG_DELSHARED".
    const std::string section = "Dialog." + pageName;
    SetWindowTextA(page, LogText(section, "Caption", "").c_str());
    SetDlgItemTextA(page, IDC_PAGE_TITLE, LogText(section, "Title", "").c_str());
    SetDlgItemTextA(page, IDC_PAGE_SUBTITLE, LogText(section, "Subtitle", "").c_str());
    // Runs last, so a numbered line for the title or subtitle control replaces the text set above.
    ApplyDialogTexts(page, section);
}

// ---- owner-drawn controls ----

void DrawBannerArea(HDC dc, const RECT& area, const std::string& bitmapName)
{
    const int width = RectWidth(area);
    const int height = RectHeight(area);
    TMemoryDC image(CreateCompatibleDC(dc));
    // Made from the target DC, because a new memory DC holds a monochrome bitmap and would yield
    // another one.
    TGdiObject imageBitmap(CreateCompatibleBitmap(dc, width, height));
    if (!image || !imageBitmap)
        return;
    // Declared after the DC and the bitmap, so it is destroyed first and the bitmap is deselected
    // before it is deleted.
    TSelectGuard imageSelection(image.get(), imageBitmap.get());
    RECT imageRect = MakeRect(0, 0, width, height);
    // White remains wherever the banner is smaller than the area, or everywhere if it cannot be
    // loaded.
    FillRect(image.get(), &imageRect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
        TGdiObject banner(LoadBitmapA(GetModuleHandleA(nullptr), bitmapName.c_str()));
        TMemoryDC bannerDC(CreateCompatibleDC(dc));
        if (banner && bannerDC) {
            TSelectGuard bannerSelection(bannerDC.get(), banner.get());
            BitBlt(image.get(), 0, 0, width, height, bannerDC.get(), 0, 0, SRCCOPY);
        }
    }
    // The finished image reaches the target in a single copy, which avoids flicker between
    // background and banner.
    BitBlt(dc, area.left, area.top, width, height, image.get(), 0, 0, SRCCOPY);
}

void DrawBanner(HDC dc, const std::string& bitmapName) { DrawBannerArea(dc, clientRectOfDC(dc), bitmapName); }

void DrawLabelText(HDC dc, const RECT& area, const std::string& text, const std::string& spec, bool wordWrap)
{
    const TFontSpec fontSpec = ParseFontSpec(spec);
    TGdiObject font = createSpecFont(fontSpec);
    TSelectGuard fontSelection(dc, font.get());
    SetTextColor(dc, fontSpec.Color);
    // Keeps what is already painted behind the letters visible.
    SetBkMode(dc, TRANSPARENT);
    RECT textArea = area;
    // DT_NOPREFIX draws an ampersand as written instead of underlining the next character.
    UINT format = DT_LEFT | DT_TOP | DT_NOPREFIX | (wordWrap ? DT_WORDBREAK : 0);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textArea, format);
}

void DrawLabel(HDC dc, const std::string& spec, bool wordWrap)
{
    // Text and area both come from the window behind the DC, so a memory DC will not do here;
    // DrawLabelText takes them as arguments instead.
    HWND control = WindowFromDC(dc);
    DrawLabelText(dc, clientRectOfDC(dc), GetControlText(control), spec, wordWrap);
}
