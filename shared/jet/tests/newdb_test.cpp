// A new database against the ADOX-made sample, and a user table added to it as read by
// the independent readers (mdb-reader, mdbtools).
#include "jet/newdb.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/rc4.h"
#include "jet/systemtables.h"
#include "testsupport/testsupport.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
using namespace format;

// The directory comes from a macro set by the build. Tests that need the sample skip themselves
// when the file cannot be opened.
const fs::path kAdoxSample = fs::path(DERGI_SHARED_DIR) / "corpus" / "jackcess-emptyJet4.mdb";

// Returns nullopt only when the file cannot be opened; an empty file gives an empty vector, which
// the page count check then catches.
std::optional<std::vector<Page>> loadPages(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<Page> pages;
    Page page;
    // A short read makes the stream false, so an incomplete last page is dropped instead of being
    // stored with stale bytes from the page before.
    while (in.read(reinterpret_cast<char*>(page.data()), std::streamsize(page.size())))
        pages.push_back(page);
    return pages;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void writePageFile(const fs::path& path, const std::vector<Page>& pages) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Page& page : pages)
        out.write(reinterpret_cast<const char*>(page.data()), std::streamsize(page.size()));
    // Closing first flushes the buffer, so a write that fails at the last moment is also seen by
    // the check below.
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
}

