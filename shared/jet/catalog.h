// Inside the engine: reading the system catalog MSysObjects, which tables a database holds and
// where (CatalogEntry: jet/database.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/database.h"
#include "jet/tabledef.h"

namespace jet {

class PageFile;

// Every table of the catalog (local, system and linked), in the catalog's storage order.
std::vector<CatalogEntry> readCatalogTables(PageFile& file, const TableDef& msysObjects);
// The first of those named `name` (letter case disregarded, as Database::findTable compares),
// read as readCatalogTables reads every row, with the same failures, without keeping the others.
std::optional<CatalogEntry> findCatalogTable(PageFile& file, const TableDef& msysObjects,
                                             std::u16string_view name);

}  // namespace jet
