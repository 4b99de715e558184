/*
 * Builds and reads page images held in memory; nothing here touches a file. A data page fills from
 * both ends: the row offset table grows up from the header while row bytes grow down from the page
 * end, and the free-space field holds the gap between them. Larger builders repeat the single
 * steps, so buildDataPage goes through appendRow and both usage-map builders through
 * setInlineMapBit, and the same checks apply to them. Bad arguments fail with InvalidArgument,
 * while a page whose stored offsets, bitmap or counters disagree fails with Corrupt.
 */
#include "jet/pagebuild.h"

#include <algorithm>
#include <string>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"

namespace jet {

using namespace format;

// ---- Data pages ------------------------------------------------------------------------

Page newDataPage(std::uint32_t owner) {
    // Zero filling matters: the row count is never written here and has to start at 0.
    Page page{};
    page[0] = kPageData;
    page[1] = kPageMarker;
    writeU16(page.data() + kDataFreeSpaceOffset, std::uint16_t(kDataInitialFreeSpace));
    writeU32(page.data() + kDataOwnerOffset, owner);
    return page;
}

std::uint16_t dataPageRowCount(ConstPageSpan page) {
    return readU16(page.data() + kDataRowCountOffset);
}

std::size_t dataPageFreeSpace(ConstPageSpan page) {
    return readU16(page.data() + kDataFreeSpaceOffset);
}

// The extra 2 bytes pay for the row's entry in the offset table, so a 100-byte row needs 102 bytes
// free. The row limit is a separate test because very short rows could reach it with space left
// over.
bool dataPageCanTake(ConstPageSpan page, std::size_t rowLength) {
    return dataPageRowCount(page) < kMaxRowsPerPage && rowLength + 2 <= dataPageFreeSpace(page);
}

namespace {

// Start of the lowest row: where the next row ends.
std::size_t lowestRowStart(ConstPageSpan page) {
    // Rows are stacked downward in slot order, so the last slot has the lowest start. The mask
    // strips the flag bits that share the 16-bit entry with the offset.
    std::uint16_t count = dataPageRowCount(page);
    if (count == 0) return kPageSize;
    return readU16(page.data() + kDataRowTableOffset + 2 * (count - 1)) & kRowOffsetMask;
}

// One body for the mutable and the const overload of rowBytes; the span returned points into the
// page itself and copies nothing.
template <typename Byte>
std::span<Byte> rowBytesOf(std::span<Byte, kPageSize> page, std::uint8_t slot) {
    std::uint16_t count = readU16(page.data() + kDataRowCountOffset);
    // The count comes from the page, so the whole offset table must fit the page before an entry
    // of it is read.
    if (slot >= count || kDataRowTableOffset + 2 * std::size_t(count) > kPageSize)
        fail(ErrorCode::Corrupt, "data page has no row " + std::to_string(slot) + " (it has " +
                                     std::to_string(count) + ")");
    std::size_t start = readU16(page.data() + kDataRowTableOffset + 2 * slot) & kRowOffsetMask;
    std::size_t end =
        slot == 0 ? kPageSize
                  : readU16(page.data() + kDataRowTableOffset + 2 * (slot - 1)) & kRowOffsetMask;
    // A start equal to the end is accepted and gives an empty row. A start inside the offset table
    // is refused, since row bytes and table entries would overlap.
    if (start > end || start < kDataRowTableOffset + 2 * std::size_t(count))
        fail(ErrorCode::Corrupt, "row " + std::to_string(slot) + " of a data page spans " +
                                     std::to_string(start) + ".." + std::to_string(end));
    return page.subspan(start, end - start);
}

}  // namespace

std::span<std::uint8_t> rowBytes(PageSpan page, std::uint8_t slot) {
    return rowBytesOf(page, slot);
}
std::span<const std::uint8_t> rowBytes(ConstPageSpan page, std::uint8_t slot) {
    return rowBytesOf(page, slot);
}

// The fit test comes before the first write, so a refused row leaves the page unchanged. On an
// empty 4096-byte page a 100-byte row starts at 3996, becomes slot 0, and the free space drops
// from 4082 to 3980.
std::uint8_t appendRow(PageSpan page, std::span<const std::uint8_t> row) {
    std::uint16_t count = dataPageRowCount(page);
    if (!dataPageCanTake(page, row.size()))
        fail(ErrorCode::InvalidArgument, "a row of " + std::to_string(row.size()) +
                                             " bytes does not fit a data page with " +
                                             std::to_string(dataPageFreeSpace(page)) +
                                             " bytes free and " + std::to_string(count) + " rows");
    std::size_t start = lowestRowStart(page) - row.size();
    std::copy(row.begin(), row.end(), page.begin() + start);
    writeU16(page.data() + kDataRowTableOffset + 2 * count, std::uint16_t(start));
    ++count;
    writeU16(page.data() + kDataRowCountOffset, count);
    // Worked out afresh from the layout, with the raised count, so that the new 2-byte slot is
    // taken off as well as the row.
    writeU16(page.data() + kDataFreeSpaceOffset,
             std::uint16_t(start - (kDataRowTableOffset + 2 * count)));
    return std::uint8_t(count - 1);
}

// The rows must all fit one page; the first that does not makes appendRow throw, and no second
// page is started.
Page buildDataPage(std::uint32_t owner, std::span<const std::vector<std::uint8_t>> rows) {
    Page page = newDataPage(owner);
    for (const auto& row : rows) appendRow(page, row);
    return page;
}

// ---- Usage maps ------------------------------------------------------------------------

namespace {

// Turns a page number into a bit index counted from the map's start page. With start 100, page 113
// is bit 13, which callers find in bitmap byte 1 as bit 5.
std::size_t mapBit(std::span<const std::uint8_t> mapRow, std::uint32_t pageNumber) {
    if (mapRow.size() < kMapInlineBitmapOffset || mapRow[0] != kMapInline)
        fail(ErrorCode::InvalidArgument, "not an inline usage map row");
    std::uint32_t start = readU32(mapRow.data() + kMapInlineStartOffset);
    std::size_t capacity = 8 * (mapRow.size() - kMapInlineBitmapOffset);
    // The comparison with start has to come first: the subtraction is unsigned and would wrap to a
    // huge number for a lower page.
    if (pageNumber < start || pageNumber - start >= capacity)
        fail(ErrorCode::InvalidArgument,
             "page " + std::to_string(pageNumber) + " is outside the inline usage map of pages " +
                 std::to_string(start) + ".." + std::to_string(start + capacity - 1));
    return pageNumber - start;
}

}  // namespace

void setInlineMapBit(std::span<std::uint8_t> mapRow, std::uint32_t pageNumber, bool set) {
    std::size_t bit = mapBit(mapRow, pageNumber);
    std::uint8_t& byte = mapRow[kMapInlineBitmapOffset + bit / 8];
    std::uint8_t mask = std::uint8_t(1u << (bit % 8));
    byte = set ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
}

bool inlineMapHas(std::span<const std::uint8_t> mapRow, std::uint32_t pageNumber) {
    std::size_t bit = mapBit(mapRow, pageNumber);
    return mapRow[kMapInlineBitmapOffset + bit / 8] & (1u << (bit % 8));
}

std::vector<std::uint8_t> buildInlineUsageMap(std::uint32_t startPage,
                                              std::span<const std::uint32_t> pages,
                                              std::size_t bitmapLength) {
    // Type and start page must be in place before the loop, because setInlineMapBit reads both
    // back from the row to locate a bit. A page listed twice just sets its bit again.
    std::vector<std::uint8_t> row(kMapInlineBitmapOffset + bitmapLength, 0);
    row[0] = kMapInline;
    writeU32(row.data() + kMapInlineStartOffset, startPage);
    for (std::uint32_t p : pages) setInlineMapBit(row, p, true);
    return row;
}

std::vector<std::uint8_t> buildGlobalUsageMap(std::uint32_t pageCount, std::size_t bitmapLength) {
    std::vector<std::uint8_t> row = buildInlineUsageMap(0, {}, bitmapLength);
    // With pageCount 10 and a 2-byte bitmap, bits 10 to 15 are set and the bitmap reads 00 FC. A
    // pageCount at or past the window sets no bit at all.
    for (std::uint32_t p = pageCount; p < 8 * bitmapLength; ++p) setInlineMapBit(row, p, true);
    return row;
}

// ---- Index leaf pages ------------------------------------------------------------------

std::vector<std::uint8_t> indexLeafEntry(std::span<const std::uint8_t> key, std::uint32_t page,
                                         std::uint8_t row) {
    // Writing the page high byte first makes plain byte comparison order equal keys by page and
    // then by row. Page 0x012345, row 7 appends 01 23 45 07.
    if (page > format::kMaxPointerPage)
        fail(ErrorCode::InvalidArgument, "page " + std::to_string(page) + " is beyond 24 bits");
    std::vector<std::uint8_t> entry(key.begin(), key.end());
    entry.push_back(std::uint8_t(page >> 16));
    entry.push_back(std::uint8_t(page >> 8));
    entry.push_back(std::uint8_t(page));
    entry.push_back(row);
    return entry;
}

// The prefix length stays 0 from the zero fill, which is what lets indexLeafEntries return these
// entries unchanged.
Page buildIndexLeaf(std::uint32_t tdefPage, std::span<const std::vector<std::uint8_t>> entries,
                    std::uint32_t prevPage, std::uint32_t nextPage) {
    Page page{};
    page[0] = kPageIndexLeaf;
    page[1] = kPageMarker;
    writeU32(page.data() + kIdxOwnerOffset, tdefPage);
    writeU32(page.data() + kIdxPrevPageOffset, prevPage);
    writeU32(page.data() + kIdxNextPageOffset, nextPage);
    std::size_t used = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        // An empty entry would end where the one before it ended, so the bitmap could not show it.
        if (entry.empty()) fail(ErrorCode::InvalidArgument, "empty index entry");
        // The comparison is strict, so a repeated entry is refused as well as one out of order.
        if (i > 0 && !(entries[i - 1] < entry))
            fail(ErrorCode::InvalidArgument,
                 "index entries are not in ascending order at entry " + std::to_string(i));
        if (used + entry.size() > kIdxMaxEntryBytes)
            fail(ErrorCode::InvalidArgument, "index entries take more than the " +
                                                 std::to_string(kIdxMaxEntryBytes) +
                                                 " bytes of a leaf page");
        std::copy(entry.begin(), entry.end(), page.begin() + kIdxEntriesOffset + used);
        used += entry.size();
        // The bit marks where an entry ends, not where it starts: two entries of 9 bytes set bits
        // 9 and 18, that is bit 1 of bitmap byte 1 and bit 2 of byte 2.
        page[kIdxBitmapOffset + used / 8] |= std::uint8_t(1u << (used % 8));
    }
    writeU16(page.data() + kIdxFreeSpaceOffset, std::uint16_t(kIdxMaxEntryBytes - used));
    return page;
}

