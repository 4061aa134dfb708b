// Whole-file bytes for the INI tests; temp folders and writing come from the driver library.
#pragma once

#include <string>

#include "e2eDriver.h"

// The file's bytes; "<missing>" when it cannot be read, so that a comparison fails with
// a message instead of ending the test.
inline std::string ReadBytes(const std::string& path) { return e2e::readFileOr(path, "<missing>"); }
