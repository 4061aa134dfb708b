// Where the main window stands when it first shows, with the rows of the new document.
#include "editorSession.h"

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
