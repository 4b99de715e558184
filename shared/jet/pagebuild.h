// Building pages in memory: data pages with rows, inline usage-map rows, index leaf pages
// and table-definition page chains, byte for byte as Jet lays them out (unused bytes 0).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "jet/format.h"
#include "jet/tabledef.h"

namespace jet {

using Page = std::array<std::uint8_t, format::kPageSize>;
using PageSpan = std::span<std::uint8_t, format::kPageSize>;
using ConstPageSpan = std::span<const std::uint8_t, format::kPageSize>;

// ---- Data pages ------------------------------------------------------------------------
// An empty data page: 01 01, free space 4082, owner (TDEF page; 0 for usage-map pages,
// 1 for the global map page), no rows.
Page newDataPage(std::uint32_t owner);

// Bytes a row of `rowLength` bytes still fits into: the page's free-space field, which is
// the gap between the row offset table and the lowest row.
std::size_t dataPageFreeSpace(ConstPageSpan page);
bool dataPageCanTake(ConstPageSpan page, std::size_t rowLength);

// Puts `row` below the lowest row, adds its slot and lowers the free space by
// row length + 2. Returns the new slot number. Throws InvalidArgument when the row does
// not fit or the page already has 255 rows.
std::uint8_t appendRow(PageSpan page, std::span<const std::uint8_t> row);

// A data page holding `rows` in slot order.
Page buildDataPage(std::uint32_t owner, std::span<const std::vector<std::uint8_t>> rows);

// The bytes of row `slot` (flags masked off; its end is the previous slot's start).
// Throws Corrupt when the slot does not exist or its offsets are out of order.
std::span<std::uint8_t> rowBytes(PageSpan page, std::uint8_t slot);
std::span<const std::uint8_t> rowBytes(ConstPageSpan page, std::uint8_t slot);
inline std::span<std::uint8_t> rowBytes(Page& page, std::uint8_t slot) {
    return rowBytes(PageSpan(page), slot);
}
inline std::span<const std::uint8_t> rowBytes(const Page& page, std::uint8_t slot) {
    return rowBytes(ConstPageSpan(page), slot);
}
std::uint16_t dataPageRowCount(ConstPageSpan page);

// ---- Usage maps ------------------------------------------------------------------------
// An inline usage-map row (type 0): start page, then one bit per page from it.
// Throws InvalidArgument for a page outside [startPage, startPage + 8 x bitmapLength).
std::vector<std::uint8_t> buildInlineUsageMap(
    std::uint32_t startPage, std::span<const std::uint32_t> pages,
    std::size_t bitmapLength = format::kMapInlineBitmapLength);

// Sets or clears the bit of `pageNumber` in an inline map row; the same bounds rule.
void setInlineMapBit(std::span<std::uint8_t> mapRow, std::uint32_t pageNumber, bool set);
bool inlineMapHas(std::span<const std::uint8_t> mapRow, std::uint32_t pageNumber);

// The global map row: a set bit means free. Pages 0..pageCount-1 are in use, every later
// page inside the map's window is free.
std::vector<std::uint8_t> buildGlobalUsageMap(
    std::uint32_t pageCount, std::size_t bitmapLength = format::kMapInlineBitmapLength);

// ---- Index leaf pages ------------------------------------------------------------------
// One leaf entry: key bytes followed by the row pointer (3-byte big-endian page, row).
std::vector<std::uint8_t> indexLeafEntry(std::span<const std::uint8_t> key, std::uint32_t page,
                                         std::uint8_t row);

// A leaf page (type 0x04) with the entries, which must already be in ascending byte order,
// stored back to back from 0x1E0 without prefix compression; the entry-end bitmap and the
// free space (3616 - entry bytes) set. Throws InvalidArgument when they do not fit or are
// not sorted.
Page buildIndexLeaf(std::uint32_t tdefPage, std::span<const std::vector<std::uint8_t>> entries,
                    std::uint32_t prevPage = 0, std::uint32_t nextPage = 0);

// The entries of a leaf page (prefix compression undone). Throws Corrupt for a page that
// is not a leaf or whose bitmap, prefix or free space do not agree.
std::vector<std::vector<std::uint8_t>> indexLeafEntries(ConstPageSpan page);

// ---- Table definitions -----------------------------------------------------------------
// The logical TDEF stream: header, physical index counters, column
// descriptors and names, physical and logical indexes with names, long-value column maps,
// FF FF. Jet's own tables (tableType 0x53) list columns, logical indexes and long-value
// maps in name order with ordinal 0; other tables in column-number order with ordinals
// 0, 1, 2, ... Fixed columns carry, as their var index, the number of variable columns
// with a lower column number. Throws InvalidArgument for a definition the format cannot
// hold (too many columns or index columns, names too long).
std::vector<std::uint8_t> encodeTableDef(const TableDef& table);

// Pages the TDEF of `table` needs.
std::size_t tableDefPageCount(const TableDef& table);

// The TDEF pages, chained through `table.pages` (first page, then continuation pages).
// Throws InvalidArgument when `table.pages` holds fewer page numbers than needed.
std::vector<Page> buildTableDefPages(const TableDef& table);

}  // namespace jet
