// Unit tests of the window layer's plain routines: integer conversion, line breaks,
// hints, shortcut texts, whole-file reading and writing, the default extension, and the
// error box of the default failure handler.
#include "forms/actions.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/fileDialogs.h"
#include "forms/sysUtils.h"

#include "e2eDriver.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The first loop checks values. In the second, strToInt must throw, so reaching the line after the
// call is itself the failure, and the message must quote the refused text unchanged.
TEST(StrToInt, AcceptsTheIntegerFormsAndNamesTheTextOnFailure)
{
    struct Case {
        const char* text;
        int value;
    };
    // Blanks may lead, a sign may follow, and "$", "0x" or a bare "X" starts a hexadecimal number:
    // "$1f" is 1 * 16 + 15 = 31. The smallest int is written as a subtraction because 2147483648
    // on its own does not fit an int.
    const Case good[] = {{"0", 0},         {"42", 42},        {"  7", 7},         {"-3", -3},
                         {"+5", 5},        {"$1f", 31},       {"0x10", 16},       {"X0A", 10},
                         {"2147483647", 2147483647},          {"-2147483648", -2147483647 - 1}};
    for (const Case& c : good)
        EXPECT_EQ(forms::strToInt(c.text), c.value) << c.text;
    // A blank is accepted before the digits but not after them, a sign or prefix needs at least
    // one digit, and 2147483648 is one past the largest int, so it must be refused rather than
    // wrap around.
    const char* bad[] = {"", " ", "7 ", "1a", "-", "$", "0x", "2147483648", "1.5", "a;b"};
    for (const char* text : bad) {
        try {
            forms::strToInt(text);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const forms::EConvertError& failure) {
            EXPECT_EQ(failure.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(AdjustLineBreaks, TurnsLoneBreaksIntoCrLf)
{
    // Only CR directly followed by LF counts as one break. "\n\r" is therefore two lone breaks and
    // gives two CR LF pairs, while in "a\r\r\n" the first CR is alone and the second belongs to
    // the LF, which gives two breaks and not three.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a\r\nb", "a\r\nb"},
        {"a\nb\rc", "a\r\nb\r\nc"},
        {"\n\r", "\r\n\r\n"},
        {"a\r\r\n", "a\r\n\r\n"},
        {"end\n", "end\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::adjustLineBreaks(c.first), c.second) << c.first;
}

TEST(Hints, ShortPartBeforeTheBarLongPartAfterIt)
{
    EXPECT_EQ(forms::getShortHint("Save|Saves the active file"), "Save");
    EXPECT_EQ(forms::getLongHint("Save|Saves the active file"), "Saves the active file");
    // Without a bar the whole text serves as both hints.
    EXPECT_EQ(forms::getShortHint("Delete"), "Delete");
    EXPECT_EQ(forms::getLongHint("Delete"), "Delete");
    // Only the first bar separates; later ones belong to the long hint.
    EXPECT_EQ(forms::getLongHint("a|b|c"), "b|c");
}

TEST(ShortCut, TextsOfTheMenus)
{
    EXPECT_EQ(forms::ctrlKey('N').text(), "Ctrl+N");
    EXPECT_EQ(forms::functionKey(1).text(), "F1");
    EXPECT_EQ(forms::functionKey(8).text(), "F8");
    // A default-constructed shortcut stands for no key and must give an empty text.
    EXPECT_EQ(forms::TShortCut{}.text(), "");
}

// GoogleTest builds a new fixture object for each test, so the initializer of folder_ gives each
// test its own folder, and TearDown removes it even after a failed ASSERT.
class FilesTest : public ::testing::Test {
protected:
    void TearDown() override { e2e::removeTree(folder_); }
    std::string path(const char* name) const { return folder_ + "\\" + name; }
    std::string folder_ = e2e::makeTempFolder("forms");
};

TEST_F(FilesTest, SaveAndLoadKeepEveryByte)
{
    // The length is passed because the bytes hold a NUL, at which a plain C string would end: a,
    // CR, LF, b, LF, NUL, c and 0xFF make 8.
    std::string bytes("a\r\nb\n\0c\xff", 8);
    forms::saveToFile(path("f.js"), bytes);
    EXPECT_EQ(forms::loadFromFile(path("f.js")), bytes);
    // Saving nothing over the 8 bytes shows that the old content is dropped and not merely
    // overwritten from the start.
    forms::saveToFile(path("f.js"), "");
    EXPECT_EQ(forms::loadFromFile(path("f.js")), "");
}

TEST_F(FilesTest, FailuresNameTheFile)
{
    try {
        forms::loadFromFile(path("missing.js"));
        ADD_FAILURE() << "read a missing file";
    } catch (const forms::EFOpenError& failure) {
        EXPECT_EQ(failure.what(), "Cannot open file " + path("missing.js"));
    }
    // Hidden and system files must be refused just like read-only ones. The attribute's number in
    // the name gives each round a file of its own.
    for (DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_SYSTEM}) {
        std::string name = path(("kept" + std::to_string(attribute)).c_str());
        e2e::writeFile(name, "old");
        // Were the attribute not set, the save could succeed and the failure would wrongly point
        // at saveToFile.
        ASSERT_TRUE(SetFileAttributesA(name.c_str(), attribute));
        try {
            forms::saveToFile(name, "new");
            ADD_FAILURE() << "replaced a file with attribute " << attribute;
        } catch (const forms::EFCreateError& failure) {
            EXPECT_EQ(failure.what(), "Cannot create file " + name);
        }
        // The attribute has to go before the folder is removed, since Windows does not delete a
        // read-only file.
        SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
        // The refusal must come before the file is emptied, so the old text is still there.
        EXPECT_EQ(e2e::readFile(name), "old");
    }
    EXPECT_THROW(forms::saveToFile(path("no\\such\\folder.js"), "x"), forms::EFCreateError);
}

TEST_F(FilesTest, DefaultExtensionOnlyForANewNameWithoutExtension)
{
    // This name has no extension either, but a file of that name exists, so it must come back
    // unchanged.
    e2e::writeFile(path("existing"), "");
    EXPECT_EQ(forms::withDefaultExtension(path("menu"), "js"), path("menu.js"));
    EXPECT_EQ(forms::withDefaultExtension(path("existing"), "js"), path("existing"));
    EXPECT_EQ(forms::withDefaultExtension(path("page.html"), "htm"), path("page.html"));
    EXPECT_EQ(forms::withDefaultExtension(path("menu"), ""), path("menu"));
    // A point in a folder name is no extension of the file.
    EXPECT_EQ(forms::withDefaultExtension(folder_ + "\\v1.2\\menu", "js"), folder_ + "\\v1.2\\menu.js");
}

TEST(GdiObject, DeletesItsObjectOnceOnResetAndAtTheEnd)
{
    // GetObjectType returns 0 for a handle that is no longer a GDI object, which is how the test
    // sees a deletion.
    HBRUSH first = CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH second = CreateSolidBrush(RGB(4, 5, 6));
    {
        forms::TGdiObject<HBRUSH> owner(first);
        EXPECT_EQ(owner.get(), first);
        owner.reset(second);
        EXPECT_EQ(GetObjectType(first), 0u);
        EXPECT_EQ(GetObjectType(second), static_cast<DWORD>(OBJ_BRUSH));
    }
    EXPECT_EQ(GetObjectType(second), 0u);
    forms::TGdiObject<HBRUSH> empty;
    EXPECT_EQ(empty.get(), nullptr);
}

TEST(SystemErrorText, HasNoTrailingBreakOrFullStop)
{
    std::string text = forms::systemErrorText(ERROR_FILE_NOT_FOUND);
    // back() on an empty string is undefined, so the test stops here if there is no text.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), '\n');
}

}  // namespace

namespace {

// What the error boxes of the default handler showed; each box is answered at once.
struct ShownBox {
    std::string title, text;
    // 1 when the box had the control looked up by recordBox, otherwise 0.
    UINT icon = 0;
};
// Global because a hook procedure gets no pointer to data of the test.
std::vector<ShownBox> shownBoxes;
HHOOK boxHook = nullptr;
// A box made and not yet recorded: a box can be activated more than once (on a busy
// desktop another window may take the activation before the posted answer arrives), and
// each box counts once.
HWND newBox = nullptr;

// Works in two steps. The creation of a dialog only notes its handle, as its controls do not exist
// yet; its first activation reads the texts and posts the answer.
LRESULT CALLBACK recordBox(int code, WPARAM wParam, LPARAM lParam)
{
    HWND box = reinterpret_cast<HWND>(wParam);
    char className[16] = "";
    // "#32770" is the window class of system dialogs, message boxes included; other windows made
    // on this thread are passed over.
    if (code == HCBT_CREATEWND && GetClassNameA(box, className, sizeof className) &&
        std::string(className) == "#32770")
        newBox = box;
    if (code == HCBT_ACTIVATE && box && box == newBox) {
        // Cleared first, so that another activation of the same box finds no match and adds no
        // second record.
        newBox = nullptr;
        char text[512] = "", title[128] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        GetWindowTextA(box, title, sizeof title);
        shownBoxes.push_back({title, text, GetDlgItem(box, 1088) ? 1u : 0u});
        // Without this answer handleException would wait in the box for a user. Posting lets the
        // activation finish before the box closes.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    // The result is handed on because a nonzero value from this hook would stop the window from
    // being created or activated.
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

TEST(DefaultHandler, AddsAFullStopOnlyAfterACharacterThatComesAfterTheFullStop)
{
    struct Case {
        const char* message;
        const char* shown;
    };
    // The last character decides by its code: a stop is added when it is above 46, the code of
    // ".". So "/" (47) and "0" (48) get one, while "-" (45), "," (44), ")" (41) and a line feed
    // (10) do not. 0xE9 counts as 233; as a signed char it would be -23 and get none.
    const Case cases[] = {
        {"Cannot open file C:\\menu.js", "Cannot open file C:\\menu.js."},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"Version 100", "Version 100."},
        {"Where?", "Where?."},
        {"C:\\folder/", "C:\\folder/."},
        {"Caf\xe9", "Caf\xe9."},                   // a byte above 127 comes after "." too
        {"Ends with a stop.", "Ends with a stop."},
        {"Look out!", "Look out!"},
        {"A note (see above)", "A note (see above)"},
        {"Named \"menu\"", "Named \"menu\""},
        {"Named 'menu'", "Named 'menu'"},
        {"One, two,", "One, two,"},
        {"Half-", "Half-"},
        {"Line\r\n", "Line\r\n"},
    };
    forms::Application.title = "Vellumark";
    boxHook = SetWindowsHookExA(WH_CBT, recordBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(boxHook, nullptr);
    shownBoxes.clear();
    // Each call returns only once its box is answered, so the records stand in the order of the
    // cases.
    for (const Case& c : cases)
        forms::Application.handleException(std::runtime_error(c.message));
    forms::Application.handleException(forms::EAbort());   // silent
    // Removed before the checks, so that a failing ASSERT cannot leave the hook in place for later
    // tests.
    UnhookWindowsHookEx(boxHook);
    // Also proves that EAbort showed no box, and keeps the index into cases within its bounds
    // below.
    ASSERT_EQ(shownBoxes.size(), sizeof cases / sizeof cases[0]);
    for (size_t k = 0; k < shownBoxes.size(); ++k) {
        EXPECT_EQ(shownBoxes[k].text, cases[k].shown) << cases[k].message;
        EXPECT_EQ(shownBoxes[k].title, "Vellumark");
        EXPECT_EQ(shownBoxes[k].icon, 1u);
    }
}

}  // namespace
