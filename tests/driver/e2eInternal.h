// Helpers shared by the driver's units; not part of the driver's interface.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {
namespace detail {

// Time limit of one query sent to another process's window: a program that is only slow
// on a busy machine (parallel test programs, several test runs) answers well within it.
const UINT kQueryTimeoutMs = 30000;

// Owns a kernel handle (process, thread, file mapping); closes it once.
class KernelHandle {
public:
    KernelHandle() = default;
    explicit KernelHandle(HANDLE handle) : handle_(handle) {}
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;
    ~KernelHandle() { reset(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr)
    {
        if (valid())
            CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// Sends a message with a time limit; throws E2EWaitError naming the
// message and the window when the target does not answer.
LRESULT sendQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                  UINT timeoutMs = kQueryTimeoutMs);
// Posts a message; throws when the window is gone.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// "window 0x1234 (class "Edit", id 12)" for error messages.
std::string describeWindow(HWND window);
std::string hex(UINT_PTR value);
// GetLastError as text, for error messages.
std::string lastErrorText();

// Memory in the process that owns a window, for control messages that take a pointer:
// such pointers are not marshalled between processes. Freed by the destructor.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, SIZE_T size);
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    ~RemoteBuffer();

    // The address in the other process, to pass as a message parameter.
    LPARAM address(SIZE_T offset = 0) const { return reinterpret_cast<LPARAM>(static_cast<char*>(memory_) + offset); }
    void write(const void* bytes, SIZE_T size, SIZE_T offset = 0);
    void read(void* bytes, SIZE_T size, SIZE_T offset = 0) const;
    SIZE_T size() const { return size_; }

private:
    KernelHandle process_;
    void* memory_ = nullptr;
    SIZE_T size_ = 0;
};

}  // namespace detail
}  // namespace e2e
