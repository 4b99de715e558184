// Files grown past the first reach of the database's page map, as Jackcess (and Access) keep
// them: the map's start page moved forward, emptied index pages left in their index's map,
// node pages that name their last child in an entry, sibling links left 0. The check finds
// such files sound, and the engine deletes, edits and appends on them; Jackcess, mdbtools
// and mdb-reader read the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/indexpage.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/tests/support/writetest.h"
#include "jet/transaction.h"
#include "jet/usagemap.h"
#include "pagemaptest.h"
#include "testsupport/syncfreeenv.h"
#include "testsupport/testsupport.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using namespace pagemaptest;

using NoSync = testsupport::SyncFreeEnv;

bool anyWith(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The pages of tbldata's index `i` that its tree reaches, level by level from the root.
std::vector<std::vector<std::uint32_t>> treeLevels(jet::Database& db, std::size_t i) {
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(u"tbldata");
    std::vector<std::vector<std::uint32_t>> levels{{def.realIndexes.at(i).rootPage}};
    for (;;) {
        std::vector<std::uint32_t> below;
        for (std::uint32_t page : levels.back()) {
            jet::PageRef p = db.file().page(page);
            jet::IndexPage ip =
                jet::readIndexPage(jet::ConstPageSpan(p.get(), jet::format::kPageSize));
            if (ip.leaf) return levels;
            for (const auto& e : ip.entries) below.push_back(jet::nodeEntryChild(e));
            if (ip.tail) below.push_back(ip.tail);
        }
        levels.push_back(below);
    }
}

// Jackcess makes the file once for the suite (a few seconds); each test takes a copy.
class JackcessGrown : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (jackcessClassPath().empty()) return;
        made_ = new testsupport::TempDir;
        if (runJackcess("GrowMaker.java", {(*made_ / "made.mdb").string(), "12000"}) != 0) {
            delete made_;
            made_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete made_;
        made_ = nullptr;
    }
    void SetUp() override {
        if (jackcessClassPath().empty()) GTEST_SKIP() << kNoJackcess;
        ASSERT_TRUE(made_) << "Jackcess could not make the file";
        file_ = dir_ / "buyuk.mdb";
        fs::copy_file(*made_ / "made.mdb", file_);
    }
    static testsupport::TempDir* made_;
    testsupport::TempDir dir_;
    fs::path file_;
};
testsupport::TempDir* JackcessGrown::made_ = nullptr;

TEST_F(JackcessGrown, IsSoundToTheCheckWithJackcessHabitsAsNotes) {
    jet::Database db(file_, jet::Database::Access::ReadOnly);
    {
        auto lock = db.beginRead();
        // The fixture is what the test is about: past 2 MB, the page map's start moved.
        EXPECT_GT(db.file().pageCount(), 512u);
        EXPECT_GT(jet::GlobalPageMap(db.file()).start(), 0u);
    }
    const jet::CheckReport report = jet::checkDatabase(db);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    EXPECT_TRUE(anyWith(report.notes, "that the tree no longer uses")) << report.notes.size();
    EXPECT_TRUE(anyWith(report.notes, "name their last child in their last entry"));
}

TEST_F(JackcessGrown, SiblingLinksLeftZeroAreNotesAndWrongOnesProblems) {
    std::vector<std::uint32_t> leaves;
    {
        jet::Database db(file_, jet::Database::Access::ReadOnly);
        leaves = treeLevels(db, 1).back();
    }
    ASSERT_GE(leaves.size(), 3u);
    struct Case {
        const char* what;
        std::size_t offset;  // 0x0C: previous page, 0x10: next page
        std::uint32_t value;
        bool problem;
    };
    const Case cases[] = {
        {"next left 0", 0x10, 0, false},
        {"previous left 0", 0x0C, 0, false},
        {"next names another leaf", 0x10, leaves[2] + 1, true},
        {"previous names itself", 0x0C, leaves[1], true},
    };
    for (const Case& c : cases) {
        const fs::path copy = dir_ / (std::string("links-") + std::to_string(c.offset) + "-" +
                                      std::to_string(c.value) + ".mdb");
        fs::copy_file(file_, copy, fs::copy_options::overwrite_existing);
        std::vector<unsigned char> bytes = testsupport::readFile(copy);
        jet::writeU32(bytes.data() + std::size_t(leaves[1]) * jet::format::kPageSize + c.offset,
                      c.value);
        testsupport::writeFile(copy, bytes);
        jet::Database db(copy, jet::Database::Access::ReadOnly);
        const jet::CheckReport report = jet::checkDatabase(db);
        EXPECT_EQ(!report.problems.empty(), c.problem) << c.what;
        if (!c.problem) {
            EXPECT_TRUE(anyWith(report.notes, "link to a neighbour")) << c.what;
        }
    }
}

