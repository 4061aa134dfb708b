// A COM server library for the unregistration tests. Its DllUnregisterServer notes in
// the environment variable VLM_UNREGISTERED that it was called (the library runs in the
// test's own process) and gives the result the build chose.
#include <windows.h>

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    SetEnvironmentVariableA("VLM_UNREGISTERED", SERVER_NAME);
    return UNREGISTER_RESULT;
}
