// The table-definition half of pagebuild.h: the TDEF stream and its page chain.
#include <algorithm>
#include <numeric>
#include <string>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/pagebuild.h"
#include "text/utf.h"

namespace jet {

using namespace format;

namespace {

// The first page takes stream bytes from offset 0, because the stream's own header doubles as that
// page's header. Each later page gives up kTdefContinuationHeader bytes to a header of its own, so
// the two capacities differ.
constexpr std::size_t kFirstPageCapacity = kPageSize;
constexpr std::size_t kContinuationCapacity = kPageSize - kTdefContinuationHeader;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    std::uint8_t b[2];
    writeU16(b, v);
    out.insert(out.end(), b, b + 2);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t b[4];
    writeU32(b, v);
    out.insert(out.end(), b, b + 4);
}

// The length prefix counts bytes, not characters: a two-letter name is stored as 4 followed by two
// 16-bit units, with no terminator. The limit is checked in UTF-16 units, so a surrogate pair uses
// up two of the allowed characters.
void putName(std::vector<std::uint8_t>& out, const TableDef& table, std::u16string_view name) {
    if (name.empty() || name.size() > kMaxNameChars)
        fail(ErrorCode::InvalidArgument, "name '" + text::utf16ToUtf8(name) + "' in table '" +
                                             text::utf16ToUtf8(table.name) + "' must have 1 to " +
                                             std::to_string(kMaxNameChars) + " characters");
    put16(out, std::uint16_t(2 * name.size()));
    for (char16_t c : name) put16(out, c);
}

// Positions 0..n-1 of `items`, in the order the TDEF lists them.
template <typename T, typename Key>
std::vector<std::size_t> listingOrder(const std::vector<T>& items, bool byName, Key nameOf) {
    // The result holds positions rather than elements, so a caller can walk the same order several
    // times, once for descriptors and again for names.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Names compare by raw code units without case folding, so "B" sorts before "a". Equal names
    // keep their order in the definition.
    if (byName)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return nameOf(items[a]) < nameOf(items[b]);
        });
    return order;
}

void putColumn(std::vector<std::uint8_t>& out, const TableDef& table, const ColumnDef& column,
               std::uint16_t ordinal) {
    std::uint8_t d[kColumnDescLength] = {};
    d[kColType] = column.type;
    writeU32(d + kColMagic, kMagicTableNumber);
    writeU16(d + kColNumber, column.number);
    std::uint16_t varIndex = column.varIndex;
    // A variable column stores the varIndex it was given. A fixed one stores how many variable
    // columns have a lower number: with 0 and 2 variable and 1 and 3 fixed, column 1 gets 1 and
    // column 3 gets 2.
    if (column.isFixed()) {
        varIndex = 0;
        for (const ColumnDef& other : table.columns)
            if (!other.isFixed() && other.number < column.number) ++varIndex;
    }
    writeU16(d + kColVarIndex, varIndex);
    writeU16(d + kColOrdinal, ordinal);
    if (column.type == kTypeNumeric) {
        d[kColPrecision] = column.precision;
        d[kColScale] = column.scale;
    } else {
        writeU16(d + kColCollation, column.collation);
        d[kColSortVersion] = column.sortVersion;
    }
    d[kColFlags] = column.flags;
    d[kColExtraFlags] = column.extraFlags;
    // A variable column's fixedOffset is ignored and the field stays zero from the initialiser.
    if (column.isFixed()) writeU16(d + kColFixedOffset, column.fixedOffset);
    writeU16(d + kColLength, column.length);
    out.insert(out.end(), d, d + kColumnDescLength);
}

void putRealIndex(std::vector<std::uint8_t>& out, const TableDef& table,
                  const RealIndexDef& index) {
    if (index.columns.empty() || index.columns.size() > kRealIdxColumnSlots)
        fail(ErrorCode::InvalidArgument, "an index of table '" + text::utf16ToUtf8(table.name) +
                                             "' has " + std::to_string(index.columns.size()) +
                                             " columns (1 to " +
                                             std::to_string(kRealIdxColumnSlots) + " allowed)");
    std::uint8_t d[kRealIdxDescLength] = {};
    writeU32(d + kRealIdxMagic, kMagicIndexNumber);
    // Every slot is written, three bytes each: a 16-bit column number, then a flag byte. With two
    // columns the slots at +0 and +3 are filled, and those from +6 on carry the unused marker with
    // a zero flag.
    for (std::size_t slot = 0; slot < kRealIdxColumnSlots; ++slot) {
        std::uint8_t* p = d + kRealIdxColumns + 3 * slot;
        if (slot < index.columns.size()) {
            writeU16(p, index.columns[slot].column);
            p[2] = index.columns[slot].ascending ? kRealIdxAscending : 0;
        } else {
            writeU16(p, kRealIdxUnusedColumn);
        }
    }
    writeU32(d + kRealIdxUsageMap, index.usageMap.encode());
    writeU32(d + kRealIdxRootPage, index.rootPage);
    d[kRealIdxFlags] = index.flags;
    out.insert(out.end(), d, d + kRealIdxDescLength);
}

