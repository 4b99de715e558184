// Reads the search rule's table of cases (matching_cases.tsv) for the suites that run it: the
// rule's own and those of the searches built on it.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace text::testing {

struct MatchCase {
    int line = 0;
    bool prefix = false;  // else substring
    std::string needle, haystack;
    bool expected = false;
};

// Every case of the table; throws std::runtime_error for a file that cannot be read or a line
// that is no case.
inline std::vector<MatchCase> matchingCases(const char* path = DERGI_MATCHING_CASES) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::vector<MatchCase> cases;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f(1);
        for (char c : line) {
            if (c == '\t')
                f.emplace_back();
            else
                f.back() += c;
        }
        if (f.size() != 4 || (f[0] != "prefix" && f[0] != "substring") ||
            (f[3] != "1" && f[3] != "0"))
            throw std::runtime_error("line " + std::to_string(number) + " is no case: " + line);
        cases.push_back({number, f[0] == "prefix", f[1], f[2], f[3] == "1"});
    }
    return cases;
}

}  // namespace text::testing
