// The tool's writing commands: create, add, import (one atomic change, refused whole) and
// the structural check.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "catalogue/records.h"
#include "dergi/commands.h"
#include "jet/format.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

Outcome dergiRun(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = dergi::runCommand(args, out, err);
    return {status, out.str(), err.str()};
}

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(WriteCommands, CreateAddImportAndExport) {
    testsupport::TempDir dir;
    const std::string file = (dir / "Sayı 9.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    EXPECT_EQ(dergiRun({"create", file}).status, 1);  // never over an existing file
    ASSERT_EQ(dergiRun({"add", file, "Ağ İzleyici", "açıklama"}).status, 0);
    writeText(dir / "in.csv", "progad,aciklama\r\n\"Virgül, ve \"\"tırnak\"\"\",x\r\nÇok,\"iki\nsatır\"\r\n");
    Outcome imported = dergiRun({"import", file, (dir / "in.csv").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "2 records imported\n");
    EXPECT_EQ(dergiRun({"export", file, "tbldata"}).out,
              "progad,aciklama\r\nAğ İzleyici,açıklama\r\n\"Virgül, ve \"\"tırnak\"\"\",x\r\nÇok,\"iki\nsatır\"\r\n");
    EXPECT_EQ(dergiRun({"check", file}).status, 0);
}

TEST(WriteCommands, ABadRowRefusesTheWholeImportNamingItsLine) {
    testsupport::TempDir dir;
    const std::string file = (dir / "1.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    const auto before = testsupport::readFile(file);
    struct Case {
        const char* csv;
        const char* line;
    } cases[] = {
        {"progad,aciklama\na,b\nc\n", "line 3"},
        {"progad,aciklama\na,b\nc,d,e\n", "line 3"},
        {"progad,aciklama\n,b\n", "line 2"},
        {"progad,aciklama\na,\"b\n\nc\n", "line 2"},  // the quote never closes
    };
    for (const auto& c : cases) {
        writeText(dir / "bad.csv", c.csv);
        Outcome r = dergiRun({"import", file, (dir / "bad.csv").string()});
        EXPECT_EQ(r.status, 1) << c.csv;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    }
    writeText(dir / "long.csv", "progad,aciklama\nfine,ok\n" + std::string(256, 'x') + ",y\n");
    Outcome r = dergiRun({"import", file, (dir / "long.csv").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::readFile(file), before);
}

TEST(WriteCommands, CheckFindsDamage) {
    testsupport::TempDir dir;
    const fs::path file = dir / "2.mdb";
    catalogue::createIssueDatabase(file);
    catalogue::IssueDatabase(file).add({u"A", u"B"});
    auto bytes = testsupport::readFile(file);
    // The user table's definition (page 19) claims five rows instead of one.
    bytes[19 * jet::format::kPageSize + jet::format::kTdefRowCountOffset] = 5;
    testsupport::writeFile(file, bytes);
    Outcome r = dergiRun({"check", file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("counts 5 rows"), std::string::npos) << r.out;
    // Mended, the file checks clean again.
    bytes[19 * jet::format::kPageSize + jet::format::kTdefRowCountOffset] = 1;
    testsupport::writeFile(file, bytes);
    ASSERT_EQ(dergiRun({"check", file.string()}).status, 0);
}

}  // namespace