// A logical index points at its physical one by position in table.realIndexes, so reordering that
// list changes what realIndex means. The relationship fields always get the "none" values.
void putLogicalIndex(std::vector<std::uint8_t>& out, const LogicalIndexDef& index) {
    std::uint8_t d[kLogicalIdxDescLength] = {};
    writeU32(d, kMagicTableNumber);
    writeU32(d + kLogIdxNumber, index.number);
    writeU32(d + kLogIdxRealIndex, index.realIndex);
    writeU32(d + kLogIdxRelIndex, kLogIdxNoRelIndex);
    d[kLogIdxCascadeUpdates] = kLogIdxNoForeignKey;
    d[kLogIdxCascadeDeletes] = kLogIdxNoForeignKey;
    d[kLogIdxType] = index.indexType;
    out.insert(out.end(), d, d + kLogicalIdxDescLength);
}

}  // namespace

// Lays the definition out as one unbroken stream, with no regard to page ends; buildTableDefPages
// cuts it up later. Header fields are written in place at fixed offsets, everything after them is
// appended. The free-space and next-page fields are left for the page step, and table.pages is not
// read here.
std::vector<std::uint8_t> encodeTableDef(const TableDef& table) {
    if (table.columns.empty() || table.columns.size() > kMaxColumns)
        fail(ErrorCode::InvalidArgument, "table '" + text::utf16ToUtf8(table.name) + "' has " +
                                             std::to_string(table.columns.size()) +
                                             " columns (1 to " + std::to_string(kMaxColumns) +
                                             " allowed)");
    // realIndex is zero-based: with two physical indexes, 0 and 1 pass and 2 is refused.
    for (const LogicalIndexDef& index : table.indexes)
        if (index.realIndex >= table.realIndexes.size())
            fail(ErrorCode::InvalidArgument, "index '" + text::utf16ToUtf8(index.name) +
                                                 "' of table '" + text::utf16ToUtf8(table.name) +
                                                 "' uses physical index " +
                                                 std::to_string(index.realIndex) + " of " +
                                                 std::to_string(table.realIndexes.size()));
    // System tables list columns, indexes and long-value maps by name and keep every ordinal at 0.
    // Other tables list columns by number and the rest in definition order.
    const bool jetTable = table.tableType == kTableTypeSystem;

    std::vector<std::uint8_t> out(kTdefHeaderLength, 0);
    out[0] = kPageTableDef;
    out[1] = kPageMarker;
    writeU32(out.data() + kTdefMagicOffset, kMagicTableNumber);
    writeU32(out.data() + kTdefRowCountOffset, table.rowCount);
    writeU32(out.data() + kTdefAutonumberOffset, table.autonumber);
    out[kTdefAutonumberFlagOffset] = kTdefAutonumberFlag;
    out[kTdefTableTypeOffset] = table.tableType;
    writeU16(out.data() + kTdefMaxColsOffset, table.maxCols);
    writeU16(out.data() + kTdefNumVarColsOffset, table.numVarCols);
    writeU16(out.data() + kTdefNumColsOffset, std::uint16_t(table.columns.size()));
    writeU32(out.data() + kTdefNumIdxOffset, std::uint32_t(table.indexes.size()));
    writeU32(out.data() + kTdefNumRealIdxOffset, std::uint32_t(table.realIndexes.size()));
    writeU32(out.data() + kTdefOwnedMapOffset, table.ownedMap.encode());
    writeU32(out.data() + kTdefFreeMapOffset, table.freeMap.encode());

    // These entries follow the order of realIndexes, as do the descriptors written further down,
    // so the nth entry and the nth descriptor describe the same index.
    for (const RealIndexDef& index : table.realIndexes) {
        put32(out, 0);
        put32(out, index.uniqueCount);
        put32(out, 0);
    }

    // Columns in number order give the ordinals; the listing order may differ.
    std::vector<std::size_t> byNumber(table.columns.size());
    std::iota(byNumber.begin(), byNumber.end(), 0);
    std::stable_sort(byNumber.begin(), byNumber.end(), [&](std::size_t a, std::size_t b) {
        return table.columns[a].number < table.columns[b].number;
    });
    std::vector<std::uint16_t> ordinal(table.columns.size(), 0);
    // Ordinals are indexed by position in table.columns, not by column number. Numbers 5, 9, 2
    // give byNumber 2, 0, 1 and so ordinals 1, 2, 0.
    if (!jetTable)
        for (std::size_t i = 0; i < byNumber.size(); ++i) ordinal[byNumber[i]] = std::uint16_t(i);
    std::vector<std::size_t> columnOrder =
        jetTable ? listingOrder(table.columns, true, [](const ColumnDef& c) { return c.name; })
                 : byNumber;

    for (std::size_t i : columnOrder) putColumn(out, table, table.columns[i], ordinal[i]);
    // Names carry no column number, so they must follow in exactly the order of the descriptors.
    for (std::size_t i : columnOrder) putName(out, table, table.columns[i].name);
    for (const RealIndexDef& index : table.realIndexes) putRealIndex(out, table, index);
    auto indexOrder =
        listingOrder(table.indexes, jetTable, [](const LogicalIndexDef& x) { return x.name; });
    for (std::size_t i : indexOrder) putLogicalIndex(out, table.indexes[i]);
    for (std::size_t i : indexOrder) putName(out, table, table.indexes[i].name);

    // Used only as a sort key. A map whose column number matches no column gets an empty name,
    // which sorts first; it is still written.
    auto columnName = [&](const LongValueMaps& maps) {
        for (const ColumnDef& c : table.columns)
            if (c.number == maps.column) return c.name;
        return std::u16string();
    };
    for (std::size_t i : listingOrder(table.longValueMaps, jetTable, columnName)) {
        const LongValueMaps& maps = table.longValueMaps[i];
        put16(out, maps.column);
        put32(out, maps.owned.encode());
        put32(out, maps.free.encode());
    }
    put16(out, kTdefEnd);
    // The length is known only once the end marker is in. It covers the header and the marker, but
    // not the headers continuation pages add.
    writeU32(out.data() + kTdefLengthOffset, std::uint32_t(out.size()));
    return out;
}

