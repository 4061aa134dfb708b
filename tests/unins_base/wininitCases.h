// Cases of the "wininit.ini" rewrite: old content (or none) and the new content expected
// when `entry` is added, for the tests of both Windows families.
#pragma once

#include <string>
#include <vector>

struct WininitCase {
    const char* what;
    bool hasOld;
    std::string old;
    std::string expected;
};

std::vector<WininitCase> wininitCases(const std::string& entry);
