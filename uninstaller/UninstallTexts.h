// Page texts, fonts and owner-drawn controls (part of the program unit Uninstall).
//
// Every text of the pages, of the main window's caption and of the undo's status lines
// comes from the install log LogFileName, read through the cached INI reader, which
// serves the main thread and the undo worker at once. Nothing is cached here: every
// draw makes and releases its own font and drawing objects. Only the fonts that
// SetControlFont makes outlive a call: each belongs to its control's window property
// "Font" until it is replaced or the page is destroyed (FreeControlFont).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// ---- texts of the install log (main thread and worker) ----

// The key's value in that section of the install log, `defaultText` when the key is
// missing (a key with an empty value gives ""); every "||" then becomes one carriage
// return (character 13, no line feed).
std::string LogText(const std::string& section, const std::string& key, const std::string& defaultText);
// LogText of the section "Strings".
std::string StringsText(const std::string& key, const std::string& defaultText);
// Numbered text of "Strings"; the default is the program's string resource of that
// number (the program has none of these, so a missing key gives "").
std::string UiText(int number);

// ---- control texts ----

// The window's text, cut at its first zero character.
std::string GetControlText(HWND window);
// Sets the text of the child `id` (the window itself when id is 0) and selects all of it.
void SetEditText(HWND window, int id, const std::string& text);

// ---- font specs (window-free) ----

// Style set of a font spec.
enum : uint8_t { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

struct TFontSpec {
    std::string Face;
    int32_t Size = 8;        // points
    COLORREF Color = 0;      // red in the low byte
    uint8_t Styles = 0;      // FontBold | FontItalic | ...
};

// "B", "I", "U" and "S" (upper case only) ORed together; other characters are ignored.
uint8_t ParseFontStyles(const std::string& letters);
// Up to four comma-separated fields, quotes protecting commas: face, size (8 when empty
// or no number), colour (0 likewise), style letters.
TFontSpec ParseFontSpec(const std::string& spec);
// The font record for a face, size and style set at the given vertical resolution and
// character set. The face name is cut to 31 characters.
LOGFONTA MakeLogFont(const std::string& face, int32_t size, uint8_t styles, int pixelsPerInch, BYTE charset);
// The character set of every font the program makes: "Charset" of the log's "Display"
// section, 1 when it is missing, empty or no number.
BYTE LogCharset();
// MakeLogFont at the vertical resolution of the main window's screen (the screen's own
// when there is no main window) with LogCharset.
LOGFONTA BuildLogFont(const std::string& face, int32_t size, uint8_t styles);

// ---- fonts and texts of windows ----

// Gives the control a font made from the spec; the font it had from an earlier call is
// deleted, the new one is kept in the control's property "Font".
void SetControlFont(HWND control, const std::string& spec);
// Deletes the font kept in the control's property "Font" and removes the property;
// nothing when it has none.
void DeleteControlFont(HWND control);
// Sets the texts of the page's controls from the numbered lines of a "Dialog." section.
void ApplyDialogTexts(HWND page, const std::string& section);
// The page's caption, title (400), subtitle (401) and numbered control texts from the
// section "Dialog." + pageName.
void ApplyPageTexts(HWND page, const std::string& pageName);

// ---- owner-drawn controls ----

// Paints the program's bitmap resource `bitmapName` unstretched into the client area of
// the device context's window; where the bitmap does not reach, the area is white.
void DrawBanner(HDC dc, const std::string& bitmapName);
// Paints the window's own text, left and top aligned, in the spec's font and colour on a
// transparent background; "&" is a plain character, a carriage return starts a line.
void DrawLabel(HDC dc, const std::string& spec, bool wordWrap);
// What DrawBanner and DrawLabel draw, into a rectangle of any device context (a memory
// context too): the bitmap's top-left corner at the rectangle's, the text inside the
// rectangle. DrawLabelText leaves the text colour and the background mode as it set
// them; the context's font is the one it had before.
void DrawBannerArea(HDC dc, const RECT& area, const std::string& bitmapName);
void DrawLabelText(HDC dc, const RECT& area, const std::string& text, const std::string& spec, bool wordWrap);
