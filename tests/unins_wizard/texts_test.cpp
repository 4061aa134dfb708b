// Page texts and font specs of the uninstaller: the texts read from a scratch install
// log, the fonts built from specs, the control texts set on the program's own pages.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "Uninstall.h"
#include "UninstallPages.h"
#include "UninstallTexts.h"
#include "cvRegIni.h"
#include "e2eDriver.h"
#include "wizardTestLog.h"

namespace {

// A scratch log that LogFileName names while the test runs. The file name is new for
// every log, so the INI cache never serves an earlier test's content.
class TScratchLog {
public:
    // Writes the text to a new file in the temp folder and points the program's global LogFileName
    // at it. Two of these must not overlap in life, since each one sets the same global and the
    // destructor clears it.
    explicit TScratchLog(const std::string& text) : folder_("unins-texts")
    {
        static int serial = 0;
        path_ = folder_ / ("install" + std::to_string(++serial) + ".log");
        e2e::writeFile(path_, text);
        LogFileName = path_;
    }
    ~TScratchLog()
    {
        // Runs while the folder still exists: members are destroyed only after this body, so the
        // cache entry goes before its file does.
        DropCachedIni(path_);
        LogFileName.clear();
    }
    const std::string& path() const { return path_; }

private:
    // Owns the folder on disk; path_ is derived from it in the constructor's body.
    e2e::TempFolder folder_;
    std::string path_;
};

TEST(LogTextTest, LooksUpByKeyAndTurnsDoubleBarsIntoCarriageReturns)
{
    // Key 2 is left out and key 3 is present but empty, so that a missing key and an empty value
    // can be told apart below. The four bars of key 7 are two pairs and give two carriage returns.
    TScratchLog log(wizardtest::CrLfLines({"[Strings]", "1=First||second", "3=", "7=a||||b", "AppID=Product",
                                           "[Dialog.DLG_X]", "Title=Top||Bottom"}));
    EXPECT_EQ("First\rsecond", UiText(1));
    EXPECT_EQ("", UiText(2)) << "a text the log lacks, and the program has no resource of that number";
    EXPECT_EQ("", UiText(3));
    EXPECT_EQ("a\r\rb", UiText(7));
    EXPECT_EQ("Product", StringsText("appid", "none")) << "keys are found ignoring case";
    EXPECT_EQ("none", StringsText("Missing", "none"));
    EXPECT_EQ("", StringsText("3", "none")) << "an empty value is no missing key";
    // Section and key are both written here in another case than in the log.
    EXPECT_EQ("Top\rBottom", LogText("dialog.dlg_x", "TITLE", ""));
    EXPECT_EQ("d\re", LogText("Nowhere", "Key", "d||e")) << "the default goes through the same replacement";
}

TEST(LogCharsetTest, ComesFromDisplayOrIsOne)
{
    struct Case {
        const char* lines;  // the Display section's line, "" for none
        int charset;
    };
    // Only a value that reads as a number counts: an absent, empty or wordy one gives 1, while 0
    // is a number and stays 0. A dollar sign marks hexadecimal, so $CC is 12 * 16 + 12 = 204.
    const Case cases[] = {
        {"", 1}, {"Charset=", 1}, {"Charset=cyrillic", 1}, {"Charset=238", 238}, {"Charset=$CC", 204},
        {"Charset=0", 0},
    };
    for (const Case& c : cases) {
        TScratchLog log(wizardtest::CrLfLines({"[Display]", c.lines}));
        EXPECT_EQ(c.charset, LogCharset()) << c.lines;
        // BuildLogFont is given no charset, so the one in its result has to come from the log that
        // is current at the call.
        EXPECT_EQ(c.charset, BuildLogFont("Arial", 8, 0).lfCharSet) << c.lines;
    }
}

TEST(FontSpecTest, FieldsStylesAndDefaults)
{
    struct Case {
        const char* spec;
        const char* face;
        int size;
        COLORREF color;
        uint8_t styles;
    };
    // A size that is missing or no number becomes 8, and such a color becomes 0. A COLORREF keeps
    // red in its low byte, so 255 is pure red and 16711680, which is 0xFF0000, is pure blue.
    // Commas inside either kind of quote do not split the face, but double quotes stay in the name
    // while single quotes are stripped.
    const Case cases[] = {
        {"MS Sans Serif,10,0,B", "MS Sans Serif", 10, 0, FontBold},
        {"MS Sans Serif,8", "MS Sans Serif", 8, 0, 0},
        {"", "", 8, 0, 0},
        {"Arial,big,red,bius", "Arial", 8, 0, 0},
        {"Arial,$C,255,SUIB", "Arial", 12, RGB(255, 0, 0), FontBold | FontItalic | FontUnderline | FontStrikeOut},
        {"Arial,9,16711680,xIy", "Arial", 9, RGB(0, 0, 255), FontItalic},
        {"\"Sans, Wide\",11,,U", "\"Sans, Wide\"", 11, 0, FontUnderline},
        {"'Sans, Quoted',7", "Sans, Quoted", 7, 0, 0},
    };
    for (const Case& c : cases) {
        TFontSpec spec = ParseFontSpec(c.spec);
        EXPECT_EQ(c.face, spec.Face) << c.spec;
        EXPECT_EQ(c.size, spec.Size) << c.spec;
        EXPECT_EQ(c.color, spec.Color) << c.spec;
        EXPECT_EQ(c.styles, spec.Styles) << c.spec;
    }
    // Only capital letters are styles; other characters are skipped without ending the scan, so
    // "B-S" still yields both of its styles.
    EXPECT_EQ(0, ParseFontStyles("bius"));
    EXPECT_EQ(FontBold | FontStrikeOut, ParseFontStyles("B-S"));
}

TEST(LogFontTest, HeightWeightStylesFaceAndCharset)
{
    struct Case {
        int size;
        uint8_t styles;
        int dpi;
        LONG height;
    };
    // The height is size * dpi / 72 rounded to the nearest pixel and negated: 8 * 96 / 72 = 10.67
    // gives -11, and 10 * 96 / 72 = 13.33 gives -13. The minus sign makes GDI match the character
    // height instead of the cell height.
    const Case cases[] = {{8, 0, 96, -11}, {10, FontBold, 96, -13}, {8, 0, 120, -13}, {12, 0, 72, -12}};
    for (const Case& c : cases) {
        LOGFONTA font = MakeLogFont("MS Sans Serif", c.size, c.styles, c.dpi, 238);
        EXPECT_EQ(c.height, font.lfHeight) << c.size << " pt at " << c.dpi;
        // The & binds tighter than the ?:, so the condition is the bold bit alone.
        EXPECT_EQ(c.styles & FontBold ? FW_BOLD : FW_NORMAL, font.lfWeight);
        EXPECT_STREQ("MS Sans Serif", font.lfFaceName);
        EXPECT_EQ(238, font.lfCharSet);
        EXPECT_EQ(0, font.lfWidth);
        EXPECT_EQ(0, font.lfQuality);
    }
    // Every style except bold, to show that the others leave the weight at normal.
    LOGFONTA all = MakeLogFont("", 8, FontItalic | FontUnderline | FontStrikeOut, 96, 1);
    EXPECT_EQ(FW_NORMAL, all.lfWeight);
    EXPECT_EQ(1, all.lfItalic);
    EXPECT_EQ(1, all.lfUnderline);
    EXPECT_EQ(1, all.lfStrikeOut);

    // With "tail" the name has 44 characters, more than the 32 that lfFaceName can hold with its
    // zero.
    const std::string longFace(40, 'F');
    LOGFONTA cut = MakeLogFont(longFace + "tail", 8, 0, 96, 1);
    EXPECT_EQ(std::string(31, 'F'), std::string(cut.lfFaceName)) << "31 characters and the terminating zero";
}

TEST(SetControlFontTest, SecondFontReplacesAndDeletesTheFirst)
{
    TScratchLog log("");
    // A popup needs no parent, and without WS_VISIBLE it stays off the screen.
    HWND control = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(control);
    SetControlFont(control, "MS Sans Serif,10,0,B");
    // The font handle is kept in the window property "Font", and the control must be using that
    // same handle.
    HGDIOBJ first = GetPropA(control, "Font");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    LOGFONTA made = {};
    ASSERT_TRUE(GetObjectA(first, sizeof made, &made));
    EXPECT_EQ(FW_BOLD, made.lfWeight);

    SetControlFont(control, "MS Sans Serif,8");
    HGDIOBJ second = GetPropA(control, "Font");
    EXPECT_NE(first, second);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(0u, GetObjectType(first)) << "the first font is deleted";
    EXPECT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(second));

