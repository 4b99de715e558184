// Page builders: data page filling, index leaf entries, TDEF continuation pages.
#include "jet/pagebuild.h"

#include <gtest/gtest.h>

#include <string>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/tests/adoxsample.h"

namespace jet {
namespace {

using namespace format;
using Bytes = std::vector<std::uint8_t>;

TEST(PageBuild, DataPageTakesRowsUntilSpaceOrSlotsRunOut) {
    struct Case {
        // A row costs its length plus a two-byte slot. At 100 bytes, 4082 / 102 gives 40 rows with
        // 2 bytes left. At 1 byte the space would do for 1360 rows, so the slot limit stops it
        // first. At 4060 bytes one row leaves 20 bytes.
        std::size_t rowLength, rowsThatFit;
    } cases[] = {{100, 4082 / 102}, {1, kMaxRowsPerPage}, {4060, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowLength);
        Page page = newDataPage(7);
        for (std::size_t n = 0; n < c.rowsThatFit; ++n) {
            Bytes row(c.rowLength, std::uint8_t(n + 1));
            ASSERT_EQ(appendRow(page, row), n);
            auto stored = rowBytes(page, std::uint8_t(n));
            EXPECT_TRUE(std::ranges::equal(stored, row));
            // Rows stack downwards from the page end while the slot table grows upwards, so the
            // newest row starts lowest. Free space is the gap between it and the table, which has
            // n + 1 slots by now.
            std::size_t lowest = std::size_t(stored.data() - page.data());
            EXPECT_EQ(dataPageFreeSpace(page), lowest - (kDataRowTableOffset + 2 * (n + 1)));
        }
        // The refused append must leave the count and the owner as they were.
        EXPECT_THROW(appendRow(page, Bytes(c.rowLength, 0xAA)), Error);
        EXPECT_EQ(dataPageRowCount(page), c.rowsThatFit);
        EXPECT_EQ(readU32(page.data() + kDataOwnerOffset), 7u);
    }
}

TEST(PageBuild, IndexLeafEntriesOfTheAdoxSampleRebuildItsPages) {
    for (std::uint32_t n : {7u, 8u, 10u}) {
        auto page = samplePage(n);
        if (!page) GTEST_SKIP() << "ADOX sample not found in " << DERGI_SHARED_DIR << "/corpus";
        auto entries = indexLeafEntries(*page);
        EXPECT_EQ(entries.size(), n == 10 ? 16u : 8u);
        // Compares whole pages, so the header, the bitmap and the unused tail have to come out as
        // in the sample, not just the entries.
        EXPECT_TRUE(buildIndexLeaf(readU32(page->data() + kIdxOwnerOffset), entries) == *page)
            << "page " << n;
    }
}

TEST(PageBuild, IndexLeafEntriesUndoPrefixCompression) {
    const std::vector<Bytes> entries = {{0x7F, 0x80, 0, 0, 0x02, 0, 0, 0x11, 0x04},
                                        {0x7F, 0x80, 0, 0, 0x03, 0, 0, 0x11, 0x05},
                                        {0x7F, 0x80, 0, 0, 0x04, 0x7F, 0x51, 0, 0, 0x12, 0x01}};
    // The same entries stored with a 4-byte shared prefix: the first whole, the others
    // without their first 4 bytes.
    Page page = buildIndexLeaf(2, {});
    writeU16(page.data() + kIdxPrefixLengthOffset, 4);
    std::size_t used = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t skip = i == 0 ? 0 : 4;
        std::copy(entries[i].begin() + std::ptrdiff_t(skip), entries[i].end(),
                  page.begin() + kIdxEntriesOffset + used);
        used += entries[i].size() - skip;
        // A set bit marks where an entry ends, counted in stored bytes. The lengths 9, 9 and 11
        // shrink to 9, 5 and 7, so bits 9, 14 and 21 are set.
        page[kIdxBitmapOffset + used / 8] |= std::uint8_t(1u << (used % 8));
    }
    writeU16(page.data() + kIdxFreeSpaceOffset, std::uint16_t(kIdxMaxEntryBytes - used));
    EXPECT_EQ(indexLeafEntries(page), entries);

