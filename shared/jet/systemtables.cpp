/*
 * Builds, in memory, the definitions of four system tables and the rows that an empty database's
 * catalog and access list start with. Each table function passes a column list to systemTable,
 * then adds the maps of its long-value columns, its real indexes and the named indexes over them.
 * Column numbers, map rows and index positions all follow from the order of these lists, so moving
 * an entry changes the numbers that other lines use. The two row lists are built on first use and
 * then shared.
 */
#include "jet/systemtables.h"

#include <algorithm>

#include "jet/format.h"

namespace jet::sysdb {

using namespace format;

namespace {

constexpr std::uint8_t kFixed = kColFlagFixed | kColFlagNullable | kColFlagSystem;  // 0x13
constexpr std::uint8_t kVariable = kColFlagNullable | kColFlagSystem;               // 0x12
constexpr std::uint8_t kSidColumn = kVariable | kColFlagUnknown20;                  // 0x32
// A length in bytes, two per UTF-16 character, so 510 stands for 255 characters. The binary
// columns below use the same limit.
constexpr std::uint16_t kText = 2 * kMaxTextChars;                                  // 510

// Fixed columns give their fixed offset as `place`, variable ones their var index.
struct ColumnLayout {
    const char16_t* name;
    ColumnType type;
    // Fixed offsets and var indexes are counted apart, so both may hold the same number: in
    // MSysObjects, Id has 0 as its byte offset and Name has 0 as its var index.
    std::uint16_t place;
    std::uint16_t length;
    std::uint8_t flags;
};

// Fills in what the system tables have in common. Long-value maps and indexes are left for the
// caller to add.
TableDef systemTable(const char16_t* name, std::uint32_t tdefPage, std::uint32_t mapPage,
                     std::initializer_list<ColumnLayout> columns) {
    TableDef t;
    t.name = name;
    t.page = tdefPage;
    t.pages = {tdefPage};
    t.tableType = kTableTypeSystem;
    // The table's own maps take rows 0 and 1 of its maps page, which is why the callers give out
    // rows from 2 upwards.
    t.ownedMap = {mapPage, 0};
    t.freeMap = {mapPage, 1};
    std::uint16_t number = 0;
    for (const ColumnLayout& layout : columns) {
        ColumnDef c;
        c.name = layout.name;
        c.type = layout.type;
        // A column's number is its place in the list, counted from 0. Index keys and long-value
        // maps refer to columns by this number.
        c.number = number++;
        c.length = layout.length;
        c.flags = layout.flags;
        c.collation = kGeneralSortOrder;
        // isFixed() decides how `place` is read, so the flags have to be set before this test.
        if (c.isFixed()) {
            c.fixedOffset = layout.place;
        } else {
            c.varIndex = layout.place;
            // RowView looks for a variable offset table only when this count is above 0. The var
            // indexes in a list should run from 0 without gaps: MSysObjects uses 0 to 10 and so
            // counts 11.
            ++t.numVarCols;
        }
        t.columns.push_back(std::move(c));
    }
    t.maxCols = number;
    return t;
}

// Key columns keep the order given: with {kObjParentId, kObjName} entries are ordered by parent
// first, then by name.
RealIndexDef realIndex(std::initializer_list<std::uint16_t> columns, RowPointer map,
                       std::uint32_t root, std::uint8_t flags) {
    RealIndexDef index;
    for (std::uint16_t c : columns) index.columns.push_back({c, true});
    index.usageMap = map;
    index.rootPage = root;
    index.flags = flags;
    return index;
}

// Copies exactly two bytes, as the pointer carries no length; the caller must point at no fewer.
std::vector<std::uint8_t> sid(const std::uint8_t* twoBytes) {
    return {twoBytes[0], twoBytes[1]};
}

}  // namespace

// The fixed columns are packed without gaps although variable ones stand between them in the list:
// Id at 0, ParentId at 4, Type at 8, DateCreate at 10, DateUpdate at 18 and Flags at 26, which
// makes a fixed area of 30 bytes.
TableDef objectsTable() {
    TableDef t = systemTable(u"MSysObjects", kObjectsTdef, kObjectsMaps,
                             {
                                 {u"Id", kTypeLong, 0, 4, kFixed},
                                 {u"ParentId", kTypeLong, 4, 4, kFixed},
                                 {u"Name", kTypeText, 0, kText, kVariable},
                                 {u"Type", kTypeInteger, 8, 2, kFixed},
                                 {u"DateCreate", kTypeDateTime, 10, 8, kFixed},
                                 {u"DateUpdate", kTypeDateTime, 18, 8, kFixed},
                                 {u"Owner", kTypeBinary, 1, kText, kSidColumn},
                                 {u"Flags", kTypeLong, 26, 4, kFixed},
                                 {u"Database", kTypeMemo, 2, 0, kVariable},
                                 {u"Connect", kTypeMemo, 3, 0, kVariable},
                                 {u"ForeignName", kTypeText, 4, kText, kVariable},
                                 {u"RmtInfoShort", kTypeBinary, 5, kText, kVariable},
                                 {u"RmtInfoLong", kTypeOle, 6, 0, kVariable},
                                 {u"Lv", kTypeOle, 7, 0, kVariable},
                                 {u"LvProp", kTypeOle, 8, 0, kVariable},
                                 {u"LvModule", kTypeOle, 9, 0, kVariable},
                                 {u"LvExtra", kTypeOle, 10, 0, kVariable},
                             });
    // Map rows 2..15 of the maps page: owned and free map of each long-value column, in
    // column order; rows 16 and 17: the pages of the two indexes.
    std::uint8_t row = 2;
    // Database gets rows 2 and 3, Connect 4 and 5, and so on to LvExtra with 14 and 15. `row`
    // leaves the loop at 16, the value the index maps below start from, so this has to run before
    // them.
    for (const ColumnDef& c : t.columns) {
        if (!c.isLongValue()) continue;
        t.longValueMaps.push_back(
            {c.number, {kObjectsMaps, row}, {kObjectsMaps, std::uint8_t(row + 1)}});
        row += 2;
    }
    // Unique over the pair, so two objects may share a name as long as their parents differ.
    t.realIndexes.push_back(realIndex({kObjParentId, kObjName}, {kObjectsMaps, row},
                                      kObjectsParentIdNameRoot,
                                      kIdxFlagUnique | kIdxFlagAccess2000));
    t.realIndexes.push_back(realIndex({kObjId}, {kObjectsMaps, std::uint8_t(row + 1)},
                                      kObjectsIdRoot, kIdxFlagUnique | kIdxFlagAccess2000));
    // The number after the name matches the position in realIndexes, so the two lists must be kept
    // in step.
    t.indexes.push_back({u"ParentIdName", 0, kObjectsParentIdNameIndex, 0});
    t.indexes.push_back({u"Id", 1, kObjectsIdIndex, 1});
    return t;
}

// FInheritable can have offset 0 like ObjectId because a Boolean takes no bytes in the fixed area;
// its value is its null-mask bit. With no long-value column here, the index map follows at row 2.
TableDef acesTable() {
    TableDef t = systemTable(u"MSysACEs", kAcesTdef, kAcesMaps,
                             {
                                 {u"ObjectId", kTypeLong, 0, 4, kFixed},
                                 {u"SID", kTypeBinary, 0, kText, kSidColumn},
                                 {u"ACM", kTypeLong, 4, 4, kFixed},
                                 {u"FInheritable", kTypeBoolean, 0, 1, kFixed},
                             });
    // Not flagged unique, so several entries may name the same object.
    t.realIndexes.push_back(realIndex({kAceObjectId}, {kAcesMaps, 2}, kAcesObjectIdRoot,
                                      kIdxFlagRequired | kIdxFlagAccess2000));
    t.indexes.push_back({u"ObjectId", 0, kAcesObjectIdIndex, 0});
    return t;
}

// Fixed offsets are not aligned: Attribute takes byte 4, Flag bytes 5 and 6, and LvExtra starts at
// 7. LvExtra is a plain Long here, unlike the OLE column of that name in MSysObjects, and so needs
// no long-value maps.
TableDef queriesTable() {
    TableDef t = systemTable(u"MSysQueries", kQueriesTdef, kQueriesMaps,
                             {
                                 {u"ObjectId", kTypeLong, 0, 4, kFixed},
                                 {u"Attribute", kTypeByte, 4, 1, kFixed},
                                 {u"Order", kTypeBinary, 0, kText, kVariable},
                                 {u"Name1", kTypeText, 1, kText, kVariable},
                                 {u"Name2", kTypeText, 2, kText, kVariable},
                                 {u"Expression", kTypeMemo, 3, 0, kVariable},
                                 {u"Flag", kTypeInteger, 5, 2, kFixed},
                                 {u"LvExtra", kTypeLong, 7, 4, kFixed},
                             });
    // 5 is the column number of Expression, written out by hand; it must change if a column is put
    // in before it.
    t.longValueMaps.push_back({5, {kQueriesMaps, 2}, {kQueriesMaps, 3}});
    // The key is ObjectId, Attribute and Order, one column more than the index name below tells.
    t.realIndexes.push_back(
        realIndex({0, 1, 2}, {kQueriesMaps, 4}, kQueriesRoot, kIdxFlagUnique | kIdxFlagAccess2000));
    t.indexes.push_back({u"ObjectIdAttribute", 0, 0, 1});
    return t;
}

TableDef relationshipsTable() {
    TableDef t = systemTable(u"MSysRelationships", kRelationshipsTdef, kRelationshipsMaps,
                             {
                                 {u"szRelationship", kTypeText, 0, kText, kVariable},
                                 {u"grbit", kTypeLong, 0, 4, kFixed},
                                 {u"ccolumn", kTypeLong, 4, 4, kFixed},
                                 {u"icolumn", kTypeLong, 8, 4, kFixed},
                                 {u"szObject", kTypeText, 1, kText, kVariable},
                                 {u"szColumn", kTypeText, 2, kText, kVariable},
                                 {u"szReferencedObject", kTypeText, 3, kText, kVariable},
                                 {u"szReferencedColumn", kTypeText, 4, kText, kVariable},
                             });
    // These are positions in the list above, and names[i] has to name the column that
    // keyColumns[i] selects.
    const std::uint16_t keyColumns[3] = {0, 4, 6};  // szRelationship, szObject, szReferencedObject
    const char16_t* names[3] = {u"szRelationship", u"szObject", u"szReferencedObject"};
    for (std::uint8_t i = 0; i < 3; ++i) {
        // The indexes take map rows 2, 3 and 4. None is flagged unique, so rows may repeat a key
        // value.
        t.realIndexes.push_back(
            realIndex({keyColumns[i]}, {kRelationshipsMaps, std::uint8_t(2 + i)},
                      kRelationshipsRoots[i], kIdxFlagIgnoreNulls | kIdxFlagAccess2000));
        t.indexes.push_back({names[i], i, i, 0});
    }
    return t;
}

// The eight catalog rows of an ADOX-made database, with its accounts as owners
// (docs/jet-format.md §8.3).
const std::vector<CatalogRow>& emptyCatalogRows() {
    // A function-local static is initialised once, even with concurrent first calls, and the
    // returned reference stays valid until the program's statics are destroyed.
    static const std::vector<CatalogRow> rows = [] {
        const auto owner = sid(kAdoxSidObjectOwner);
        const auto dbOwner = sid(kAdoxSidDatabaseOwner);
        // Three containers hang from the root. MSysDb sits under Databases and has an owner of its
        // own, while the four system tables sit under Tables, each with its definition page number
        // as its object id.
        return std::vector<CatalogRow>{
            {kTablesContainerId, kRootParentId, u"Tables", kObjTypeContainer, owner,
             kObjFlagSystem},
            {kDatabasesContainerId, kRootParentId, u"Databases", kObjTypeContainer, owner,
             kObjFlagSystem},
            {kRelationshipsContainerId, kRootParentId, u"Relationships", kObjTypeContainer, owner,
             kObjFlagSystem},
            {kMSysDbId, kDatabasesContainerId, u"MSysDb", kObjTypeDatabase, dbOwner,
             kObjFlagSystem},
            {std::int32_t(kObjectsTdef), kTablesContainerId, u"MSysObjects", kObjTypeTable, owner,
             kObjFlagSystem},
            {std::int32_t(kAcesTdef), kTablesContainerId, u"MSysACEs", kObjTypeTable, owner,
             kObjFlagSystem},
            {std::int32_t(kQueriesTdef), kTablesContainerId, u"MSysQueries", kObjTypeTable, owner,
             kObjFlagSystem},
            {std::int32_t(kRelationshipsTdef), kTablesContainerId, u"MSysRelationships",
             kObjTypeTable, owner, kObjFlagSystem},
        };
    }();
    return rows;
}

// The sixteen access-control entries of an ADOX-made database (format::kAdoxAces).
const std::vector<AceRow>& emptyAceRows() {
    static const std::vector<AceRow> rows = [] {
        std::vector<AceRow> aces;
        // Keeps the order of kAdoxAces and copies each SID, so that the rows own their bytes.
        for (const AdoxAce& a : kAdoxAces)
            aces.push_back({a.objectId, sid(a.sid), a.accessMask, a.inheritable});
        return aces;
    }();
    return rows;
}

}  // namespace jet::sysdb
