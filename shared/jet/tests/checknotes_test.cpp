// The checker knows damage from Jet's habits: every real Jet 4 file of the corpus checks
// clean, what Jet leaves in sound files is a note, and damage is still a problem.
#include <gtest/gtest.h>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/tests/support/writetest.h"
#include "jet/usagemap.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
namespace format = jet::format;

jet::CheckReport check(const fs::path& file) {
    jet::Database db(file, jet::Database::Access::ReadOnly);
    return jet::checkDatabase(db);
}

bool anyWith(const std::vector<std::string>& lines, const std::string& word) {
    for (const auto& l : lines)
        if (l.find(word) != std::string::npos) return true;
    return false;
}

TEST(CheckNotes, EveryJetFileOfTheCorpusChecksClean) {
    REQUIRE_CORPUS();
    int checked = 0;
    for (const fs::path& folder :
         {testsupport::corpusDir(), testsupport::corpusDir() / "issue-shapes"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".mdb") continue;
            SCOPED_TRACE(entry.path().filename().string());
            std::unique_ptr<jet::Database> db;
            try {
                db = std::make_unique<jet::Database>(entry.path(), jet::Database::Access::ReadOnly);
            } catch (const jet::Error& e) {
                // Jet 3 and password-protected files are refused at open, not checked.
                EXPECT_EQ(e.code(), jet::ErrorCode::Unsupported) << e.what();
                continue;
            }
            jet::CheckReport report = jet::checkDatabase(*db);
            EXPECT_EQ(report.problems, std::vector<std::string>{});
            ++checked;
        }
    }
    EXPECT_GE(checked, 20);
}

TEST(CheckNotes, StaleCountsAndLeakedPagesAreNotesAndDamageIsAProblem) {
    testsupport::TempDir dir;
    const fs::path sound = dir / "sound.mdb", file = dir / "f.mdb";
    writetest::makeIssue(sound, 30);
    std::uint32_t tdef = 0, lastData = 0;
    std::vector<std::size_t> mapRows;  // where the usage map's and free-space map's rows are
    {
        jet::Database db(sound, jet::Database::Access::ReadOnly);
        auto lock = db.beginRead();
        const jet::TableDef& def = db.tableDef(u"tbldata");
        tdef = def.page;
        for (jet::RowPointer map : {def.ownedMap, def.freeMap})
            mapRows.push_back(std::size_t(map.page) * format::kPageSize +
                              jet::readSlot(db.file().page(map.page).get(), map.row, "map").start);
        std::vector<std::uint32_t> pages = jet::readUsageMap(db.file(), def.ownedMap, "map");
        ASSERT_GE(pages.size(), 2u);
        lastData = pages.back();
    }
    // As Jet would leave the file: without this engine's change mark on page 0.
    const auto made = testsupport::readFile(sound);
    auto original = made;
    std::fill_n(original.begin() + std::ptrdiff_t(jet::kChangeMarkOffset), 32, 0);
    auto withBytes = [&](auto change, const std::vector<unsigned char>* from = nullptr) {
        auto bytes = from ? *from : original;
        change(bytes);
        testsupport::writeFile(file, bytes);
        return check(file);
    };

    // The count says 5 rows where the pages hold 30: Jet leaves counts so. In a file this
    // engine made, which keeps its counts, it means lost rows.
    auto staleCount = [&](auto& b) {
        jet::writeU32(b.data() + tdef * format::kPageSize + format::kTdefRowCountOffset, 5);
    };
    jet::CheckReport stale = withBytes(staleCount);
    EXPECT_TRUE(stale.ok());
    EXPECT_TRUE(anyWith(stale.notes, "stale count"));
    jet::CheckReport lost = withBytes(staleCount, &made);
    EXPECT_TRUE(anyWith(lost.problems, "counts are kept exact")) << lost.problems.size();

    // A page the global map marks in use that nothing refers to: the table's last data page,
    // taken out of its maps (its rows go with it, so the count is stale too).
    jet::CheckReport leaked = withBytes([&](auto& b) {
        for (std::size_t row : mapRows) {
            const std::uint32_t start =
                jet::readU32(b.data() + row + format::kMapInlineStartOffset);
            const std::uint32_t bit = lastData - start;
            b[row + format::kMapInlineBitmapOffset + bit / 8] &= std::uint8_t(~(1u << (bit % 8)));
        }
    });
    EXPECT_EQ(leaked.problems, std::vector<std::string>{});
    EXPECT_TRUE(anyWith(leaked.notes, "marked in use but nothing refers to them"));

    // Damage: a data page whose free-space count disagrees with its rows.
    jet::CheckReport damaged = withBytes([&](auto& b) {
        std::uint8_t* f =
            b.data() + std::size_t(lastData) * format::kPageSize + format::kDataFreeSpaceOffset;
        jet::writeU16(f, std::uint16_t(jet::readU16(f) + 7));
    });
    EXPECT_FALSE(damaged.ok());

    // Damage: the free-space map marks the page past the end of the file, the one the next
    // change appends (which would then belong to two owners).
    jet::CheckReport pastEnd = withBytes([&](auto& b) {
        const std::size_t row = mapRows[1];
        const std::uint32_t bit = std::uint32_t(original.size() / format::kPageSize) -
                                  jet::readU32(b.data() + row + format::kMapInlineStartOffset);
        b[row + format::kMapInlineBitmapOffset + bit / 8] |= std::uint8_t(1u << (bit % 8));
    });
    EXPECT_TRUE(anyWith(pastEnd.problems, "past the end of the file")) << pastEnd.problems.size();

    // Damage: the definition counts fewer variable columns than it holds.
    jet::CheckReport varCount = withBytes([&](auto& b) {
        jet::writeU16(b.data() + tdef * format::kPageSize + format::kTdefNumVarColsOffset, 1);
    });
    EXPECT_TRUE(anyWith(varCount.problems, "variable columns")) << varCount.problems.size();
}

}  // namespace
