// Registry access by path text and INI access by file name (unit cvRegIni).
// Both sides name their targets by text, do one thing per call and report failure
// by their results; none of them raises an error.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// ---- registry by path text ----
// (registry operations are declared here)

// ---- INI files by name ----
