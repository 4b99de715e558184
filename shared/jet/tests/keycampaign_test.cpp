// A seeded random campaign over indexed tables in Access's shapes, with text under both
// General sort orders: the engine adds, changes, deletes and imports rows of every kind of
// text, Jackcess writes between the engine's rounds, and after each round every index of the
// file is compared entry by entry with the entries Jackcess computes from the rows
// (JackShapes.java), and the engine's check passes. At the end Jackcess walks and looks up
// every index (JackIndex.java), and mdbtools and mdb-reader count the rows the engine counts.
//
// DERGI_SEED picks the seed (the same one replays a run); DERGI_KEY_CAMPAIGN_ROUNDS the
// number of rounds (4 by default, about 15 s here; each round starts three Java programs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/rows.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/tests/support/writetest.h"
#include "jet/transaction.h"
#include "testsupport/syncfreeenv.h"
#include "testsupport/testsupport.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using writetest::textValue;

using NoSync = testsupport::SyncFreeEnv;

const fs::path kTests = fs::path(DERGI_SOURCE_DIR) / "shared" / "jet" / "tests";
const char16_t* const kTables[] = {u"legacy", u"general"};

unsigned envNumber(const char* name, unsigned fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : fallback;
}

// Runs JackShapes.java; its output goes into the failure message when it fails.
void jackShapes(const std::vector<std::string>& args) {
    std::string out;
    const int status = testsupport::runJackcess(kTests / "JackShapes.java", args, &out);
    ASSERT_EQ(status, 0) << "JackShapes " << args[0] << ":\n" << out;
}

// Text of every kind the keys must handle, made unique by its number.
std::u16string randomText(std::mt19937& random, unsigned number, std::size_t max) {
    static const std::u16string pieces[] = {
        u"a",      u"Z",      u"\u00E7", u"\u011E", u"\u0131", u"\u0130",     u"\u00F6", u"\u015F",
        u"\u00FC", u"\u00E9", u"\u00D1", u"\u00DF", u"\u00C6", u"\u00F8",     u"'",      u"-",
        u" ",      u"\u20AC", u"\u03C9", u"\u0416", u"\u6F22", u"\uAC00",     u"\u3041", u"\u304C",
        u"\u30AB", u"\u0301", u"\u0308", u"\t",     u"\u00A0", u"\U0001F600", u"7",      u"&",
        u"\u0001", u"\u05D0", u"\u0E01", u"\uFF76", u"\u1E9E", u"\u2019",
    };
    std::u16string s;
    const std::size_t n = random() % 8 == 0 ? 150 + random() % 90 : random() % 12;
    for (std::size_t i = 0; i < n; ++i) s += pieces[random() % std::size(pieces)];
    s += u" " + text::utf8ToUtf16(std::to_string(number));
    return s.size() > max ? s.substr(s.size() - max) : s;
}

jet::Value longValue(std::int64_t n) {
    jet::Value v;
    v.type = jet::format::kTypeLong;
    v.isNull = false;
    v.integer = n;
    return v;
}

struct Rows {
    std::uint32_t tdef = 0;
    std::vector<jet::RowPointer> at;
    std::vector<std::vector<jet::Value>> values;
};

Rows rowsOf(jet::Database& db, const std::u16string& table) {
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(table);
    Rows rows;
    rows.tdef = def.page;
    jet::TableScan scan(db.file(), def);
    while (scan.next()) {
        rows.at.push_back(scan.position());
        std::vector<jet::Value> v;
        for (const jet::ColumnDef& c : def.columns)
            v.push_back(jet::decodeValue(db.file(), scan.row(), c));
        rows.values.push_back(std::move(v));
    }
    return rows;
}

// A row of the shapes' tables: id (AutoNumber, left to the engine), name, code, n.
std::vector<jet::Value> newRow(std::mt19937& random, unsigned& number) {
    std::vector<jet::Value> row(4);
    row[0].type = jet::format::kTypeLong;
    row[1] = textValue(randomText(random, ++number, 255));
    if (random() % 3 != 0) row[2] = textValue(u"e" + text::utf8ToUtf16(std::to_string(number)));
    row[2].type = jet::format::kTypeText;
    row[3] = longValue(random() % 5);
    return row;
}

