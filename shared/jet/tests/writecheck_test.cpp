// No write into a damaged file: every write path checks the pages it relies on before it
// writes one, and refuses the change, with nothing written, when they are not sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/format.h"
#include "jet/indexpage.h"
#include "jet/rows.h"
#include "jet/tests/support/writetest.h"
#include "jet/usagemap.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using jet::ErrorCode;
namespace format = jet::format;

struct Pages {
    std::uint32_t mapPage = 0;         // the page that holds tbldata's usage map row
    std::size_t mapRowStart = 0;       // where that row starts on it
    std::uint8_t mapRow = 0;           // and its slot
    std::uint32_t lastData = 0;        // tbldata's last data page
    std::uint32_t catalogData = 0;     // a data page of MSysObjects
    std::uint32_t tdef = 0;            // tbldata's definition
    std::uint32_t catalogFreeMap = 0;  // MSysObjects' free-space map, as a definition stores it
    std::size_t catalogMapRow = 0;     // where MSysObjects' usage map row starts in the file
    std::uint32_t pageCount = 0;       // the file's pages: the next page a change appends
};

// Marks `page` in the inline map whose row starts at byte `row` of the file.
void markInMap(std::vector<unsigned char>& b, std::size_t row, std::uint32_t page) {
    const std::uint32_t start = jet::readU32(b.data() + row + format::kMapInlineStartOffset);
    ASSERT_GE(page, start);
    ASSERT_LT(page - start, 64u * 8);
    b[row + format::kMapInlineBitmapOffset + (page - start) / 8] |=
        std::uint8_t(1u << ((page - start) % 8));
}

