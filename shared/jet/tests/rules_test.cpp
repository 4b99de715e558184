// Jet's rules on values and relationships in every write, on files Jackcess makes in Access's
// shapes (testsupport/jackcess/RulesMaker.java): defaults, Required columns and indexes,
// primary keys, GUID AutoNumbers, and relationships that refuse, cascade or only document.
// Every changed file is read again by Jackcess (every index walked), mdbtools, mdb-reader
// and the checker.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/format.h"
#include "jet/rows.h"
#include "jet/tablerules.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/transaction.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using jet::ErrorCode;
using jet::Value;

#define REQUIRE_JACKCESS()                                                            \
    do {                                                                              \
        if (testsupport::jackcessClassPath().empty())                                 \
            GTEST_SKIP() << "Java or Jackcess (../shared/tools/jackcess) is missing"; \
    } while (0)

fs::path make(const testsupport::TempDir& dir, const std::string& shape) {
    const fs::path file = dir / (shape + ".mdb");
    EXPECT_EQ(testsupport::runJackcess(testsupport::jackcessProgram("RulesMaker.java"),
                                       {shape, file.string()}),
              0);
    return file;
}

Value text(std::u16string s) {
    Value v;
    v.isNull = false;
    v.text = std::move(s);
    return v;
}
Value number(std::int64_t n) {
    Value v;
    v.type = jet::format::kTypeLong;
    v.isNull = false;
    v.integer = n;
    return v;
}

// A row of `table` with the named values set and every other column NULL.
std::vector<Value> row(const jet::TableDef& def,
                       std::vector<std::pair<std::u16string, Value>> set) {
    std::vector<Value> values(def.columns.size());
    for (std::size_t i = 0; i < def.columns.size(); ++i) values[i].type = def.columns[i].type;
    for (auto& [name, v] : set)
        for (std::size_t i = 0; i < def.columns.size(); ++i)
            if (def.columns[i].name == name) {
                v.type = def.columns[i].type;
                values[i] = v;
            }
    return values;
}

void append(const fs::path& file, const std::u16string& table,
            std::vector<std::pair<std::u16string, Value>> set) {
    jet::Database db(file);
    std::vector<Value> values = row(db.tableDef(table), std::move(set));
    jet::appendRows(db, table, {values});
}

