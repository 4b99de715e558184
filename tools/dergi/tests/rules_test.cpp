// The tool's writes under Jet's rules, on files Jackcess makes in Access's shapes
// (testsupport/jackcess/RulesMaker.java): add and import fill defaults and GUIDs and keep
// enforced relationships; check reports rows that refer to no parent record.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "dergi/commands.h"
#include "dergi/tests/dergirun.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;

using dergitest::dergiRun;
using dergitest::Outcome;

struct ToolRules : ::testing::Test {
    void SetUp() override {
        if (testsupport::jackcessClassPath().empty())
            GTEST_SKIP() << "Java or Jackcess (../shared/tools/jackcess) is missing";
    }
    fs::path make(const std::string& shape) {
        const fs::path file = dir / (shape + ".mdb");
        EXPECT_EQ(testsupport::runJackcess(testsupport::jackcessProgram("RulesMaker.java"),
                                           {shape, file.string()}),
                  0);
        return file;
    }
    void jackcessFindsEveryRow(const fs::path& file, const std::string& table) {
        std::string out;
        EXPECT_EQ(testsupport::runJackcess(
                      testsupport::sharedDir() / "tools" / "jackcess" / "JackIndex.java",
                      {file.string(), table}, &out),
                  0)
            << out;
    }
    testsupport::TempDir dir;
};

TEST_F(ToolRules, AddAndImportFillTheDefaultsOfTheColumnsTheyDoNotName) {
    const fs::path file = make("issue");
    ASSERT_EQ(dergiRun({"add", file.string(), "Gimp", "Resim"}).status, 0);
    std::ofstream(dir / "in.csv", std::ios::binary) << "progad,aciklama\nInkscape,Çizim\n";
    Outcome imported = dergiRun({"import", file.string(), (dir / "in.csv").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string csv = dergiRun({"export", file.string(), "tbldata"}).out;
    for (const char* line : {"\nGimp,Resim,7,", "\nInkscape,Çizim,7,"}) {
        const std::size_t at = csv.find(line);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << csv;
        const std::string rest = csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
        // A date and a GUID follow the default number, neither empty.
        EXPECT_EQ(rest.find(",,"), std::string::npos) << rest;
        std::string guid = rest.substr(rest.rfind(',') + 1);
        if (!guid.empty() && guid.back() == '\r') guid.pop_back();  // CSV lines end in CR LF
        EXPECT_EQ(guid.size(), 36u) << rest;
        EXPECT_EQ(std::count(guid.begin(), guid.end(), '-'), 4) << rest;
    }
    jackcessFindsEveryRow(file, "tbldata");
    EXPECT_EQ(dergiRun({"check", file.string()}).status, 0);
    // A name that is there already: the primary key takes each once.
    const auto before = testsupport::readFile(file);
    Outcome twice = dergiRun({"add", file.string(), "gimp", "again"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("duplicate key"), std::string::npos) << twice.err;
    EXPECT_EQ(testsupport::readFile(file), before);
}

// The program table is the parent of surumler (cascading updates and deletes) and of
// yorumlar (neither).
TEST_F(ToolRules, ChangeAndDeleteKeepTheRelationshipsOfTheProgramTable) {
    const fs::path file = make("issue");
    const auto before = testsupport::readFile(file);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"delete", file.string(), "Opera"},
          std::vector<std::string>{"change", file.string(), "Opera", "Opera 9", "Tarayıcı"}}) {
        Outcome refused = dergiRun(args);
        EXPECT_EQ(refused.status, 1) << args[0];
        EXPECT_NE(refused.err.find("record referenced"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("'yorumlar'"), std::string::npos) << refused.err;
        EXPECT_EQ(testsupport::readFile(file), before) << args[0];
    }
    ASSERT_EQ(dergiRun({"change", file.string(), "Winamp", "Winamp 5", "MP3 çalar"}).status, 0);
    ASSERT_EQ(dergiRun({"delete", file.string(), "Nero"}).status, 0);
    EXPECT_EQ(dergiRun({"export", file.string(), "surumler"}).out,
              "no,progad,surum\r\n1,Winamp 5,5.0\r\n2,Winamp 5,5.1\r\n");
    for (const char* t : {"tbldata", "surumler", "yorumlar"}) jackcessFindsEveryRow(file, t);
    EXPECT_EQ(dergiRun({"check", file.string()}).status, 0);
}

TEST_F(ToolRules, CheckReportsRowsThatReferToNoParentRecord) {
    const fs::path file = make("orphans");
    Outcome checked = dergiRun({"check", file.string()});
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find("problem: relationship 'dergiyazi': 2 rows of table yazi refer to "
                               "no record of table dergi"),
              std::string::npos)
        << checked.out;
    // The relationship that only documents its join has no orphans to report.
    EXPECT_EQ(checked.out.find("derginotlar"), std::string::npos) << checked.out;
    EXPECT_EQ(dergiRun({"check", make("rules").string()}).status, 0);
}

}  // namespace
