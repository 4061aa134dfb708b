// COM server unregistration and the self-deleting batch file (unit cvUtils2).
#pragma once

#include <windows.h>

#include "cvFileUtils.h"   // EInOutError

#include <string>
#include <vector>

// Unregisters a COM server file: through its own code (UnregisterServerFile) or, when
// that fails, through the type library it holds. True when one route succeeded.
bool UnregisterComFile(const std::string& path);
// DllUnregisterServer, and for an ".exe" without it the " /UNREGSERVER" switch.
bool UnregisterServerFile(const std::string& path);
// Loads the file as a library and calls DllUnregisterServer; true unless that is missing
// or gives a failure code. The library is freed on every path.
bool UnregisterViaEntry(const std::string& path);
// Starts the file hidden as `"path" /UNREGSERVER` without waiting; true when it started.
bool UnregisterViaSwitch(const std::string& path);
// Unregisters the type library that the file holds (a .tlb, or a module's resource).
bool UnregisterTypeLibFile(const std::string& path);

// The self-deleting batch file for the program file `programPath`: where it goes (a
// folder with a trailing backslash) and its lines in ANSI, before the OEM conversion.
// Normally it lies in the parent of the program's folder and removes that folder once
// the program file is gone. A program in a drive's root folder has no parent folder:
// then the batch lies in that root and deletes the program file and itself only.
// Every "%" of a path is doubled, so that the command interpreter reads it literally.
std::string SelfDeleteBatchFolder(const std::string& programPath);
std::vector<std::string> SelfDeleteBatchLines(const std::string& programPath, const std::string& batchPath);

// The command line that starts the batch file `batchPath` in its folder `batchFolder` (a
// prefix of it, with a trailing backslash): the path in double quotes; when the path
// holds a "%", which the command interpreter would expand, the interpreter run on the
// batch's bare name instead.
std::string BatchStartCommandLine(const std::string& batchPath, const std::string& batchFolder);

// Writes the batch file for this program beside its folder and starts it hidden at idle
// priority; it deletes the program file (once the program has ended) and its folder.
// Throws EInOutError when the file cannot be created, written or closed; a batch file
// that cannot be started is left on disk without a report.
void StartSelfDelete();
// Writes the line in the OEM code page, ended with CR LF, to the open file. Throws
// EInOutError when the write fails.
void WriteOemLine(const std::string& line, HANDLE file);