// A macro and not a function, because GTEST_SKIP returns from the enclosing function and must
// therefore end the test itself. `var` refers into the local optional, which lives until the end
// of the test body.
#define LOAD_SAMPLE(var)                                                          \
    auto var##Loaded = loadPages(kAdoxSample);                                    \
    if (!var##Loaded) GTEST_SKIP() << "ADOX sample not found at " << kAdoxSample; \
    const std::vector<Page>& var = *var##Loaded

// The date every catalog row of the sample carries, bit for bit the header's date.
double sampleDate(const std::vector<Page>& sample) {
    // Takes row 0 as the representative. The 2 skips the column count that starts a Jet 4 row; the
    // date then lies 10 bytes into the fixed data. Building with this same date is what lets the
    // catalog pages be compared byte for byte.
    return readF64(rowBytes(sample[sysdb::kObjectsData], 0).data() + 2 + 10);
}

// RC4 is its own inverse, so applying the key once more unmasks the header. The page is taken by
// value and the caller's copy stays masked.
Page decodedHeader(Page page) {
    rc4Apply(kHdrMaskKey, sizeof kHdrMaskKey, page.data() + kHdrMaskedStart, kHdrMaskedLength);
    return page;
}

// Bytes `offset` up to but not including `offset + length` of one page.
struct Range {
    std::uint32_t page;
    std::size_t offset, length;
};

// Bytes of the system TDEFs that Jet leaves uninitialised: the sample holds leftovers of
// Jet's buffers there, we write zeros. Positions are those of the sample's layout.
struct TdefJunk {
    std::uint32_t page;
    std::size_t columnsAt;                // first column descriptor (25 bytes each)
    std::vector<std::size_t> varColumns;  // listing positions of the variable columns
    std::size_t realIndexesAt;            // first physical index descriptor (52 bytes each)
    // The number of entries is also the number of indexes: {2, 1} means two indexes, the first
    // using two column slots and the second one.
    std::vector<std::size_t> keyColumns;  // used column slots of each physical index
};
// These positions are fixed numbers, not computed from the pages. If the layout of a system table
// changes, its row here has to change too, or the comparison will blank the wrong bytes.
const TdefJunk kTdefJunk[] = {
    {sysdb::kObjectsTdef, 0x57, {0, 1, 5, 7, 8, 9, 10, 11, 12, 14, 15}, 0x312, {2, 1}},
    {sysdb::kAcesTdef, 0x4B, {3}, 0xEB, {1}},
    {sysdb::kQueriesTdef, 0x4B, {1, 4, 5, 7}, 0x18D, {3}},
    {sysdb::kRelationshipsTdef, 0x63, {3, 4, 5, 6, 7}, 0x1E5, {1, 1, 1}},
};

// Expands the table into byte ranges. For the ACE table, variable column 3 starts at 0x4B + 25 * 3
// = 0x96, and the two bytes at kColFixedOffset from there are listed. For the catalog, the second
// index starts at 0x312 + 52 = 0x346.
std::vector<Range> uninitialisedRanges() {
    std::vector<Range> out;
    for (const TdefJunk& t : kTdefJunk) {
        out.push_back({t.page, 0x20, 8});   // TDEF 0x20-0x27: unknown, junk in Jet's files
        for (std::size_t c : t.varColumns)  // fixed offset of a variable column: meaningless
            out.push_back({t.page, t.columnsAt + 25 * c + kColFixedOffset, 2});
        for (std::size_t i = 0; i < t.keyColumns.size(); ++i) {
            std::size_t at = t.realIndexesAt + 52 * i;
            // An index descriptor has ten column slots of three bytes, with the order flag in the
            // third. An index on two columns therefore gives eight one-byte ranges, for slots 2 to
            // 9. The column numbers of unused slots are not excused and must match the sample.
            for (std::size_t slot = t.keyColumns[i]; slot < 10;
                 ++slot)  // order flag of an unused slot
                out.push_back({t.page, at + kRealIdxColumns + 3 * slot + 2, 1});
            out.push_back({t.page, at + 42, 4});  // the 4 bytes after the root page pointer
        }
    }
    return out;
}

TEST(EmptyDatabase, PagesMatchAdoxSampleExceptUninitialisedBytes) {
    LOAD_SAMPLE(sample);
    // Fatal, because the loops below index both files with the same page number.
    ASSERT_EQ(sample.size(), sysdb::kPageCount);
    std::vector<Page> built = buildEmptyDatabase(sampleDate(sample));
    ASSERT_EQ(built.size(), sample.size());

    std::vector<Page> ours = built, theirs = sample;
    // Our byte must be zero before it is cleared. Clearing first would hide a builder that writes
    // something into these ranges.
    for (const Range& r : uninitialisedRanges()) {
        for (std::size_t i = r.offset; i < r.offset + r.length; ++i) {
            EXPECT_EQ(ours[r.page][i], 0) << "page " << r.page << " byte " << i;
            ours[r.page][i] = theirs[r.page][i] = 0;
        }
    }
    // Starts at page 1: the header is masked and has fields that may differ, so the next test
    // compares it.
    for (std::uint32_t p = 1; p < built.size(); ++p) {
        auto mismatch = std::mismatch(ours[p].begin(), ours[p].end(), theirs[p].begin());
        EXPECT_EQ(mismatch.first, ours[p].end()) << "page " << p << " differs first at byte 0x"
                                                 << std::hex << (mismatch.first - ours[p].begin());
    }
}

TEST(EmptyDatabase, HeaderMatchesAdoxSampleAndCarriesItsDate) {
    LOAD_SAMPLE(sample);
    Page theirs = decodedHeader(sample[0]);
    // The second date has a fraction, which separates the two uses of the date: the creation field
    // keeps 45292.75 while the password words hold 45292.
    for (double date : {sampleDate(sample), 45292.75, 36526.0}) {
        SCOPED_TRACE(date);
        Page ours = decodedHeader(buildEmptyDatabase(date)[0]);
        EXPECT_EQ(readF64(ours.data() + kHdrCreationDateOffset), date);
        for (std::size_t i = 0; i < kHdrPasswordLength; i += 4)
            EXPECT_EQ(readU32(ours.data() + kHdrPasswordOffset + i),
                      std::uint32_t(std::floor(date)));
        // Everything else as in the sample; the date, the password mask and the unknown
        // field at 0x6A (which differs between real files) excepted.
        Page a = ours, b = theirs;
        // The explicit std::size_t values give all the pairs one type, which a braced list in a
        // range-for needs. Both copies are blanked, so the comparison after the loop covers
        // precisely the bytes not listed here.
        for (auto [offset, length] : {std::pair{kHdrCreationDateOffset, std::size_t(8)},
                                      std::pair{kHdrPasswordOffset, kHdrPasswordLength},
                                      std::pair{kHdrUnknown6AOffset, std::size_t(4)},
                                      std::pair{jet::kChangeMarkOffset, std::size_t(32)}})
            for (std::size_t i = offset; i < offset + length; ++i) a[i] = b[i] = 0;
        EXPECT_TRUE(a == b);
        // The change mark, in an area the sample leaves zero: this engine's, no change yet.
        const jet::ChangeMark mark = jet::readChangeMark(ours.data());
        EXPECT_TRUE(mark.present);
        EXPECT_FALSE(mark.inProgress);
        EXPECT_TRUE(mark.createdHere);
        EXPECT_FALSE(jet::readChangeMark(theirs.data()).present);
    }
}

// ---- Adding a user table -------------------------------------------------------------

std::vector<ColumnDef> tbldataColumns() {
    std::vector<ColumnDef> columns(2);
    columns[0].name = u"progad";
    columns[1].name = u"aciklama";
    for (ColumnDef& c : columns) {
        c.type = kTypeText;
        // The length is in bytes: 510 bytes are 255 UTF-16 units, which is why mdb-schema reports
        // Text (255) further down.
        c.length = 510;
        c.flags = kColFlagNullable;
        c.collation = kGeneralSortOrder;
    }
    return columns;
}

constexpr double kDate = 45000.5;  // 2023-03-15 12:00

std::uint32_t tdefU32(const std::vector<Page>& pages, std::uint32_t tdef, std::size_t offset) {
    return readU32(pages[tdef].data() + offset);
}

TEST(NewTable, AddsTbldataToTheCatalog) {
    std::vector<Page> pages = buildEmptyDatabase(kDate);
    std::uint32_t id = addUserTable(pages, u"tbldata", tbldataColumns(), kDate);
    // The id of a table is also the page number of its TDEF, so the checks below look at page 19.
    EXPECT_EQ(id, 19u);
    ASSERT_EQ(pages.size(), 21u);  // TDEF 19, usage maps 20
    EXPECT_EQ(pages[19][0], kPageTableDef);
    // Both usage maps share page 20, owned pages in row 0 and free pages in row 1, which accounts
    // for the two rows counted below.
    EXPECT_EQ(readU32(pages[19].data() + kTdefOwnedMapOffset), (RowPointer{20, 0}.encode()));
    EXPECT_EQ(readU32(pages[19].data() + kTdefFreeMapOffset), (RowPointer{20, 1}.encode()));
    EXPECT_EQ(pages[20][0], kPageData);
    EXPECT_EQ(dataPageRowCount(pages[20]), 2);

    // Catalog row slot 8 on page 17; its entries in sorted position on pages 7 and 8.
    EXPECT_EQ(tdefU32(pages, 2, kTdefRowCountOffset), 9u);
    // Each index has its own 12-byte counter block after the TDEF header. Adding a catalog row has
    // to raise both counters along with the row count, or the table and its indexes disagree.
    EXPECT_EQ(tdefU32(pages, 2, kTdefHeaderLength + 4), 9u);
    EXPECT_EQ(tdefU32(pages, 2, kTdefHeaderLength + 12 + 4), 9u);
    const std::vector<std::uint8_t> parentIdName = {0x7F, 0x8F, 0x00, 0x00, 0x01, 0x7F, 0x6D,
                                                    0x4C, 0x5E, 0x4F, 0x4A, 0x6D, 0x4A, 0x01,
                                                    0x00, 0x00, 0x00, 0x11, 0x08};
    const std::vector<std::uint8_t> idEntry = {0x7F, 0x80, 0x00, 0x00, 0x13,
                                               0x00, 0x00, 0x11, 0x08};
    // Both entries end in a pointer to the new catalog row, page 17 (0x11) and slot 8. Finding
    // them shows that the indexes lead to the row just added.
    for (auto [page, entry] : {std::pair{7u, parentIdName}, std::pair{8u, idEntry}}) {
        auto entries = indexLeafEntries(pages[page]);
        EXPECT_EQ(entries.size(), 9u);
        // Vectors of bytes compare lexicographically as unsigned values, the order in which index
        // entries have to be stored.
        EXPECT_TRUE(std::ranges::is_sorted(entries));
        EXPECT_NE(std::ranges::find(entries, entry), entries.end()) << "page " << page;
    }

    // One entry per inheritable entry of the Tables container, not inheritable itself.
    EXPECT_EQ(tdefU32(pages, 3, kTdefRowCountOffset), 18u);
    // This counter is 9 although the leaf holds 18 entries, as checked below, so it must not be
    // taken from the number of entries.
    EXPECT_EQ(tdefU32(pages, 3, kTdefHeaderLength + 4), 9u);
    const std::vector<std::vector<std::uint8_t>> aces = {
        {0x04, 0x00, 0x13, 0, 0, 0, 0xFE, 0x00, 0x0F, 0x00, 0x06, 0xED, 0x0C, 0x00, 0x0A, 0x00,
         0x01, 0x00, 0x07},
        {0x04, 0x00, 0x13, 0, 0, 0, 0xFF, 0xFE, 0x0F, 0x00, 0x06, 0xE8, 0x0C, 0x00, 0x0A, 0x00,
         0x01, 0x00, 0x07},
    };
    ASSERT_EQ(dataPageRowCount(pages[18]), 18);
    // The empty database fills slots 0 to 15, so the two new rows are 16 and 17.
    for (std::uint8_t i = 0; i < 2; ++i) {
        auto row = rowBytes(pages[18], std::uint8_t(16 + i));
        EXPECT_TRUE(std::ranges::equal(row, aces[i])) << "ACE row " << int(i);
    }
    EXPECT_EQ(indexLeafEntries(pages[10]).size(), 18u);

    // A set bit in the global map means that the page is free. Pages 0 to 20 are in use after the
    // addition, and 21 is the first one a later allocation may take.
    auto global = rowBytes(pages[kGlobalMapPage], 0);
    for (std::uint32_t p = 0; p < 21; ++p) EXPECT_FALSE(inlineMapHas(global, p)) << "page " << p;
    EXPECT_TRUE(inlineMapHas(global, 21));
}

TEST(NewTable, RefusesBadTablesAndLeavesThePagesAlone) {
    std::vector<Page> pages = buildEmptyDatabase(kDate);
    addUserTable(pages, u"tbldata", tbldataColumns(), kDate);
    // One snapshot serves all the cases, so `pages` must still equal it after each refusal. A
    // half-done addition would show here even though the exception was right.
    const std::vector<Page> before = pages;
    auto twice = tbldataColumns();
    // Differs from the first column only in letter case, which counts as a duplicate name.
    twice[1].name = u"PROGAD";
    auto fixedText = tbldataColumns();
    fixedText[0].type = kTypeLong;  // a fixed-size type without the fixed flag
    // The 65-letter name is one over the 64 characters Access allows. The cases with the name
    // "other" have a good table name, so their refusal must come from the columns.
    struct Case {
        std::u16string name;
        std::vector<ColumnDef> columns;
    } cases[] = {
        {u"TBLDATA", tbldataColumns()},  // the catalog index ignores letter case
        {u"", tbldataColumns()},
        {std::u16string(65, u'x'), tbldataColumns()},
        {u"other", {}},
        {u"other", twice},
        {u"other", fixedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        try {
            addUserTable(pages, c.name, c.columns, kDate);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::InvalidArgument) << e.what();
        }
        // Outside the try block, so the pages are compared whether the call threw or returned.
        EXPECT_TRUE(pages == before);
    }
}

// ---- The independent readers -----------------------------------------------------------

using testsupport::TempDir;

// Runs a shell command, returning its standard output and exit status.
std::pair<std::string, int> run(const std::string& command) {
    // Callers that also want error messages in the text add 2>&1 to the command.
    std::string out;
    int status = testsupport::runCommand(command, &out);
    return {out, status};
}

bool haveMdbReader() {
    return run("command -v node >/dev/null 2>&1").second == 0 &&
           !testsupport::mdbReaderModules().empty();
}
bool haveMdbtools() {
    return run("command -v mdb-export >/dev/null 2>&1").second == 0;
}

// tbldata, and with `extra` more tables (enough to need a second catalog data page).
fs::path writeDatabase(const TempDir& dir, int extra) {
    // Tables are added to the pages in memory and the file is written once at the end. The fixed
    // file name means a second call with the same directory replaces the earlier database, so keep
    // no path across calls.
    std::vector<Page> pages = buildEmptyDatabase(kDate);
    addUserTable(pages, u"tbldata", tbldataColumns(), kDate);
    for (int i = 0; i < extra; ++i) {
        // Widening char by char is enough because these names are plain ASCII.
        std::string name = "extra" + std::to_string(i);
        addUserTable(pages, std::u16string(name.begin(), name.end()), tbldataColumns(), kDate);
    }
    fs::path file = dir.path() / "new.mdb";
    writePageFile(file, pages);
    return file;
}

TEST(NewTableOracle, MdbReaderListsTbldataWithItsTextColumns) {
#ifdef _WIN32
    GTEST_SKIP() << testsupport::kNoReadersOnWindows;
#endif
    if (!haveMdbReader())
        GTEST_SKIP() << "node or mdb-reader not installed (NODE_PATH, or build/node as "
                        "scripts/setup.sh installs it)";
    const fs::path tool = fs::path(DERGI_SHARED_DIR) / "tools" / "mdbreader-dump.cjs";
    if (!fs::exists(tool)) GTEST_SKIP() << "mdbreader-dump.cjs not found at " << tool;
    TempDir dir;
    // With no extra tables the catalog stays on its first data page; with 60 the readers must
    // follow it onto another.
    for (int extra : {0, 60}) {
        SCOPED_TRACE(extra);
        const std::string json = testsupport::mdbReaderDump(writeDatabase(dir, extra));
        ASSERT_FALSE(json.empty()) << "mdb-reader could not read the new database";
        EXPECT_EQ(json.find("\"error\""), std::string::npos) << json;
        EXPECT_EQ(json.find("Error\""), std::string::npos) << json;
        // The half day in 45000.5 has to come back as 12:00.
        EXPECT_NE(json.find("\"creationDate\": \"2023-03-15T12:00:00.000Z\""), std::string::npos)
            << json;
        // The raw string matches the dump's line breaks and indentation exactly. It stops after
        // `nullable`, so properties printed later are free to change.
        EXPECT_NE(json.find(R"("name": "tbldata",
      "kind": "user",
      "rowCount": 0,
      "columns": [
        {"name":"progad","type":"text","size":510,"fixedLength":false,"nullable":true,)"),
                  std::string::npos)
            << json;
        EXPECT_NE(
            json.find(
                R"({"name":"aciklama","type":"text","size":510,"fixedLength":false,"nullable":true,)"),
            std::string::npos);
        std::size_t users = 0;
        // Stepping `at` past the last hit is what ends the loop; searching from the same place
        // would find that hit again forever.
        for (std::size_t at = 0; (at = json.find("\"kind\": \"user\"", at)) != std::string::npos;
             ++at)
            ++users;
        EXPECT_EQ(users, std::size_t(1 + extra));
    }
}

TEST(NewTableOracle, MdbtoolsListsTbldataWithItsTextColumns) {
#ifdef _WIN32
    GTEST_SKIP() << testsupport::kNoReadersOnWindows;
#endif
    if (!haveMdbtools()) GTEST_SKIP() << "mdbtools not installed (apt-get install mdbtools)";
    TempDir dir;
    for (int extra : {0, 60}) {
        SCOPED_TRACE(extra);
        std::string file = writeDatabase(dir, extra).string();
        auto [tables, tablesStatus] = run("mdb-tables -1 " + file + " 2>&1");
        EXPECT_EQ(tablesStatus, 0);
        // Position 0 means that tbldata is listed first, with no warning before it, since error
        // output is merged into the text.
        EXPECT_EQ(tables.find("tbldata\n"), 0u) << tables;
        EXPECT_EQ(std::ranges::count(tables, '\n'), 1 + extra) << tables;
        auto [schema, schemaStatus] = run("mdb-schema " + file + " 2>&1");
        EXPECT_EQ(schemaStatus, 0);
        EXPECT_NE(schema.find("CREATE TABLE [tbldata]\n (\n\t[progad]\t\t\tText (255), "
                              "\n\t[aciklama]\t\t\tText (255)\n);"),
                  std::string::npos)
            << schema;
        auto [csv, exportStatus] = run("mdb-export " + file + " tbldata 2>&1");
        EXPECT_EQ(exportStatus, 0);
        // An empty table exports as the heading line alone. The exact comparison also fails on any
        // warning, because of 2>&1.
        EXPECT_EQ(csv, "progad,aciklama\n");
    }
}

}  // namespace
}  // namespace jet
