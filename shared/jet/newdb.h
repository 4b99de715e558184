// Creating a Jet 4 database from nothing, page for page as Jet's OLE DB provider (ADOX
// Catalog.Create) makes one, and adding user tables to it. Every page is built by code
// from the format's rules; no template file is involved.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "jet/pagebuild.h"
#include "jet/tabledef.h"

namespace jet {

// The 19 pages of a new, empty database: header page (masked region, password area masked
// with the date, sort order General, code page 1252), global usage map, the TDEFs of
// MSysObjects, MSysACEs, MSysQueries and MSysRelationships with their usage-map pages and
// index roots, the eight catalog rows and the sixteen access-control entries.
// `creationDate` is a Jet date (days since 1899-12-30, local time); it becomes the header's
// creation date and DateCreate/DateUpdate of every catalog row.
std::vector<Page> buildEmptyDatabase(double creationDate);

// Appends a user table with the given columns and no index to `pages` (a database made by
// buildEmptyDatabase, possibly with tables added). Only name, type, length, flags,
// extraFlags, collation, precision and scale of each column are used; column numbers,
// variable-column indexes and fixed offsets are assigned here in the given order.
// Fixed-size types must carry kColFlagFixed (their length is set to their size when 0).
// Adds the TDEF page(s) and one usage-map page (empty owned and free maps, then an empty
// pair per Memo/OLE column), the table's catalog row (Id = TDEF page, Tables container,
// Type 1, Flags 0, owner = MSysDb's owner, both dates = `creationDate`) with its entries in
// the two catalog indexes, and its access-control entries (the rule is explained in
// newtable.cpp); updates row counts, unique counts and the global map. A Text or Memo
// column with collation 0 gets the database's (General). Returns the TDEF page, which is
// the table's id.
// Throws InvalidArgument for a bad name or column list, or a name already in use
// (compared as the catalog index compares: letter case ignored), and Unsupported when the
// catalog would need more than its index root pages or the file more than 512 pages.
// On error `pages` is unchanged.
std::uint32_t addUserTable(std::vector<Page>& pages, std::u16string_view name,
                           const std::vector<ColumnDef>& columns, double creationDate);

}  // namespace jet
