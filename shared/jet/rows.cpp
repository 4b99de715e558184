/*
 * Reads a table one row at a time and appends rows to one inside a single transaction. RowReader
 * hands its work to a TableScan: next() advances it, and value() and text() decode columns from
 * the row the scan then stands on. Both forms of appendRows end in the callback form, which
 * inserts each row through a TableWriter and commits once.
 */
#include "jet/rows.h"

#include "jet/database.h"
#include "jet/rowdecode.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/transaction.h"

namespace jet {

RowReader::RowReader(Database& db, const TableDef& def)
    : db_(db), scan_(std::make_unique<TableScan>(db.file(), def)) {}
// Defined here because unique_ptr can delete only a complete type, and TableScan is complete at
// this point.
RowReader::~RowReader() = default;

bool RowReader::next() {
    return scan_->next();
}

Value RowReader::value(const ColumnDef& column) const {
    return decodeValue(db_.file(), scan_->row(), column);
}

bool RowReader::text(const ColumnDef& column, std::u16string& out) const {
    return decodeTextColumn(db_.file(), scan_->row(), column, out);
}

const std::vector<std::uint32_t>& RowReader::pages() const {
    return scan_->pages();
}

void appendRows(Database& db, std::u16string_view table,
                const std::vector<std::vector<Value>>& rows) {
    std::size_t i = 0;
    appendRows(db, table, [&](std::vector<Value>& row) {
        if (i == rows.size()) return false;
        row = rows[i++];
        return true;
    });
}

std::size_t appendRows(Database& db, std::u16string_view table,
                       const std::function<bool(std::vector<Value>&)>& next,
                       std::vector<RowPointer>* placed,
                       std::vector<std::shared_ptr<const std::uint8_t[]>>* pages) {
    const std::uint32_t tdefPage = db.tableDef(table).page;
    Transaction tx(db.file());
    TableWriter writer(tx, tdefPage);
    std::vector<Value> row;
    std::vector<RowPointer> at;
    std::size_t count = 0;
    // The same vector goes to each call, so next has to set every value anew.
    while (next(row)) {
        const RowPointer where = writer.insert(row);
        if (placed || pages) at.push_back(where);
        ++count;
    }
    tx.commit();
    // Filled after the commit, one entry per inserted row in insertion order, so rows that share a
    // page repeat it.
    if (pages) {
        pages->clear();
        for (const RowPointer& where : at) {
            try {
                pages->push_back(db.file().page(where.page));
            } catch (const Error&) {
                pages->push_back(nullptr);  // the change stands; a reader reads the page itself
            }
        }
    }
    if (placed) *placed = std::move(at);
    return count;
}

}  // namespace jet
