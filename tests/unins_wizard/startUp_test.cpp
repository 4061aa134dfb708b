// The start-up of the program unit in this process, with the boxes it opens recorded at
// the call into the system (this program's import of MessageBoxA), so that the style bits
// that the system itself does not show can be seen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "Uninstall.h"
#include "UninstallPages.h"
#include "cvUtils.h"

namespace {

struct TRecordedBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
std::vector<TRecordedBox> RecordedBoxes;

int WINAPI RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    RecordedBoxes.push_back({owner, text ? text : "", caption ? caption : "", type});
    return IDOK;
}

// The slot of this program's import table through which it calls `function` of `dll`;
// null when it imports no such function.
void** ImportSlot(const char* dll, const char* function)
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0 || !entry->OriginalFirstThunk)
            continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// While it lives, every MessageBoxA of this program is recorded instead of shown.
class TMessageBoxRecorder {
public:
    TMessageBoxRecorder() : slot_(ImportSlot("user32.dll", "MessageBoxA"))
    {
        RecordedBoxes.clear();
        if (slot_)
            saved_ = Swap(reinterpret_cast<void*>(RecordMessageBox));
    }
    TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
    TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;
    ~TMessageBoxRecorder()
    {
        if (slot_)
            Swap(saved_);
        RecordedBoxes.clear();
    }
    bool installed() const { return slot_ != nullptr; }

private:
    void* Swap(void* function)
    {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        void* previous = *slot_;
        *slot_ = function;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
        return previous;
    }

    void** slot_;
    void* saved_ = nullptr;
};

// What the start-up changes in this process, put back at the end: the current folder,
// the box settings, the main window and its class, the run state.
class TStartUpScope {
public:
    TStartUpScope() : flags_(MessageFlags), title_(MessageTitle), owner_(OwnerWindow)
    {
        char folder[MAX_PATH] = "";
        GetCurrentDirectoryA(MAX_PATH, folder);
        folder_ = folder;
    }
    TStartUpScope(const TStartUpScope&) = delete;
    TStartUpScope& operator=(const TStartUpScope&) = delete;
    ~TStartUpScope()
    {
        if (MainWnd)
            DestroyWindow(MainWnd);
        MainWnd = nullptr;
        UnregisterClassA("ZLUninstallMainWindow", GetModuleHandleA(nullptr));
        SetCurrentDirectoryA(folder_.c_str());
        MessageFlags = flags_;
        MessageTitle = title_;
        OwnerWindow = owner_;
        RunMode = ModeUninstall;
        ReleaseUninstallState();
    }

private:
    std::string folder_;
    DWORD flags_;
    std::string title_;
    HWND owner_;
};

TEST(StartUpTest, EveryMessageBoxIsMadeToComeToTheForeground)
{
    TStartUpScope scope;
    TMessageBoxRecorder recorder;
    ASSERT_TRUE(recorder.installed());
    // No install.log lies beside this test program: the start-up ends in its error box.
    UninstallMain();
    ASSERT_EQ(1u, RecordedBoxes.size());
    const TRecordedBox notFound = RecordedBoxes.front();
    EXPECT_EQ(0u, notFound.text.find("Installation log file ")) << notFound.text;
    EXPECT_EQ("Corvane Uninstaller", notFound.caption);
    EXPECT_EQ(static_cast<UINT>(MB_SETFOREGROUND | MB_TASKMODAL | MB_ICONHAND), notFound.type);
    EXPECT_EQ(MainWnd, notFound.owner);

    // The boxes that come later (the browse page's warning) carry the same bits.
    ShowWarningBox("later");
    ASSERT_EQ(2u, RecordedBoxes.size());
    EXPECT_EQ(static_cast<UINT>(MB_SETFOREGROUND | MB_TASKMODAL | MB_ICONEXCLAMATION), RecordedBoxes.back().type);
    EXPECT_EQ("Corvane Uninstaller", RecordedBoxes.back().caption);
}

}  // namespace
