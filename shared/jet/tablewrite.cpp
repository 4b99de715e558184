#include "jet/tablewrite.h"

#include <algorithm>
#include <cstring>

#include "jet/bytes.h"
#include "jet/convert.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/pagebuild.h"
#include "jet/rowbuild.h"
#include "jet/transaction.h"
#include "jet/usagemap.h"

namespace jet {

namespace {

constexpr std::uint16_t kFlagsMask = format::kRowDeletedFlag | format::kRowOverflowFlag;
constexpr std::uint16_t kDeleted = format::kRowDeletedFlag | format::kRowOverflowFlag;

std::string pageWhere(const PageFile& file, std::uint32_t page) {
    return file.name() + ": data page " + std::to_string(page);
}

}  // namespace

TableWriter::TableWriter(Transaction& tx, std::uint32_t tdefPage) : tx_(tx), def_(readTableDef(tx.file(), tdefPage)) {
    if (!def_.realIndexes.empty())
        fail(ErrorCode::IndexNotKept, tx.file().name() + ": table at page " + std::to_string(tdefPage) +
                                          " has indexes, which this engine does not maintain");
    // The maps that every change reads must be sound rows on sound pages, whether or not
    // this change rewrites them.
    for (RowPointer map : {def_.ownedMap, def_.freeMap}) {
        std::vector<Slot> slots = loadSlots(map.page, PageUse::Map);
        if (map.row >= slots.size() || slots[map.row].flags != 0)
            fail(ErrorCode::Corrupt, pageWhere(tx.file(), map.page) + ": the table's map row " +
                                         std::to_string(map.row) + " is missing");
    }
}

std::vector<std::uint32_t> TableWriter::ownedPages() { return readUsageMap(tx_.file(), def_.ownedMap, "table usage map"); }

std::vector<TableWriter::Slot> TableWriter::loadSlots(std::uint32_t page, PageUse use) {
    PageFile& file = tx_.file();
    PageRef p = file.page(page);
    const std::string where = pageWhere(file, page);
    // What the change relies on before it writes: a data page, of this table when its rows
    // are the table's, whose slots and free-space count agree. Anything else is damage, and
    // the change is refused before a page is written.
    if (p[0] != format::kPageData) fail(ErrorCode::Corrupt, where + " is not a data page");
    if (use == PageUse::TableRows && readU32(p.get() + format::kDataOwnerOffset) != def_.page)
        fail(ErrorCode::Corrupt, where + " belongs to the table at page " +
                                     std::to_string(readU32(p.get() + format::kDataOwnerOffset)) + ", not to " +
                                     utf16ToUtf8(def_.name.empty() ? u"this table" : def_.name) + " (page " +
                                     std::to_string(def_.page) + ")");
    std::uint16_t n = slotCount(p.get(), where);
    std::vector<Slot> slots(n);
    std::size_t lowest = format::kPageSize;
    for (std::uint16_t i = 0; i < n; ++i) {
        RowSlot s = readSlot(p.get(), i, where);
        lowest = std::min<std::size_t>(lowest, s.start);
        Slot& out = slots[i];
        out.flags = s.raw & kFlagsMask;
        if (out.flags == kDeleted) continue;  // deleted rows give their space back
        // Map rows are plain rows: a pointer bit there is damage, and rewriting the page
        // would cut the row down to a pointer.
        if (use == PageUse::Map && out.flags != 0)
            fail(ErrorCode::Corrupt, where + ": row " + std::to_string(i) + " of a map page is marked as moved");
        std::size_t length = s.end - s.start;
        if (out.flags == format::kRowOverflowFlag) length = std::min<std::size_t>(length, 4);
        out.bytes.assign(p.get() + s.start, p.get() + s.start + length);
    }
    const std::size_t tableEnd = format::kDataRowTableOffset + 2u * n;
    const std::uint16_t freeSpace = readU16(p.get() + format::kDataFreeSpaceOffset);
    if (lowest < tableEnd || freeSpace != lowest - tableEnd)
        fail(ErrorCode::Corrupt, where + ": its free-space count (" + std::to_string(freeSpace) +
                                     ") does not match its rows (" +
                                     std::to_string(lowest < tableEnd ? 0 : lowest - tableEnd) + " bytes free)");
    return slots;
}

bool TableWriter::fits(const std::vector<Slot>& slots) {
    if (slots.size() > format::kMaxRowsPerPage) return false;
    std::size_t need = format::kDataRowTableOffset + 2 * slots.size();
    for (const auto& s : slots) need += s.bytes.size();
    return need <= format::kPageSize;
}

void TableWriter::storeSlots(std::uint32_t page, const std::vector<Slot>& slots) {
    if (!fits(slots)) fail(ErrorCode::InvalidArgument, pageWhere(tx_.file(), page) + ": rows do not fit the page");
    std::uint8_t* p = tx_.modify(page);
    std::uint8_t header[8];
    std::memcpy(header, p + format::kDataOwnerOffset, 8);  // owner and the unknown word stay
    std::memset(p, 0, format::kPageSize);
    p[0] = format::kPageData;
    p[1] = format::kPageMarker;
    std::memcpy(p + format::kDataOwnerOffset, header, 8);
    writeU16(p + format::kDataRowCountOffset, std::uint16_t(slots.size()));
    std::size_t pos = format::kPageSize;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        pos -= slots[i].bytes.size();
        if (!slots[i].bytes.empty()) std::memcpy(p + pos, slots[i].bytes.data(), slots[i].bytes.size());
        writeU16(p + format::kDataRowTableOffset + 2 * i, std::uint16_t(pos | slots[i].flags));
    }
    writeU16(p + format::kDataFreeSpaceOffset, std::uint16_t(pos - (format::kDataRowTableOffset + 2 * slots.size())));
}

