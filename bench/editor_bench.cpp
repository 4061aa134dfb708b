// Drives the real menu editor as a user would and times Open (through the file dialog),
// Save, Close and New on menus of many rows, next to a yardstick: a bare window that
// creates and destroys the same six child windows per row with their texts and fonts.
//   editor_bench [--editor PATH] [--rows 100,1000,5000] [--runs N]
// The editor comes from --editor or VLMEDIT_EXE. Each figure is min / median / max of
// the runs; a step ends when the editor's handler has returned and its window stops
// changing on the screen.
#include "e2eDriver.h"
#include "jsUtil.h"
#include "resource.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

using Clock = std::chrono::steady_clock;

const UINT kLongStepMs = 30 * 60 * 1000;   // a step of the slowest editor on the largest menu
const int kStableFor = 4;                  // screen polls without change that end a step

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A checksum of the screen area of a window: it stops changing once the window is painted.
unsigned long long screenChecksum(HWND window)
{
    RECT r = windowRect(window);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return 0;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    unsigned long long sum = 1469598103934665603ull ^ static_cast<unsigned long long>(r.left * 31 + r.top) ^
                             (static_cast<unsigned long long>(height) << 40);
    const unsigned* pixel = static_cast<const unsigned*>(bits);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
        sum = (sum ^ pixel[i]) * 1099511628211ull;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return sum;
}

// Waits until the window's thread has handled everything sent before (its handler has
// returned) and its picture on the screen has stopped changing.
void waitUntilSettled(HWND window)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kLongStepMs, &result))
        throw std::runtime_error("the editor did not answer");
    unsigned long long last = screenChecksum(window);
    for (int same = 0; same < kStableFor;) {
        Sleep(15);
        unsigned long long now = screenChecksum(window);
        same = now == last ? same + 1 : 0;
        last = now;
    }
}

// Runs a command to its end: sent, so it returns once the handler has.
void runCommand(HWND window, int commandId)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0, SMTO_NORMAL, kLongStepMs, &result))
        throw std::runtime_error("the editor did not finish command " + std::to_string(commandId));
    waitUntilSettled(window);
}

struct Figures {
    std::vector<double> open, save, close, fresh;
};

std::string writeMenu(const std::string& folder, int rows)
{
    std::vector<TMenuItem> items;
    for (int i = 1; i <= rows; ++i)
        items.push_back({"Item" + std::to_string(i) + " Caption", "http://www.example.com/page" + std::to_string(i) + ".htm"});
    std::string path = folder + "\\menu" + std::to_string(rows) + ".js";
    writeFile(path, buildMenuCode(items));
    return path;
}

void openThroughDialog(const Process& editor, HWND main, const std::string& path)
{
    postCommand(main, IDM_FILE_OPEN);
    confirmFileDialog(waitForFileDialog(editor.id(), nullptr, kLongStepMs), path);
}

void measureEditor(const std::string& exe, const std::string& folder, int rows, Figures& figures)
{
    std::string path = writeMenu(folder, rows);
    Process editor = Process::start(exe, "", folder);
    HWND main = waitForTopWindow(editor.id(), "TmainForm", "Vellumark");
    waitUntilSettled(main);

    postCommand(main, IDM_FILE_OPEN);
    HWND dialog = waitForFileDialog(editor.id(), nullptr, kLongStepMs);
    Clock::time_point start = Clock::now();
    confirmFileDialog(dialog, path);
    waitUntilSettled(main);
    figures.open.push_back(secondsSince(start));

    start = Clock::now();
    runCommand(main, IDM_FILE_SAVE);   // the opened file is named: saved in place
    figures.save.push_back(secondsSince(start));

    start = Clock::now();
    runCommand(main, IDM_FILE_CLOSE);  // unchanged since the open: no question
    figures.close.push_back(secondsSince(start));

    openThroughDialog(editor, main, path);
    waitUntilSettled(main);
    start = Clock::now();
    runCommand(main, IDM_FILE_NEW);
    figures.fresh.push_back(secondsSince(start));
    editor.terminate();
}

// ---- the yardstick -------------------------------------------------------------------------

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void pumpUntilIdle()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

