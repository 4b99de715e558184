// Files grown past the first reach of the database's page map, as Jackcess (and Access) keep
// them: the map's start page moved forward, emptied index pages left in their index's map,
// node pages that name their last child in an entry, sibling links left 0. The check finds
// such files sound, and the engine deletes, edits and appends on them; Jackcess, mdbtools
// and mdb-reader read the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/convert.h"
#include "jet/database.h"
#include "jet/indexpage.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/transaction.h"
#include "jet/usagemap.h"
#include "pagemaptest.h"
#include "testsupport/testsupport.h"
#include "testsupport/writetest.h"

namespace {

namespace fs = std::filesystem;
using namespace pagemaptest;

struct NoSync : writetest::ForwardingEnv {
    int sync(Handle, Sync) override { return 0; }
    int syncFolder(const fs::path&) override { return 0; }
};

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

TEST_F(JackcessGrown, TakesDeletesEditsAndAppendsBelowAndPastTheMapStart) {
    NoSync noSync;
    std::uint32_t tdef = 0;
    std::vector<jet::RowPointer> rows;
    std::uint32_t start = 0;
    {
        jet::Database db(file_);
        auto lock = db.beginRead();
        const jet::TableDef& def = db.tableDef(u"tbldata");
        tdef = def.page;
        start = jet::GlobalPageMap(db.file()).start();
        jet::TableScan scan(db.file(), def);
        while (scan.next()) rows.push_back(scan.position());
    }
    ASSERT_GE(rows.size(), 50u);
    jet::Database db(file_);
    std::mt19937 random(20);
    std::shuffle(rows.begin(), rows.end(), random);
    auto flatten = [](const std::vector<std::vector<std::uint32_t>>& levels) {
        std::vector<std::uint32_t> pages;
        for (const auto& l : levels) pages.insert(pages.end(), l.begin(), l.end());
        std::sort(pages.begin(), pages.end());
        return pages;
    };
    const std::vector<std::uint32_t> treeBefore = flatten(treeLevels(db, 1));
    // All but a tenth of the rows go, one change each, and the index pages they empty
    // (below the map's start) are freed; the others but two are renamed.
    const std::size_t deleted = rows.size() - rows.size() / 10;
    for (std::size_t i = 0; i < deleted; ++i) {
        jet::Transaction tx(db.file());
        jet::TableWriter w(tx, tdef);
        w.remove(rows[i]);
        tx.commit();
    }
    {
        const std::vector<std::uint32_t> treeAfter = flatten(treeLevels(db, 1));
        std::vector<std::uint32_t> freed;
        std::set_difference(treeBefore.begin(), treeBefore.end(), treeAfter.begin(),
                            treeAfter.end(), std::back_inserter(freed));
        ASSERT_FALSE(freed.empty());
        EXPECT_LT(freed.front(), start) << "no index page below the map's start was freed";
    }
    for (std::size_t i = deleted; i + 2 < rows.size(); ++i) {
        jet::Transaction tx(db.file());
        jet::TableWriter w(tx, tdef);
        w.update(rows[i], issueRow(w.def(), u"Değişti " + jet::utf8ToUtf16(std::to_string(i)),
                                   u"yeni açıklama"));
        tx.commit();
    }
    // New rows grow the file past the map's window: their pages, and the new index pages,
    // are marked in use.
    const std::size_t added = 12000;
    {
        jet::Transaction tx(db.file());
        jet::TableWriter w(tx, tdef);
        for (std::size_t i = 0; i < added; ++i)
            w.insert(issueRow(w.def(),
                              u"Yeni program " + jet::utf8ToUtf16(std::to_string(i * 7 % added)),
                              u"eklendi"));
        tx.commit();
    }
    const std::size_t expected = rows.size() - deleted + added;
    {
        auto lock = db.beginRead();
        EXPECT_GT(db.file().pageCount(), start + 512) << "the file did not outgrow the window";
    }
    const jet::CheckReport report = jet::checkDatabase(db);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    expectReadersAgree(file_, u"tbldata", expected);
}

}  // namespace