// Every row of a table, column by column, in storage order.
std::vector<std::vector<Value>> rows(const fs::path& file, const std::u16string& table) {
    jet::Database db(file, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(table);
    jet::RowReader reader(db, def);
    std::vector<std::vector<Value>> out;
    while (reader.next()) {
        out.emplace_back();
        for (const jet::ColumnDef& c : def.columns) out.back().push_back(reader.value(c));
    }
    return out;
}

std::size_t column(const fs::path& file, const std::u16string& table, const std::u16string& name) {
    jet::Database db(file, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(table);
    for (std::size_t i = 0; i < def.columns.size(); ++i)
        if (def.columns[i].name == name) return i;
    ADD_FAILURE() << "no column";
    return 0;
}

// The Long values of one column of a table, in storage order.
std::vector<std::int64_t> longs(const fs::path& file, const std::u16string& table,
                                const std::u16string& name) {
    const std::size_t c = column(file, table, name);
    std::vector<std::int64_t> out;
    for (const auto& r : rows(file, table)) out.push_back(r[c].isNull ? -1 : r[c].integer);
    return out;
}

// The other readers agree on the file: Jackcess walks every index of every named table and
// finds every row through each; mdbtools and mdb-reader read as many rows; the checker finds
// no problem.
void readersAgree(const fs::path& file, const std::vector<std::u16string>& tables) {
    for (const std::u16string& t : tables) {
        std::string out;
        EXPECT_EQ(testsupport::runJackcess(
                      testsupport::sharedDir() / "tools" / "jackcess" / "JackIndex.java",
                      {file.string(), text::utf16ToUtf8(t)}, &out),
                  0)
            << text::utf16ToUtf8(t) << ": " << out;
        const std::size_t n = rows(file, t).size();
        if (testsupport::haveMdbTools()) {
            std::string csv;
            ASSERT_EQ(
                testsupport::runCommand("mdb-export " + testsupport::shellQuote(file.string()) +
                                            " " + text::utf16ToUtf8(t) + " | wc -l",
                                        &csv),
                0);
            EXPECT_EQ(std::stoul(csv), n + 1) << text::utf16ToUtf8(t);
        }
    }
    const std::string dump = testsupport::mdbReaderDump(file);
    if (!dump.empty()) {
        for (const std::u16string& t : tables)
            EXPECT_NE(dump.find("\"" + text::utf16ToUtf8(t) + "\""), std::string::npos);
    }
    jet::Database db(file, jet::Database::Access::ReadOnly);
    for (const std::string& p : jet::checkDatabase(db).problems) ADD_FAILURE() << p;
}

// A failing change leaves the file as it was, byte for byte; returns the error's code and
// subject.
std::pair<ErrorCode, std::string> refused(const fs::path& file, const std::function<void()>& f) {
    const auto before = testsupport::readFile(file);
    try {
        f();
    } catch (const jet::Error& e) {
        EXPECT_EQ(testsupport::readFile(file), before) << e.what();
        return {e.code(), e.subject()};
    }
    ADD_FAILURE() << "the change was not refused";
    return {ErrorCode::NotFound, ""};
}

// Changes the Long column `name` of the rows of `table` where it is `from` to `to`, or deletes
// those rows (`to` < 0), through the engine's writer, in one change.
void rekey(const fs::path& file, const std::u16string& table, const std::u16string& name,
           std::int64_t from, std::int64_t to) {
    const std::size_t c = column(file, table, name);
    jet::Database db(file);
    const std::uint32_t page = db.tableDef(table).page;
    jet::Transaction tx(db.file());
    jet::TableWriter w(tx, page);
    jet::TableScan scan(tx.file(), w.def());
    std::vector<jet::RowPointer> at;
    while (scan.next()) {
        const Value v = jet::decodeValue(tx.file(), scan.row(), w.def().columns[c]);
        if (!v.isNull && v.integer == from) at.push_back(scan.position());
    }
    ASSERT_FALSE(at.empty());
    for (jet::RowPointer p : at) {
        std::vector<Value> values = w.storedValues(p);
        if (to < 0) {
            w.remove(p);
            continue;
        }
        values[c].integer = to;
        w.update(p, values);
    }
    tx.commit();
}

TEST(Rules, DefaultsFillWhatTheCallerLeavesAndGuidsAreGenerated) {
    REQUIRE_JACKCESS();
    testsupport::TempDir dir;
    const fs::path file = make(dir, "rules");
    const double before = jet::localNowDays();
    append(file, u"kurallar",
           {{u"no", number(1)}, {u"zorunlu", text(u"z")}, {u"etiket", text(u"e")}});
    append(file, u"kurallar",
           {{u"no", number(2)},
            {u"zorunlu", text(u"z")},
            {u"etiket", text(u"f")},
            {u"adet", number(0)},
            {u"ad", text(u"kendi")}});
    const double after = jet::localNowDays();
    const auto r = rows(file, u"kurallar");
    ASSERT_EQ(r.size(), 2u);
    auto at = [&](const char16_t* name) { return column(file, u"kurallar", name); };
    EXPECT_EQ(r[0][at(u"adet")].integer, 7);
    EXPECT_EQ(r[0][at(u"ad")].text, u"abc");
    EXPECT_EQ(r[0][at(u"evet")].integer, 1);
    EXPECT_EQ(r[0][at(u"oran")].real, -2.5);
    EXPECT_EQ(r[0][at(u"tutar")].integer, 122500);  // 12.25 in ten-thousandths
    EXPECT_GE(r[0][at(u"tarih")].real, std::floor(before));
    EXPECT_LE(r[0][at(u"tarih")].real, std::floor(after));
    EXPECT_EQ(r[0][at(u"tarih")].real, std::floor(r[0][at(u"tarih")].real));
    EXPECT_GE(r[0][at(u"zaman")].real, before - 1.0 / 86400);
    EXPECT_LE(r[0][at(u"zaman")].real, after + 1.0 / 86400);
    // What the caller set stays, a zero among it.
    EXPECT_EQ(r[1][at(u"adet")].integer, 0);
    EXPECT_EQ(r[1][at(u"ad")].text, u"kendi");
    // Two random version-4 GUIDs.
    const Value& g0 = r[0][at(u"kod")];
    const Value& g1 = r[1][at(u"kod")];
    ASSERT_FALSE(g0.isNull);
    ASSERT_FALSE(g1.isNull);
    EXPECT_NE(g0.bytes, g1.bytes);
    EXPECT_EQ(g0.bytes[7] >> 4, 4);
    EXPECT_EQ(g0.bytes[8] & 0xC0, 0x80);
    readersAgree(file, {u"kurallar"});
}

TEST(Rules, MissingValuesAreRefusedWithTheFileUnchanged) {
    REQUIRE_JACKCESS();
    testsupport::TempDir dir;
    const fs::path file = make(dir, "rules");
    append(file, u"kurallar",
           {{u"no", number(1)}, {u"zorunlu", text(u"z")}, {u"etiket", text(u"e")}});
    struct Case {
        const char* what;
        std::vector<std::pair<std::u16string, Value>> set;
        ErrorCode code;
        std::string subject;
    } cases[] = {
        {"Required column",
         {{u"no", number(2)}, {u"etiket", text(u"e")}},
         ErrorCode::ValueRequired,
         "zorunlu"},
        {"Long primary key",
         {{u"zorunlu", text(u"z")}, {u"etiket", text(u"e")}},
         ErrorCode::ValueRequired,
         "no"},
        {"Required index",
         {{u"no", number(2)}, {u"zorunlu", text(u"z")}},
         ErrorCode::ValueRequired,
         "etiket"},
        {"primary key twice",
         {{u"no", number(1)}, {u"zorunlu", text(u"z")}, {u"etiket", text(u"e")}},
         ErrorCode::DuplicateKey,
         ""},
    };
    for (const Case& c : cases) {
        auto [code, subject] = refused(file, [&] { append(file, u"kurallar", c.set); });
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(subject, c.subject) << c.what;
    }
    // An empty text is a value; a Required column takes it.
    append(file, u"kurallar",
           {{u"no", number(3)}, {u"zorunlu", text(u"")}, {u"etiket", text(u"")}});
    // A change that empties a Required column, through a row set.
    auto [code, subject] = refused(file, [&] {
        auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(file);
        auto rs = db->OpenRecordset(u"kurallar");
        rs->Edit();
        rs->Fields(u"zorunlu").setValue(std::nullopt);
        rs->Update();
    });
    EXPECT_EQ(code, ErrorCode::ValueRequired);
    EXPECT_EQ(subject, "zorunlu");
    // A row set's new row without its primary key: nothing gives it one.
    EXPECT_EQ(refused(file,
                      [&] {
                          auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(file);
                          auto rs = db->OpenRecordset(u"kurallar");
                          rs->AddNew();
                          rs->Fields(u"zorunlu").setValue(u"z");
                          rs->Fields(u"etiket").setValue(u"e");
                          rs->Update();
                      })
                  .first,
              ErrorCode::ValueRequired);
    EXPECT_EQ(rows(file, u"kurallar").size(), 2u);
    readersAgree(file, {u"kurallar"});
}

TEST(Rules, ADefaultTheEngineCannotEvaluateIsRefusedOnlyWhereItIsUsed) {
    REQUIRE_JACKCESS();
    testsupport::TempDir dir;
    const fs::path file = make(dir, "rules");
    auto [code, subject] = refused(file, [&] { append(file, u"hesap", {{u"x", number(1)}}); });
    EXPECT_EQ(code, ErrorCode::RuleNotKept);
    EXPECT_EQ(subject, "y");
    append(file, u"hesap", {{u"x", number(1)}, {u"y", number(5)}});
    EXPECT_EQ(longs(file, u"hesap", u"y"), std::vector<std::int64_t>{5});
}

// A row set's new row: the fields not set take their defaults, one set to NULL stays NULL.
TEST(Rules, ARowSetsNewRowTakesTheDefaultsOfTheFieldsItDoesNotSet) {
    REQUIRE_JACKCESS();
    testsupport::TempDir dir;
    const fs::path file = make(dir, "issue");
    {
        auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(file);
        auto rs = db->OpenRecordset(u"tbldata");
        rs->AddNew();
        rs->Fields(u"progad").setValue(u"Gimp");
        rs->Fields(u"aciklama").setValue(std::nullopt);
        rs->Update();
    }
    const auto r = rows(file, u"tbldata");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[4][0].text, u"Gimp");
    EXPECT_TRUE(r[4][1].isNull);
    EXPECT_EQ(r[4][2].integer, 7);
    EXPECT_FALSE(r[4][3].isNull);  // =Now()
    EXPECT_FALSE(r[4][4].isNull);  // the GUID
    readersAgree(file, {u"tbldata"});
}

TEST(Rules, DefaultExpressions) {
    auto col = [](jet::format::ColumnType t) {
        jet::ColumnDef c;
        c.name = u"c";
        c.type = t;
        return c;
    };
    using jet::format::ColumnType;
    const double now = 40000.75;
    struct Case {
        const char16_t* expression;
        ColumnType type;
        std::optional<double> number;  // integer, or real
        std::optional<std::u16string> text;
    } cases[] = {
        {u"7", jet::format::kTypeLong, 7, {}},
        {u"=  -12 ", jet::format::kTypeInteger, -12, {}},
        {u"2.5", jet::format::kTypeLong, 2, {}},  // halves to even
        {u"3.5", jet::format::kTypeByte, 4, {}},
        {u"1e3", jet::format::kTypeDouble, 1000, {}},
        {u"Yes", jet::format::kTypeBoolean, 1, {}},
        {u"off", jet::format::kTypeBoolean, 0, {}},
        {u"True", jet::format::kTypeLong, -1, {}},
        {u"0", jet::format::kTypeBoolean, 0, {}},
        {u"1.5", jet::format::kTypeCurrency, 15000, {}},
        {u"Date()", jet::format::kTypeDateTime, 40000, {}},
        {u"=Now()", jet::format::kTypeDateTime, now, {}},
        {u"time ( )", jet::format::kTypeDateTime, 0.75, {}},
        {u"#2003-01-31#", jet::format::kTypeDateTime, 37652, {}},
        {u"#1/31/2003 12:00#", jet::format::kTypeDateTime, 37652.5, {}},
        {u"\"a \"\"b\"\" c\"", jet::format::kTypeText, {}, u"a \"b\" c"},
        {u"'tek'", jet::format::kTypeMemo, {}, u"tek"},
        {u"42", jet::format::kTypeText, {}, u"42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::utf16ToUtf8(c.expression));
        std::optional<Value> v = jet::evaluateDefault(col(c.type), c.expression, now);
        ASSERT_TRUE(v);
        EXPECT_FALSE(v->isNull);
        if (c.text) {
            EXPECT_EQ(v->text, *c.text);
        }
        if (c.number) {
            const bool real =
                c.type == jet::format::kTypeDouble || c.type == jet::format::kTypeDateTime;
            EXPECT_EQ(real ? v->real : double(v->integer), *c.number);
        }
    }
    // Null is NULL; expressions beyond constants, and constants of another type, are not
    // evaluated.
    EXPECT_TRUE(jet::evaluateDefault(col(jet::format::kTypeLong), u"Null", now)->isNull);
    for (const char16_t* e :
         {u"[x]*2", u"1+1", u"\"abc", u"DateAdd(\"d\",1,Date())", u"", u"#2003-02-30#", u"Now"})
        EXPECT_FALSE(jet::evaluateDefault(col(jet::format::kTypeLong), e, now))
            << text::utf16ToUtf8(e);
    EXPECT_FALSE(jet::evaluateDefault(col(jet::format::kTypeLong), u"\"7\"", now));
    EXPECT_FALSE(jet::evaluateDefault(col(jet::format::kTypeGuid), u"7", now));
    EXPECT_EQ(testsupport::errorCodeOf<jet::Error>(
                  [&] { jet::evaluateDefault(col(jet::format::kTypeByte), u"256", now); }),
              ErrorCode::InvalidArgument);
}

TEST(Relationships, ReferencedParentsAreKeptAndCascadesFollowTheFlags) {
    REQUIRE_JACKCESS();
    testsupport::TempDir dir;
    const fs::path file = make(dir, "rules");
    const std::vector<std::u16string> tables{u"dergi", u"yazi", u"resim", u"notlar", u"kapak"};
    // dergi 2 has a row in resim, whose relationship neither cascades updates nor deletes.
    for (std::int64_t to : {-1, 20}) {
        auto [code, subject] = refused(file, [&] { rekey(file, u"dergi", u"no", 2, to); });
        EXPECT_EQ(code, ErrorCode::Referenced);
        EXPECT_EQ(subject, "resim");
    }
    // A child row must refer to a parent that exists, or to nothing.
    for (const char16_t* child : {u"yazi", u"resim"}) {
        auto [code, subject] = refused(file, [&] {
            append(file, child, {{u"dergi", number(99)}, {u"baslik", text(u"yetim")}});
        });
        EXPECT_EQ(code, ErrorCode::NoParentRecord);
        EXPECT_EQ(subject, "dergi");
    }
    append(file, u"yazi", {{u"baslik", text(u"bağsız")}});
    append(file, u"notlar", {{u"dergi", number(99)}, {u"baslik", text(u"belge")}});  // not enforced
    EXPECT_EQ(refused(file, [&] { rekey(file, u"yazi", u"dergi", 1, 99); }).first,
              ErrorCode::NoParentRecord);
    // dergi 1 cascades its new key into yazi; then its delete takes its yazi rows along.
    rekey(file, u"dergi", u"no", 1, 10);
    EXPECT_EQ(longs(file, u"yazi", u"dergi"), (std::vector<std::int64_t>{10, 10, 2, -1}));
    EXPECT_EQ(longs(file, u"kapak", u"dergi"), std::vector<std::int64_t>{10});
    rekey(file, u"dergi", u"no", 10, -1);
    EXPECT_EQ(longs(file, u"yazi", u"dergi"), (std::vector<std::int64_t>{2, -1}));
    // kapak's relationship sets its rows' reference to NULL instead.
    EXPECT_EQ(longs(file, u"kapak", u"dergi"), std::vector<std::int64_t>{-1});
    EXPECT_EQ(longs(file, u"dergi", u"no"), (std::vector<std::int64_t>{2, 3}));
    // dergi 3 is named only by a relationship that documents the join.
    rekey(file, u"dergi", u"no", 3, -1);
    EXPECT_EQ(longs(file, u"notlar", u"dergi"), (std::vector<std::int64_t>{3, 9, 99}));
    readersAgree(file, tables);
}

// kisi refers to itself: a person's manager; a delete cascades down the chain of people.
TEST(Relationships, ATableThatRefersToItself) {
    REQUIRE_JACKCESS();
    testsupport::TempDir dir;
    const fs::path file = make(dir, "rules");
    auto [code, subject] = refused(file, [&] { rekey(file, u"kisi", u"no", 4, 40); });
    EXPECT_EQ(code, ErrorCode::Referenced);
    EXPECT_EQ(subject, "kisi");
    EXPECT_EQ(refused(file,
                      [&] {
                          append(file, u"kisi", {{u"no", number(6)}, {u"yonetici", number(99)}});
                      })
                  .first,
              ErrorCode::NoParentRecord);
    append(file, u"kisi", {{u"no", number(7)}, {u"yonetici", number(4)}});
    rekey(file, u"kisi", u"no", 1, -1);
    EXPECT_EQ(longs(file, u"kisi", u"no"), (std::vector<std::int64_t>{4, 5, 7}));
    rekey(file, u"kisi", u"no", 5, 50);  // no one refers to 5
    EXPECT_EQ(longs(file, u"kisi", u"no"), (std::vector<std::int64_t>{4, 50, 7}));
    // 7 and 8 each the other's manager, and 8 50's too: the delete of 8 takes 50 and 7 along,
    // and ends.
    append(file, u"kisi", {{u"no", number(8)}, {u"yonetici", number(7)}});
    rekey(file, u"kisi", u"yonetici", 4, 8);
    EXPECT_EQ(longs(file, u"kisi", u"yonetici"), (std::vector<std::int64_t>{-1, 8, 8, 7}));
    rekey(file, u"kisi", u"no", 8, -1);
    EXPECT_EQ(longs(file, u"kisi", u"no"), std::vector<std::int64_t>{4});
    readersAgree(file, {u"kisi"});
}

TEST(Relationships, TheCheckerReportsOrphansOfEnforcedRelationshipsOnly) {
    REQUIRE_JACKCESS();
    testsupport::TempDir dir;
    const fs::path file = make(dir, "orphans");
    jet::Database db(file, jet::Database::Access::ReadOnly);
    const std::vector<std::string> problems = jet::checkDatabase(db).problems;
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("dergiyazi"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("2 rows of table yazi"), std::string::npos) << problems[0];
}

}  // namespace
