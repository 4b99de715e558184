/*
 * Builds the pages of an empty database in memory and returns them in a vector indexed by page
 * number; nothing is written to disk here. Catalog and access-control rows are encoded first, and
 * each row's position becomes the slot number stored in its index entries. The entries are then
 * sorted and counted, and the counts go into the table definitions before those are turned into
 * pages. Last, each page is built into its fixed place, so definitions, usage maps, index roots
 * and data pages refer to one another by constants known in advance.
 */
#include "jet/newdb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "jet/bytes.h"
#include "jet/env.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/indexkey.h"
#include "jet/journal.h"
#include "jet/rc4.h"
#include "jet/rowbuild.h"
#include "jet/systemtables.h"
#include "text/utf.h"

namespace jet {

using namespace format;

namespace {

// ---- Page 0 ----------------------------------------------------------------------------

Page headerPage(double creationDate) {
    // Value-initialised, so bytes that no write below touches stay zero.
    Page p{};
    std::copy(std::begin(kHdrPageStart), std::end(kHdrPageStart), p.begin());
    std::memcpy(p.data() + kHdrMagicOffset, kJetMagic, sizeof kJetMagic);
    p[kHdrVersionOffset] = kVersionJet4;
    std::copy(std::begin(kHdrConst18), std::end(kHdrConst18), p.begin() + kHdrConst18Offset);
    writeU16(p.data() + kHdrCodePageOffset, kCodePage1252);
    writeU32(p.data() + kHdrDbKeyOffset, 0);
    // No password: the password area holds only its mask, the whole days of the creation
    // date as a 32-bit integer, repeated.
    auto days = std::uint32_t(std::int32_t(std::floor(creationDate)));
    // Flooring takes 45000.75 to 45000 and -1.25 to -2. The step through a signed integer matters
    // for dates before day 0, because converting a negative double straight to unsigned is
    // undefined.
    for (std::size_t i = 0; i < kHdrPasswordLength; i += 4)
        writeU32(p.data() + kHdrPasswordOffset + i, days);
    writeU32(p.data() + kHdrUnknown6AOffset, kHdrUnknown6AAdox);
    writeU16(p.data() + kHdrSortOrderOffset, kGeneralSortOrder);
    p[kHdrSortVersionOffset] = 0;
    writeF64(p.data() + kHdrCreationDateOffset, creationDate);
    // RC4 XORs a key stream over the region in place, so fields inside it must be written before
    // this call. Applying the same key again restores the plain bytes.
    rc4Apply(kHdrMaskKey, sizeof kHdrMaskKey, p.data() + kHdrMaskedStart, kHdrMaskedLength);
    writeU32(p.data() + kHdrConst98Offset, kHdrConst98);
    std::memcpy(p.data() + kHdrConst9COffset, kHdrConst9C, sizeof kHdrConst9C);
    // Two bytes per slot: slot 3 starts 6 bytes into the area. Only slot 0 gets the different
    // pair.
    for (std::size_t slot = 0; slot < kHdrCommitSlots; ++slot) {
        const std::uint8_t* bytes = slot == 0 ? kHdrCommitFirstSlot : kHdrCommitOtherSlot;
        std::copy(bytes, bytes + 2, p.begin() + kHdrCommitBytesOffset + 2 * slot);
    }
    // The change mark (see journal.h), with no change yet: the file is this engine's own.
    putChangeMark(p.data(), false, ChangeId{}, true);
    return p;
}

// ---- Rows and index entries of the catalog tables ----------------------------------------

Value longValue(std::int64_t v) {
    Value x;
    x.type = kTypeLong;
    x.isNull = false;
    x.integer = v;
    return x;
}

// Column constants index `values` directly, so they must equal the positions in `objects.columns`.
// Each value takes its type from the definition first; `set` then clears the null flag and hands
// back the value to fill. Columns not set here keep the default state of `Value`.
std::vector<std::uint8_t> catalogRow(const TableDef& objects, const sysdb::CatalogRow& r,
                                     double date) {
    std::vector<Value> values(objects.columns.size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i].type = objects.columns[i].type;
    auto set = [&](std::uint16_t column) -> Value& {
        values[column].isNull = false;
        return values[column];
    };
    set(sysdb::kObjId).integer = r.id;
    set(sysdb::kObjParentId).integer = r.parentId;
    set(sysdb::kObjName).text = r.name;
    set(sysdb::kObjType).integer = r.type;
    set(sysdb::kObjDateCreate).real = date;
    set(sysdb::kObjDateUpdate).real = date;
    set(sysdb::kObjOwner).bytes = r.owner;
    set(sysdb::kObjFlags).integer = std::int32_t(r.flags);
    return buildRow(objects, values);
}

// `longValue` replaces a whole element, type included, while the SID and inheritable columns keep
// the type assigned in the loop and only get their contents.
std::vector<std::uint8_t> aceRow(const TableDef& aces, const sysdb::AceRow& r) {
    std::vector<Value> values(aces.columns.size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i].type = aces.columns[i].type;
    values[sysdb::kAceObjectId] = longValue(r.objectId);
    values[sysdb::kAceSid].isNull = false;
    values[sysdb::kAceSid].bytes = r.sid;
    values[sysdb::kAceAcm] = longValue(r.acm);
    values[sysdb::kAceInheritable].isNull = false;
    values[sysdb::kAceInheritable].integer = r.inheritable ? 1 : 0;
    return buildRow(aces, values);
}

// The parent id comes first, so children of one container sort together, by name. addUserTable
// builds its key in the same order; if the two differed, its search for an existing name would
// miss these entries.
std::vector<std::uint8_t> parentIdNameKey(std::int32_t parentId, std::u16string_view name) {
    std::vector<std::uint8_t> key;
    appendLongKey(key, parentId);
    appendTextKey(key, name);
    return key;
}

std::vector<std::uint8_t> longKey(std::int32_t v) {
    std::vector<std::uint8_t> key;
    appendLongKey(key, v);
    return key;
}

// An entry is the key followed by a row pointer of fixed length. The result is a view into
// `entry`, which must outlive it and be at least as long as that pointer.
std::span<const std::uint8_t> keyOf(const std::vector<std::uint8_t>& entry) {
    return std::span(entry).first(entry.size() - kIdxRowPointerLength);
}

// Compares neighbours only, so equal keys must already be adjacent: keys A, A, B give 2. An empty
// list gives 0.
std::uint32_t distinctKeys(const std::vector<std::vector<std::uint8_t>>& sortedEntries) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < sortedEntries.size(); ++i)
        if (i == 0 || !std::ranges::equal(keyOf(sortedEntries[i]), keyOf(sortedEntries[i - 1])))
            ++n;
    return n;
}