std::vector<std::vector<std::uint8_t>> indexLeafEntries(ConstPageSpan page) {
    if (page[0] != kPageIndexLeaf)
        fail(ErrorCode::Corrupt,
             "page is not an index leaf (type " + std::to_string(page[0]) + ")");
    std::size_t freeSpace = readU16(page.data() + kIdxFreeSpaceOffset);
    if (freeSpace > kIdxMaxEntryBytes)
        fail(ErrorCode::Corrupt, "index leaf free space " + std::to_string(freeSpace));
    std::size_t used = kIdxMaxEntryBytes - freeSpace;
    std::size_t prefix = readU16(page.data() + kIdxPrefixLengthOffset);
    std::vector<std::vector<std::uint8_t>> entries;
    std::size_t start = 0;
    // Starts at 1 because a bit stands for the end of an entry, and no entry ends at 0. Each set
    // bit closes the entry that began at the previous one.
    for (std::size_t pos = 1; pos <= used; ++pos) {
        if (!(page[kIdxBitmapOffset + pos / 8] & (1u << (pos % 8)))) continue;
        std::vector<std::uint8_t> entry;
        // The first entry is stored whole; later ones lack the shared prefix, which is copied back
        // from the first. With prefix 3, a stored tail of 6 bytes becomes an entry of 9.
        if (!entries.empty()) {
            if (entries.front().size() < prefix)
                fail(ErrorCode::Corrupt, "index leaf prefix longer than its first entry");
            entry.assign(entries.front().begin(), entries.front().begin() + std::ptrdiff_t(prefix));
        }
        entry.insert(entry.end(), page.begin() + kIdxEntriesOffset + start,
                     page.begin() + kIdxEntriesOffset + pos);
        entries.push_back(std::move(entry));
        start = pos;
    }
    // Bytes after the last end bit would belong to no entry. An empty leaf passes, with start and
    // used both 0.
    if (start != used)
        fail(ErrorCode::Corrupt, "index leaf bitmap does not end at the stored entry bytes");
    return entries;
}

}  // namespace jet
