// Rectangles, version kinds, numbers and the small window and system helpers.
#include <gtest/gtest.h>

#include <windows.h>

#include <float.h>

#include "cvFileUtils.h"
#include "cvUtils.h"

namespace {

// RECT has no comparison operator of its own, so the edges are compared one by one.
bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives the edges, not the size, in the form "(left,top)-(right,bottom)" for the failure messages.
std::string describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// The offset is half the space left over, added to the work area's corner. In the first case the
// window is 300 x 201 and the area 1024 x 738 from y = 30, so x = 724 / 2 = 362 and y = 30 + 537 /
// 2 = 298, with the half dropped.
TEST(RectTest, CentredOnTheWorkAreaAndKeptOnTheScreen)
{
    struct Case {
        RECT window;
        RECT workArea;
        RECT expected;
    };
    const Case cases[] = {
        // 1024 x 768 screen with a 30-pixel bar at the top.
        {MakeRect(5, 5, 305, 206), MakeRect(0, 30, 1024, 768), MakeRect(362, 298, 662, 499)},
        // Wider than the screen: the left edge ends at 0.
        {MakeRect(0, 0, 1100, 100), MakeRect(0, 0, 1024, 768), MakeRect(0, 334, 1100, 434)},
        // Taller than the work area: a negative offset, then the top is pulled back to 0.
        {MakeRect(0, 0, 100, 800), MakeRect(0, 30, 1024, 768), MakeRect(462, 0, 562, 800)},
        // A work area beside a bar on the left.
        {MakeRect(0, 0, 101, 101), MakeRect(100, 0, 1024, 768), MakeRect(511, 333, 612, 434)},
    };
    for (const Case& c : cases) {
        // The screen size is passed apart from the work area: the area decides the centre, the
        // screen the limits. A window may therefore cover a bar but doesn't start left of or above
        // the screen.
        RECT placed = CentredRect(c.window, c.workArea, 1024, 768);
        EXPECT_TRUE(sameRect(c.expected, placed)) << describe(placed);
    }
}

// The right and bottom edges are pulled in first, then the left and top ones, so the upper left
// corner wins when the rectangle is too large. From -50 to 2000 the width is 2050: the first step
// moves it to -1026..1024, the second to 0..2050.
TEST(RectTest, KeepInsideMovesWithoutResizingInItsOrder)
{
    struct Case {
        RECT rect;
        RECT expected;
    };
    const Case cases[] = {
        {MakeRect(10, 10, 110, 60), MakeRect(10, 10, 110, 60)},
        {MakeRect(1000, 10, 1100, 60), MakeRect(924, 10, 1024, 60)},
        {MakeRect(-20, 10, 80, 60), MakeRect(0, 10, 100, 60)},
        {MakeRect(10, 740, 110, 790), MakeRect(10, 718, 110, 768)},
        {MakeRect(10, -5, 110, 45), MakeRect(10, 0, 110, 50)},
        {MakeRect(-50, -50, 2000, 1000), MakeRect(0, 0, 2050, 1050)},  // larger than the screen
    };
    for (const Case& c : cases) {
        // KeepRectInside changes its argument, so it works on a copy and the original stays for
        // the message.
        RECT r = c.rect;
        KeepRectInside(r, 1024, 768);
        EXPECT_TRUE(sameRect(c.expected, r)) << describe(c.rect) << " -> " << describe(r);
    }
    EXPECT_EQ(30, RectWidth(MakeRect(10, 20, 40, 70)));
    EXPECT_EQ(50, RectHeight(MakeRect(10, 20, 40, 70)));
}

// For the Windows 9x platform the kind follows from major and minor together: below 4.10 it is 1,
// below 4.90 it is 2, from there on 5. For NT, major 4 gives 3; the later rows depend on the minor
// number alone, 0 giving 4 and others 6, which is why 10.0 carries the same name as 5.0.
TEST(OSVersionTest, KindsVersionTextsAndText)
{
    struct Case {
        DWORD platform, major, minor, build;
        const char* csd;
        int kind;
        // A minor number of 0 is written as one digit and others as two, so 5.1 becomes "5.01".
        const char* versionText;
        // The build is padded to four digits, 950 to 0950. The service pack text follows after a
        // blank, and blanks at the end of the whole text are dropped; CSDVersion itself keeps
        // them.
        const char* text;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, 0, "", 0, "3.10", "Windows 32s 3.10.0000"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, "", 1, "4.0", "Windows 95 4.0.0950"},
        {VER_PLATFORM_WIN32_WINDOWS, 3, 95, 1, "", 1, "3.95", "Windows 95 3.95.0001"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, " A ", 2, "4.10", "Windows 98 4.10.2222  A"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 89, 1, "", 2, "4.89", "Windows 98 4.89.0001"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, "", 5, "4.90", "Windows Me 4.90.3000"},
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0, 1, "", 5, "5.0", "Windows Me 5.0.0001"},
        {VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6", 3, "4.0", "Windows NT 4.0.1381 Service Pack 6"},
        {VER_PLATFORM_WIN32_NT, 5, 0, 2195, "", 4, "5.0", "Windows 2000 5.0.2195"},
        {VER_PLATFORM_WIN32_NT, 5, 1, 2600, "Service Pack 3", 6, "5.01", "Windows XP 5.01.2600 Service Pack 3"},
        {VER_PLATFORM_WIN32_NT, 6, 1, 7601, "", 6, "6.01", "Windows XP 6.01.7601"},
        {VER_PLATFORM_WIN32_NT, 10, 0, 19045, "", 4, "10.0", "Windows 2000 10.0.19045"},
        {3, 6, 0, 5, "", 4, "6.0", "Windows 2000 6.0.0005"},  // another platform id: as the NT family
    };
    for (const Case& c : cases) {
        TOSVersion v = OSVersionFromNumbers(c.platform, c.major, c.minor, c.build, c.csd);
        EXPECT_EQ(c.kind, v.Kind) << c.text;
        EXPECT_EQ(c.versionText, v.VersionText) << c.text;
        EXPECT_EQ(c.text, v.Text);
        EXPECT_EQ(static_cast<int>(c.major), v.Major);
        EXPECT_EQ(static_cast<int>(c.minor), v.Minor);
        EXPECT_EQ(c.csd, v.CSDVersion);
    }
    // On the 9x platform the build is the low word: 0x08AE is 2222, while the high word 0x040A
    // repeats the version 4.10. On NT the full number is kept.
    EXPECT_EQ(0x08AE, OSVersionFromNumbers(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, "").Build);
    EXPECT_EQ(0x040A08AE, OSVersionFromNumbers(VER_PLATFORM_WIN32_NT, 5, 1, 0x040A08AE, "").Build);
}

