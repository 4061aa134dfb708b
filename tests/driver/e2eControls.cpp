// Reading common controls of another process: their messages take pointers, which are
// not marshalled between processes, so the data goes through memory in the target.
#include "e2eDriver.h"
#include "e2eInternal.h"

#include <commctrl.h>

namespace e2e {

namespace detail {

// Opens the process that owns the window and commits a block there that the window's own code can
// read and write. If the allocation fails, the destructor does not run for the half-built object,
// but process_ is a finished member by then and is still destroyed.
RemoteBuffer::RemoteBuffer(HWND window, SIZE_T size) : size_(size)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        throw std::runtime_error("cannot open process " + std::to_string(processId) + " of " +
                                 describeWindow(window) + ": " + lastErrorText());
    process_.reset(process);
    memory_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!memory_)
        throw std::runtime_error("cannot allocate memory in process " + std::to_string(processId) + ": " +
                                 lastErrorText());
}

// The body runs before the members are destroyed, so the process handle is still open for the
// release. MEM_RELEASE requires size 0 and frees the whole block.
RemoteBuffer::~RemoteBuffer()
{
    if (memory_)
        VirtualFreeEx(process_.get(), memory_, 0, MEM_RELEASE);
}

void RemoteBuffer::write(const void* bytes, SIZE_T size, SIZE_T offset)
{
    SIZE_T done = 0;
    // The range is checked before anything is copied, and a partial copy counts as a failure, so a
    // caller that gets past this call has transferred all its bytes.
    if (offset + size > size_ ||
        !WriteProcessMemory(process_.get(), static_cast<char*>(memory_) + offset, bytes, size, &done) ||
        done != size)
        throw std::runtime_error("cannot write memory of another process: " + lastErrorText());
}

void RemoteBuffer::read(void* bytes, SIZE_T size, SIZE_T offset) const
{
    SIZE_T done = 0;
    if (offset + size > size_ ||
        !ReadProcessMemory(process_.get(), static_cast<char*>(memory_) + offset, bytes, size, &done) ||
        done != size)
        throw std::runtime_error("cannot read memory of another process: " + lastErrorText());
}

}  // namespace detail

using detail::RemoteBuffer;
using detail::sendQuery;

namespace {

// Tool tip texts of the A interface are cut at 80 bytes; this leaves room for more.
const SIZE_T kTipTextSize = 1024;

// TB_COMMANDTOINDEX answers -1 for an unknown command id; that becomes an exception here, so
// callers get a real index.
int toolButtonIndex(HWND toolBar, int commandId)
{
    LRESULT index = sendQuery(toolBar, TB_COMMANDTOINDEX, commandId, 0);
    if (index < 0)
        throw std::runtime_error("no button with command id " + std::to_string(commandId) + " in tool bar " +
                                 detail::describeWindow(toolBar));
    return static_cast<int>(index);
}

}  // namespace

bool statusBarIsSimple(HWND statusBar)
{
    return sendQuery(statusBar, SB_ISSIMPLE, 0, 0) != 0;
}

std::vector<std::string> statusBarTexts(HWND statusBar)
{
    // A simple status bar shows one text whatever part is asked for.
    int parts = statusBarIsSimple(statusBar) ? 1 : static_cast<int>(sendQuery(statusBar, SB_GETPARTS, 0, 0));
    std::vector<std::string> texts;
    for (int part = 0; part < parts; ++part) {
        // The low word is the length without the NUL; the high word holds the drawing style and
        // must be dropped.
        SIZE_T length = LOWORD(sendQuery(statusBar, SB_GETTEXTLENGTHA, part, 0));
        // SB_GETTEXTA is told no buffer size, so the block must hold the whole text and its NUL:
        // "Ready" has length 5 and takes 6 bytes.
        std::string text(length + 1, '\0');
        RemoteBuffer buffer(statusBar, text.size());
        buffer.write(text.data(), text.size());
        sendQuery(statusBar, SB_GETTEXTA, part, buffer.address());
        buffer.read(&text[0], text.size());
        text.resize(length);
        // Going through c_str() cuts at the first NUL, in case the text became shorter between the
        // two messages.
        texts.push_back(text.c_str());
    }
    return texts;
}

// One remote block holds the TTTOOLINFOA at offset 0 and the text area right behind it. The
// structure is copied byte for byte, so driver and target must agree on its layout, pointer size
// included. A tool bar without a tool tip control gives "".
std::string toolTipText(HWND toolBar, int commandId)
{
    HWND tips = reinterpret_cast<HWND>(sendQuery(toolBar, TB_GETTOOLTIPS, 0, 0));
    if (!tips)
        return "";
    // The tool bar registers each button as a tool of its own window, by command id.
    RemoteBuffer buffer(toolBar, sizeof(TTTOOLINFOA) + kTipTextSize);
    std::string text(kTipTextSize, '\0');
    // The text area starts out as NULs, so it reads back as "" when the control writes nothing.
    buffer.write(text.data(), text.size(), sizeof(TTTOOLINFOA));
    TTTOOLINFOA info = {};
    info.cbSize = sizeof info;
    info.hwnd = toolBar;
    info.uId = static_cast<UINT_PTR>(commandId);
    // This pointer is followed inside the target, so it must be the remote address and not that of
    // the local string.
    info.lpszText = reinterpret_cast<LPSTR>(buffer.address(sizeof(TTTOOLINFOA)));
    buffer.write(&info, sizeof info);
    sendQuery(tips, TTM_GETTEXTA, kTipTextSize, buffer.address());
    buffer.read(&text[0], text.size(), sizeof(TTTOOLINFOA));
    text[kTipTextSize - 1] = '\0';
    return text.c_str();
}

