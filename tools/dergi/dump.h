// The text forms of a database that the dergi tool prints: the JSON dump (in the
// conventions of the mdb-reader dumps our reader is checked against) and CSV exports.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "jet/database.h"

namespace dergi {

// The JSON type name of a column type ("text", "long", "repid", ...).
std::string_view columnTypeName(const jet::ColumnDef& col);

// Writes the whole dump of `db`, or of one table when `onlyTable` is not empty. `fileName`
// is the name shown in the dump's "file" field. A table that cannot be read gets an
// "error" field; the rest of the dump goes on. Returns how many tables of this file could
// not be read (a linked table, whose rows live elsewhere, is not counted). The dump is
// written to `out` in one piece, after every page has been read.
std::size_t writeJsonDump(std::ostream& out, jet::Database& db, const std::string& fileName,
                          std::u16string_view onlyTable);

// Writes one table as CSV: a header row of column names, then one line per row (CRLF),
// in one piece after every page has been read.
void writeCsv(std::ostream& out, jet::Database& db, std::u16string_view table);

}  // namespace dergi