TEST(KeyCampaign, EngineAndJackcessTakeTurnsOnIndexedTables) {
    if (testsupport::jackcessClassPath().empty()) GTEST_SKIP() << testsupport::kNoJackcess;
    NoSync noSync;
    const unsigned seed = envNumber("DERGI_SEED", 1);
    const unsigned rounds = envNumber("DERGI_KEY_CAMPAIGN_ROUNDS", 4);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (DERGI_SEED replays it)");
    std::mt19937 random(seed);
    testsupport::TempDir dir;
    const fs::path file = dir / "shapes.mdb";
    jackShapes({"create", file.string()});
    unsigned number = 0;
    for (unsigned round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            jet::Database db(file, jet::Database::Access::ReadWriteOrReadOnly, noSync);
            for (const char16_t* table : kTables) {
                SCOPED_TRACE(text::utf16ToUtf8(table));
                for (int op = 0; op < 24; ++op) {
                    Rows rows = rowsOf(db, table);
                    const unsigned what = rows.at.empty() ? 0 : random() % 10;
                    jet::Transaction tx(db.file());
                    jet::TableWriter w(tx, rows.tdef);
                    if (what < 5) {
                        w.insert(newRow(random, number));
                    } else if (what < 8) {
                        const std::size_t i = random() % rows.at.size();
                        std::vector<jet::Value> changed = newRow(random, number);
                        changed[0] = rows.values[i][0];
                        if (random() % 4 == 0) changed[1] = rows.values[i][1];  // key kept
                        w.update(rows.at[i], changed);
                    } else {
                        w.remove(rows.at[random() % rows.at.size()]);
                    }
                    tx.commit();
                }
                // An import: many rows in one change.
                std::vector<std::vector<jet::Value>> batch;
                for (unsigned i = 0, n = 5 + random() % 40; i < n; ++i)
                    batch.push_back(newRow(random, number));
                jet::appendRows(db, table, batch);
            }
        }
        jackShapes({"compare", file.string()});
        {
            jet::Database db(file, jet::Database::Access::ReadOnly, noSync);
            EXPECT_EQ(jet::checkDatabase(db).problems, std::vector<std::string>{});
        }
        jackShapes({"write", file.string(), std::to_string(seed * 1000 + round), "20"});
        {
            jet::Database db(file, jet::Database::Access::ReadOnly, noSync);
            EXPECT_EQ(jet::checkDatabase(db).problems, std::vector<std::string>{});
        }
        if (HasFatalFailure()) return;
    }

    // The other readers.
    std::size_t counts[2] = {}, nullCodes[2] = {};
    {
        jet::Database db(file, jet::Database::Access::ReadOnly, noSync);
        for (int t = 0; t < 2; ++t) {
            const Rows rows = rowsOf(db, kTables[t]);
            counts[t] = rows.at.size();
            for (const auto& v : rows.values) nullCodes[t] += v[2].isNull ? 1 : 0;
        }
    }
    for (int t = 0; t < 2; ++t) {
        const std::string table = text::utf16ToUtf8(kTables[t]);
        // JackIndex looks every row up through every index; rows without a code are not in
        // the ignore-nulls index, so exactly those are missing from it.
        std::string out;
        testsupport::runJackcess(
            fs::path(DERGI_SHARED_DIR) / "tools" / "jackcess" / "JackIndex.java",
            {file.string(), table}, &out);
        const std::string counted =
            "rowCount=" + std::to_string(counts[t]) + " scanned=" + std::to_string(counts[t]);
        EXPECT_NE(out.find(counted), std::string::npos) << out;
        for (const char* index : {"PrimaryKey [id] unique", "byname [name]", "bynamen [name, n]",
                                  "bynamedesc [name, n]"})
            EXPECT_NE(out.find(std::string(index) + ": walked=" + std::to_string(counts[t]) +
                               " found=" + std::to_string(counts[t]) + " missing=0 OK"),
                      std::string::npos)
                << out;
        EXPECT_NE(
            out.find("bycode [code] unique: walked=" + std::to_string(counts[t] - nullCodes[t]) +
                     " found=" + std::to_string(counts[t] - nullCodes[t]) +
                     " missing=" + std::to_string(nullCodes[t])),
            std::string::npos)
            << out;
        if (testsupport::haveMdbTools()) {
            std::string csv;
            EXPECT_EQ(
                testsupport::runCommand(
                    "mdb-count " + testsupport::shellQuote(file.string()) + " " + table, &csv),
                0);
            EXPECT_EQ(std::stoul(csv), counts[t]) << "mdb-count of " << table;
        }
        const std::string json = testsupport::mdbReaderDump(file);
        if (!json.empty()) {
            const std::size_t at = json.find("\"name\": \"" + table + "\"");
            ASSERT_NE(at, std::string::npos);
            const std::size_t count = json.find("\"rowCount\": ", at);
            ASSERT_NE(count, std::string::npos);
            EXPECT_EQ(std::stoul(json.substr(count + 12)), counts[t]) << "mdb-reader, " << table;
        }
    }
}

// Rows Jackcess moved (grown past their page) and then deleted or moved again leave their
// old moved halves flagged as they were: they are not rows, for the scans and the check alike.
TEST(MovedRows, LeftOverHalvesOfDeletedOrMovedAgainRowsAreNotRows) {
    if (testsupport::jackcessClassPath().empty()) GTEST_SKIP() << testsupport::kNoJackcess;
    testsupport::TempDir dir;
    const fs::path file = dir / "moved.mdb";
    std::string out;
    ASSERT_EQ(testsupport::runJackcess(kTests / "JackShapes.java", {"moved", file.string()}, &out),
              0);
    const std::size_t left = std::stoul(out);
    EXPECT_EQ(left, 45u);
    jet::Database db(file, jet::Database::Access::ReadOnly);
    const Rows rows = rowsOf(db, u"moved");
    EXPECT_EQ(rows.at.size(), left);
    std::set<std::int64_t> ids;
    for (const auto& v : rows.values) ids.insert(v[0].integer);
    EXPECT_EQ(ids.size(), left);
    for (std::int64_t gone : {10, 15, 19, 50, 54}) EXPECT_EQ(ids.count(gone), 0u) << gone;
    const jet::CheckReport report = jet::checkDatabase(db);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    for (const std::string& note : report.notes)
        EXPECT_EQ(note.find("stale count"), std::string::npos) << note;
}

}  // namespace