    // Comes before DestroyWindow, because a control does not delete a font it was given and the
    // property holding the handle goes with the window.
    EXPECT_TRUE(FreeControlFont(control, 0));
    EXPECT_EQ(0u, GetObjectType(second));
    EXPECT_EQ(nullptr, GetPropA(control, "Font"));
    DestroyWindow(control);
}

// A page of the program's resources with a procedure that does nothing.
INT_PTR CALLBACK QuietProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Holds one modeless page at a time. TearDown destroys it even when a failed ASSERT has left the
// test early.
class PageTextsTest : public ::testing::Test {
protected:
    HWND MakePage(const char* name)
    {
        // Returns null when the template is not among this test program's own resources, so
        // callers assert on the result. A second call overwrites page_, so the earlier page must
        // be destroyed first.
        page_ = CreateDialogParamA(GetModuleHandleA(nullptr), name, nullptr, QuietProc, 0);
        return page_;
    }
    void TearDown() override
    {
        if (page_)
            DestroyWindow(page_);
    }
    std::string Text(int id) { return GetControlText(GetDlgItem(page_, id)); }

    HWND page_ = nullptr;
};

TEST_F(PageTextsTest, CaptionTitleSubtitleAndNumberedLines)
{
    // Besides the good lines there is a key that is no number, a number without a control, and a
    // 105 in another section that must not reach the page.
    TScratchLog log(wizardtest::CrLfLines({"[Dialog.DLG_BROWSEFORSETUP]", "Caption=Find it", "Title=The title",
                                           "Subtitle=One||Two", "105=Folder:", "107=B&rowse...", "Bogus=ignored",
                                           "999=no such control", "[Strings]", "105=not a page text"}));
    HWND page = MakePage("DLG_BROWSEFORSETUP");
    ASSERT_TRUE(page);
    ApplyPageTexts(page, "DLG_BROWSEFORSETUP");
    EXPECT_EQ("Find it", GetControlText(page));
    EXPECT_EQ("The title", Text(400));
    EXPECT_EQ("One\rTwo", Text(401));
    EXPECT_EQ("Folder:", Text(105));
    EXPECT_EQ("B&rowse...", Text(107));
    EXPECT_EQ("", Text(104)) << "a text that the log lacks leaves its control empty";
    EXPECT_EQ("", Text(106));
}