std::uint32_t TableWriter::newBitmapPage() {
    std::uint32_t page = tx_.append();
    std::uint8_t* p = tx_.modify(page);
    p[0] = format::kPageUsageMap;
    p[1] = format::kPageMarker;
    globalMapMarkUsed(page);
    return page;
}

void TableWriter::mapSet(RowPointer map, std::uint32_t page, bool present, const char* what) {
    PageFile& file = tx_.file();
    std::vector<std::uint8_t> row = readRowBytes(file, map, what);
    if (row.empty() || (row[0] == format::kMapInline && row.size() <= format::kMapInlineBitmapOffset))
        fail(ErrorCode::Corrupt, file.name() + ": the " + what + " is too short");
    if (row[0] == format::kMapReference) {
        referenceMapSet(row, page, present, what);
    } else if (row[0] != format::kMapInline) {
        fail(ErrorCode::Unsupported, file.name() + ": the " + what + " has an unknown map type");
    } else {
        std::uint32_t start = readU32(row.data() + format::kMapInlineStartOffset);
        std::uint64_t capacity = std::uint64_t(row.size() - format::kMapInlineBitmapOffset) * 8;
        if (page < start || page >= start + capacity) {
            if (!present) return;
            // Move the map's window so that it covers every page it holds and the new one.
            std::vector<std::uint32_t> pages = readUsageMap(file, map, what);
            pages.push_back(page);
            std::uint32_t newStart = *std::min_element(pages.begin(), pages.end()) & ~7u;
            std::uint32_t last = *std::max_element(pages.begin(), pages.end());
            if (last - newStart < capacity) {
                std::fill(row.begin() + format::kMapInlineBitmapOffset, row.end(), 0);
                writeU32(row.data() + format::kMapInlineStartOffset, newStart);
                for (std::uint32_t p : pages) {
                    std::uint32_t bit = p - newStart;
                    row[format::kMapInlineBitmapOffset + bit / 8] |= std::uint8_t(1u << (bit % 8));
                }
            } else {
                // Too many pages for one row: the map becomes a reference map, a row of
                // pointers to bitmap pages that each cover 32736 pages.
                std::vector<std::uint8_t> ref(row.size(), 0);
                ref[0] = format::kMapReference;
                for (std::uint32_t p : pages) referenceMapSet(ref, p, true, what);
                row = std::move(ref);
            }
        } else {
            std::uint32_t bit = page - start;
            std::uint8_t& b = row[format::kMapInlineBitmapOffset + bit / 8];
            if (present) b |= std::uint8_t(1u << (bit % 8));
            else b &= std::uint8_t(~(1u << (bit % 8)));
        }
    }
    std::vector<Slot> slots = loadSlots(map.page, PageUse::Map);
    if (map.row >= slots.size()) fail(ErrorCode::Corrupt, file.name() + ": the " + what + " row is missing");
    slots[map.row].bytes = std::move(row);
    storeSlots(map.page, slots);
}

