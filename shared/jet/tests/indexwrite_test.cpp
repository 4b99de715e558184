// Index maintenance on real index trees: growing them by levels and shrinking them back to
// one leaf, AutoNumbers going on from the table's last value, and a writer killed at each
// write and sync point of an add that splits an index page.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/database.h"
#include "jet/format.h"
#include "jet/indexpage.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/tests/support/writetest.h"
#include "jet/transaction.h"
#include "jet/usagemap.h"
#include "pagemaptest.h"
#include "testsupport/child.h"
#include "testsupport/errorcode.h"
#include "testsupport/syncfreeenv.h"
#include "testsupport/testsupport.h"
#include "text/path.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;

// Syncs cost time and prove nothing here; the killed-writer test keeps them.
using NoSync = testsupport::SyncFreeEnv;

fs::path shapeCopy(const testsupport::TempDir& dir, const char* name) {
    fs::path file = testsupport::copyInto(
        testsupport::corpusFile(std::string("issue-shapes/") + name), dir.path());
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    return file;
}

std::vector<std::string> problems(const fs::path& file) {
    jet::Database db(file, jet::Database::Access::ReadOnly);
    return jet::checkDatabase(db).problems;
}

using pagemaptest::issueRow;

std::uint32_t tbldataPage(const fs::path& file) {
    jet::Database db(file, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    return db.tableDef(u"tbldata").page;
}

// Levels of the first index of tbldata, and its pages in the index's usage map.
std::pair<int, std::size_t> indexShape(const fs::path& file) {
    jet::Database db(file, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(u"tbldata");
    const jet::RealIndexDef& idx = def.realIndexes.at(0);
    int levels = 1;
    std::uint32_t page = idx.rootPage;
    for (;;) {
        jet::PageRef p = db.file().page(page);
        jet::IndexPage ip = jet::readIndexPage(jet::ConstPageSpan(p.get(), jet::format::kPageSize));
        if (ip.leaf) break;
        page = ip.entries.empty() ? ip.tail : jet::nodeEntryChild(ip.entries.front());
        ++levels;
    }
    return {levels, jet::readUsageMap(db.file(), idx.usageMap, "index").size()};
}

// Leaves of entries of several lengths, up to a page filled to its last byte, are laid out
// and read back as they were; one byte more is refused, and an entry end marked in the free
// space is damage named by its byte.
TEST(IndexPageLayout, LeavesReadBackAsLaidOutUpToAFullPage) {
    using jet::format::kIdxMaxEntryBytes;
    auto leafOf = [](std::size_t total, std::size_t each) {
        jet::IndexPage page;
        page.owner = 2;
        for (std::size_t done = 0, n = 0; done < total; ++n) {
            const std::size_t size = std::min(each, total - done);
            jet::IndexEntry e(size, 0x7F);
            // Ascending, no prefix in common: the first byte counts up, the row pointer last.
            e[0] = std::uint8_t(n);
            done += size;
            page.entries.push_back(std::move(e));
        }
        return page;
    };
    for (const auto& [total, each] : std::vector<std::pair<std::size_t, std::size_t>>{
             {8, 8}, {98, 7}, {999, 9}, {kIdxMaxEntryBytes, 16}, {kIdxMaxEntryBytes - 1, 15}}) {
        SCOPED_TRACE(std::to_string(total) + " bytes in entries of " + std::to_string(each));
        const jet::IndexPage in = leafOf(total, each);
        ASSERT_LT(in.entries.size(), 256u);
        const jet::Page built = jet::buildIndexPage(in);
        const jet::IndexPage out =
            jet::readIndexPage(jet::ConstPageSpan(built.data(), built.size()));
        EXPECT_EQ(out.entries, in.entries);
        EXPECT_EQ(jet::readU16(built.data() + jet::format::kIdxFreeSpaceOffset),
                  kIdxMaxEntryBytes - total);
        if (total < kIdxMaxEntryBytes) {
            jet::Page damaged = built;
            const std::size_t past = total + 1 + (kIdxMaxEntryBytes - total) / 2;
            damaged[jet::format::kIdxBitmapOffset + past / 8] |= std::uint8_t(1u << (past % 8));
            try {
                jet::readIndexPage(jet::ConstPageSpan(damaged.data(), damaged.size()));
                ADD_FAILURE() << "a bit in the free space was taken";
            } catch (const jet::Error& e) {
                EXPECT_EQ(e.code(), jet::ErrorCode::Corrupt);
                EXPECT_NE(std::string(e.what()).find("at byte " + std::to_string(past) + ","),
                          std::string::npos)
                    << e.what();
            }
        }
    }
    jet::IndexPage over = leafOf(kIdxMaxEntryBytes, 16);
    over.entries.back().push_back(0);
    EXPECT_EQ(testsupport::errorCodeOf([&] { jet::buildIndexPage(over); }),
              jet::ErrorCode::InvalidArgument);
}

TEST(IndexWrite, TreesGrowByLevelsAndShrinkBackToOneLeaf) {
    REQUIRE_CORPUS();
    NoSync noSync;
    testsupport::TempDir dir;
    const fs::path file = shapeCopy(dir, "issue-index-many.mdb");
    const std::uint32_t tdef = tbldataPage(file);
    jet::Database db(file, jet::Database::Access::ReadWriteOrReadOnly, noSync);
    std::mt19937 random(7);
    auto name = [&] {
        // Long names make few entries per page, so the tree grows tall quickly.
        std::u16string s;
        for (int i = 0; i < 200; ++i) s.push_back(char16_t(u'a' + random() % 26));
        return s;
    };
    for (int i = 0; i < 2500; ++i) {
        jet::Transaction tx(db.file());
        jet::TableWriter w(tx, tdef);
        w.insert(issueRow(w.def(), i % 3 ? name() : u"Aynı ad " + std::u16string(190, u'x'),
                          u"açıklama"));
        tx.commit();
    }
    auto [levels, pages] = indexShape(file);
    EXPECT_GE(levels, 3);
    EXPECT_EQ(problems(file), std::vector<std::string>{});
    // Everything goes, in random order: the tree comes back to an empty root leaf.
    std::vector<jet::RowPointer> rows;
    {
        auto lock = db.beginRead();
        jet::TableScan scan(db.file(), db.tableDef(u"tbldata"));
        while (scan.next()) rows.push_back(scan.position());
    }
    std::shuffle(rows.begin(), rows.end(), random);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        {
            jet::Transaction tx(db.file());
            jet::TableWriter w(tx, tdef);
            w.remove(rows[i]);
            tx.commit();
        }
        if (i % 1500 == 0) {
            EXPECT_EQ(problems(file), std::vector<std::string>{}) << "after " << i << " deletes";
        }
    }
    EXPECT_EQ(indexShape(file), (std::pair<int, std::size_t>{1, 1}));
    EXPECT_EQ(problems(file), std::vector<std::string>{});
    (void)pages;
}

TEST(IndexWrite, AutoNumberGoesOnFromTheTablesLastValue) {
    REQUIRE_CORPUS();
    NoSync noSync;
    testsupport::TempDir dir;
    const fs::path file = shapeCopy(dir, "issue-autonumber-pk.mdb");
    const std::uint32_t tdef = tbldataPage(file);
    jet::Database db(file, jet::Database::Access::ReadWriteOrReadOnly, noSync);
    std::uint32_t last = 0;
    {
        auto lock = db.beginRead();
        last = db.tableDef(u"tbldata").autonumber;
    }
    EXPECT_EQ(last, 20u);  // 20 rows, numbered 1 to 20
    jet::RowPointer at;
    {
        jet::Transaction tx(db.file());
        jet::TableWriter w(tx, tdef);
        at = w.insert(issueRow(w.def(), u"Yeni", u"kayıt"));
        // A change keeps the number.
        at = w.update(at, issueRow(w.def(), u"Yeni adı", u"kayıt"));
        tx.commit();
    }
    jet::Database reread(file, jet::Database::Access::ReadOnly, noSync);
    auto lock = reread.beginRead();
    const jet::TableDef& def = reread.tableDef(u"tbldata");
    EXPECT_EQ(def.autonumber, 21u);
    jet::PageRef holder;
    std::string where;
    std::optional<jet::RowView> view = jet::rowAt(reread.file(), def, at, holder, where);
    ASSERT_TRUE(view);
    EXPECT_EQ(jet::decodeValue(reread.file(), *view, *def.findColumn(u"Kimlik")).integer, 21);
    EXPECT_EQ(problems(file), std::vector<std::string>{});
}

TEST(IndexWrite, ADuplicateKeyIsRefusedBeforeAnythingIsWritten) {
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    const fs::path file = shapeCopy(dir, "issue-unique-progad.mdb");
    const auto before = testsupport::readFile(file);
    // Letter case and trailing blanks do not make another key.
    for (const std::u16string name : {u"winamp 2.81", u"WINAMP 2.81   "}) {
        EXPECT_EQ(testsupport::errorCodeOf([&] { writetest::addRow(file, name); }),
                  jet::ErrorCode::DuplicateKey);
        EXPECT_TRUE(before == testsupport::readFile(file));
    }
    writetest::addRow(file, u"Winamp 2.82");
    EXPECT_EQ(problems(file), std::vector<std::string>{});
}

// The child the kill test starts: it adds one row of the name it is given.
TEST_CHILD(addIndexedRow) {
    std::vector<std::string> rest = writetest::dieAtSyncPoint(args);
    writetest::addRow(text::utf8Path(rest.at(0)), text::utf8ToUtf16(rest.at(1)));
    return 0;
}

// Killed at each write and sync point of an add that splits a leaf of a tree with node
// pages, the file holds the rows before or after the add, and checks clean.
TEST(IndexWrite, AKilledWriterSplittingAnIndexPageLeavesTheOldOrTheNewState) {
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    const fs::path original = shapeCopy(dir, "issue-index-many.mdb");
    // Find a name whose add splits a page: the index then has more pages.
    const std::size_t pagesBefore = indexShape(original).second;
    const fs::path scratch = dir / "scratch.mdb";
    std::u16string splitter;
    for (int i = 0; i < 400 && splitter.empty(); ++i) {
        // Copied by bytes: the MinGW runtime's copy_file refuses to overwrite (EEXIST) on Windows.
        testsupport::writeFile(scratch, testsupport::readFile(original));
        std::u16string name = u"Bölünme " + std::u16string(std::size_t(100 + i), u'k');
        {
            NoSync noSync;
            writetest::addRow(scratch, name, u"x", noSync);
        }
        if (indexShape(scratch).second > pagesBefore)
            splitter = name;
        else
            testsupport::writeFile(original, testsupport::readFile(scratch)), fs::remove(scratch);
    }
    ASSERT_FALSE(splitter.empty());
    const std::size_t rowsBefore = writetest::names(original).size();
    const auto image = testsupport::readFile(original);
    bool finished = false;
    for (int n = 1; n < 64 && !finished; ++n) {
        SCOPED_TRACE(n);
        testsupport::writeFile(original, image);
        finished = !writetest::killedAt(n, "addIndexedRow",
                                        {text::pathText(original), text::utf16ToUtf8(splitter)});
        std::vector<std::u16string> names =
            writetest::names(original);  // rolls a left journal back
        if (finished)
            EXPECT_EQ(names.size(), rowsBefore + 1);
        else
            EXPECT_TRUE(names.size() == rowsBefore || names.size() == rowsBefore + 1)
                << names.size();
        EXPECT_EQ(problems(original), std::vector<std::string>{});
    }
    EXPECT_TRUE(finished);
}

// Real indexed files that Access and Jet wrote, copied: in every user table the first row is
// deleted and added back and then changed, each a change of its own, with every index kept;
// tables with an index the engine cannot key exactly refuse with IndexNotKept and stay as
// they were, as do first rows that an enforced relationship keeps. The files check clean
// after each change.
TEST(IndexWrite, RealIndexedFilesAreChangedWithTheirIndexes) {
    REQUIRE_CORPUS();
    NoSync noSync;
    testsupport::TempDir dir;
    int written = 0, refused = 0;
    for (const char* name :
         {"northwind-Northwind.mdb", "jackcess-compIndexTestV2000.mdb",
          "jackcess-indexTestV2000.mdb", "jackcess-testUnicodeCompV2003.mdb",
          "jackcess-delColTestV2000.mdb", "hospitalreg-vt.mdb", "autocomplete-veritabani.mdb"}) {
        SCOPED_TRACE(name);
        fs::path file = testsupport::copyInto(testsupport::corpusFile(name), dir.path());
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        jet::Database db(file, jet::Database::Access::ReadWriteOrReadOnly, noSync);
        std::vector<std::u16string> tables;
        {
            auto lock = db.beginRead();
            for (const jet::CatalogEntry& e : db.tables())
                if (e.kind == jet::TableKind::User) tables.push_back(e.name);
        }
        for (const std::u16string& table : tables) {
            std::uint32_t tdef = 0;
            std::optional<jet::RowPointer> first;
            std::vector<jet::Value> values;
            {
                auto lock = db.beginRead();
                const jet::TableDef& def = db.tableDef(table);
                tdef = def.page;
                jet::TableScan scan(db.file(), def);
                if (scan.next()) {
                    first = scan.position();
                    for (const jet::ColumnDef& c : def.columns)
                        values.push_back(jet::decodeValue(db.file(), scan.row(), c));
                }
            }
            if (!first) continue;
            const auto before = testsupport::readFile(file);
            try {
                jet::RowPointer at;
                for (int step = 0; step < 3; ++step) {
                    jet::Transaction tx(db.file());
                    jet::TableWriter w(tx, tdef);
                    if (step == 0) w.remove(*first);
                    if (step == 1) at = w.insert(values);
                    if (step == 2) w.update(at, values);
                    tx.commit();
                }
                ++written;
            } catch (const jet::Error& e) {
                // A first row that rows of another table refer to (Northwind's categories)
                // is kept by its enforced relationship.
                ASSERT_TRUE(e.code() == jet::ErrorCode::IndexNotKept ||
                            e.code() == jet::ErrorCode::Referenced)
                    << e.what();
                EXPECT_TRUE(before == testsupport::readFile(file));
                ++refused;
            }
            EXPECT_EQ(problems(file), std::vector<std::string>{}) << text::utf16ToUtf8(table);
        }
    }
    EXPECT_GT(written, 5);
    (void)refused;
}

// Northwind's indexes keep an older Jet's keys for names with ß ("Nuß-Nougat-Creme",
// "Lebensmittelgroßmärkte"); the check notes them, and changing such a row removes the entry
// that is there (deleting takes the same path; both rows are referenced by other tables, which
// keeps them from being deleted), so the file checks clean without the note afterwards.
TEST(IndexWrite, EntriesAnOlderJetKeyedAreRemovedAsTheyAre) {
    REQUIRE_CORPUS();
    NoSync noSync;
    testsupport::TempDir dir;
    const fs::path file =
        testsupport::copyInto(testsupport::corpusFile("northwind-Northwind.mdb"), dir.path());
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    auto olderNotes = [&] {
        jet::Database db(file, jet::Database::Access::ReadOnly, noSync);
        jet::CheckReport r = jet::checkDatabase(db);
        EXPECT_EQ(r.problems, std::vector<std::string>{});
        std::vector<std::string> older;
        for (const std::string& n : r.notes)
            if (n.find("older Jet") != std::string::npos) older.push_back(n);
        return older;
    };
    ASSERT_EQ(olderNotes().size(), 2u);
    jet::Database db(file, jet::Database::Access::ReadWriteOrReadOnly, noSync);
    for (const auto& [table, column, name, action] :
         {std::tuple{u"Products", u"ProductName", u"NuNuCa Nu\u00DF-Nougat-Creme", 'c'},
          std::tuple{u"Suppliers", u"CompanyName", u"Plutzer Lebensmittelgro\u00DFm\u00E4rkte AG",
                     'c'}}) {
        std::uint32_t tdef = 0;
        std::optional<jet::RowPointer> at;
        std::vector<jet::Value> values;
        {
            auto lock = db.beginRead();
            const jet::TableDef& def = db.tableDef(table);
            tdef = def.page;
            jet::TableScan scan(db.file(), def);
            while (!at && scan.next()) {
                values.clear();
                for (const jet::ColumnDef& c : def.columns)
                    values.push_back(jet::decodeValue(db.file(), scan.row(), c));
                for (std::size_t i = 0; i < def.columns.size(); ++i)
                    if (def.columns[i].name == column && values[i].text == name)
                        at = scan.position();
            }
            for (std::size_t i = 0; i < def.columns.size(); ++i)
                if (def.columns[i].name == column) values[i].text += u" \u00DF";
        }
        ASSERT_TRUE(at.has_value());
        jet::Transaction tx(db.file());
        jet::TableWriter w(tx, tdef);
        if (action == 'd')
            w.remove(*at);
        else
            w.update(*at, values);
        tx.commit();
    }
    EXPECT_EQ(olderNotes(), std::vector<std::string>{});
}

}  // namespace