TEST_F(PageTextsTest, NumberedLinesOverrideTitleAndSubtitle)
{
    // The numbered line stands before the named one for the title and after it for the subtitle,
    // so the number has to win in either order.
    TScratchLog log(wizardtest::CrLfLines({"[Dialog.DLG_BEFOREREPAIR]", "400=Numbered title", "Title=Named title",
                                           "Subtitle=Named subtitle", "401=Numbered||subtitle"}));
    HWND page = MakePage("DLG_BEFOREREPAIR");
    ASSERT_TRUE(page);
    // Set beforehand so that an empty caption can only come from ApplyPageTexts.
    SetWindowTextA(page, "stale caption");
    ApplyPageTexts(page, "DLG_BEFOREREPAIR");
    EXPECT_EQ("Numbered title", Text(400));
    EXPECT_EQ("Numbered\rsubtitle", Text(401));
    EXPECT_EQ("", GetControlText(page)) << "no Caption line: an empty caption";
}

TEST_F(PageTextsTest, CaptionTitleAndSubtitleThatTheLogLacksAreEmptied)
{
    // A section without the three keys, and a log without the section.
    for (const char* section : {"[Dialog.DLG_BEFOREREPAIR]", "[Dialog.DLG_OTHER]"}) {
        TScratchLog log(wizardtest::CrLfLines({section, "104=Body"}));
        HWND page = MakePage("DLG_BEFOREREPAIR");
        ASSERT_TRUE(page);
        SetWindowTextA(page, "stale caption");
        SetDlgItemTextA(page, 400, "stale title");
        SetDlgItemTextA(page, 401, "stale subtitle");
        ApplyPageTexts(page, "DLG_BEFOREREPAIR");
        EXPECT_EQ("", GetControlText(page)) << section;
        EXPECT_EQ("", Text(400)) << section;
        EXPECT_EQ("", Text(401)) << section;
        // The fixture remembers a single page, so each round destroys its own; the null keeps
        // TearDown from destroying it a second time.
        DestroyWindow(page_);
        page_ = nullptr;
    }
}