void TableWriter::referenceMapSet(std::vector<std::uint8_t>& row, std::uint32_t page, bool present, const char* what) {
    std::size_t entry = page / format::kMapPagesPerReferencePage;
    std::size_t at = 1 + 4 * entry;
    if (at + 4 > row.size())
        fail(ErrorCode::Unsupported, tx_.file().name() + ": the " + what + " cannot cover page " + std::to_string(page));
    std::uint32_t bitmapPage = readU32(row.data() + at);
    if (bitmapPage == 0) {
        if (!present) return;
        bitmapPage = newBitmapPage();
        writeU32(row.data() + at, bitmapPage);
    }
    std::uint32_t bit = page - std::uint32_t(entry) * format::kMapPagesPerReferencePage;
    std::uint8_t* p = tx_.modify(bitmapPage);
    if (p[0] != format::kPageUsageMap)
        fail(ErrorCode::Corrupt, tx_.file().name() + ": the " + what + " names page " + std::to_string(bitmapPage) +
                                     " which is not a usage-map page");
    std::uint8_t& b = p[format::kMapReferenceBitmapOffset + bit / 8];
    if (present) b |= std::uint8_t(1u << (bit % 8));
    else b &= std::uint8_t(~(1u << (bit % 8)));
}

void TableWriter::globalMapMarkUsed(std::uint32_t page) {
    PageFile& file = tx_.file();
    const RowPointer global{format::kGlobalMapPage, 0};
    std::vector<Slot> slots = loadSlots(global.page, PageUse::Map);
    if (slots.empty() || slots[0].bytes.size() <= format::kMapInlineBitmapOffset || slots[0].bytes[0] != format::kMapInline)
        fail(ErrorCode::Unsupported, file.name() + ": the database's page map is not an inline map");
    std::vector<std::uint8_t>& row = slots[0].bytes;
    std::uint32_t start = readU32(row.data() + format::kMapInlineStartOffset);
    if (page < start) fail(ErrorCode::Corrupt, file.name() + ": the database's page map starts past page " + std::to_string(page));
    std::uint32_t bit = page - start;
    // Jet grows the map row as the file grows; pages the row does not reach yet are free.
    while (format::kMapInlineBitmapOffset + bit / 8 >= row.size()) row.push_back(format::kGlobalMapAllFree);
    row[format::kMapInlineBitmapOffset + bit / 8] &= std::uint8_t(~(1u << (bit % 8)));
    if (!fits(slots)) fail(ErrorCode::Unsupported, file.name() + ": the database's page map cannot grow further");
    storeSlots(global.page, slots);
}

std::uint32_t TableWriter::newDataPage() {
    std::uint32_t page = tx_.append();
    Page fresh = jet::newDataPage(def_.page);
    std::memcpy(tx_.modify(page), fresh.data(), format::kPageSize);
    globalMapMarkUsed(page);
    mapSet(def_.ownedMap, page, true, "table usage map");
    mapSet(def_.freeMap, page, true, "table free-space map");
    return page;
}

void TableWriter::addToRowCount(int delta) {
    std::uint8_t* p = tx_.modify(def_.page);
    std::uint32_t count = readU32(p + format::kTdefRowCountOffset);
    if (delta < 0 && count == 0) return;  // stale counts in old files: never wrap
    count = std::uint32_t(std::int64_t(count) + delta);
    writeU32(p + format::kTdefRowCountOffset, count);
    def_.rowCount = count;
}

RowPointer TableWriter::place(const std::vector<std::uint8_t>& row, std::uint16_t flags, std::uint32_t preferredPage) {
    std::vector<std::uint32_t> candidates;
    if (preferredPage) candidates.push_back(preferredPage);
    std::vector<std::uint32_t> owned = ownedPages();
    if (!owned.empty() && owned.back() != preferredPage) candidates.push_back(owned.back());
    for (std::uint32_t page : candidates) {
        std::vector<Slot> slots = loadSlots(page);
        slots.push_back({flags, row});
        if (fits(slots)) {
            storeSlots(page, slots);
            return {page, std::uint8_t(slots.size() - 1)};
        }
        if (!owned.empty() && page == owned.back()) mapSet(def_.freeMap, page, false, "table free-space map");
    }
    std::uint32_t page = newDataPage();
    std::vector<Slot> slots{{flags, row}};
    storeSlots(page, slots);
    return {page, 0};
}