Pages pagesOf(const fs::path& path) {
    jet::Database db(path, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(u"tbldata");
    Pages p;
    p.mapPage = def.ownedMap.page;
    p.mapRow = def.ownedMap.row;
    p.tdef = def.page;
    p.catalogFreeMap = jet::readU32(db.file().page(jet::format::kCatalogTdefPage).get() +
                                    format::kTdefFreeMapOffset);
    jet::PageRef page = db.file().page(def.ownedMap.page);
    p.mapRowStart = jet::readSlot(page.get(), def.ownedMap.row, "map").start;
    p.lastData = jet::readUsageMap(db.file(), def.ownedMap, "map").back();
    const jet::RowPointer catalogMap = db.catalogDef().ownedMap;
    p.catalogMapRow =
        std::size_t(catalogMap.page) * format::kPageSize +
        jet::readSlot(db.file().page(catalogMap.page).get(), catalogMap.row, "map").start;
    p.pageCount = db.file().pageCount();
    p.catalogData = jet::readUsageMap(db.file(), db.catalogDef().ownedMap, "catalog map").front();
    return p;
}

using Bytes = std::vector<unsigned char>;
std::size_t at(std::uint32_t page, std::size_t offset) {
    return std::size_t(page) * format::kPageSize + offset;
}

struct Damage {
    const char* name;
    void (*apply)(Bytes&, const Pages&);
};

const Damage kDamages[] = {
    // tbldata's usage map names a page of the system catalog as its only page.
    {"usage map names a catalog page",
     [](Bytes& b, const Pages& p) {
         std::size_t row = at(p.mapPage, p.mapRowStart);
         jet::writeU32(b.data() + row + format::kMapInlineStartOffset, p.catalogData);
         for (std::size_t i = row + format::kMapInlineBitmapOffset;
              i < row + format::kMapInlineBitmapOffset + 64; ++i)
             b[i] = 0;
         b[row + format::kMapInlineBitmapOffset] = 1;
     }},
    // The last data page claims another owner.
    {"data page of another table",
     [](Bytes& b, const Pages& p) {
         jet::writeU32(b.data() + at(p.lastData, format::kDataOwnerOffset), 2);
     }},
    // The last data page's free-space count disagrees with its rows.
    {"free space out of step",
     [](Bytes& b, const Pages& p) {
         std::uint8_t* f = b.data() + at(p.lastData, format::kDataFreeSpaceOffset);
         jet::writeU16(f, std::uint16_t(jet::readU16(f) + 100));
     }},
    // The usage map's row is marked as moved (found by the write fuzzer: the writer cut the
    // map down to a pointer).
    {"map row marked as moved",
     [](Bytes& b, const Pages& p) {
         b[at(p.mapPage, format::kDataRowTableOffset + 2u * p.mapRow + 1)] ^= 0x40;
     }},
    // tbldata's free-space map names the catalog's map row (found by the write fuzzer: a change
    // wrote the catalog's map too).
    {"map row shared with another table",
     [](Bytes& b, const Pages& p) {
         jet::writeU32(b.data() + at(p.tdef, format::kTdefFreeMapOffset), p.catalogFreeMap);
     }},
    // tbldata's usage map marks the page past the end of the file, the one a change appends
    // next (found by the write fuzzer: an add took a page that a long-value map marked as a
    // data page, and the page then belonged to both).
    {"usage map marks the page past the end",
     [](Bytes& b, const Pages& p) { markInMap(b, at(p.mapPage, p.mapRowStart), p.pageCount); }},
    // So does another table's map: the appended page would belong to that table too.
    {"another table's map marks the page past the end",
     [](Bytes& b, const Pages& p) { markInMap(b, p.catalogMapRow, p.pageCount); }},
    // The definition counts one variable column where tbldata has two (an add failed with
    // "table ''": the row builder met a column past the count).
    {"variable-column count too small",
     [](Bytes& b, const Pages& p) {
         jet::writeU16(b.data() + at(p.tdef, format::kTdefNumVarColsOffset), 1);
     }},
    // The usage map's row lives on a page that is no data page.
    {"usage map page is no data page",
     [](Bytes& b, const Pages& p) { b[at(p.mapPage, 0)] = format::kPageUsageMap; }},
};

struct Operation {
    const char* name;
    void (*run)(const fs::path&);
};

const Operation kOperations[] = {
    {"add", [](const fs::path& path) { writetest::addRow(path, u"new"); }},
    {"change",
     [](const fs::path& path) {
         jet::dao::Database db(path);
         auto rs = db.OpenRecordset(u"tbldata");
         rs->MoveLast();
         rs->Edit();
         rs->Fields(u"aciklama").setValue(std::u16string(250, u'ş'));
         rs->Update();
     }},
    {"delete",
     [](const fs::path& path) {
         jet::dao::Database db(path);
         auto rs = db.OpenRecordset(u"tbldata");
         rs->MoveLast();
         rs->Delete();
     }},
};

TEST(WriteChecks, EveryWritePathRefusesADamagedPageAndWritesNothing) {
    testsupport::TempDir dir;
    const fs::path sound = dir / "sound.mdb";
    writetest::makeIssue(sound, 30);
    const Pages pages = pagesOf(sound);
    ASSERT_NE(pages.lastData, pages.catalogData);
    const Bytes original = testsupport::readFile(sound);
    for (const Damage& damage : kDamages) {
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(damage.name) + ", " + op.name);
            const fs::path path = dir / "damaged.mdb";
            Bytes bytes = original;
            damage.apply(bytes, pages);
            testsupport::writeFile(path, bytes);
            ErrorCode code = ErrorCode::InvalidArgument;
            try {
                op.run(path);
                ADD_FAILURE() << "the change went through";
            } catch (const jet::Error& e) {
                code = e.code();
            }
            // A change that cannot find its row at all may end in NoCurrentRecord; one that
            // reaches the damage ends in Corrupt. Either way the file is as it was.
            EXPECT_TRUE(code == ErrorCode::Corrupt || code == ErrorCode::NoCurrentRecord)
                << jet::errorCodeName(code);
            EXPECT_EQ(testsupport::readFile(path), bytes);
            EXPECT_FALSE(fs::exists(dir / "damaged.mdb-journal"));
            fs::remove(path);
        }
    }
    // And the sound file takes every change.
    for (const Operation& op : kOperations) op.run(sound);
    EXPECT_TRUE(writetest::checksClean(sound));
}

}  // namespace

