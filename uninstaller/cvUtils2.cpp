// COM server unregistration and the self-deleting batch file.
#include "cvUtils2.h"

#include "cvFileUtils.h"
#include "cvHandles.h"
#include "cvStrUtils.h"
#include "cvUtils.h"

#include <ole2.h>

namespace {

typedef HRESULT(STDAPICALLTYPE* TDllUnregisterServer)();
typedef HRESULT(STDAPICALLTYPE* TUnRegisterTypeLib)(REFGUID, WORD, WORD, LCID, SYSKIND);

// True when `parent`, the directory part of a folder, shows that folder to be a drive's
// root: nothing ("C:" gives "C:", a bare name gives "") or a server alone ("\\server\").
bool isRootFolderParent(const std::string& parent)
{
    if (parent.empty() || parent.back() != '\\')
        return true;
    return parent.size() > 2 && parent.compare(0, 2, "\\\\") == 0 &&
           parent.find('\\', 2) == parent.size() - 1;
}

// A path as the batch file names it: enclosed in double quotes, every "%" doubled, so
// that the interpreter expands no variable or parameter reference in it. Windows file
// names cannot hold the double quote, and inside quotes & | < > ^ are plain characters.
std::string pathForBatch(const std::string& path)
{
    return "\"" + ReplaceAllText(path, "%", "%%") + "\"";
}

// The command interpreter's full path: ComSpec, or cmd.exe in the system folder.
std::string commandInterpreterPath()
{
    char buffer[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("ComSpec", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return std::string(buffer, n);
    UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
    std::string folder = length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
    return AddTrailingBackslash(folder) + "cmd.exe";
}

// Clears the attributes that make the command interpreter's "del" refuse a file (read-only,
// as files copied from read-only media are; hidden and system, which "del" passes over):
// the batch's loop would otherwise never end. A failure is left to the loop.
void makeDeletable(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const DWORD refused = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & refused) != 0)
        SetFileAttributesA(path.c_str(), (attributes & ~refused) == 0 ? FILE_ATTRIBUTE_NORMAL : attributes & ~refused);
}

}  // namespace

std::string BatchStartCommandLine(const std::string& batchPath, const std::string& batchFolder)
{
    if (batchPath.find('%') == std::string::npos)
        return "\"" + batchPath + "\"";
    // The interpreter expands %NAME% of a defined variable in the command line it runs, so
    // such a path would name another file. The batch's own name (base-32 characters and
    // ".bat") holds no "%", and the interpreter finds it in its current folder, the batch's.
    return "\"" + commandInterpreterPath() + "\" /c \"" + batchPath.substr(batchFolder.size()) + "\"";
}

bool UnregisterViaEntry(const std::string& path)
{
    TLibraryHandle library(LoadLibraryQuiet(path));
    if (!library.get())
        return false;
    auto entry = reinterpret_cast<TDllUnregisterServer>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "DllUnregisterServer")));
    if (!entry)
        return false;
    return SUCCEEDED(entry());
}

bool UnregisterViaSwitch(const std::string& path)
{
    std::string commandLine = "\"" + path + "\" /UNREGSERVER";
    return WinExec(commandLine.c_str(), SW_HIDE) > 31;
}

bool UnregisterServerFile(const std::string& path)
{
    if (UnregisterViaEntry(path))
        return true;
    if (!SameTextAscii(PathExtension(path), ".exe"))
        return false;
    return UnregisterViaSwitch(path);
}

bool UnregisterTypeLibFile(const std::string& path)
{
    HMODULE oleaut = GetModuleHandleA("OLEAUT32.DLL");
    if (!oleaut)
        return false;
    auto unregister = reinterpret_cast<TUnRegisterTypeLib>(
        reinterpret_cast<void*>(GetProcAddress(oleaut, "UnRegisterTypeLib")));
    if (!unregister)
        return false;

    const std::string fullPath = FullPathOrSame(path);
    int wideLength = MultiByteToWideChar(CP_ACP, 0, fullPath.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> widePath(static_cast<size_t>(wideLength > 0 ? wideLength : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, fullPath.c_str(), -1, widePath.data(), wideLength);

    TComPtr<ITypeLib> library;
    if (FAILED(LoadTypeLib(widePath.data(), library.put())) || !library.get())
        return false;
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes)) || !attributes)
        return false;
    HRESULT hr = unregister(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                            attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
    return SUCCEEDED(hr);
}

bool UnregisterComFile(const std::string& path)
{
    return UnregisterServerFile(path) || UnregisterTypeLibFile(path);
}

std::string SelfDeleteBatchFolder(const std::string& programPath)
{
    std::string folder = StripTrailingBackslash(DirectoryPart(programPath));
    std::string parent = DirectoryPart(folder);
    return isRootFolderParent(parent) ? AddTrailingBackslash(folder) : parent;
}

std::vector<std::string> SelfDeleteBatchLines(const std::string& programPath, const std::string& batchPath)
{
    std::string folder = StripTrailingBackslash(DirectoryPart(programPath));
    std::vector<std::string> lines;
    lines.push_back(":try");
    lines.push_back("del " + pathForBatch(programPath));
    lines.push_back("if exist " + pathForBatch(programPath) + " goto try");
    // In a drive's root there is no folder of our own to remove: never name the root.
    if (!isRootFolderParent(DirectoryPart(folder)))
        lines.push_back("rd " + pathForBatch(folder));
    lines.push_back("del " + pathForBatch(batchPath));
    return lines;
}

void WriteOemLine(const std::string& line, HANDLE file)
{
    std::string bytes = AnsiToOemText(line) + "\r\n";
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        throw InOutError(GetLastError());
    if (written != bytes.size())
        throw InOutError(ERROR_WRITE_FAULT);
}

void StartSelfDelete()
{
    std::string programPath = GetModulePath();
    std::string place = SelfDeleteBatchFolder(programPath);
    std::string batchPath = place + MakeUniqueFileName(place, ".bat");
    {
        TKernelHandle batch(CreateFileA(batchPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!batch.valid())
            throw InOutError(GetLastError());
        for (const std::string& line : SelfDeleteBatchLines(programPath, batchPath))
            WriteOemLine(line, batch.get());
        if (!batch.Close())
            throw InOutError(GetLastError());
    }

    makeDeletable(programPath);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    std::string commandLine = BatchStartCommandLine(batchPath, place);
    PROCESS_INFORMATION info = {};
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS, nullptr,
                       place.c_str(), &startup, &info)) {
        // Not waited for: both handles go at once.
        TKernelHandle thread(info.hThread);
        TKernelHandle process(info.hProcess);
    }
}
