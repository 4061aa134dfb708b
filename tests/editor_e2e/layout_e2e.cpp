// Where the main window stands when it first shows, with the rows of the new document.
#include "editorSession.h"
#include "resource.h"

#include <gtest/gtest.h>

using namespace e2e;

TEST(EditorLayout, FirstShowingIsCentredWithItsRows)
{
    EditorSession editor;
    RECT window = windowRect(editor.main());
    int width = window.right - window.left, height = window.bottom - window.top;
    // Centred with the height that the three rows give it, not the height before them.
    EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

// The prefix has Wine's own "MS Sans Serif": at 8 points it is the raster font with the
// metrics of Windows (13 pixels high, 5 wide on average at 96 dpi), not a wider stand-in.
// The header labels size themselves to their text, so their size shows the editor's font.
TEST(EditorLayout, LabelsAreSetInTheRasterMsSansSerif)
{
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(screen, &metrics);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(screen, sizeof face, face);
    SIZE caption = {};
    GetTextExtentPoint32A(screen, "Caption", 7, &caption);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);

    EXPECT_STREQ(face, "MS Sans Serif");
    EXPECT_EQ(metrics.tmHeight, 13);
    EXPECT_EQ(metrics.tmAveCharWidth, 5);
    EXPECT_EQ(metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE), 0) << "not the raster font";

    EditorSession editor;
    RECT label = windowRect(child(editor.panel(), IDC_LABEL_CAPTION));
    EXPECT_EQ(label.right - label.left, caption.cx);
    EXPECT_EQ(label.bottom - label.top, 13);
}
