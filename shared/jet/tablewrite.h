// Changing the rows of a table inside a Transaction: insert at the table's end, update in
// place or as an overflow row, delete. Every page these touch (data pages, usage maps,
// the global map, the table definition's row count) is changed through the PageFile's
// change in progress, so the Transaction commits all of it at once. Before a page is
// changed, the writer checks what it relies on: a data page of this table (or a map page),
// slots inside the page, a free-space count that matches them. A page that fails is damage:
// the change is refused with ErrorCode::Corrupt and nothing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "jet/tabledef.h"
#include "jet/value.h"

namespace jet {

class Transaction;

class TableWriter {
public:
    // Reads the table's definition as the change sees it. Throws Unsupported for a table
    // that has indexes (their entries would have to change too).
    TableWriter(Transaction& tx, std::uint32_t tdefPage);

    const TableDef& def() const { return def_; }

    // Appends a row at the table's end: on its last data page when the row fits there,
    // else on a new page. Returns where the row is. Throws InvalidArgument for values the
    // columns cannot hold (a text longer than its column, for one); nothing is changed then.
    RowPointer insert(std::span<const Value> values);
    // Replaces the row a scan shows at `visible`; returns where the scan shows it now.
    RowPointer update(RowPointer visible, std::span<const Value> values);
    // Deletes the row a scan shows at `visible`.
    void remove(RowPointer visible);
    // The stored bytes of the row a scan shows at `visible`, or nothing when that slot no
    // longer holds a visible row.
    std::optional<std::vector<std::uint8_t>> rowBytes(RowPointer visible);

private:
    struct Slot {
        std::uint16_t flags = 0;
        std::vector<std::uint8_t> bytes;
    };
    // Where a page's rows belong: to the table (its data pages) or to a map (usage maps and
    // the database's page map, whose pages no table owns).
    enum class PageUse { TableRows, Map };
    // The slots of a page the change is about to rewrite; throws Corrupt when the page is
    // not what the change relies on (see tablewrite.cpp).
    std::vector<Slot> loadSlots(std::uint32_t page, PageUse use = PageUse::TableRows);
    void storeSlots(std::uint32_t page, const std::vector<Slot>& slots);
    static bool fits(const std::vector<Slot>& slots);
    RowPointer place(const std::vector<std::uint8_t>& row, std::uint16_t flags, std::uint32_t preferredPage);
    std::uint32_t newDataPage();
    std::optional<RowPointer> findHome(RowPointer target);
    void mapSet(RowPointer map, std::uint32_t page, bool present, const char* what);
    void referenceMapSet(std::vector<std::uint8_t>& row, std::uint32_t page, bool present, const char* what);
    std::uint32_t newBitmapPage();
    void globalMapMarkUsed(std::uint32_t page);
    void addToRowCount(int delta);
    std::vector<std::uint32_t> ownedPages();

    Transaction& tx_;
    TableDef def_;
};

}  // namespace jet
