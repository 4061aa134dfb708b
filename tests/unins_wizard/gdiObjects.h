// The GDI objects that a process holds, counted in its GDI handle table: under Wine
// GetGuiResources answers 0, but Wine keeps the table in every process as Windows does.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace wizardtest {

// Object type (the table's type byte) -> number of objects of that type.
using TGdiObjects = std::map<int, int>;

// The objects of the process (this one: GetCurrentProcess()); the handle needs
// PROCESS_QUERY_INFORMATION and PROCESS_VM_READ. Throws when the table cannot be read.
TGdiObjects GdiObjectsOf(HANDLE process);
int TotalOf(const TGdiObjects& objects);
// "type 10: 11; type 16: 12; ..." for failure messages.
std::string Describe(const TGdiObjects& objects);

}  // namespace wizardtest