RowPointer TableWriter::insert(std::span<const Value> values) {
    std::vector<std::uint8_t> row = buildRow(def_, values);
    RowPointer at = place(row, 0, 0);
    addToRowCount(+1);
    return at;
}

std::optional<std::vector<std::uint8_t>> TableWriter::rowBytes(RowPointer visible) {
    std::vector<std::uint32_t> owned = ownedPages();
    if (!std::binary_search(owned.begin(), owned.end(), visible.page)) return std::nullopt;
    std::vector<Slot> slots = loadSlots(visible.page);
    if (visible.row >= slots.size()) return std::nullopt;
    const Slot& s = slots[visible.row];
    if (s.flags & format::kRowOverflowFlag) return std::nullopt;
    return s.bytes;
}

std::optional<RowPointer> TableWriter::findHome(RowPointer target) {
    for (std::uint32_t page : ownedPages()) {
        std::vector<Slot> slots = loadSlots(page);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            if (s.flags != format::kRowOverflowFlag || s.bytes.size() < 4) continue;
            if (RowPointer::decode(readU32(s.bytes.data())) == target) return RowPointer{page, std::uint8_t(i)};
        }
    }
    return std::nullopt;
}

RowPointer TableWriter::update(RowPointer visible, std::span<const Value> values) {
    std::vector<std::uint8_t> row = buildRow(def_, values);
    std::vector<Slot> slots = loadSlots(visible.page);
    if (visible.row >= slots.size() || (slots[visible.row].flags & format::kRowOverflowFlag))
        fail(ErrorCode::Conflict, tx_.file().name() + ": the row to change is no longer there");
    const bool isTarget = slots[visible.row].flags & format::kRowDeletedFlag;
    std::vector<Slot> changed = slots;
    changed[visible.row].bytes = row;
    if (fits(changed)) {
        storeSlots(visible.page, changed);
        return visible;
    }
    // The row no longer fits its page: it moves, and its first slot keeps a pointer to it
    // (row number, then the 3-byte page), as Jet does.
    if (isTarget) {
        std::optional<RowPointer> home = findHome(visible);
        if (!home) fail(ErrorCode::Corrupt, tx_.file().name() + ": a moved row has no pointer to it");
        slots[visible.row] = {kDeleted, {}};
        storeSlots(visible.page, slots);
        mapSet(def_.freeMap, visible.page, true, "table free-space map");
        RowPointer target = place(row, format::kRowDeletedFlag, visible.page);
        std::vector<Slot> homeSlots = loadSlots(home->page);
        homeSlots[home->row].bytes.assign(4, 0);
        writeU32(homeSlots[home->row].bytes.data(), target.encode());
        storeSlots(home->page, homeSlots);
        return target;
    }
    slots[visible.row] = {format::kRowOverflowFlag, std::vector<std::uint8_t>(4, 0)};
    storeSlots(visible.page, slots);
    RowPointer target = place(row, format::kRowDeletedFlag, visible.page);
    std::vector<Slot> homeSlots = loadSlots(visible.page);
    writeU32(homeSlots[visible.row].bytes.data(), target.encode());
    storeSlots(visible.page, homeSlots);
    return target;
}

void TableWriter::remove(RowPointer visible) {
    std::vector<Slot> slots = loadSlots(visible.page);
    if (visible.row >= slots.size() || (slots[visible.row].flags & format::kRowOverflowFlag))
        fail(ErrorCode::Conflict, tx_.file().name() + ": the row to delete is no longer there");
    const bool isTarget = slots[visible.row].flags & format::kRowDeletedFlag;
    std::optional<RowPointer> home;
    if (isTarget) home = findHome(visible);
    slots[visible.row] = {kDeleted, {}};
    storeSlots(visible.page, slots);
    mapSet(def_.freeMap, visible.page, true, "table free-space map");
    if (home) {
        std::vector<Slot> homeSlots = loadSlots(home->page);
        homeSlots[home->row] = {kDeleted, {}};
        storeSlots(home->page, homeSlots);
        mapSet(def_.freeMap, home->page, true, "table free-space map");
    }
    addToRowCount(-1);
}

}  // namespace jet
