// The status line through the undo's stages: whenever a stage is marked finished, the
// status line shows the last item of that stage's last section with lines.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "Uninstall.h"
#include "UninstallUndo.h"
#include "undoTestUtil.h"

using namespace undotest;

namespace {

const int kStatusLine = 105;

// A hidden stand-in of the progress page: the status line is a real static control, and
// each stage mark, when shown, notes what the status line shows at that moment.
class TStatusReadingPage {
public:
    TStatusReadingPage()
    {
        WNDCLASSA markClass{};
        markClass.lpfnWndProc = MarkProc;
        markClass.hInstance = GetModuleHandleA(nullptr);
        markClass.lpszClassName = kMarkClass;
        RegisterClassA(&markClass);
        page_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr, markClass.hInstance,
                                nullptr);
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_PATHELLIPSIS, 0, 0, 500, 16, page_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusLine)), markClass.hInstance, nullptr);
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 20, 500, 16, page_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(106)), markClass.hInstance, nullptr);
        for (int id = 300; id <= 313; ++id)
            CreateWindowExA(0, kMarkClass, "", WS_CHILD, 0, 40, 10, 10, page_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), markClass.hInstance, nullptr);
        PageWnd = page_;
        shown().clear();
    }
    TStatusReadingPage(const TStatusReadingPage&) = delete;
    TStatusReadingPage& operator=(const TStatusReadingPage&) = delete;
    ~TStatusReadingPage()
    {
        PageWnd = nullptr;
        DestroyWindow(page_);
        UnregisterClassA(kMarkClass, GetModuleHandleA(nullptr));
    }
    // What the status line showed when each mark was shown, by the mark's id.
    static std::map<int, std::string>& shown()
    {
        static std::map<int, std::string> texts;
        return texts;
    }

private:
    static constexpr const char* kMarkClass = "UndoStatusReadingMark";
    static LRESULT CALLBACK MarkProc(HWND mark, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_SHOWWINDOW && wParam) {
            char text[1024] = "";
            GetDlgItemTextA(GetParent(mark), kStatusLine, text, sizeof text);
            shown()[GetDlgCtrlID(mark)] = text;
        }
        return DefWindowProcA(mark, message, wParam, lParam);
    }
    HWND page_ = nullptr;
};

TEST(UndoStatusLineTest, ShowsTheLastItemOfEachStageWhenTheStageIsFinished)
{
    const std::string standin = e2e::programFromEnvironment("VLM_STANDIN_EXE");
    for (int round = 0; round < 3; ++round) {
        e2e::TempFolder app("undo-status");
        const std::string keyBase = "HKCU\\Software\\VellumarkTests\\status-" + UniqueSuffix();
        std::vector<std::string> files;
        for (const char* name : {"a.dll", "b.dll", "c.dll"}) {
            files.push_back(app / name);
            e2e::writeFile(files.back(), "x");
        }
        TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                               {"Shortcuts", {app / "first=1", app / "second=1"}},
                               // Deleted deepest first: the key itself comes last.
                               {"CreateKeys", {keyBase + "=1", keyBase + "\\Sub=1"}},
                               {"CopyFiles", {files[0] + "=1", files[1] + "=1", files[2] + "=1"}},
                               {"CreateDirs", {app / "outer=1", app / "outer\\inner=1"}},
                               {"RunApp", {"x=\"" + standin + "\",,,0,Finishing,1,1"}}}));
        TStatusReadingPage page;
        PageResult = 0;
        ASSERT_EQ(0u, UndoThread(nullptr)) << "round " << round;
        const std::map<int, std::string>& shown = TStatusReadingPage::shown();
        auto atFinish = [&](int stage) {
            auto found = shown.find(301 + 2 * stage);
            return found == shown.end() ? std::string("(stage not finished)") : found->second;
        };
        EXPECT_EQ("", atFinish(0)) << "stage 0 has no lines";
        EXPECT_EQ("14 " + app / "second", atFinish(1));
        EXPECT_EQ("12 " + keyBase, atFinish(2));
        EXPECT_EQ("12 " + keyBase, atFinish(3)) << "stage 3 has no lines: the status line stays";
        EXPECT_EQ("12 " + keyBase, atFinish(4));
        EXPECT_EQ("15 " + app / "outer", atFinish(5));
        EXPECT_EQ("Finishing", atFinish(6));
        for (const std::string& file : files)
            EXPECT_FALSE(e2e::fileExists(file)) << file;
    }
}

}  // namespace