namespace {

std::size_t pagesFor(std::size_t length) {
    // The early return also keeps the unsigned subtraction below from wrapping. Beyond it the
    // division rounds up: one byte over the first page gives 2 pages, a full continuation still 2,
    // one byte more 3.
    if (length <= kFirstPageCapacity) return 1;
    return 1 + (length - kFirstPageCapacity + kContinuationCapacity - 1) / kContinuationCapacity;
}

}  // namespace

// Works before any page numbers are assigned, since table.pages has no influence on the stream's
// size. It encodes the whole table, so an invalid definition fails here too.
std::size_t tableDefPageCount(const TableDef& table) {
    return pagesFor(encodeTableDef(table).size());
}

// Result i belongs at page number table.pages[i]. Surplus page numbers are ignored: the chain ends
// after the pages the stream needs.
std::vector<Page> buildTableDefPages(const TableDef& table) {
    std::vector<std::uint8_t> stream = encodeTableDef(table);
    std::size_t count = pagesFor(stream.size());
    if (table.pages.size() < count)
        fail(ErrorCode::InvalidArgument, "the definition of table '" +
                                             text::utf16ToUtf8(table.name) + "' needs " +
                                             std::to_string(count) + " pages, " +
                                             std::to_string(table.pages.size()) + " given");
    std::vector<Page> pages(count);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Page& page = pages[i];
        std::size_t header = i == 0 ? 0 : kTdefContinuationHeader;
        std::size_t chunk = std::min(kPageSize - header, stream.size() - pos);
        std::copy_n(stream.begin() + std::ptrdiff_t(pos), chunk,
                    page.begin() + std::ptrdiff_t(header));
        pos += chunk;
        // The header fields go in after the copy, since on the first page the copied stream covers
        // the same bytes and would overwrite them.
        page[0] = kPageTableDef;
        page[1] = kPageMarker;
        std::size_t used = header + chunk;
        std::size_t room = kPageSize - kTdefContinuationHeader;
        // The used count includes the page's header. A page filled to room or beyond records 0,
        // where a plain subtraction would wrap to a huge value.
        writeU16(page.data() + kTdefFreeSpaceOffset, std::uint16_t(used >= room ? 0 : room - used));
        // Each page names its successor and the last one stores 0 to end the chain.
        writeU32(page.data() + kTdefNextPageOffset, i + 1 < count ? table.pages[i + 1] : 0);
    }
    return pages;
}

}  // namespace jet
