/*
 * Builds folder names from process id, tick count and a counter, locates helpers from the running
 * program's path, and turns the driver library's wait error into false.
 */
#include "sysTestUtil.h"

namespace systest {

TTempFolderIn::TTempFolderIn(const std::string& parent, const std::string& name)
{
    std::string base = parent;
    // A parent "C:\" becomes "C:", so the join below gives "C:\name-..." with a single backslash.
    if (!base.empty() && base.back() == '\\')
        base.pop_back();
    path_ = base + "\\" + name + "-" + UniqueSuffix();
    CreateDirectoryA(path_.c_str(), nullptr);
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs)
{
    try {
        e2e::waitUntil(condition, "a condition", timeoutMs);
        return true;
    } catch (const e2e::E2EWaitError&) {
        return false;
    }
}

std::string TestProgramFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\'));
}

std::string HelperPath(const std::string& fileName) { return TestProgramFolder() + "\\" + fileName; }

std::string UniqueSuffix()
{
    // Separates calls of one process within the same tick, also from several threads.
    static LONG counter = 0;
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
           std::to_string(InterlockedIncrement(&counter));
}

}  // namespace systest
