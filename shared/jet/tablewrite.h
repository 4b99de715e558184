// Changing the rows of a table inside a Transaction: insert at the table's end, update in
// place or as an overflow row, delete. Every page these touch (data pages, usage maps,
// the global map, index pages, long-value pages, the table definition's row count,
// AutoNumber and index counters) is changed through the PageFile's change in progress, so
// the Transaction commits all of it at once. Before a page is changed, the writer checks
// what it relies on: a data page of this table (or a map page, or a long-value page),
// slots inside the page, a free-space count that matches them; index pages are read whole
// and must be of this table. A page that fails is damage: the change is refused with
// ErrorCode::Corrupt and nothing is written.
//
// Jet's rules on values hold in every change (tablewriterules.cpp): a column the caller does
// not set takes its Default Value; a NULL in a Required column, a primary key's column or a
// Required index's column is refused (ValueRequired); a GUID AutoNumber gets a random GUID.
// Relationships with enforced referential integrity (see tablerules.h): a row may refer only
// to a parent record that exists (NoParentRecord); a parent record that rows refer to is not
// deleted or re-keyed (Referenced, naming the child table), unless the relationship cascades
// the change, which then changes the child rows in the same Transaction.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "jet/catalog.h"
#include "jet/format.h"
#include "jet/indexkey.h"
#include "jet/indexwrite.h"
#include "jet/tabledef.h"
#include "jet/tablerules.h"
#include "jet/value.h"

namespace jet {

class PageFile;
class Transaction;

// A table's definition and the catalogue's tables, as read before where the pages they were
// read from are as they were then (see pagememo.h); read now otherwise, with the same failures.
std::shared_ptr<const TableDef> keptTableDef(PageFile& file, std::uint32_t page);
std::shared_ptr<const std::vector<CatalogEntry>> keptCatalogTables(PageFile& file);

// A random (version 4) GUID, as a GUID AutoNumber takes one.
Value randomGuid();

class TableWriter : private IndexPageSource {
  public:
    // Reads the table's definition as the change sees it. Throws Unsupported, naming the
    // index and why, for a table with an index whose keys the engine cannot build exactly
    // (see unkeyableReason); nothing can be written to such a table.
    TableWriter(Transaction& tx, std::uint32_t tdefPage);
    // A writer for a change that another table's change cascades into: `chain` holds the
    // definitions' pages of the tables changed on the way here.
    TableWriter(Transaction& tx, std::uint32_t tdefPage, std::vector<std::uint32_t> chain);

    const TableDef& def() const { return def_; }

    // Appends a row at the table's end: on its last data page when the row fits there,
    // else on a new page; every index gains the row's entry, a null AutoNumber column gets
    // the table's next number, long values that do not fit in the row go to LVAL pages.
    // Returns where the row is. Throws InvalidArgument for values the columns cannot hold
    // (a text longer than its column, for one), DuplicateKey when a unique index already
    // holds the row's key, Unsupported for a key the engine cannot build (a character
    // whose sort code it does not know), and the rules' errors (above); the change must then
    // be dropped, and nothing of it is written. `given` tells which values the caller set;
    // without it, a NULL value counts as not set. A column not set takes its default.
    RowPointer insert(std::span<const Value> values, const std::vector<bool>* given = nullptr);
    // Replaces the row a scan shows at `visible`; returns where the scan shows it now.
    // Index entries of changed keys move, the old long values' rows are freed; the errors
    // are insert's. An AutoNumber keeps its value.
    RowPointer update(RowPointer visible, std::span<const Value> values);
    // Deletes the row a scan shows at `visible`, its index entries and long values.
    void remove(RowPointer visible);
    // The stored bytes of the row a scan shows at `visible`, or nothing when that slot no
    // longer holds a visible row.
    std::optional<std::vector<std::uint8_t>> rowBytes(RowPointer visible);
    // The values of the row a scan shows at `visible`; throws Conflict when it is gone.
    std::vector<Value> storedValues(RowPointer visible);

  private:
    // A relationship as this table takes part in it.
    struct Link {
        Relationship rel;
        std::vector<std::size_t> mine;    // this table's columns, in the pairs' order
        std::vector<std::size_t> theirs;  // the other table's
        std::uint32_t otherPage = 0;      // the other table's definition
        bool self = false;                // the table refers to itself
        std::string unusable;             // why the engine cannot keep it (empty: it can)
        std::optional<TableDef> otherDef;
        std::optional<std::set<std::u16string>> parentKeys;  // of the parent, read once
    };
    void loadRules(const TableDef& catalog, const std::vector<CatalogEntry>& tables);
    void applyDefaults(std::vector<Value>& values, const std::vector<bool>* given);
    void requireValues(const std::vector<Value>& values);
    void requireParents(const std::vector<Value>& values, const std::vector<Value>* old);
    bool parentHas(Link& link, const std::u16string& key);
    std::vector<RowPointer> childRows(Link& link, const std::u16string& key,
                                      std::optional<RowPointer> except);
    void keepChildren(const std::vector<Value>& old, const std::vector<Value>* now, RowPointer at);
    void requireUsable(const Link& link);
    void cascade(Link& link, const std::vector<RowPointer>& rows,
                 const std::vector<Value>* newParent);
    std::string columnLabel(std::size_t column) const;
    RowPointer replaceRow(RowPointer visible, const std::vector<std::uint8_t>& oldRow,
                          const std::vector<Value>& values,
                          const std::vector<std::optional<std::vector<std::uint8_t>>>& oldKeys,
                          const std::vector<std::optional<std::vector<std::uint8_t>>>& newKeys);