HWND makeChild(const char* cls, const char* text, DWORD style, int x, int width, HWND parent, HFONT font,
               DWORD exStyle = 0)
{
    HWND window = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, 0, width, 21, parent, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

void measureYardstick(int rows, std::vector<double>& create, std::vector<double>& destroy)
{
    WNDCLASSA cls = {};
    cls.lpfnWndProc = plainProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    cls.lpszClassName = "YardstickWindow";
    RegisterClassA(&cls);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    HWND top = CreateWindowExA(0, "YardstickWindow", "Yardstick", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400,
                               1000, nullptr, nullptr, cls.hInstance, nullptr);
    HWND panel = CreateWindowExA(WS_EX_CONTROLPARENT, "YardstickWindow", "", WS_CHILD | WS_VISIBLE, 0, 29, 392, 940,
                                 top, nullptr, cls.hInstance, nullptr);
    ShowWindow(top, SW_SHOW);
    pumpUntilIdle();

    Clock::time_point start = Clock::now();
    std::vector<HWND> frames;
    for (int k = 0; k < rows; ++k) {
        std::string name = "iFrame" + std::to_string(k), index = std::to_string(k + 1),
                    caption = "Item" + index + " Caption", url = "http://www.example.com/page" + index + ".htm";
        HWND frame = CreateWindowExA(WS_EX_CONTROLPARENT, "YardstickWindow", name.c_str(), WS_CHILD | WS_VISIBLE, 2,
                                     18 + 21 * k, 370, 21, panel, nullptr, cls.hInstance, nullptr);
        makeChild("EDIT", index.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, 21, 21, frame, font, WS_EX_CLIENTEDGE);
        makeChild("EDIT", caption.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, 55, 76, frame, font, WS_EX_CLIENTEDGE);
        makeChild("EDIT", url.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, 132, 210, frame, font, WS_EX_CLIENTEDGE);
        makeChild(UPDOWN_CLASSA, "", 0, 42, 12, frame, font);
        makeChild("BUTTON", "", WS_TABSTOP | BS_PUSHBUTTON | BS_BITMAP, 344, 21, frame, font);
        frames.push_back(frame);
    }
    pumpUntilIdle();
    create.push_back(secondsSince(start));

    start = Clock::now();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        DestroyWindow(*it);
    pumpUntilIdle();
    destroy.push_back(secondsSince(start));
    DestroyWindow(top);
    pumpUntilIdle();
    DeleteObject(font);
}

// ---- report --------------------------------------------------------------------------------

double median(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Min / median / max, and the cost of a row: the median less that of a one-row menu
// (the dialog, the first painting), over the rows beyond the first.
std::string spread(std::vector<double> seconds, int rows, double oneRow)
{
    std::sort(seconds.begin(), seconds.end());
    char text[128];
    double perRow = rows > 1 ? (median(seconds) - oneRow) / (rows - 1) : 0.0;
    std::snprintf(text, sizeof text, "%7.2f /%7.2f /%7.2f s %6.2f ms/row", seconds.front(), median(seconds),
                  seconds.back(), 1000.0 * perRow);
    return text;
}

std::vector<int> parseList(const std::string& text)
{
    std::vector<int> values;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        values.push_back(std::atoi(part.c_str()));
    return values;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string exe;
    std::vector<int> sizes = {100, 1000, 5000};
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--editor")
            exe = windowsPath(argv[i + 1]);
        else if (option == "--rows")
            sizes = parseList(argv[i + 1]);
        else if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    try {
        if (exe.empty())
            exe = programFromEnvironment("VLMEDIT_EXE");
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        SetCursorPos(0, 0);   // away from the editor: no hints
        TempFolder folder("vlmbench");
        std::printf("editor %s, %d run(s); min / median / max, per row from the medians\n", exe.c_str(), runs);
        // One row first: the fixed part of each step, and the first use of the classes and fonts.
        Figures base;
        std::vector<double> baseCreate, baseDestroy;
        for (int run = 0; run < runs; ++run) {
            measureYardstick(1, baseCreate, baseDestroy);
            measureEditor(exe, folder.path(), 1, base);
        }
        for (int rows : sizes) {
            Figures editor;
            std::vector<double> create, destroy;
            for (int run = 0; run < runs; ++run) {
                measureYardstick(rows, create, destroy);
                measureEditor(exe, folder.path(), rows, editor);
            }
            std::printf("%5d rows  yardstick create %s\n", rows, spread(create, rows, median(baseCreate)).c_str());
            std::printf("%5d rows  yardstick destroy%s\n", rows, spread(destroy, rows, median(baseDestroy)).c_str());
            std::printf("%5d rows  editor open      %s\n", rows, spread(editor.open, rows, median(base.open)).c_str());
            std::printf("%5d rows  editor Save      %s\n", rows, spread(editor.save, rows, median(base.save)).c_str());
            std::printf("%5d rows  editor Close     %s\n", rows, spread(editor.close, rows, median(base.close)).c_str());
            std::printf("%5d rows  editor New       %s\n", rows, spread(editor.fresh, rows, median(base.fresh)).c_str());
            std::fflush(stdout);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "editor_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