// The usage-map page of a table: every map row its TDEF points at on `mapPage`, in row
// order. Owned and free maps list the table's data pages, index maps their root page,
// long-value maps are empty.
Page mapsPage(const TableDef& t, std::uint32_t mapPage,
              const std::vector<std::uint32_t>& dataPages) {
    std::vector<std::pair<RowPointer, std::vector<std::uint32_t>>> maps;
    maps.push_back({t.ownedMap, dataPages});
    maps.push_back({t.freeMap, dataPages});
    for (const LongValueMaps& lv : t.longValueMaps) {
        maps.push_back({lv.owned, {}});
        maps.push_back({lv.free, {}});
    }
    for (const RealIndexDef& index : t.realIndexes)
        maps.push_back({index.usageMap, {index.rootPage}});
    // Sorting by row number lets the loop below compare each map's position with the row its
    // pointer names.
    std::ranges::sort(maps, {}, [](const auto& m) { return m.first.row; });
    Page page = newDataPage(0);
    // appendRow fills the page in sequence, so map i must be the one expected at row i. Rows 0, 1,
    // 3 fail at i = 2, and a duplicate row or a pointer to another page fails as well.
    for (std::size_t i = 0; i < maps.size(); ++i) {
        if (maps[i].first.page != mapPage || maps[i].first.row != i)
            fail(ErrorCode::InvalidArgument,
                 "usage maps of table '" + text::utf16ToUtf8(t.name) + "' are not rows 0.." +
                     std::to_string(maps.size() - 1) + " of page " + std::to_string(mapPage));
        appendRow(page, buildInlineUsageMap(0, maps[i].second));
    }
    return page;
}

}  // namespace

