// Jet's rules on an issue database whose program table is the parent of enforced
// relationships and whose further columns have defaults (made by Jackcess,
// testsupport/jackcess/RulesMaker.java), through the record model as the editor uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "catalogue/error.h"
#include "catalogue/failurereason.h"
#include "catalogue/records.h"
#include "jet/check.h"
#include "jet/convert.h"
#include "jet/database.h"
#include "jet/rows.h"
#include "testsupport/records.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using catalogue::ErrorCode;
using catalogue::IssueDatabase;
using catalogue::Record;

// The text of one column of every row of a table, in storage order ("" for NULL).
std::vector<std::u16string> texts(const fs::path& file, const std::u16string& table,
                                  const std::u16string& column) {
    // Opens the file afresh, so the rows come from what was written to disk; the tests let their
    // IssueDatabase go out of scope before they call this.
    jet::Database db(file, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(table);
    jet::RowReader reader(db, def);
    std::vector<std::u16string> out;
    while (reader.next()) out.push_back(reader.value(*def.findColumn(column)).text);
    return out;
}

// Googletest builds a new fixture for each test, so each one starts with its own folder and a
// newly made database, and changes in one test never reach another.
struct IssueRules : ::testing::Test {
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without Java reports
        // skipped tests, not failed ones.
        if (testsupport::jackcessClassPath().empty())
            GTEST_SKIP() << "Java or Jackcess (../shared/tools/jackcess) is missing";
        ASSERT_EQ(testsupport::runJackcess(testsupport::jackcessProgram("RulesMaker.java"),
                                           {"issue", file.string()}),
                  0);
    }
    // The record model's refusal: its code, the Turkish sentence the editor shows, and the
    // file unchanged.
    std::pair<ErrorCode, std::string> refused(const std::function<void(IssueDatabase&)>& f) {
        // Read before the database is opened, so a write made by merely opening it would count as
        // a change too.
        const auto before = testsupport::readFile(file);
        try {
            IssueDatabase db(file);
            // When this throws, db is destroyed before the handler runs, so the comparison there
            // sees the file as it is after closing.
            f(db);
        } catch (const catalogue::Error& e) {
            EXPECT_EQ(testsupport::readFile(file), before);
            // The system error is passed as 0 so that the sentence comes from the code, and the
            // error's subject supplies the table name quoted in it.
            return {e.code(), catalogue::failureReason(
                                  e.code(), 0, catalogue::FailureSubject::Record, e.subject())};
        }
        // Reached only when f returns normally. The NotFound below is a filler that also differs
        // from the Referenced the caller expects.
        ADD_FAILURE() << "the change was not refused";
        return {ErrorCode::NotFound, ""};
    }
    void oraclesAgree() {
        for (const char* t : {"tbldata", "surumler", "yorumlar"}) {
            std::string out;
            EXPECT_EQ(testsupport::runJackcess(
                          testsupport::sharedDir() / "tools" / "jackcess" / "JackIndex.java",
                          {file.string(), t}, &out),
                      0)
                << t << ": " << out;
        }
        if (testsupport::haveMdbTools()) {
            std::string csv;
            EXPECT_EQ(
                testsupport::runCommand(
                    "mdb-export " + testsupport::shellQuote(file.string()) + " surumler", &csv),
                0);
            // The export has one header line and one line per row: with all versions deleted, 0
            // rows give 1 newline.
            EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'),
                      std::ptrdiff_t(texts(file, u"surumler", u"progad").size() + 1));
        }
        const std::string dump = testsupport::mdbReaderDump(file);
        if (!dump.empty()) {
            EXPECT_NE(dump.find("\"surumler\""), std::string::npos);
        }
        jet::Database db(file, jet::Database::Access::ReadOnly);
        for (const std::string& p : jet::checkDatabase(db).problems) ADD_FAILURE() << p;
    }
    // Must stay declared before file, whose initialiser uses it; members are initialised in order
    // of declaration.
    testsupport::TempDir dir;
    fs::path file = dir / "kurallı.mdb";
};

TEST_F(IssueRules, ARenameCascadesIntoTheVersionsAndADeleteTakesThemAlong) {
    {
        IssueDatabase db(file);
        testsupport::changeRecord(db, u"Winamp", {u"Winamp 5", u"MP3 çalar"});
    }
    // Both Winamp versions follow the new name, while Nero's row keeps its own.
    EXPECT_EQ(texts(file, u"surumler", u"progad"),
              (std::vector<std::u16string>{u"Winamp 5", u"Winamp 5", u"Nero"}));
    {
        IssueDatabase db(file);
        testsupport::removeRecord(db, u"Nero");
        // The lower-case key finds the record stored as "Winamp 5", so the lookup ignores case.
        std::optional<catalogue::ShownRecord> shown = db.show(u"winamp 5");
        ASSERT_TRUE(shown);
        shown->remove();
    }
    // Deleting Nero took one version row and deleting Winamp 5 the other two, which leaves none of
    // the three.
    EXPECT_TRUE(texts(file, u"surumler", u"progad").empty());
    EXPECT_EQ(texts(file, u"tbldata", u"progad"),
              (std::vector<std::u16string>{u"Opera", u"7-Zip"}));
    oraclesAgree();
}

TEST_F(IssueRules, ARecordOtherTablesReferToIsNeitherDeletedNorRenamed) {
    // The two lambdas have different types, so each is wrapped in std::function to give the list a
    // single element type.
    for (auto action : {std::function<void(IssueDatabase&)>(
                            [](IssueDatabase& db) { testsupport::removeRecord(db, u"Opera"); }),
                        std::function<void(IssueDatabase&)>([](IssueDatabase& db) {
                            testsupport::changeRecord(db, u"Opera", {u"Opera 9", u"Tarayıcı"});
                        })}) {
        auto [code, sentence] = refused(action);
        EXPECT_EQ(code, ErrorCode::Referenced);
        EXPECT_NE(sentence.find("'yorumlar' tablosundaki"), std::string::npos) << sentence;
    }
    // Its description is no part of the relationship.
    {
        IssueDatabase db(file);
        testsupport::changeRecord(db, u"Opera", {u"Opera", u"Hızlı tarayıcı"});
    }
    oraclesAgree();
}

TEST_F(IssueRules, AnAddedRecordTakesTheDefaultsAndAGuid) {
    {
        IssueDatabase db(file);
        db.add({u"Gimp", u"Resim"});
        db.add({u"Inkscape", u"Çizim"});
    }
    jet::Database db(file, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(u"tbldata");
    jet::RowReader reader(db, def);
    std::vector<std::vector<std::uint8_t>> guids;
    int rows = 0;
    while (reader.next()) {
        // The count goes up before the test, so rows 1 to 4 are skipped and rows 5 and 6, the two
        // added above, are checked. This relies on added rows coming last in storage order.
        if (++rows <= 4) continue;  // Jackcess's own rows
        EXPECT_EQ(reader.value(*def.findColumn(u"adet")).integer, 7);
        EXPECT_FALSE(reader.value(*def.findColumn(u"eklendi")).isNull);
        guids.push_back(reader.value(*def.findColumn(u"kod")).bytes);
    }
    // Fatal on a mismatch, because the next lines index both elements.
    ASSERT_EQ(guids.size(), 2u);
    EXPECT_EQ(guids[0].size(), 16u);
    EXPECT_NE(guids[0], guids[1]);
    oraclesAgree();
}

}  // namespace