    // Names that Jet keeps for its own tables ("MSys" and what follows, in any case).
    static bool isReservedSystemName(std::u16string_view name);
    // Throws ReadOnly: the table is one of the database's own.
    [[noreturn]] void refuseSystemTable(std::u16string_view name) const;
    // Throws Corrupt when a map of `def` marks a page at or past the end of the file.
    void requireMapsInsideFile(const TableDef& def);
    // Throws Corrupt when the table's maps disagree: its free-space map lists a page it does
    // not own, or one page is in two of its data, long-value and index maps.
    void requireMapsApart();
    // Throws Corrupt when a row the change is about to rewrite is on no page the table owns.
    void requireOwned(std::uint32_t page);
    // Before the change stores or frees a long value outside its row, once per change: every
    // long value of the table must be sound (see longvaluecheck.h). Throws Corrupt.
    void requireSoundLongValues();
    std::uint32_t allocatePage(RowPointer map) override;
    void freePage(std::uint32_t page, RowPointer map) override;
    std::vector<Value> decodeStored(const std::vector<std::uint8_t>& row, RowPointer at);
    std::vector<std::optional<std::vector<std::uint8_t>>> keysOf(
        std::span<const Value> values, LetterPositions positions = LetterPositions::One);
    void refuseDuplicates(std::span<const Value> values,
                          const std::vector<std::optional<std::vector<std::uint8_t>>>& keys,
                          const std::vector<std::optional<std::vector<std::uint8_t>>>* old);
    IndexWriter indexWriter(std::size_t i);
    void addIndexEntries(const std::vector<std::optional<std::vector<std::uint8_t>>>& keys,
                         RowPointer id,
                         const std::vector<std::optional<std::vector<std::uint8_t>>>* old);
    // `older`: the keys as an older Jet wrote them, removed where the index holds those.
    void removeIndexEntries(const std::vector<std::optional<std::vector<std::uint8_t>>>& keys,
                            RowPointer id,
                            const std::vector<std::optional<std::vector<std::uint8_t>>>* now,
                            const std::vector<std::optional<std::vector<std::uint8_t>>>& older);
    void fillAutoNumbers(std::vector<Value>& values);
    std::vector<std::uint8_t> buildStored(std::span<const Value> values);
    std::array<std::uint8_t, format::kLongValueHeader> storeLongValue(
        const ColumnDef& column, std::span<const std::uint8_t> data);
    RowPointer placeLongValueRow(const LongValueMaps& maps, const std::vector<std::uint8_t>& row);
    void freeLongValues(const std::vector<std::uint8_t>& row, RowPointer at);
    RowPointer identityOf(RowPointer visible);
    void globalMapSet(std::uint32_t page, bool free);
    void globalReferenceSet(std::vector<std::uint8_t>& row, std::uint32_t page, bool free);

    struct Slot {
        std::uint16_t flags = 0;
        std::vector<std::uint8_t> bytes;
    };
    // Where a page's rows belong: to the table (its data pages), to a map (usage maps and
    // the database's page map, whose pages no table owns) or to long values (LVAL pages).
    enum class PageUse { TableRows, Map, LongValues };
    // The slots of a page the change is about to rewrite; throws Corrupt when the page is
    // not what the change relies on (see tablewrite.cpp).
    std::vector<Slot> loadSlots(std::uint32_t page, PageUse use = PageUse::TableRows);
    // The same checks, and what the page holds: its slot count, where its lowest row starts,
    // and whether its rows lie as storeSlots lays them out. Fills `slots` when given.
    struct SlotScan {
        std::uint16_t count = 0;
        std::size_t lowest = 0;
        bool asStored = false;
    };
    SlotScan scanSlots(std::uint32_t page, PageUse use, std::vector<Slot>* slots);
    // One slot of a page of the table's rows as loadSlots gives it (the page checked as
    // loadSlots checks it); nothing when the page has no such slot.
    std::optional<Slot> slotOf(std::uint32_t page, std::size_t row);
    // Adds a row of the table's at the end of a page whose rows lie as storeSlots lays them
    // out (its number in `at`): true when it fits, false when not; nothing when the page lies
    // otherwise and must be laid out anew.
    std::optional<bool> appendInPlace(std::uint32_t page, const std::vector<std::uint8_t>& row,
                                      std::uint16_t flags, std::uint8_t& at);
    void storeSlots(std::uint32_t page, const std::vector<Slot>& slots);
    static bool fits(const std::vector<Slot>& slots);
    RowPointer place(const std::vector<std::uint8_t>& row, std::uint16_t flags,
                     std::uint32_t preferredPage);
    std::uint32_t newDataPage();
    std::optional<RowPointer> findHome(RowPointer target);
    void mapSet(RowPointer map, std::uint32_t page, bool present, const char* what);
    void referenceMapSet(std::vector<std::uint8_t>& row, std::uint32_t page, bool present,
                         const char* what);
    std::uint32_t newBitmapPage();
    void addToRowCount(int delta);
    const std::vector<std::uint32_t>& ownedPages();

    Transaction& tx_;
    TableDef def_;
    std::vector<std::uint32_t> chain_;  // this table's page last
    std::vector<ColumnRule> rules_;     // parallel to def_.columns
    std::vector<Link> parents_;         // enforced relationships where this table is the child
    std::vector<Link> children_;        // and where it is the parent
    bool cascading_ = false;            // a change a parent's change cascades into
    // The rows of this table whose delete is under way, outermost first: a table that refers
    // to itself cascades through this same writer, and a loop of references must end.
    std::vector<RowPointer> removing_;
    std::optional<std::vector<std::uint32_t>> owned_;  // the usage map's pages, read once
    bool longValuesVerified_ = false;
};

}  // namespace jet
