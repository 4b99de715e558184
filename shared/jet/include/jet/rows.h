// Whole-table work for tools and benchmarks, below the DAO row sets: reading every row of a
// table in storage order, and adding many rows as one change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/tabledef.h"
#include "jet/value.h"

namespace jet {

class Database;
class TableScan;

// The rows of one table, in storage order. Reads the pages as the file holds them when each
// is reached; hold Database::beginRead's lock for one consistent state.
class RowReader {
  public:
    // Reads the table's owned-pages map. `def` must outlive the reader. Throws Corrupt.
    RowReader(Database& db, const TableDef& def);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the next row; false at the end. Throws Corrupt for a damaged page or row.
    bool next();
    // The value of a column of the current row; long values are followed to their pages.
    Value value(const ColumnDef& column) const;
    // The text of a Text or Memo column of the current row, without building a Value;
    // false for NULL.
    bool text(const ColumnDef& column, std::u16string& out) const;
    // The table's data pages, as its owned-pages map lists them.
    const std::vector<std::uint32_t>& pages() const;

  private:
    Database& db_;
    std::unique_ptr<TableScan> scan_;
};

// Adds `rows` (values in the table's column order) at the end of `table`, as every insert
// places them, in one atomic change: all of them or, on an error, none. Before it writes, the
// change verifies the table being written as dao.h's Update says, and refuses damage there
// with Corrupt, nothing written. A NULL value counts
// as not set: its column takes its Default Value. Throws NotFound, ReadOnly, InvalidArgument
// for values the columns cannot hold, and the errors of Jet's rules (ValueRequired,
// NoParentRecord, RuleNotKept, DuplicateKey; see jet/error.h).
void appendRows(Database& db, std::u16string_view table,
                const std::vector<std::vector<Value>>& rows);
// The same for rows made one at a time: `next` fills in the next row and returns true, or
// returns false after the last, so that rows read from a stream need not all be held at
// once. An error thrown by `next` drops every row placed so far. Returns the rows added;
// `placed`, when given, gets where each of them was stored, once they all are; `pages`, when
// given, the page each is on as the change wrote it, taken before the change lets go of the
// file (null for one that could not be had), for a row set to join them without reading
// (dao::Recordset::joinAppended).
std::size_t appendRows(Database& db, std::u16string_view table,
                       const std::function<bool(std::vector<Value>&)>& next,
                       std::vector<RowPointer>* placed = nullptr,
                       std::vector<std::shared_ptr<const std::uint8_t[]>>* pages = nullptr);

}  // namespace jet