    // The builder expects sorted entries and refuses others; it does not sort them itself.
    EXPECT_THROW(buildIndexLeaf(2, std::vector<Bytes>{entries[1], entries[0]}), Error);
}

// The long names make the definition outgrow a page with few columns: a 25-byte descriptor and at
// least 54 bytes of name each, so 50 columns take about 4 KB before the header.
TableDef wideTable(std::size_t columns) {
    TableDef t;
    t.name = u"wide";
    t.maxCols = std::uint16_t(columns);
    t.numVarCols = std::uint16_t(columns);
    t.ownedMap = {41, 0};
    t.freeMap = {41, 1};
    for (std::size_t i = 0; i < columns; ++i) {
        ColumnDef c;
        std::string name = "a_rather_long_column_name_" + std::to_string(i);
        c.name.assign(name.begin(), name.end());
        c.type = kTypeText;
        // Number and variable index coincide because all the columns are variable.
        c.number = c.varIndex = std::uint16_t(i);
        c.length = 510;
        c.flags = kColFlagNullable;
        c.collation = kGeneralSortOrder;
        t.columns.push_back(c);
    }
    return t;
}

TEST(PageBuild, TableDefContinuesOnFurtherPages) {
    struct Case {
        std::size_t columns, pages;
    } cases[] = {{2, 1}, {50, 2}, {100, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        TableDef t = wideTable(c.columns);
        const Bytes stream = encodeTableDef(t);
        ASSERT_EQ(tableDefPageCount(t), c.pages);
        EXPECT_EQ(readU32(stream.data() + kTdefLengthOffset), stream.size());
        EXPECT_EQ(readU16(stream.data() + stream.size() - 2), kTdefEnd);

        // The jump from 31 to 45 shows that the next-page pointers come from this list and not
        // from adding one.
        t.pages = {30, 31, 45, 46};
        t.pages.resize(c.pages);
        std::vector<Page> pages = buildTableDefPages(t);
        ASSERT_EQ(pages.size(), c.pages);
        Bytes joined;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i][0], kPageTableDef);
            EXPECT_EQ(readU32(pages[i].data() + kTdefNextPageOffset),
                      i + 1 < pages.size() ? t.pages[i + 1] : 0);
            // The first page's header is part of the stream, so nothing is skipped there. Later
            // pages begin with a continuation header that the stream lacks.
            std::size_t header = i == 0 ? 0 : kTdefContinuationHeader;
            std::size_t chunk = std::min(kPageSize - header, stream.size() - joined.size());
            joined.insert(joined.end(), pages[i].begin() + std::ptrdiff_t(header),
                          pages[i].begin() + std::ptrdiff_t(header + chunk));
            std::size_t used = header + chunk;
            // The usable size counts as 4088, and a page filled beyond that reports 0 where the
            // subtraction would wrap around.
            EXPECT_EQ(readU16(pages[i].data() + kTdefFreeSpaceOffset),
                      used >= 4088 ? 0 : 4088 - used);
        }
        // These fields are filled in per page and are zero in the encoded stream, so they are
        // cleared before comparing.
        std::fill(joined.begin() + 2, joined.begin() + 8, 0);  // free space and next page
        EXPECT_EQ(joined, stream);
        // A user table lists its columns in number order with ordinals 0, 1, 2, ...
        EXPECT_EQ(readU16(stream.data() + kTdefHeaderLength + 25 * (c.columns - 1) + kColOrdinal),
                  c.columns - 1);

        if (c.pages > 1) {
            // One page number too few has to be refused, or the end of the definition would have
            // nowhere to go.
            t.pages.pop_back();
            EXPECT_THROW(buildTableDefPages(t), Error);
        }
    }
}

}  // namespace
}  // namespace jet
