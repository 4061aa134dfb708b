// Writes and reads menus of 10, 1,000 and 10,000 items and prints the throughput.
//   menucode_bench [COUNT ...]      other menu sizes
#include "jsUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>

int main(int argc, char** argv)
{
    using clock = std::chrono::steady_clock;
    std::vector<int> counts = {10, 1000, 10000};
    if (argc > 1)
        counts.clear();
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    for (int count : counts) {
        std::vector<TMenuItem> items;
        for (int i = 1; i <= count; ++i)
            items.push_back({"Item" + std::to_string(i) + " Caption \"\xe9\"", "http://www.example.com/page" +
                                                                                     std::to_string(i) + ".htm"});
        int rounds = count >= 10000 ? 5 : (count >= 1000 ? 50 : 5000);
        std::string code;
        auto t0 = clock::now();
        for (int r = 0; r < rounds; ++r)
            code = buildMenuCode(items);
        auto t1 = clock::now();
        size_t read = 0;
        for (int r = 0; r < rounds; ++r)
            read += readMenuCode(code).size();
        auto t2 = clock::now();
        double write = std::chrono::duration<double>(t1 - t0).count() / rounds;
        double parse = std::chrono::duration<double>(t2 - t1).count() / rounds;
        double mb = code.size() / 1e6;
        std::printf("%6d items, %9zu bytes: write %8.3f ms (%6.1f MB/s), read %8.3f ms (%6.1f MB/s)%s\n", count,
                    code.size(), write * 1e3, mb / write, parse * 1e3, mb / parse,
                    read == static_cast<size_t>(count) * rounds ? "" : "  WRONG ITEM COUNT");
    }
    return 0;
}
