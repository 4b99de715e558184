// Loads a catalogue with the engine alone and nothing else in the process, so that its peak
// memory can be measured from outside (run.sh runs it under /usr/bin/time -v).
//
// Usage: catalogue_load DIR [--only=dergi|scan] [--passes=N] [--table=NAME] [--column=NAME]
//   --only=dergi  the DAO path (default); --only=scan  the table-scan path
// Prints rows, characters and the milliseconds of each pass.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "catalogue_work.h"

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(
            stderr,
            "usage: %s DIR [--only=dergi|scan] [--passes=N] [--table=NAME] [--column=NAME]\n",
            argv[0]);
        return 2;
    }
    std::string only = "dergi";
    int passes = 1;
    bench::Catalogue c;
    std::string table = "tbldata", column = "progad";
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--only=", 0) == 0)
            only = a.substr(7);
        else if (a.rfind("--passes=", 0) == 0)
            passes = std::atoi(a.c_str() + 9);
        else if (a.rfind("--table=", 0) == 0)
            table = a.substr(8);
        else if (a.rfind("--column=", 0) == 0)
            column = a.substr(9);
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if ((only != "dergi" && only != "scan") || passes < 1) {
        std::fprintf(stderr, "--only takes dergi or scan, --passes a count of at least 1\n");
        return 2;
    }
    try {
        c.files = bench::catalogueFiles(argv[1]);
        c.table = bench::widen(table);
        c.column = bench::widen(column);
        for (int p = 0; p < passes; ++p) {
            auto start = std::chrono::steady_clock::now();
            bench::Loaded l = only == "dergi" ? bench::loadWithDao(c) : bench::loadWithScan(c);
            std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
            std::printf("%s: %zu files, %zu rows, %zu characters, %.2f ms\n", only.c_str(),
                        c.files.size(), l.rows, l.units, ms.count());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalogue_load: %s\n", e.what());
        return 1;
    }
    return 0;
}