TEST_F(PageTextsTest, SetEditTextSelectsAll)
{
    TScratchLog log("");
    HWND page = MakePage("DLG_BROWSEFORSETUP");
    ASSERT_TRUE(page);
    SetEditText(page, 106, "C:\\Setup\\");
    EXPECT_EQ("C:\\Setup\\", Text(106));
    DWORD start = 0, end = 0;
    // The selection runs from 0 to one past the last character, and the path has 9 characters, so
    // 0 and 9 mean that all of it is selected.
    SendDlgItemMessageA(page, 106, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(9u, end);
    SetEditText(GetDlgItem(page, 106), 0, "D:\\");
    EXPECT_EQ("D:\\", Text(106)) << "id 0: the window itself";
}

// A window whose text holds a zero: its length counts the characters behind it too.
LRESULT CALLBACK TextWithZeroProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const char kText[] = "A & B\0hidden";
    // Leaves out only the literal's closing zero: 5 characters, the inner zero and 6 more make 12.
    const size_t length = sizeof kText - 1;
    if (message == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(length);
    if (message == WM_GETTEXT) {
        if (wParam == 0)
            return 0;
        // wParam is the buffer's size with room for the zero: 4 copies 3 characters, 13 or more
        // copies all 12. A size of 0 has to be turned away first, since the subtraction would wrap
        // to a huge count.
        const size_t copied = wParam - 1 < length ? wParam - 1 : length;
        char* buffer = reinterpret_cast<char*>(lParam);
        memcpy(buffer, kText, copied);
        buffer[copied] = '\0';
        return static_cast<LRESULT>(copied);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(ControlTextTest, CutAtTheFirstZero)
{
    HWND control = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(control);
    EXPECT_EQ("", GetControlText(control));
    SetWindowTextA(control, "A & B\rC");
    EXPECT_EQ("A & B\rC", GetControlText(control));
    DestroyWindow(control);

    WNDCLASSA zeroClass = {};
    zeroClass.lpfnWndProc = TextWithZeroProc;
    zeroClass.hInstance = GetModuleHandleA(nullptr);
    zeroClass.lpszClassName = "VlmTextWithZero";
    ASSERT_TRUE(RegisterClassA(&zeroClass));
    HWND zero = CreateWindowExA(0, zeroClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                zeroClass.hInstance, nullptr);
    ASSERT_TRUE(zero);
    EXPECT_EQ("A & B", GetControlText(zero)) << "the text up to its zero, not the length that the window gives";
    // The window goes first, as a class cannot be unregistered while a window of it exists.
    DestroyWindow(zero);
    UnregisterClassA(zeroClass.lpszClassName, zeroClass.hInstance);
}

TEST(ProductIdTest, OnlyAnIdOfItsOwnNamesTheUninstallKey)
{
    struct Case {
        // A std::string, not a char pointer, so that the id with a zero inside keeps its 3
        // characters instead of ending after "A".
        std::string appId;
        bool own;
    };
    // Refused are the empty id, "." and "..", and any id with a backslash or a zero character. A
    // backslash separates registry keys but a slash does not, so "a/b" is one key name; three dots
    // are an ordinary name too.
    const Case cases[] = {
        {"Product", true},        {"{3F2504E0-4F89-11D3}", true}, {"My Product 2.0", true}, {"a/b", true},
        {"...", true},            {"", false},                    {".", false},             {"..", false},
        {"..\\Other", false},     {"A\\B", false},                {"\\", false},            {"Product\\", false},
        {std::string("A\0B", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.own, AppIdNamesOwnKey(c.appId)) << c.appId;
}

TEST(CompanionFileTest, ExtensionReplacedOrAdded)
{
    struct Case {
        const char* log;
        const char* companion;
    };
    // Only the last extension is replaced, and a dot in a folder's name does not count as one:
    // App.dir stays whole and the file gets its extension added.
    const Case cases[] = {
        {"C:\\App\\install.log", "C:\\App\\install.sss"},
        {"C:\\App\\install", "C:\\App\\install.sss"},
        {"C:\\App.dir\\install", "C:\\App.dir\\install.sss"},
        {"C:\\App\\a.b.log", "C:\\App\\a.b.sss"},
        {"C:install.log", "C:install.sss"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.companion, CompanionFileName(c.log)) << c.log;
}

}  // namespace
