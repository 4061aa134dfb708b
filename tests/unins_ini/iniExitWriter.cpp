// Writes one INI text through the cache and ends without flushing it: the cache's own
// end must write the file back. Arguments: file, section, key, value.
#include "cvRegIni.h"

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    return WriteIniText(argv[1], argv[2], argv[3], argv[4]) ? 0 : 1;
}
