// The tool's writing commands: create, add, import (one atomic change, refused whole) and
// the structural check. Input is refused, not mangled: import and add refuse what they could
// store only as something else, naming the line, and write nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "catalogue/records.h"
#include "dergi/commands.h"
#include "dergi/tests/dergirun.h"
#include "jet/tests/support/layout.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;

using dergitest::dergiRun;
using dergitest::Outcome;

// Binary mode keeps LF and CR LF in the test strings as they are on every platform. The temporary
// stream closes at the end of the statement, so the file is complete before a command reads it.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(WriteCommands, CreateAddImportAndExport) {
    testsupport::TempDir dir;
    const std::string file = (dir / "Sayı 9.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    EXPECT_EQ(dergiRun({"create", file}).status, 1);  // never over an existing file
    ASSERT_EQ(dergiRun({"add", file, "Ağ İzleyici", "açıklama"}).status, 0);
    writeText(dir / "in.csv",
              "progad,aciklama\r\n\"Virgül, ve \"\"tırnak\"\"\",x\r\nÇok,\"iki\nsatır\"\r\n");
    Outcome imported = dergiRun({"import", file, (dir / "in.csv").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "2 records imported\n");
    writeText(dir / "one.csv", "progad,aciklama\nTek,bir\n");
    imported = dergiRun({"import", file, (dir / "one.csv").string()});
    EXPECT_EQ(imported.out, "1 record imported\n");
    EXPECT_EQ(dergiRun({"export", file, "tbldata"}).out,
              "progad,aciklama\r\nAğ İzleyici,açıklama\r\n\"Virgül, ve "
              "\"\"tırnak\"\"\",x\r\nÇok,\"iki\nsatır\"\r\nTek,bir\r\n");
    EXPECT_EQ(dergiRun({"check", file}).status, 0);
}

TEST(WriteCommands, ABadRowRefusesTheWholeImportNamingItsLine) {
    testsupport::TempDir dir;
    const std::string file = (dir / "1.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    // The bytes of the empty database. The loop and the long row below all work on this one file,
    // so the single comparison at the end covers every refusal.
    const auto before = testsupport::readFile(file);
    struct Case {
        const char* csv;
        const char* line;
    } cases[] = {
        {"progad,aciklama\na,b\nc\n", "line 3"},
        {"progad,aciklama\na,b\nc,d,e\n", "line 3"},
        {"progad,aciklama\n,b\n", "line 2"},
        {"progad,aciklama\na,\"b\n\nc\n", "line 2"},  // the quote never closes
        {"progad,aciklama\na,b\nc,\"d\n", "line 3"},  // the same after a good row
    };
    for (const auto& c : cases) {
        writeText(dir / "bad.csv", c.csv);
        Outcome r = dergiRun({"import", file, (dir / "bad.csv").string()});
        EXPECT_EQ(r.status, 1) << c.csv;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        // Equal first and last positions mean that the message does not give a second place. They
        // are equal as well when ": line " is absent (both npos), so the check above is the one
        // that demands the line.
        EXPECT_EQ(r.err.find(": line "), r.err.rfind(": line ")) << r.err;  // one place only
    }
    // A good row stands ahead of the name of 256 letters; it must not be stored either.
    writeText(dir / "long.csv", "progad,aciklama\nfine,ok\n" + std::string(256, 'x') + ",y\n");
    Outcome r = dergiRun({"import", file, (dir / "long.csv").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::readFile(file), before);
}

TEST(WriteCommands, CheckFindsDamageAndNotesJetsHabits) {
    testsupport::TempDir dir;
    const fs::path file = dir / "2.mdb";
    catalogue::createIssueDatabase(file);
    catalogue::IssueDatabase(file).add({u"A", u"B"});
    const auto original = testsupport::readFile(file);
    auto bytes = original;
    // The user table's definition (page 19) claims five rows instead of one: Jet leaves
    // counts stale, so in a file Jet made (without this engine's change mark on page 0) this
    // is a note, and the file checks sound.
    bytes[19 * jet::format::kPageSize + jet::format::kTdefRowCountOffset] = 5;
    std::fill_n(bytes.begin() + std::ptrdiff_t(jet::kChangeMarkOffset), 32, 0);
    testsupport::writeFile(file, bytes);
    Outcome r = dergiRun({"check", "--verbose", file.string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("note: table tbldata: the definition counts 5 rows"), std::string::npos)
        << r.out;
    // Without --verbose, a sound file gets one line, also with Jet's habits in it.
    r = dergiRun({"check", file.string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, file.string() + ": no problems found\n");
    EXPECT_EQ(r.err, "");
    // A data page of tbldata whose free-space count is out of step with its rows is damage.
    bytes = original;
    std::uint32_t page = 0;
    for (std::uint32_t p = 2; p * jet::format::kPageSize < bytes.size() && !page; ++p)
        if (bytes[p * jet::format::kPageSize] == jet::format::kPageData &&
            bytes[p * jet::format::kPageSize + jet::format::kDataOwnerOffset] == 19)
            page = p;
    ASSERT_NE(page, 0u);
    bytes[page * jet::format::kPageSize + jet::format::kDataFreeSpaceOffset] ^= 0x10;
    testsupport::writeFile(file, bytes);
    r = dergiRun({"check", file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("problem: table tbldata data page"), std::string::npos) << r.out;
    // Mended, the file checks clean again.
    testsupport::writeFile(file, original);
    ASSERT_EQ(dergiRun({"check", file.string()}).status, 0);
}

// ---- Input refused, not mangled ----------------------------------------------------------

const std::string kHeader = "progad,aciklama\n";

struct BadInput {
    const char* what;
    std::string row;  // the second line of the file
};

// Apart from the case named in the add test, each row breaks a rule for the field itself and not
// for CSV, so both commands must refuse it. In the overlong forms C0 AF and E0 80 AF both stand
// for "/" (2F), which has a one-byte form.
const BadInput kBad[] = {
    {"invalid UTF-8", "ad\xFF,x\n"},
    {"a cut-short character", "ad\xC3,x\n"},
    {"an overlong form", "ad\xC0\xAF,x\n"},
    {"an overlong three-byte form", "ad\xE0\x80\xAF,x\n"},
    {"a lone surrogate", "ad\xED\xA0\x80,x\n"},
    {"past U+10FFFF", "ad\xF4\x90\x80\x80,x\n"},
    {"a NUL byte", std::string("na\0me,x\n", 8)},
    {"a control character", "ad\x01,x\n"},
    {"DEL", "ad\x7F,x\n"},
    {"a C1 control", "ad\xC2\x85,x\n"},
    {"a line break in the name", "\"iki\nsatır\",x\n"},
    {"text after the closing quote", "\"ab\"c,x\n"},
    {"an empty name", ",x\n"},
    {"an empty description", "ad,\n"},
    {"256 characters", std::string(256, 'a') + ",x\n"},
    {"256 Turkish letters", "ad," +
                                [] {
                                    std::string s;
                                    // This letter takes two bytes in UTF-8, so the field has 512
                                    // bytes. Together with the 255 letters (510 bytes) that add
                                    // accepts below, it shows that the limit counts letters, not
                                    // bytes.
                                    for (int i = 0; i < 256; ++i) s += "ş";
                                    return s;
                                }() +
                                "\n"},
};

TEST(Input, ImportRefusesBadFieldsNamingTheLineAndWritesNothing) {
    testsupport::TempDir dir;
    const std::string file = (dir / "1.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    const auto before = testsupport::readFile(file);
    for (const BadInput& bad : kBad) {
        SCOPED_TRACE(bad.what);
        writeText(dir / "bad.csv", kHeader + "good,row\n" + bad.row);
        Outcome r = dergiRun({"import", file, (dir / "bad.csv").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
        // Compared inside the loop, so that the trace names the row that got written.
        EXPECT_EQ(testsupport::readFile(file), before);
    }
}

TEST(Input, AddRefusesWhatImportRefuses) {
    testsupport::TempDir dir;
    const std::string file = (dir / "1.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    const auto before = testsupport::readFile(file);
    for (const BadInput& bad : kBad) {
        if (std::string(bad.what) == "text after the closing quote") continue;  // CSV only
        SCOPED_TRACE(bad.what);
        // The row's two fields, unquoted, as arguments.
        std::string row = bad.row.substr(0, bad.row.size() - 1);
        if (row.front() == '"')
            row = row.substr(1, row.find('"', 1) - 1) + row.substr(row.find('"', 1) + 1);
        const std::size_t comma = row.rfind(',');
        Outcome r = dergiRun({"add", file, row.substr(0, comma), row.substr(comma + 1)});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(testsupport::readFile(file), before);
    }
    // What is fine stays fine: tabs, line breaks in the description, 255 letters.
    std::string turkish;
    for (int i = 0; i < 255; ++i) turkish += "ğ";
    EXPECT_EQ(dergiRun({"add", file, "Ad\tsekmeli", "iki\r\nsatır"}).status, 0);
    EXPECT_EQ(dergiRun({"add", file, turkish, turkish}).status, 0);
    EXPECT_EQ(catalogue::IssueDatabase(file).records().names().size(), 2u);
}

TEST(Input, TheHeaderNamesTheColumnsInEitherOrder) {
    testsupport::TempDir dir;
    const std::string file = (dir / "1.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    for (const char* header :
         {"name,description\n", "progad\n", "progad,aciklama,extra\n", "progad,progad\n"}) {
        writeText(dir / "h.csv", std::string(header) + "a,b\n");
        Outcome r = dergiRun({"import", file, (dir / "h.csv").string()});
        EXPECT_EQ(r.status, 1) << header;
        EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
    }
    // The values must follow the header's names and not their position.
    writeText(dir / "swapped.csv", "aciklama,progad\r\nthe description,Name\r\n");
    ASSERT_EQ(dergiRun({"import", file, (dir / "swapped.csv").string()}).status, 0);
    auto found = catalogue::IssueDatabase(file).findByName(u"Name");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->aciklama, u"the description");
}

TEST(Input, AnEndlessInputIsRefusedAtOnceWithBoundedMemory) {
    testsupport::TempDir dir;
    const std::string file = (dir / "1.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    // /dev/zero never ends: its first byte is refused. An endless field of letters is
    // refused once it is longer than a column holds.
    Outcome zero = dergiRun({"import", file, "/dev/zero"});
    EXPECT_EQ(zero.status, 1);
    EXPECT_NE(zero.err.find("line 1"), std::string::npos) << zero.err;
    // 1,048,576 letters with neither a comma nor a line end after them, so the field's length is
    // what has to stop the import.
    writeText(dir / "long.csv", kHeader + std::string(1 << 20, 'a'));
    Outcome longField = dergiRun({"import", file, (dir / "long.csv").string()});
    EXPECT_EQ(longField.status, 1);
    EXPECT_NE(longField.err.find("line 2"), std::string::npos) << longField.err;
}

}  // namespace

namespace {

// A journal's name and an interrupted change, as the tool shows them: a line on standard
// error for a journal set aside, a refusal and a problem for a change that cannot be undone,
// and accept to write such a file again.
TEST(WriteCommands, JournalsSetAsideAndInterruptedChanges) {
    testsupport::TempDir dir;
    const std::string z = (dir / "z.mdb").string(), y = (dir / "y.mdb").string();
    ASSERT_EQ(dergiRun({"create", z}).status, 0);
    ASSERT_EQ(dergiRun({"create", y}).status, 0);
    ASSERT_EQ(dergiRun({"add", z, "Zeta", "z"}).status, 0);
    Outcome refused = dergiRun({"create", y + "-journal"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("-journal"), std::string::npos) << refused.err;

    // A database someone named z.mdb-journal: an export of z.mdb keeps it, set aside, and says so.
    fs::copy_file(y, z + "-journal");
    const auto kept = testsupport::readFile(z + "-journal");
    Outcome exported = dergiRun({"export", z, "tbldata"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("Zeta"), std::string::npos);
    EXPECT_NE(exported.err.find("dergi: warning: "), std::string::npos) << exported.err;
    EXPECT_NE(exported.err.find("set aside"), std::string::npos) << exported.err;
    EXPECT_FALSE(fs::exists(z + "-journal"));
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().find("z.mdb-journal-set-aside-") == 0) {
            ++aside;
            EXPECT_EQ(testsupport::readFile(e.path()), kept);
        }
    EXPECT_EQ(aside, 1);

    // z marked as in the middle of a change whose journal is gone.
    auto bytes = testsupport::readFile(z);
    const jet::ChangeMark mark = jet::readChangeMark(bytes.data());
    jet::putChangeMark(bytes.data(), true, mark.id);
    testsupport::writeFile(z, bytes);
    Outcome check = dergiRun({"check", z});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("interrupted"), std::string::npos) << check.out;
    Outcome add = dergiRun({"add", z, "Eta", "e"});
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.err.find("unfinished change"), std::string::npos) << add.err;
    EXPECT_EQ(testsupport::readFile(z), bytes);
    EXPECT_EQ(dergiRun({"accept", z}).status, 0);
    EXPECT_EQ(dergiRun({"add", z, "Eta", "e"}).status, 0);
    EXPECT_EQ(dergiRun({"check", z}).status, 0);
}

}  // namespace