// The index pages of tbldata's index `i` that its tree reaches, in ascending order.
std::vector<std::uint32_t> treePages(jet::Database& db, std::size_t i) {
    std::vector<std::uint32_t> pages;
    for (const auto& l : treeLevels(db, i)) pages.insert(pages.end(), l.begin(), l.end());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// All but a tenth of tbldata's rows deleted and the rest renamed but two, one change each;
// then `added` rows appended. Returns the rows it has.
std::size_t changeAllOver(const fs::path& file, std::size_t added) {
    NoSync noSync;
    std::size_t rows = 0;
    {
        jet::Database db(file, jet::Database::Access::ReadOnly, noSync);
        auto lock = db.beginRead();
        jet::TableScan scan(db.file(), db.tableDef(u"tbldata"));
        while (scan.next()) ++rows;
    }
    EXPECT_GE(rows, 50u);
    const std::size_t deleted = rows - rows / 10;
    return changeTable(file, {deleted, rows - deleted - 2, added, 1}, noSync);
}

TEST_F(JackcessGrown, TakesDeletesEditsAndAppendsBelowAndPastTheMapStart) {
    std::uint32_t start = 0;
    std::vector<std::uint32_t> treeBefore;
    {
        jet::Database db(file_, jet::Database::Access::ReadOnly);
        treeBefore = treePages(db, 1);
        auto lock = db.beginRead();
        start = jet::GlobalPageMap(db.file()).start();
    }
    // The new rows grow the file past the map's window.
    std::size_t rows = changeAllOver(file_, 2500);
    // And the record model, through dergi, deletes and renames a record.
    if (!dergiTool().empty()) {
        std::string out;
        EXPECT_EQ(runDergi({"delete", file_.string(), "Yeni program 0"}, &out), 0) << out;
        EXPECT_EQ(
            runDergi({"change", file_.string(), "Yeni program 7", "Café Straße Atlası", "değişti"},
                     &out),
            0)
            << out;
        --rows;
    }
    jet::Database db(file_, jet::Database::Access::ReadOnly);
    {
        // The index pages the deletes emptied, old ones of Jackcess's, were freed.
        const std::vector<std::uint32_t> treeAfter = treePages(db, 1);
        std::vector<std::uint32_t> freed;
        std::set_difference(treeBefore.begin(), treeBefore.end(), treeAfter.begin(),
                            treeAfter.end(), std::back_inserter(freed));
        ASSERT_FALSE(freed.empty());
        EXPECT_LT(freed.front(), start) << "no index page below the map's start was freed";
        auto lock = db.beginRead();
        EXPECT_GT(db.file().pageCount(), start + 512) << "the file did not outgrow the window";
    }
    const jet::CheckReport report = jet::checkDatabase(db);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    expectReadersAgree(file_, u"tbldata", rows);
}

// A page map kept as a reference map: a row of bitmap pages, each for 32,736 pages. The
// made file's map is turned into one (the same pages free), then changed all over.
TEST_F(JackcessGrown, ReferencePageMapIsReadFreedAndGrown) {
    namespace f = jet::format;
    std::vector<bool> free;
    {
        jet::Database db(file_, jet::Database::Access::ReadOnly);
        auto lock = db.beginRead();
        const jet::GlobalPageMap map(db.file());
        for (std::uint32_t p = 0; p < db.file().pageCount(); ++p)
            free.push_back(map.state(p) == jet::GlobalPageMap::State::Free);
    }
    std::vector<unsigned char> bytes = testsupport::readFile(file_);
    const std::uint32_t bitmapPage = std::uint32_t(bytes.size() / f::kPageSize);
    bytes.resize(bytes.size() + f::kPageSize, 0);
    unsigned char* bitmap = bytes.data() + std::size_t(bitmapPage) * f::kPageSize;
    bitmap[0] = f::kPageUsageMap;
    bitmap[1] = 0x01;
    for (std::uint32_t p = 0; p < f::kMapPagesPerReferencePage; ++p)
        if (p < bitmapPage ? bool(free[p]) : p > bitmapPage)
            bitmap[f::kMapReferenceBitmapOffset + p / 8] |= std::uint8_t(1u << (p % 8));
    unsigned char* page = bytes.data() + f::kPageSize * f::kGlobalMapPage;
    unsigned char* row = page + (jet::readU16(page + f::kDataRowTableOffset) & 0x1FFF);
    std::fill(row, page + f::kPageSize, 0);  // row 0 ends the page
    row[0] = f::kMapReference;
    jet::writeU32(row + 1, bitmapPage);
    testsupport::writeFile(file_, bytes);
    {
        jet::Database db(file_, jet::Database::Access::ReadOnly);
        EXPECT_EQ(jet::checkDatabase(db).problems, std::vector<std::string>{});
    }
    const std::size_t rows = changeAllOver(file_, 500);
    jet::Database db(file_, jet::Database::Access::ReadOnly);
    {
        auto lock = db.beginRead();
        const jet::GlobalPageMap map(db.file());
        EXPECT_TRUE(map.isReference());
        EXPECT_EQ(map.state(db.file().pageCount() - 1), jet::GlobalPageMap::State::InUse);
    }
    EXPECT_EQ(jet::checkDatabase(db).problems, std::vector<std::string>{});
    expectReadersAgree(file_, u"tbldata", rows);
}

// Past a few thousand pages the map's row fills its page and its start moves forward. Here
// the page's second row (an empty map) is made to take all the room that is left, so that
// the map's row cannot grow and its start moves after a few hundred new pages.
TEST_F(JackcessGrown, PageMapMovesItsStartWhenItsRowFillsThePage) {
    NoSync noSync;
    namespace f = jet::format;
    std::vector<unsigned char> bytes = testsupport::readFile(file_);
    unsigned char* page = bytes.data() + f::kPageSize * f::kGlobalMapPage;
    const std::size_t mapStart = jet::readU16(page + f::kDataRowTableOffset) & 0x1FFF;
    const std::size_t mapEnd = f::kPageSize;  // row 0 is the page's first, at its end
    ASSERT_EQ(jet::readU16(page + f::kDataRowCountOffset), 2);
    const std::vector<unsigned char> map(page + mapStart, page + mapEnd);
    const std::size_t secondLength = f::kPageSize - f::kDataRowTableOffset - 4 - map.size();
    std::fill(page + f::kDataRowTableOffset + 4, page + f::kPageSize, 0);
    std::copy(map.begin(), map.end(), page + f::kPageSize - map.size());
    const std::size_t second = f::kPageSize - map.size() - secondLength;  // all zero: empty
    jet::writeU16(page + f::kDataRowTableOffset, std::uint16_t(f::kPageSize - map.size()));
    jet::writeU16(page + f::kDataRowTableOffset + 2, std::uint16_t(second));
    jet::writeU16(page + f::kDataFreeSpaceOffset,
                  std::uint16_t(second - f::kDataRowTableOffset - 4));
    testsupport::writeFile(file_, bytes);

    std::uint32_t before = 0, pages = 0;
    {
        jet::Database db(file_, jet::Database::Access::ReadWriteOrReadOnly, noSync);
        {
            auto lock = db.beginRead();
            before = jet::GlobalPageMap(db.file()).start();
        }
        ASSERT_EQ(jet::checkDatabase(db).problems, std::vector<std::string>{});
        jet::Transaction tx(db.file());
        jet::TableWriter w(tx, db.tableDef(u"tbldata").page);
        // Long descriptions of letters stored two bytes each fill pages with few rows.
        for (int i = 0; i < 2500; ++i)
            w.insert(issueRow(w.def(), u"Yeni " + text::utf8ToUtf16(std::to_string(i)),
                              std::u16string(250, u'ğ' + char16_t(i % 2))));
        tx.commit();
        auto lock = db.beginRead();
        pages = db.file().pageCount();
        const jet::GlobalPageMap after(db.file());
        EXPECT_GT(after.start(), before);
        EXPECT_EQ(after.state(pages - 1), jet::GlobalPageMap::State::InUse);
        EXPECT_EQ(after.state(pages), jet::GlobalPageMap::State::Free);
        EXPECT_EQ(after.state(after.start() - 1), jet::GlobalPageMap::State::BeforeStart);
    }
    EXPECT_GT(pages, before + 8 * (map.size() - f::kMapInlineBitmapOffset))
        << "the file did not outgrow what the row could reach";
    jet::Database db(file_, jet::Database::Access::ReadOnly, noSync);
    EXPECT_EQ(jet::checkDatabase(db).problems, std::vector<std::string>{});
    std::size_t rows = 0;
    {
        auto lock = db.beginRead();
        jet::TableScan scan(db.file(), db.tableDef(u"tbldata"));
        while (scan.next()) ++rows;
    }
    expectReadersAgree(file_, u"tbldata", rows);
}

// At Jet's 2 GB limit the change that needs one more page is refused, FileFull, and drops
// whole: the file keeps every row added before. The file is grown (sparsely) to two pages
// short of the limit: a new data page and the bitmap page of the table's map (a reference
// map, as Jackcess writes it) for its range take them.
TEST_F(JackcessGrown, GrowsToTheTwoGigabyteLimitAndRefusesPastIt) {
    NoSync noSync;
    namespace f = jet::format;
    fs::resize_file(file_, std::uintmax_t(f::kMaxPages - 2) * f::kPageSize);
    jet::Database db(file_, jet::Database::Access::ReadWriteOrReadOnly, noSync);
    std::uint32_t tdef = 0;
    std::size_t before = 0;
    {
        auto lock = db.beginRead();
        tdef = db.tableDef(u"tbldata").page;
        jet::TableScan scan(db.file(), db.tableDef(u"tbldata"));
        while (scan.next()) ++before;
    }
    std::size_t added = 0;
    std::optional<jet::ErrorCode> refused;
    while (!refused && added < 1000) {
        try {
            jet::Transaction tx(db.file());
            jet::TableWriter w(tx, tdef);
            w.insert(issueRow(w.def(), u"Sınırda " + text::utf8ToUtf16(std::to_string(added)),
                              std::u16string(200, u'ş')));
            tx.commit();
            ++added;
        } catch (const jet::Error& e) {
            refused = e.code();
            EXPECT_NE(e.detail().find("2 GB"), std::string::npos) << e.detail();
        }
    }
    ASSERT_TRUE(refused) << "no refusal after " << added << " rows";
    EXPECT_EQ(*refused, jet::ErrorCode::FileFull);
    EXPECT_GT(added, 0u) << "the last page of the file was not used";
    EXPECT_EQ(fs::file_size(file_), std::uintmax_t(f::kMaxPages) * f::kPageSize);
    {
        auto lock = db.beginRead();
        std::size_t now = 0;
        jet::TableScan scan(db.file(), db.tableDef(u"tbldata"));
        while (scan.next()) ++now;
        EXPECT_EQ(now, before + added);
        EXPECT_EQ(jet::GlobalPageMap(db.file()).state(f::kMaxPages - 1),
                  jet::GlobalPageMap::State::InUse);
    }
    EXPECT_EQ(jet::checkDatabase(db).problems, std::vector<std::string>{});
}

}  // namespace
