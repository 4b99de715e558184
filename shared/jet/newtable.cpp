// Adding a user table to a database built by buildEmptyDatabase (declared in newdb.h).
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/indexkey.h"
#include "jet/newdb.h"
#include "jet/rowbuild.h"
#include "jet/systemtables.h"
#include "jet/tabledefread.h"
#include "text/utf.h"

namespace jet {

using namespace format;

namespace {

char16_t foldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
    return std::ranges::equal(a, b, {}, foldAscii, foldAscii);
}

Page& pageAt(std::vector<Page>& pages, std::uint32_t n) {
    if (n >= pages.size())
        fail(ErrorCode::Corrupt, "page " + std::to_string(n) + " is beyond the " +
                                     std::to_string(pages.size()) + " pages of the database");
    return pages[n];
}

std::span<std::uint8_t> mapRow(std::vector<Page>& pages, std::uint32_t tdefPage,
                               std::size_t pointerOffset) {
    RowPointer p = RowPointer::decode(readU32(pageAt(pages, tdefPage).data() + pointerOffset));
    return rowBytes(pageAt(pages, p.page), p.row);
}

// The pages an inline map row lists, in ascending order.
std::vector<std::uint32_t> mapPages(std::span<const std::uint8_t> map) {
    std::vector<std::uint32_t> out;
    if (map.size() < kMapInlineBitmapOffset || map[0] != kMapInline)
        fail(ErrorCode::Unsupported, "a catalog table's usage map is not an inline map");
    std::uint32_t start = readU32(map.data() + kMapInlineStartOffset);
    for (std::size_t bit = 0; bit < 8 * (map.size() - kMapInlineBitmapOffset); ++bit)
        if (map[kMapInlineBitmapOffset + bit / 8] & (1u << (bit % 8)))
            out.push_back(start + std::uint32_t(bit));
    return out;
}

// Calls `visit` with every live row of the table whose TDEF is `tdefPage`.
void forEachRow(std::vector<Page>& pages, std::uint32_t tdefPage,
                const std::function<void(std::span<const std::uint8_t>)>& visit) {
    for (std::uint32_t p : mapPages(mapRow(pages, tdefPage, kTdefOwnedMapOffset))) {
        const Page& page = pageAt(pages, p);
        std::uint16_t count = dataPageRowCount(page);
        for (std::uint16_t slot = 0; slot < count; ++slot) {
            std::uint16_t entry = readU16(page.data() + kDataRowTableOffset + 2 * slot);
            if (entry & (kRowDeletedFlag | kRowOverflowFlag)) continue;
            visit(rowBytes(page, std::uint8_t(slot)));
        }
    }
}

// Minimal field access on a catalog row (the layouts are those of systemtables.cpp).
struct RowFields {
    std::span<const std::uint8_t> row;
    std::size_t nullMask() const { return (readU16(row.data()) + 7u) / 8u; }
    bool present(std::uint16_t column) const {
        return row[row.size() - nullMask() + column / 8] & (1u << (column % 8));
    }
    std::int32_t fixedLong(std::uint16_t offset) const { return readI32(row.data() + 2 + offset); }
    std::vector<std::uint8_t> var(std::uint16_t k) const {
        std::size_t end = row.size() - nullMask();
        std::uint16_t count = readU16(row.data() + end - 2);
        if (k >= count) return {};
        std::size_t from = readU16(row.data() + end - 4 - 2 * k);
        std::size_t to = readU16(row.data() + end - 4 - 2 * (k + 1));
        if (from > to || to > row.size())
            fail(ErrorCode::Corrupt, "catalog row with bad variable offsets");
        return {row.begin() + std::ptrdiff_t(from), row.begin() + std::ptrdiff_t(to)};
    }
};

// Puts a row on the table's last page that is in its free map and still has room, or on a
// new data page added to both maps. Returns where it went.
RowPointer placeRow(std::vector<Page>& pages, std::uint32_t tdefPage,
                    std::span<const std::uint8_t> row) {
    auto owned = mapRow(pages, tdefPage, kTdefOwnedMapOffset);
    auto freeMap = mapRow(pages, tdefPage, kTdefFreeMapOffset);
    std::vector<std::uint32_t> ownedPages = mapPages(owned);
    for (auto it = ownedPages.rbegin(); it != ownedPages.rend(); ++it) {
        if (!inlineMapHas(freeMap, *it)) continue;
        Page& page = pageAt(pages, *it);
        if (page[0] == kPageData && dataPageCanTake(page, row.size()))
            return {*it, appendRow(page, row)};
        setInlineMapBit(freeMap, *it, false);  // full: no longer offered for inserts
        break;
    }
    auto pageNumber = std::uint32_t(pages.size());
    pages.push_back(newDataPage(tdefPage));
    // The maps live on other pages; push_back may have moved them, so look them up again.
    setInlineMapBit(mapRow(pages, tdefPage, kTdefOwnedMapOffset), pageNumber, true);
    setInlineMapBit(mapRow(pages, tdefPage, kTdefFreeMapOffset), pageNumber, true);
    return {pageNumber, appendRow(pages.back(), row)};
}

// Inserts an entry in sorted position into the leaf root page. Returns true when no entry
// with the same key was there (the index's unique count grows).
bool insertIndexEntry(Page& leaf, const std::vector<std::uint8_t>& entry, std::uint32_t root) {
    if (leaf[0] != kPageIndexLeaf)
        fail(ErrorCode::Unsupported, "catalog index root page " + std::to_string(root) +
                                         " is not a leaf; index pages are not split here");
    auto entries = indexLeafEntries(leaf);
    std::size_t used = 0;
    for (const auto& e : entries) used += e.size();
    if (used + entry.size() > kIdxMaxEntryBytes)
        fail(ErrorCode::Unsupported, "catalog index page " + std::to_string(root) +
                                         " is full; index pages are not split here");
    auto keyLength = entry.size() - kIdxRowPointerLength;
    bool newKey = std::ranges::none_of(entries, [&](const auto& e) {
        return e.size() == entry.size() &&
               std::equal(e.begin(), e.begin() + std::ptrdiff_t(keyLength), entry.begin());
    });
    entries.insert(std::ranges::lower_bound(entries, entry), entry);
    leaf = buildIndexLeaf(readU32(leaf.data() + kIdxOwnerOffset), entries,
                          readU32(leaf.data() + kIdxPrevPageOffset),
                          readU32(leaf.data() + kIdxNextPageOffset));
    return newKey;
}

void addToTdefCount(Page& tdef, std::size_t offset, std::uint32_t delta) {
    writeU32(tdef.data() + offset, readU32(tdef.data() + offset) + delta);
}

std::size_t uniqueCountOffset(std::size_t realIndex) {
    return kTdefHeaderLength + realIndex * kRealIdxCounterLength + 4;
}

// Column numbers, var indexes and fixed offsets as Jet assigns them to a new table:
// numbers in the given order; fixed offsets a running sum (Booleans take none); variable
// indexes first for text and binary columns, then for Memo and OLE columns.
TableDef userTableDef(std::u16string_view name, const std::vector<ColumnDef>& given,
                      std::uint32_t tdefPage) {
    if (name.empty() || name.size() > kMaxNameChars)
        fail(ErrorCode::InvalidArgument,
             "table name '" + text::utf16ToUtf8(name) + "' must have 1 to 64 characters");
    if (given.empty() || given.size() > kMaxColumns)
        fail(ErrorCode::InvalidArgument,
             "table '" + text::utf16ToUtf8(name) + "' needs 1 to 255 columns");
    TableDef t;
    t.name = name;
    t.page = tdefPage;
    t.tableType = kTableTypeUser;
    std::uint16_t fixedOffset = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        ColumnDef c = given[i];
        std::string what =
            "column '" + text::utf16ToUtf8(c.name) + "' of table '" + text::utf16ToUtf8(name) + "'";
        if (c.name.empty() || c.name.size() > kMaxNameChars)
            fail(ErrorCode::InvalidArgument, what + ": a column name has 1 to 64 characters");
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(given[j].name, c.name))
                fail(ErrorCode::InvalidArgument, what + " appears twice");
        bool variableType = c.type == kTypeText || c.type == kTypeBinary || c.isLongValue();
        std::size_t size = fixedColumnSize(c.type, c.length);
        if (!variableType && !c.isFixed())
            fail(ErrorCode::InvalidArgument,
                 what + ": type " + std::to_string(c.type) + " is fixed-size");
        if (c.isLongValue() && c.isFixed())
            fail(ErrorCode::InvalidArgument, what + ": Memo and OLE are variable");
        if ((c.type == kTypeText &&
             (c.length == 0 || c.length % 2 || c.length > 2 * kMaxTextChars)) ||
            (c.type == kTypeBinary && (c.length == 0 || c.length > 2 * kMaxTextChars)))
            fail(ErrorCode::InvalidArgument,
                 what + ": length " + std::to_string(c.length) + " is not valid");
        if ((c.type == kTypeText || c.type == kTypeMemo) && c.collation == 0)
            c.collation = kGeneralSortOrder;  // the database's sort order
        c.number = std::uint16_t(i);
        c.varIndex = 0;
        c.fixedOffset = 0;
        if (c.isFixed()) {
            if (c.length == 0) c.length = c.type == kTypeBoolean ? 1 : std::uint16_t(size);
            c.fixedOffset = fixedOffset;
            fixedOffset = std::uint16_t(fixedOffset + (c.type == kTypeBoolean ? 0 : size));
            if (fixedOffset > kMaxRowSize)
                fail(ErrorCode::InvalidArgument,
                     "fixed columns of table '" + text::utf16ToUtf8(name) + "' exceed a row");
        } else {
            ++t.numVarCols;
        }
        t.columns.push_back(std::move(c));
    }
    std::uint16_t varIndex = 0;
    for (bool longValues : {false, true})
        for (ColumnDef& c : t.columns)
            if (!c.isFixed() && c.isLongValue() == longValues) c.varIndex = varIndex++;
    t.maxCols = std::uint16_t(t.columns.size());
    return t;
}

}  // namespace

