// A table as the independent readers read it, for the interop tests: the column names, then one
// line of values per row (null as "<null>", numbers as JSON writes them).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace testsupport {

// mdbtools, mdb-reader and the dump script in ../shared are all at hand.
bool haveReaders();

using Lines = std::vector<std::vector<std::string>>;

// mdb-reader's reading of `table` (an empty list where it cannot read the file).
Lines mdbReaderTable(const std::filesystem::path& file, const std::string& table);
// mdb-export's CSV of `table`: a header, fields in double quotes with quotes doubled.
Lines mdbExportTable(const std::filesystem::path& file, const std::string& table);

}  // namespace testsupport

// Skips the test where the independent readers are not at hand (never on Windows).
#ifdef _WIN32
#define REQUIRE_READERS() GTEST_SKIP() << testsupport::kNoReadersOnWindows
#else
#define REQUIRE_READERS()                                                                        \
    do {                                                                                         \
        if (!testsupport::haveReaders())                                                         \
            GTEST_SKIP() << "mdbtools or mdb-reader (scripts/setup.sh installs them) not found"; \
    } while (0)
#endif
