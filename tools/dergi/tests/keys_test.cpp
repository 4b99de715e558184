// Names of any script through the tool's writes on indexed issues in Access's shapes (the
// corpus's issue-shapes, and a Jackcess-made issue whose progad sorts by Access 2010's General
// order): add, import, change and delete, then Jackcess looks every row up through the index,
// mdbtools and mdb-reader count the rows and the tool's check passes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dergi/tests/dergirun.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;

using dergitest::dergiRun;
using dergitest::Outcome;

// Counts the lines of the tool's CSV export, so it relies on a header line and on each row taking
// exactly one line. An export of 11 lines means 10 rows.
std::size_t rowsOf(const fs::path& file) {
    const std::string csv = dergiRun({"export", file.string(), "tbldata"}).out;
    std::size_t lines = 0;
    for (char c : csv) lines += c == '\n';
    return lines - 1;  // the header
}

TEST(ToolKeys, NamesOfAnyScriptInIndexedIssues) {
    if (testsupport::jackcessClassPath().empty()) GTEST_SKIP() << testsupport::kNoJackcess;
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    std::vector<fs::path> files;
    for (const char* shape : {"issue-index-progad", "issue-unique-progad", "issue-two-indexes"}) {
        files.push_back(testsupport::copyInto(
            testsupport::corpusFile(std::string("issue-shapes/") + shape + ".mdb"), dir.path()));
        // The tool changes these copies in place, so the owner needs write permission even if the
        // corpus files are read-only. Adding the bit leaves the other permissions as they were.
        fs::permissions(files.back(), fs::perms::owner_write, fs::perm_options::add);
    }
    files.push_back(dir / "general.mdb");
    // Fatal on failure, because the loop below needs this file as much as the copied ones.
    ASSERT_EQ(testsupport::runJackcess(
                  fs::path(DERGI_SOURCE_DIR) / "shared" / "jet" / "tests" / "JackShapes.java",
                  {"issue", files.back().string(), "general"}),
              0);
    const fs::path csv = dir / "in.csv";
    // The temporary stream closes at the end of the statement, so the CSV is complete before any
    // import reads it. Binary mode keeps the line ends as written.
    std::ofstream(csv, std::ios::binary)
        << "progad,aciklama\n\xD0\x96ivago,Roman\n\xC3\x86r\xC3\xB8-\xC3\x9F,Ada\n"
           "\xE3\x81\x81\xE3\x81\x8C\xE3\x82\xAB,Kana\nna\xC3\xAFve caf\xC3\xA9,\xE2\x82\xAC 5\n";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::size_t before = rowsOf(file);
        // Some literals are split because a hex escape swallows every hex digit after it: without
        // the break, the "e" after \x9F would become part of the escape.
        for (const char* name :
             {"Caf\xC3\xA9",
              "Stra\xC3\x9F"
              "e Atlas\xC4\xB1",
              "\xC3\x91"
              "and\xC3\xBA",
              "\xCE\xA9mega \xE2\x82\xAC", "\xE6\xBC\xA2\xE5\xAD\x97 \xEA\xB0\x80"}) {
            Outcome added = dergiRun({"add", file.string(), name, "A\xC3\xA7\xC4\xB1klama"});
            EXPECT_EQ(added.status, 0) << name << ": " << added.err;
        }
        Outcome imported = dergiRun({"import", file.string(), csv.string()});
        EXPECT_EQ(imported.status, 0) << imported.err;
        // Renames a row added by the loop above and gives it a new description, so the index entry
        // has to move while the row count stays the same.
        Outcome changed = dergiRun({"change", file.string(), "Caf\xC3\xA9", "Caf\xC3\xA9 Bar",
                                    "Yeni a\xC3\xA7\xC4\xB1klama"});
        EXPECT_EQ(changed.status, 0) << changed.err;
        Outcome deleted = dergiRun({"delete", file.string(),
                                    "\xC3\x91"
                                    "and\xC3\xBA"});
        EXPECT_EQ(deleted.status, 0) << deleted.err;
        // Five names added, four rows imported, one deleted; the rename adds nothing. A file that
        // began with 10 rows must end with 18.
        const std::size_t rows = before + 5 + 4 - 1;
        EXPECT_EQ(rowsOf(file), rows);

        std::string out;
        EXPECT_EQ(testsupport::runJackcess(
                      testsupport::sharedDir() / "tools" / "jackcess" / "JackIndex.java",
                      {file.string(), "tbldata"}, &out),
                  0)
            << out;
        Outcome check = dergiRun({"check", file.string()});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        if (testsupport::haveMdbTools()) {
            std::string count;
            testsupport::runCommand(
                "mdb-count " + testsupport::shellQuote(file.string()) + " tbldata", &count);
            // The newline is part of the expected text because the command's whole output is
            // compared.
            EXPECT_EQ(count, std::to_string(rows) + "\n");
        }
        const std::string json = testsupport::mdbReaderDump(file);
        if (!json.empty()) {
            // The comma closes the number, so an expected 18 does not match a count of 180. An
            // empty dump skips this check.
            EXPECT_NE(json.find("\"rowCount\": " + std::to_string(rows) + ","), std::string::npos);
        }
    }
}

}  // namespace