std::vector<Page> buildEmptyDatabase(double creationDate) {
    // NaN compares false with any bound, hence the separate finiteness test. The bound also keeps
    // the day count within the 32-bit integer that headerPage converts it to.
    if (!std::isfinite(creationDate) || std::fabs(creationDate) > 2958466.0)
        fail(ErrorCode::InvalidArgument,
             "creation date " + std::to_string(creationDate) + " is not a Jet date");
    using namespace sysdb;
    TableDef objects = objectsTable();
    TableDef aces = acesTable();
    TableDef queries = queriesTable();
    TableDef relationships = relationshipsTable();

    std::vector<std::vector<std::uint8_t>> objectRows, parentIdName, ids;
    for (const CatalogRow& r : emptyCatalogRows()) {
        // Taken before the push, so the first row gets slot 0. The data page must later receive
        // the rows in this same order, or the index entries would point at the wrong ones.
        auto slot = std::uint8_t(objectRows.size());
        objectRows.push_back(catalogRow(objects, r, creationDate));
        parentIdName.push_back(
            indexLeafEntry(parentIdNameKey(r.parentId, r.name), kObjectsData, slot));
        ids.push_back(indexLeafEntry(longKey(r.id), kObjectsData, slot));
    }
    std::vector<std::vector<std::uint8_t>> aceRows, aceIds;
    for (const AceRow& r : emptyAceRows()) {
        auto slot = std::uint8_t(aceRows.size());
        aceRows.push_back(aceRow(aces, r));
        aceIds.push_back(indexLeafEntry(longKey(r.objectId), kAcesData, slot));
    }
    // Entries sort by their bytes, with the row pointer breaking ties between equal keys. Both
    // distinctKeys and the leaf pages depend on this order; the rows themselves stay put, since
    // their slots are already recorded.
    std::ranges::sort(parentIdName);
    std::ranges::sort(ids);
    std::ranges::sort(aceIds);
    // These counts must be set before buildTableDefPages serializes the definitions below.
    objects.rowCount = std::uint32_t(objectRows.size());
    objects.realIndexes[kObjectsParentIdNameIndex].uniqueCount = distinctKeys(parentIdName);
    objects.realIndexes[kObjectsIdIndex].uniqueCount = distinctKeys(ids);
    aces.rowCount = std::uint32_t(aceRows.size());
    aces.realIndexes[kAcesObjectIdIndex].uniqueCount = distinctKeys(aceIds);

    std::vector<Page> pages(kPageCount);
    pages[0] = headerPage(creationDate);
    pages[kGlobalMapPage] = newDataPage(kGlobalMapPage);
    // Appended first so that it is row 0, where addUserTable looks for the global map.
    appendRow(pages[kGlobalMapPage], buildGlobalUsageMap(kPageCount));
    appendRow(pages[kGlobalMapPage], buildInlineUsageMap(0, {}));  // second map: always empty
    pages[kObjectsTdef] = buildTableDefPages(objects).at(0);
    pages[kAcesTdef] = buildTableDefPages(aces).at(0);
    pages[kQueriesTdef] = buildTableDefPages(queries).at(0);
    pages[kRelationshipsTdef] = buildTableDefPages(relationships).at(0);
    // The data page is listed as both owned and free, which is how placeRow finds it when a later
    // table needs a catalog row.
    pages[kObjectsMaps] = mapsPage(objects, kObjectsMaps, {kObjectsData});
    pages[kObjectsParentIdNameRoot] = buildIndexLeaf(kObjectsTdef, parentIdName);
    pages[kObjectsIdRoot] = buildIndexLeaf(kObjectsTdef, ids);
    pages[kAcesMaps] = mapsPage(aces, kAcesMaps, {kAcesData});
    pages[kAcesObjectIdRoot] = buildIndexLeaf(kAcesTdef, aceIds);
    // No rows yet, hence no data page: the owned and free maps start empty and the index roots are
    // leaves without entries.
    pages[kQueriesMaps] = mapsPage(queries, kQueriesMaps, {});
    pages[kQueriesRoot] = buildIndexLeaf(kQueriesTdef, {});
    pages[kRelationshipsMaps] = mapsPage(relationships, kRelationshipsMaps, {});
    for (std::uint32_t root : kRelationshipsRoots)
        pages[root] = buildIndexLeaf(kRelationshipsTdef, {});
    pages[kObjectsData] = buildDataPage(kObjectsTdef, objectRows);
    pages[kAcesData] = buildDataPage(kAcesTdef, aceRows);
    return pages;
}

}  // namespace jet