// The rectangle is in client coordinates of the tool bar. The index lookup comes first because
// TB_GETITEMRECT takes a position, not a command id; it also fails for a hidden button.
RECT toolButtonRect(HWND toolBar, int commandId)
{
    int index = toolButtonIndex(toolBar, commandId);
    RECT rect = {};
    RemoteBuffer buffer(toolBar, sizeof rect);
    buffer.write(&rect, sizeof rect);
    if (!sendQuery(toolBar, TB_GETITEMRECT, index, buffer.address()))
        throw std::runtime_error("no rectangle for tool button " + std::to_string(commandId) + " in " +
                                 detail::describeWindow(toolBar));
    buffer.read(&rect, sizeof rect);
    return rect;
}

bool toolButtonEnabled(HWND toolBar, int commandId)
{
    // Called only for its exception: an unknown id must not pass for the state of a real button.
    // The query itself takes the command id, so the index is not needed.
    toolButtonIndex(toolBar, commandId);
    return sendQuery(toolBar, TB_ISBUTTONENABLED, commandId, 0) != 0;
}

bool toolButtonChecked(HWND toolBar, int commandId)
{
    toolButtonIndex(toolBar, commandId);
    return sendQuery(toolBar, TB_ISBUTTONCHECKED, commandId, 0) != 0;
}

int toolButtonCount(HWND toolBar)
{
    return static_cast<int>(sendQuery(toolBar, TB_BUTTONCOUNT, 0, 0));
}

// True only for the checked state; the indeterminate state of a three-state button gives false.
bool buttonChecked(HWND button)
{
    return sendQuery(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int progressPosition(HWND progressBar)
{
    return static_cast<int>(sendQuery(progressBar, PBM_GETPOS, 0, 0));
}

std::pair<int, int> progressRange(HWND progressBar)
{
    // TRUE asks for the low limit and FALSE for the high one, so the pair is (low, high).
    return {static_cast<int>(sendQuery(progressBar, PBM_GETRANGE, TRUE, 0)),
            static_cast<int>(sendQuery(progressBar, PBM_GETRANGE, FALSE, 0))};
}

namespace {

// The system copies the texts of list box and combo box items between processes itself,
// but Wine 8 hands the A form of these messages back as UTF-16 across processes: ask for
// the W form and convert.
std::vector<std::string> itemTexts(HWND control, UINT countMessage, UINT lengthMessage, UINT textMessage)
{
    std::vector<std::string> items;
    LRESULT count = sendQuery(control, countMessage, 0, 0);
    // An error answer to the count is -1, so the loop does not run and the list is empty.
    for (LRESULT i = 0; i < count; ++i) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(control, lengthMessage, i, 0, SMTO_NORMAL, detail::kQueryTimeoutMs, &length))
            throw E2EWaitError("timed out waiting for the item length of " + detail::describeWindow(control));
        // The errors LB_ERR and CB_ERR are -1, which is huge as an unsigned DWORD_PTR; the signed
        // cast catches them. A length of 3 gives 4 units, the last for the NUL.
        std::wstring wide(static_cast<LONG_PTR>(length) > 0 ? length + 1 : 1, L'\0');
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(control, textMessage, i, reinterpret_cast<LPARAM>(&wide[0]), SMTO_NORMAL,
                                 detail::kQueryTimeoutMs, &copied))
            throw E2EWaitError("timed out waiting for the item text of " + detail::describeWindow(control));
        // The count copied excludes the NUL, so this drops the terminator; an error leaves an
        // empty text.
        wide.resize(static_cast<LONG_PTR>(copied) > 0 ? copied : 0);
        // Two bytes per UTF-16 unit are enough for a double-byte ANSI code page; the text is cut
        // to the real size after the conversion.
        std::string text(wide.size() * 2, '\0');
        int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                                    static_cast<int>(text.size()), nullptr, nullptr);
        text.resize(n > 0 ? n : 0);
        items.push_back(text);
    }
    return items;
}

}  // namespace

std::vector<std::string> listBoxItems(HWND listBox)
{
    return itemTexts(listBox, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

// The index counts from 0; -1 (LB_ERR) means that nothing is selected.
int listBoxSelection(HWND listBox)
{
    return static_cast<int>(sendQuery(listBox, LB_GETCURSEL, 0, 0));
}

std::vector<std::string> comboBoxItems(HWND comboBox)
{
    return itemTexts(comboBox, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

// As for the list box, -1 (CB_ERR) means no selection.
int comboBoxSelection(HWND comboBox)
{
    return static_cast<int>(sendQuery(comboBox, CB_GETCURSEL, 0, 0));
}

// UDM_GETPOS32 returns the full 32-bit position, where UDM_GETPOS would give only 16 bits.
int upDownPosition(HWND upDown)
{
    return static_cast<int>(sendQuery(upDown, UDM_GETPOS32, 0, 0));
}

}  // namespace e2e
