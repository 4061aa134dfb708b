// Waiting with a time limit, and the programs under test.
#include "e2eDriver.h"
#include "e2eInternal.h"

#include <algorithm>
#include <utility>

namespace e2e {

namespace {

const DWORD kPollMs = 15;

}  // namespace

void waitUntil(const std::function<bool()>& condition, const std::string& what, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            break;
        Sleep(std::min<DWORD>(kPollMs, timeoutMs - elapsed));
    }
    // One last look: the condition may have come true during the last sleep.
    if (condition())
        return;
    throw E2EWaitError("timed out waiting for " + what + " (" + std::to_string(timeoutMs) + " ms)");
}

namespace {
const int kStartAttempts = 3;
}  // namespace

Process Process::start(const std::string& exe, const std::string& arguments, const std::string& workDir,
                       DWORD inputIdleMs)
{
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // Under a heavy load Wine's loader now and then dies before the new process runs any
    // code of its own; CreateProcess then fails with ERROR_INTERNAL_ERROR. That is no
    // answer of the program under test, so the start is tried again a few times.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                           workDir.empty() ? nullptr : workDir.c_str(), &startup, &info))
            break;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kStartAttempts)
            throw std::runtime_error("cannot start " + exe + ": " + detail::lastErrorText());
        Sleep(100 * attempt);
    }
    CloseHandle(info.hThread);
    Process process(info.hProcess, info.dwProcessId);
    // A program without a message loop (or one that ends at once) never becomes idle:
    // that is for the test to find out, so the result is not checked.
    if (inputIdleMs)
        WaitForInputIdle(info.hProcess, inputIdleMs);
    return process;
}

Process::Process(Process&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), id_(std::exchange(other.id_, 0))
{
}

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        terminate();
        if (process_)
            CloseHandle(process_);
        process_ = std::exchange(other.process_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Process::~Process()
{
    terminate();
    if (process_)
        CloseHandle(process_);
}

bool Process::running() const
{
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

DWORD Process::waitForExit(DWORD timeoutMs)
{
    if (!process_)
        throw std::logic_error("waitForExit on a process that was moved from");
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        throw E2EWaitError("timed out waiting for the end of process " + std::to_string(id_) + " (" +
                           std::to_string(timeoutMs) + " ms)");
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

void Process::terminate()
{
    if (running()) {
        TerminateProcess(process_, 255);
        WaitForSingleObject(process_, 5000);
    }
}

}  // namespace e2e