// The running system's numbers as the kernel itself gives them, apart from GetVersionExA.
RTL_OSVERSIONINFOW kernelVersion()
{
    using TRtlGetVersion = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
    // Zeroed so that a failed lookup leaves platform 0, which the assertion in the test below
    // rejects.
    RTL_OSVERSIONINFOW info{};
    // The size must be set before the call, since the function tells from it which form of the
    // structure it was given.
    info.dwOSVersionInfoSize = sizeof info;
    // ntdll.dll is already mapped into the process, so its handle is enough and nothing has to be
    // loaded or freed.
    auto rtlGetVersion = reinterpret_cast<TRtlGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    if (rtlGetVersion)
        rtlGetVersion(&info);
    return info;
}

TEST(OSVersionTest, RunningSystemAgreesWithTheKernelsNumbers)
{
    const RTL_OSVERSIONINFOW kernel = kernelVersion();
    // The expected kinds below hold for the NT platform, so the test ends here on another one.
    ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), kernel.dwPlatformId) << "the test prefix runs as NT";
    // Both the fresh query and the stored global are checked, as they must describe the same
    // system.
    for (const TOSVersion& v : {QueryOSVersion(), OSVersion}) {
        EXPECT_EQ(static_cast<int32_t>(kernel.dwMajorVersion), v.Major) << v.Text;
        EXPECT_EQ(static_cast<int32_t>(kernel.dwMinorVersion), v.Minor) << v.Text;
        EXPECT_EQ(static_cast<int32_t>(kernel.dwBuildNumber), v.Build) << v.Text;
        // The same choice as in the table above, worked from the kernel's numbers: 10.0 gives 4
        // and 6.1 gives 6.
        EXPECT_EQ(kernel.dwMajorVersion <= 4 ? 3 : kernel.dwMinorVersion == 0 ? 4 : 6, v.Kind) << v.Text;
        EXPECT_EQ(0u, v.Text.find(std::string("Windows ") + OSKindName(v.Kind) + " ")) << v.Text;
    }
    EXPECT_TRUE(IsNtFamily());
}

// Refused texts and a real zero give the same result. The accepted forms include leading blanks, a
// sign and a dollar sign for hexadecimal digits, but not a trailing blank.
TEST(StrToIntOrZeroTest, NumbersOrZero)
{
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"12a", 0}, {"2147483648", 0}, {"-2147483649", 0}, {"$FF", 255}, {"-5", -5},
        {"  42", 42}, {"42 ", 0}, {"$ffffffff", -1}, {"+7", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, StrToIntOrZero(c.first)) << "'" << c.first << "'";
}

TEST(SystemPathTest, WindowsFolderAndOwnModule)
{
    const std::string windows = WindowsFolder();
    EXPECT_FALSE(windows.empty());
    EXPECT_TRUE(IsDirectory(windows));
    const std::string module = GetModulePath();
    // Without this stop, a text shorter than four characters would make the subtraction below wrap
    // around.
    ASSERT_GT(module.size(), 4u);
    EXPECT_EQ(".exe", module.substr(module.size() - 4));
    EXPECT_TRUE(FileExistsNoDir(module));
}

