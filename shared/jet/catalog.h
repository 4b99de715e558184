// The system catalog MSysObjects: which tables a database holds, and where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/tabledef.h"

namespace jet {

class PageFile;

enum class TableKind { User, System, Linked };

struct CatalogEntry {
    std::u16string name;
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    std::int16_t type = 0;
    std::uint32_t flags = 0;
    TableKind kind = TableKind::User;
    std::u16string foreignName;  // linked tables: the name in the other database
    std::u16string database;     // linked tables: the other database's path
    RowPointer row;              // where the catalog row is stored

    std::uint32_t tdefPage() const { return std::uint32_t(id) & format::kObjectIdPageMask; }
};

// Every table of the catalog (local, system and linked), in the catalog's storage order.
std::vector<CatalogEntry> readCatalogTables(PageFile& file, const TableDef& msysObjects);
// The first of those named `name` (letter case disregarded, as Database::findTable compares),
// read as readCatalogTables reads every row, with the same failures, without keeping the others.
std::optional<CatalogEntry> findCatalogTable(PageFile& file, const TableDef& msysObjects,
                                             std::u16string_view name);

std::string_view tableKindName(TableKind kind);

}  // namespace jet
