// A COM server library whose DllUnregisterServer leaves a mark that another process can
// see: the file "<library name>.unregistered" in the parent of the library's folder.
#include <windows.h>

#include <string>

namespace {

HMODULE ThisLibrary()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisLibrary), &module);
    return module;
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(ThisLibrary(), path, MAX_PATH);
    std::string library(path, n);
    const size_t slash = library.find_last_of('\\');
    const std::string folder = library.substr(0, slash);
    const std::string parent = folder.substr(0, folder.find_last_of('\\'));
    const std::string mark = parent + "\\" + library.substr(slash + 1) + ".unregistered";
    HANDLE file = CreateFileA(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return E_FAIL;
    CloseHandle(file);
    return S_OK;
}