TEST(SystemErrorTextTest, CodeAndTheSystemsMessageWithoutItsLineEnd)
{
    const std::string prefix = "System Error.  Code: 2.\r\n";
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    // An assertion, because cutting the prefix off a shorter text would throw.
    ASSERT_EQ(0u, text.find(prefix)) << text;
    const std::string message = text.substr(prefix.size());
    EXPECT_FALSE(message.empty());
    // Read as unsigned because the message may be in another language and end in a byte above 127,
    // which would be negative as a signed char.
    EXPECT_GT(static_cast<unsigned char>(message.back()), ' ') << "'" << message << "'";

    // A code the system has no message for gives the code alone.
    EXPECT_EQ("System Error.  Code: 4294967295.\r\n", SystemErrorText(0xFFFFFFFFu));
}

// A plain window class for the window tests.
HWND makeWindow(HWND parent, DWORD style, int x, int y, int w, int h)
{
    // STATIC is a class the system registers itself, so a window can be made at once. A null
    // parent gives a top-level window.
    return CreateWindowExA(0, "STATIC", "", style, x, y, w, h, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(WindowHelperTest, ChildRectInParentClientCoordinates)
{
    // The parent lies away from the screen's corner and has a frame, so screen or window
    // coordinates would give other numbers than the client ones: 10 + 30 = 40 and 20 + 40 = 60.
    HWND parent = makeWindow(nullptr, WS_OVERLAPPEDWINDOW, 100, 100, 400, 300);
    HWND child = makeWindow(parent, WS_CHILD | WS_VISIBLE, 10, 20, 30, 40);
    RECT r{};
    ChildRectInParent(parent, child, r);
    EXPECT_TRUE(sameRect(MakeRect(10, 20, 40, 60), r)) << describe(r);
    DestroyWindow(parent);
}

TEST(WindowHelperTest, SetFontDeepReachesEveryDescendant)
{
    HWND top = makeWindow(nullptr, WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    HWND child = makeWindow(top, WS_CHILD, 0, 0, 50, 50);
    // One level deeper, so a routine that visits just the direct children would fail here.
    HWND grandChild = makeWindow(child, WS_CHILD, 0, 0, 20, 20);
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SetFontDeep(top, font);
    EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)));
    EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessageA(grandChild, WM_GETFONT, 0, 0)));
    // The windows go first: the controls use the font without owning it, and destroying the top
    // window destroys its descendants too.
    DestroyWindow(top);
    DeleteObject(font);
}

// Global because the window procedure has no other way to report to the test; it is reset before
// each round.
int dispatched = 0;
LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1)
        ++dispatched;
    // Other messages need the default handling, without which the window could not even be
    // created.
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(PumpMessagesTest, EmptiesTheQueueAndStopsAtQuit)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = countingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "UninsBasePumpTest";
    RegisterClassA(&wc);
    // A message-only window gets no painting or broadcast messages, so the count and the check for
    // an empty queue aren't disturbed.
    HWND window = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, window);

    dispatched = 0;
    for (int i = 0; i < 3; ++i)
        PostMessageA(window, WM_USER + 1, 0, 0);
    PumpMessages();
    EXPECT_EQ(3, dispatched);
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_NOREMOVE));

    // A quit message ends the pump at once; what was posted after it stays queued.
    dispatched = 0;
    PostMessageA(window, WM_USER + 1, 0, 0);
    // Posted as an ordinary thread message so that it keeps its place between the two others.
    // PostQuitMessage would set a flag, and the quit would come after the posted messages.
    PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 0, 0);
    PostMessageA(window, WM_USER + 1, 0, 0);
    PumpMessages();
    EXPECT_EQ(1, dispatched);
    // This proves that the second message was left alone, and it also takes it out of the queue
    // before the next test.
    EXPECT_TRUE(PeekMessageA(&left, window, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    DestroyWindow(window);
    // The class can be unregistered only once its window is gone.
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

TEST(LoadLibraryQuietTest, LoadsKeepingTheErrorModeAndControlWord)
{
    // SetErrorMode returns the previous mode, so setting 0 and putting the old value back is a way
    // to read it.
    const UINT errorMode = SetErrorMode(0);
    SetErrorMode(errorMode);
    // A mask of 0 changes no bits and just returns the control word.
    const unsigned int controlWord = _control87(0, 0);

    // Both a failed and a successful load come before the checks, since each has to restore the
    // mode and the control word.
    EXPECT_EQ(nullptr, LoadLibraryQuiet("Z:\\no\\such\\library.dll"));
    HMODULE module = LoadLibraryQuiet("version.dll");
    EXPECT_NE(nullptr, module);
    if (module)
        FreeLibrary(module);

    EXPECT_EQ(errorMode, SetErrorMode(errorMode));
    EXPECT_EQ(controlWord, _control87(0, 0));
}

}  // namespace
