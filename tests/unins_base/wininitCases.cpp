/*
 * Builds the rows for the rewrite of the INI file: each pairs an old content with the whole
 * content expected once the entry stands at the end of the first [Rename] section, before an empty
 * line or the next header. The expected texts also fix what happens to the rest: lines are trimmed
 * and end in CR LF, and a missing header is appended.
 */
#include "wininitCases.h"

std::vector<WininitCase> wininitCases(const std::string& entry)
{
    // The line end is added here, so callers pass the entry without one.
    const std::string e = entry + "\r\n";
    // The first two rows differ in the flag alone: a missing and an empty file give the same
    // result.
    return {
        {"no file", false, "", "[Rename]\r\n" + e},
        {"empty file", true, "", "[Rename]\r\n" + e},
        {"entries, empty line, other section", true, "[Rename]\r\nNUL=C:\\A\r\n\r\n[Other]\r\nk=v\r\n",
         "[Rename]\r\nNUL=C:\\A\r\n" + e + "\r\n[Other]\r\nk=v\r\n"},
        {"header as last line", true, "[Boot]\r\na=1\r\n[Rename]", "[Boot]\r\na=1\r\n[Rename]\r\n" + e},
        {"header as last line with its line end", true, "[Boot]\r\n[Rename]\r\n", "[Boot]\r\n[Rename]\r\n" + e},
        {"header directly after the entries", true, "[Rename]\r\nNUL=C:\\A\r\n[Other]\r\nk=v\r\n",
         "[Rename]\r\nNUL=C:\\A\r\n" + e + "[Other]\r\nk=v\r\n"},
        {"no header", true, "[Boot]\r\na=1\r\n", "[Boot]\r\na=1\r\n[Rename]\r\n" + e},
        {"lower-case header, trimmed lines", true, "[rename]\r\n  NUL=C:\\A \t\r\n   \r\n\t[x]\r\n",
         "[rename]\r\nNUL=C:\\A\r\n" + e + "\r\n[x]\r\n"},
        {"entries at the end of the file", true, "[Rename]\r\nNUL=C:\\A\r\n", "[Rename]\r\nNUL=C:\\A\r\n" + e},
        {"Ctrl-Z ends the file", true, "[Rename]\r\nNUL=C:\\A\r\n\x1Arest", "[Rename]\r\nNUL=C:\\A\r\n" + e},
        {"only the first section gets the entry", true, "[Rename]\r\nNUL=C:\\A\r\n\r\n[Rename]\r\nNUL=C:\\B\r\n",
         "[Rename]\r\nNUL=C:\\A\r\n" + e + "\r\n[Rename]\r\nNUL=C:\\B\r\n"},
        {"header then an empty line", true, "[Rename]\r\n\r\n[a]", "[Rename]\r\n" + e + "\r\n[a]\r\n"},
        {"CR without LF ends a line", true, "[Rename]\rNUL=C:\\A\r", "[Rename]\r\nNUL=C:\\A\r\n" + e},
    };
}
