// Every Jet 4 file of the corpus is dumped exactly as the independent reader mdb-reader
// dumped it: the same tables in the same order and kinds, the same columns, every value of
// every table it could read, row by row. Files of other formats are refused, saying which.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dergi/commands.h"
#include "testsupport/testsupport.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The parser throws on a missing or broken file, so a lost expectation fails the test instead of
// comparing as empty.
json loadJson(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

struct Dumped {
    int status;
    std::string out;
    std::string err;
};

Dumped runDergi(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = dergi::runCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// The folder is read without its subfolders, so the expectations under "expected" are never taken
// for databases. The order in which a directory is read isn't defined; sorting makes the runs and
// their messages repeatable.
std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(testsupport::corpusDir()))
        if (e.is_regular_file() &&
            (e.path().extension() == ".mdb" || e.path().extension() == ".accdb"))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// What each file that must be refused says about itself.
const std::map<std::string, std::string> kRefused = {
    {"jackcess-testV1997.mdb", "Jet 3"},
    {"jackcess-compIndexTestV1997.mdb", "Jet 3"},
    {"ucanaccess-charsetGBK.mdb", "Jet 3"},
    {"jackcess-testV2007.accdb", "ACE"},
    {"mdbreader-V2010_with-password.accdb", "ACE"},
    {"mdbreader-V2000_with-password.mdb", "password"},
    {"ucanaccess-password.mdb", "password"},
};

// The expected values are JSON files made beforehand, one for each database, so mdb-reader itself
// isn't run here. The files that must be refused are skipped and have a test of their own.
TEST(Corpus, EveryJet4FileDumpsAsMdbReaderReadsIt) {
    REQUIRE_CORPUS();
    int compared = 0;
    for (const fs::path& file : corpusFiles()) {
        const std::string name = file.filename().string();
        if (kRefused.count(name)) continue;
        SCOPED_TRACE(name);
        Dumped d = runDergi({"dump", file.string()});
        ASSERT_EQ(d.status, 0) << d.err;
        json got = json::parse(d.out);
        // The expectation is named after the whole file name: "ucanaccess-linked.mdb" has
        // "ucanaccess-linked.mdb.mdbreader.json".
        json want = loadJson(testsupport::corpusDir() / "expected" / (name + ".mdbreader.json"));
        EXPECT_EQ(got["creationDate"], want["creationDate"]);
        // This has to be an ASSERT, because the loop reads both table lists by the same index.
        ASSERT_EQ(got["tables"].size(), want["tables"].size());
        for (std::size_t t = 0; t < want["tables"].size(); ++t) {
            const json& w = want["tables"][t];
            const json& g = got["tables"][t];
            SCOPED_TRACE(w["name"].get<std::string>());
            EXPECT_EQ(g["name"], w["name"]);
            EXPECT_EQ(g["kind"], w["kind"]);
            // Where the expectation holds an error there are no rows to compare, so only the name
            // and the kind are checked.
            if (w.contains("error")) {
                // mdb-reader could not read this table (linked, or a type it lacks); linked
                // tables must give our own error too.
                if (w["kind"] == "linked") {
                    EXPECT_TRUE(g.contains("error"));
                }
                continue;
            }
            ASSERT_FALSE(g.contains("error")) << g["error"];
            EXPECT_EQ(g["rowCount"], w["rowCount"]);
            EXPECT_EQ(g["columns"], w["columns"]);
            ASSERT_EQ(g["rows"].size(), w["rows"].size());
            // Comparing row by row stops at the first difference and names its row, where
            // comparing the whole arrays would print both tables.
            for (std::size_t r = 0; r < w["rows"].size(); ++r)
                ASSERT_EQ(g["rows"][r], w["rows"][r]) << "row " << r;
        }
        ++compared;
    }
    // The exact number keeps a corpus with files missing from passing after few or no comparisons.
    // It has to be changed when a readable file is added or removed.
    EXPECT_EQ(compared, 23);
}

TEST(Corpus, OtherFormatsAreRefusedSayingWhichKind) {
    REQUIRE_CORPUS();
    for (const auto& [name, kind] : kRefused) {
        SCOPED_TRACE(name);
        // Both commands must refuse the file the same way: nothing on standard output and a single
        // line on standard error with the file's name and its kind.
        for (const char* cmd : {"dump", "tables"}) {
            Dumped d = runDergi({cmd, (testsupport::corpusDir() / name).string()});
            EXPECT_EQ(d.status, 1);
            EXPECT_TRUE(d.out.empty());
            EXPECT_NE(d.err.find(kind), std::string::npos) << d.err;
            EXPECT_NE(d.err.find(name), std::string::npos) << d.err;
            EXPECT_EQ(std::count(d.err.begin(), d.err.end(), '\n'), 1) << d.err;
        }
    }
}

// The linked file is used because it holds tables of more than one kind. Both lists are sorted
// before they are compared, as their orders differ by design.
TEST(Corpus, TablesListsUserTablesAndAllAddsTheRest) {
    REQUIRE_CORPUS();
    const fs::path file = testsupport::corpusFile("ucanaccess-linked.mdb");
    json want =
        loadJson(testsupport::corpusDir() / "expected" / "ucanaccess-linked.mdb.mdbreader.json");
    std::string users, all;
    for (const json& t : want["tables"]) {
        all += t["name"].get<std::string>() + "\n";
    }
    Dumped plain = runDergi({"tables", file.string()});
    Dumped every = runDergi({"tables", "--all", file.string()});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(every.status, 0);
    // --all lists what mdb-reader lists (in catalog order rather than grouped by kind).
    std::vector<std::string> a, b;
    std::istringstream sa(all), sb(every.out);
    for (std::string l; std::getline(sa, l);) a.push_back(l);
    for (std::string l; std::getline(sb, l);) b.push_back(l);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // A table must appear in the plain listing exactly when its kind is "user", so both a missing
    // user table and an extra one of another kind fail. The line break after the name keeps the
    // beginning of a longer name from matching.
    for (const json& t : want["tables"])
        EXPECT_EQ(plain.out.find(t["name"].get<std::string>() + "\n") != std::string::npos,
                  t["kind"] == "user")
            << t["name"];
}

TEST(Corpus, LinkedTableGivesALinkedTableError) {
    REQUIRE_CORPUS();
    const fs::path file = testsupport::corpusFile("ucanaccess-linked.mdb");
    json want =
        loadJson(testsupport::corpusDir() / "expected" / "ucanaccess-linked.mdb.mdbreader.json");
    for (const json& t : want["tables"]) {
        // Only the linked tables are exported. Their rows lie in another database, so the command
        // has to say so and exit 1.
        if (t["kind"] != "linked") continue;
        Dumped d = runDergi({"export", file.string(), t["name"].get<std::string>()});
        EXPECT_EQ(d.status, 1);
        EXPECT_NE(d.err.find("linked table"), std::string::npos) << d.err;
    }
}

TEST(Corpus, ExportWritesCsvWithHeaderAndQuoting) {
    REQUIRE_CORPUS();
    Dumped d = runDergi(
        {"export", testsupport::corpusFile("autocomplete-veritabani.mdb").string(), "isimler"});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(
        d.out.rfind("ID,AdSoyad\r\n1,Alper Dereli\r\n2,Yılmaz Özdil\r\n3,Ayşe Şule Bilgiç\r\n", 0),
        0u)
        << d.out;
    // The 18 line ends are those of the header and 17 records.
    EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 18);
}

// A file that can't be opened gives 1 and is named in the message; no command, an unknown one or
// too few arguments give 2.
TEST(Commands, MissingFileAndUsageErrors) {
    Dumped missing = runDergi({"dump", "/nonexistent/x.mdb"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/x.mdb"), std::string::npos);
    EXPECT_EQ(runDergi({}).status, 2);
    EXPECT_EQ(runDergi({"frobnicate", "x"}).status, 2);
    EXPECT_EQ(runDergi({"export", "x.mdb"}).status, 2);
}

}  // namespace