std::uint32_t addUserTable(std::vector<Page>& pages, std::u16string_view name,
                           const std::vector<ColumnDef>& columns, double creationDate) {
    using namespace sysdb;
    std::vector<Page> work =
        pages;  // every change goes here first; `pages` changes only at the end
    const auto oldCount = std::uint32_t(work.size());
    if (!std::isfinite(creationDate))
        fail(ErrorCode::InvalidArgument, "creation date is not a number");
    if (oldCount < kPageCount)
        fail(ErrorCode::InvalidArgument, "not a database made by buildEmptyDatabase");

    // The new table's pages: its TDEF chain, then its usage-map page.
    const std::uint32_t tdefPage = oldCount;
    TableDef table = userTableDef(name, columns, tdefPage);
    const auto tdefPages = std::uint32_t(tableDefPageCount(table));
    const std::uint32_t mapsPage = tdefPage + tdefPages;
    for (std::uint32_t i = 0; i < tdefPages; ++i) table.pages.push_back(tdefPage + i);
    table.ownedMap = {mapsPage, 0};
    table.freeMap = {mapsPage, 1};
    std::uint8_t mapRowNumber = 2;
    for (const ColumnDef& c : table.columns)
        if (c.isLongValue()) {
            table.longValueMaps.push_back(
                {c.number, {mapsPage, mapRowNumber}, {mapsPage, std::uint8_t(mapRowNumber + 1)}});
            mapRowNumber = std::uint8_t(mapRowNumber + 2);
        }
    for (Page& page : buildTableDefPages(table)) work.push_back(page);
    work.push_back(newDataPage(0));
    for (std::uint8_t row = 0; row < mapRowNumber; ++row)
        appendRow(work.back(), buildInlineUsageMap(0, {}));

    // What the catalog says about the owner and about the Tables container's permissions.
    std::vector<std::uint8_t> owner;
    std::vector<AceRow> inherited;
    forEachRow(work, kObjectsTdef, [&](std::span<const std::uint8_t> row) {
        RowFields f{row};
        if (f.present(kObjId) && f.fixedLong(0) == kMSysDbId) owner = f.var(1);
    });
    if (owner.empty()) fail(ErrorCode::Corrupt, "the catalog has no MSysDb row with an owner");
    // Access rights: a new object receives the permissions its container hands down. Every
    // entry of the Tables container marked inheritable becomes an entry of the new table
    // with the same account and access mask, itself not inheritable (Access does this for
    // tables it creates). The creator needs none of its own: it owns the table (Owner).
    forEachRow(work, kAcesTdef, [&](std::span<const std::uint8_t> row) {
        RowFields f{row};
        if (f.present(kAceObjectId) && f.fixedLong(0) == kTablesContainerId &&
            f.present(kAceInheritable))
            inherited.push_back({std::int32_t(tdefPage), f.var(0), f.fixedLong(4), false});
    });

    // The catalog row and its index entries.
    std::vector<Value> values(kObjectsColumnCount);
    const TableDef objects = objectsTable();
    for (std::size_t i = 0; i < values.size(); ++i) values[i].type = objects.columns[i].type;
    auto set = [&](std::uint16_t column) -> Value& {
        values[column].isNull = false;
        return values[column];
    };
    set(kObjId).integer = tdefPage;
    set(kObjParentId).integer = kTablesContainerId;
    set(kObjName).text = name;
    set(kObjType).integer = kObjTypeTable;
    set(kObjDateCreate).real = creationDate;
    set(kObjDateUpdate).real = creationDate;
    set(kObjOwner).bytes = owner;
    set(kObjFlags).integer = 0;
    std::vector<std::uint8_t> key;
    appendLongKey(key, kTablesContainerId);
    appendTextKey(key, name);
    RowPointer where = placeRow(work, kObjectsTdef, buildRow(objects, values));
    if (!insertIndexEntry(work[kObjectsParentIdNameRoot],
                          indexLeafEntry(key, where.page, where.row), kObjectsParentIdNameRoot))
        fail(ErrorCode::InvalidArgument,
             "a table named '" + text::utf16ToUtf8(name) + "' already exists");
    std::vector<std::uint8_t> idKey;  // the table's id: key of the Id and ObjectId indexes
    appendLongKey(idKey, std::int32_t(tdefPage));
    insertIndexEntry(work[kObjectsIdRoot], indexLeafEntry(idKey, where.page, where.row),
                     kObjectsIdRoot);
    addToTdefCount(work[kObjectsTdef], kTdefRowCountOffset, 1);
    addToTdefCount(work[kObjectsTdef], uniqueCountOffset(kObjectsParentIdNameIndex), 1);
    addToTdefCount(work[kObjectsTdef], uniqueCountOffset(kObjectsIdIndex), 1);

    // The access-control entries and their index entries.
    const TableDef aces = acesTable();
    std::uint32_t newKeys = 0;
    for (const AceRow& ace : inherited) {
        std::vector<Value> v(aces.columns.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            v[i].type = aces.columns[i].type;
            v[i].isNull = false;
        }
        v[kAceObjectId].integer = ace.objectId;
        v[kAceSid].bytes = ace.sid;
        v[kAceAcm].integer = ace.acm;
        v[kAceInheritable].integer = ace.inheritable;
        RowPointer at = placeRow(work, kAcesTdef, buildRow(aces, v));
        if (insertIndexEntry(work[kAcesObjectIdRoot], indexLeafEntry(idKey, at.page, at.row),
                             kAcesObjectIdRoot))
            ++newKeys;
    }
    addToTdefCount(work[kAcesTdef], kTdefRowCountOffset, std::uint32_t(inherited.size()));
    addToTdefCount(work[kAcesTdef], uniqueCountOffset(kAcesObjectIdIndex), newKeys);

    // Every page added is in use now.
    auto globalMap = rowBytes(work[kGlobalMapPage], 0);
    for (auto p = oldCount; p < work.size(); ++p) {
        if (p >= 8 * (globalMap.size() - kMapInlineBitmapOffset))
            fail(ErrorCode::Unsupported,
                 "page " + std::to_string(p) + " is beyond the global usage map");
        setInlineMapBit(globalMap, p, false);
    }
    pages = std::move(work);
    return tdefPage;
}

}  // namespace jet