namespace {

// The damage a change would walk into on files the check calls damaged: an index leaf whose
// entries lie past its parent's bound, a long-value chain that loops, an issue file cut short.
// Each write is refused and the file stays byte for byte as it was.
struct Walked {
    const char* name;
    const char* file;
    bool (*apply)(Bytes&);  // false when the fixture lacks what it damages
    const char* problem;    // a word of what the check reports
    // Whether deleting the last row walks into the damage too (an index path elsewhere in
    // the tree does not).
    bool deleteWalks;
};

constexpr std::size_t kPage = format::kPageSize;

const Walked kWalked[] = {
    // The root's first bound becomes its leaf's first entry: the leaf's later entries lie past
    // it (an import of 500 rows went through such a file, leaving rows without entries).
    {"leaf past its parent's bound", "issue-shapes/issue-index-many.mdb",
     [](Bytes& b) {
         for (std::size_t p = 1; p < b.size() / kPage; ++p) {
             if (b[p * kPage] != format::kPageIndexNode || jet::readU32(&b[p * kPage + 4]) != 24)
                 continue;
             jet::IndexPage root = jet::readIndexPage(jet::ConstPageSpan(&b[p * kPage], kPage));
             const std::uint32_t child = jet::nodeEntryChild(root.entries.at(0));
             jet::IndexPage leaf =
                 jet::readIndexPage(jet::ConstPageSpan(&b[std::size_t(child) * kPage], kPage));
             if (!leaf.leaf || leaf.entries.size() < 2) return false;
             root.entries[0] = jet::makeNodeEntry(leaf.entries[0], child);
             jet::Page built = jet::buildIndexPage(root);
             std::copy(built.begin(), built.end(), b.begin() + std::ptrdiff_t(p * kPage));
             return true;
         }
         return false;
     },
     "past its parent's bound", false},
    // A chained long value whose first row names itself as the next one.
    {"long-value chain loops", "issue-shapes/issue-memo.mdb",
     [](Bytes& b) {
         for (std::size_t p = 1; p < b.size() / kPage; ++p) {
             unsigned char* page = b.data() + p * kPage;
             if (page[0] != format::kPageData || jet::readU32(page + 4) != format::kLvalOwner)
                 continue;
             const std::uint16_t rows = jet::readU16(page + format::kDataRowCountOffset);
             for (std::uint16_t r = 0; r < rows; ++r) {
                 const std::uint16_t start = jet::readU16(page + 0x0E + 2 * r) & 0x1FFF;
                 const std::uint32_t next = jet::readU32(page + start) >> 8;
                 if (next == 0 || next >= b.size() / kPage ||
                     b[next * kPage] != format::kPageData ||
                     jet::readU32(&b[next * kPage + 4]) != format::kLvalOwner)
                     continue;
                 jet::writeU32(page + start, (std::uint32_t(p) << 8) | r);
                 return true;
             }
         }
         return false;
     },
     "loops", true},
    // The file cut to 40 of its pages: its long-value map names pages past its end.
    {"issue-memo cut short", "issue-shapes/issue-memo.mdb",
     [](Bytes& b) {
         if (b.size() < 60 * kPage) return false;
         b.resize(40 * kPage);
         return true;
     },
     "past the end", true},
};

TEST(WriteChecks, AWriteThatWouldWalkIntoDamageIsRefused) {
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    const fs::path path = dir / "damaged.mdb";
    for (const Walked& w : kWalked) {
        SCOPED_TRACE(w.name);
        Bytes bytes = testsupport::readFile(testsupport::corpusFile(w.file));
        ASSERT_TRUE(w.apply(bytes));
        testsupport::writeFile(path, bytes);
        {
            jet::Database db(path, jet::Database::Access::ReadOnly);
            const jet::CheckReport report = jet::checkDatabase(db);
            EXPECT_TRUE(std::any_of(
                report.problems.begin(), report.problems.end(),
                [&](const std::string& p) { return p.find(w.problem) != std::string::npos; }))
                << testing::PrintToString(report.problems);
        }
        // An import of 500 rows that sort first, an add with a long description, a delete.
        auto import = [&] {
            jet::Database db(path);
            const jet::TableDef& def = db.tableDef(u"tbldata");
            int n = 0;
            jet::appendRows(db, u"tbldata", [&](std::vector<jet::Value>& row) {
                if (n == 500) return false;
                row.assign(def.columns.size(), jet::Value{});
                for (std::size_t c = 0; c < row.size(); ++c) {
                    row[c].type = def.columns[c].type;
                    if (def.columns[c].type != format::kTypeText &&
                        def.columns[c].type != format::kTypeMemo)
                        continue;
                    row[c].isNull = false;
                    const bool memo = def.columns[c].type == format::kTypeMemo;
                    row[c].text = u"0 Program " + text::utf8ToUtf16(std::to_string(n)) +
                                  std::u16string(memo ? 2500 : 0, u'ş');
                }
                ++n;
                return true;
            });
        };
        auto add = [&] {
            jet::Database db(path, jet::Database::Access::ReadOnly);
            const bool memo =
                db.tableDef(u"tbldata").findColumn(u"aciklama")->type == format::kTypeMemo;
            writetest::addRow(path, u"0 yeni", std::u16string(memo ? 3000 : 20, u'ğ'));
        };
        auto remove = [&] {
            jet::dao::Database db(path);
            auto rs = db.OpenRecordset(u"tbldata");
            rs->MoveLast();
            rs->Delete();
        };
        std::vector<std::function<void()>> writes{import, add};
        if (w.deleteWalks) writes.push_back(remove);
        for (const auto& write : writes) {
            try {
                write();
                ADD_FAILURE() << "the write went through";
            } catch (const jet::Error& e) {
                EXPECT_EQ(e.code(), ErrorCode::Corrupt) << e.what();
            }
            EXPECT_EQ(testsupport::readFile(path), bytes);
        }
    }
}

}  // namespace
