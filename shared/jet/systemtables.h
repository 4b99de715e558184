// Jet's four system tables as a new database holds them: their definitions, the pages the
// engine gives them, and the catalog and access-control rows of an empty database.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "jet/tabledef.h"

namespace jet::sysdb {

// Page layout of a new database, one usage-map page per table followed by its index roots:
//  0 header, 1 global map, 2-5 TDEFs, 6 MSysObjects maps, 7-8 its index roots, 9 MSysACEs
//  maps, 10 its index root, 11 MSysQueries maps, 12 its index root, 13 MSysRelationships
//  maps, 14-16 its index roots, 17 MSysObjects rows, 18 MSysACEs rows.
inline constexpr std::uint32_t kObjectsTdef = 2;
inline constexpr std::uint32_t kAcesTdef = 3;
inline constexpr std::uint32_t kQueriesTdef = 4;
inline constexpr std::uint32_t kRelationshipsTdef = 5;
inline constexpr std::uint32_t kObjectsMaps = 6;
inline constexpr std::uint32_t kObjectsParentIdNameRoot = 7;
inline constexpr std::uint32_t kObjectsIdRoot = 8;
inline constexpr std::uint32_t kAcesMaps = 9;
inline constexpr std::uint32_t kAcesObjectIdRoot = 10;
inline constexpr std::uint32_t kQueriesMaps = 11;
inline constexpr std::uint32_t kQueriesRoot = 12;
inline constexpr std::uint32_t kRelationshipsMaps = 13;
inline constexpr std::uint32_t kRelationshipsRoots[3] = {14, 15, 16};
inline constexpr std::uint32_t kObjectsData = 17;
inline constexpr std::uint32_t kAcesData = 18;
inline constexpr std::uint32_t kPageCount = 19;

// Physical index numbers of MSysObjects and their key columns.
inline constexpr std::size_t kObjectsParentIdNameIndex = 0;  // (ParentId, Name)
inline constexpr std::size_t kObjectsIdIndex = 1;            // (Id)
inline constexpr std::size_t kAcesObjectIdIndex = 0;         // (ObjectId)

// Column numbers of MSysObjects and MSysACEs.
enum ObjectsColumn : std::uint16_t {
    kObjId = 0,
    kObjParentId = 1,
    kObjName = 2,
    kObjType = 3,
    kObjDateCreate = 4,
    kObjDateUpdate = 5,
    kObjOwner = 6,
    kObjFlags = 7,
};
inline constexpr std::uint16_t kObjectsColumnCount = 17;
enum AcesColumn : std::uint16_t { kAceObjectId = 0, kAceSid = 1, kAceAcm = 2, kAceInheritable = 3 };

// The table definitions; row counts and unique counts are 0 (the builder of a database
// counts the rows it puts in).
TableDef objectsTable();
TableDef acesTable();
TableDef queriesTable();
TableDef relationshipsTable();

// One catalog row (the columns an empty database fills; the rest are null).
struct CatalogRow {
    std::int32_t id;
    std::int32_t parentId;
    std::u16string name;
    std::int16_t type;
    std::vector<std::uint8_t> owner;
    std::uint32_t flags;
};

// One access-control entry: an account (SID) and its access mask on an object.
struct AceRow {
    std::int32_t objectId;
    std::vector<std::uint8_t> sid;
    std::int32_t acm;
    bool inheritable;
};

// The eight catalog rows and sixteen entries of a new database, in slot order.
const std::vector<CatalogRow>& emptyCatalogRows();
const std::vector<AceRow>& emptyAceRows();

}  // namespace jet::sysdb
