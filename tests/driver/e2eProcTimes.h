// Processor time of another program under Wine. Wine's GetProcessTimes answers with the
// caller's own times for any other process, so the time is read where the system keeps
// it: the Linux process that runs the program, through drive Z: (Z:\proc\PID\stat).
#pragma once

#include <string>

namespace e2e {

// The Linux process id of the Wine process that runs `programPath` (a Windows path): the
// process whose command line starts with that path, letter case ignored. Waits up to
// `timeoutMs` for it; throws when none appears, or when several run that program (give
// the program a path of its own, a copy in a temp folder, so that it is found for sure).
int wineProcessOf(const std::string& programPath, unsigned timeoutMs = 10000);
// User plus system processor time that the Linux process has used so far, all its
// threads together, in seconds (ticks of 10 ms); throws when it cannot be read.
double linuxProcessSeconds(int linuxPid);

}  // namespace e2e
