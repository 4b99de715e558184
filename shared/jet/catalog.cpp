#include "jet/catalog.h"

#include "jet/bytes.h"
#include "jet/collation.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/rowdecode.h"
#include "jet/tablescan.h"

namespace jet {

std::uint32_t CatalogEntry::tdefPage() const {
    return std::uint32_t(id) & format::kObjectIdPageMask;
}

std::string_view tableKindName(TableKind kind) {
    switch (kind) {
        case TableKind::User:
            return "user";
        case TableKind::System:
            return "system";
        case TableKind::Linked:
            return "linked";
    }
    return "user";
}

namespace {

// An integer column of a catalog row: Integer and Long read straight from the row (the same
// bytes, checks and errors as decodeValue), any other type through decodeValue.
std::int64_t integerOf(PageFile& file, const RowView& row, const ColumnDef& col, bool& isNull) {
    const std::size_t size = col.type == format::kTypeInteger ? 2
                             : col.type == format::kTypeLong  ? 4
                                                              : 0;
    if (size == 0) {
        const Value v = decodeValue(file, row, col);
        isNull = v.isNull;
        return v.integer;
    }
    const std::uint8_t* p;
    std::size_t n;
    isNull = !row.bytes(col, &p, &n);
    if (isNull) return 0;
    if (n < size) fail(ErrorCode::Corrupt, file.name() + ": a value is shorter than its type");
    return size == 2 ? readI16(p) : readI32(p);
}

std::int64_t integerOf(PageFile& file, const RowView& row, const ColumnDef& col) {
    bool isNull;
    return integerOf(file, row, col, isNull);
}

// Reads every table row of the catalog, in storage order, into `e` (reused from row to row)
// and hands each to `take`.
template <typename Take>
void visitCatalogTables(PageFile& file, const TableDef& def, Take&& take) {
    auto column = [&](const char16_t* name) {
        const ColumnDef* c = def.findColumn(name);
        if (!c)
            fail(ErrorCode::Corrupt,
                 file.name() + ": the catalog MSysObjects has no column " +
                     std::string(name, name + std::char_traits<char16_t>::length(name)));
        return c;
    };
    const ColumnDef* idCol = column(u"Id");
    const ColumnDef* parentCol = column(u"ParentId");
    const ColumnDef* nameCol = column(u"Name");
    const ColumnDef* typeCol = column(u"Type");
    const ColumnDef* flagsCol = column(u"Flags");
    const ColumnDef* foreignCol = def.findColumn(u"ForeignName");
    const ColumnDef* databaseCol = def.findColumn(u"Database");

    CatalogEntry e;
    TableScan scan(file, def);
    while (scan.next()) {
        const RowView& row = scan.row();
        bool typeIsNull;
        const std::int64_t type = integerOf(file, row, *typeCol, typeIsNull);
        if (typeIsNull) continue;
        // Access keeps its own documents under types with the high bit set (a report is
        // 0x8004); only the plain table and link types name tables.
        std::int16_t t = std::int16_t(type);
        if (t != format::kObjTypeTable && t != format::kObjTypeLinkedOdbc &&
            t != format::kObjTypeLinkedJet)
            continue;
        e.type = std::int16_t(type);
        e.id = std::int32_t(integerOf(file, row, *idCol));
        e.parentId = std::int32_t(integerOf(file, row, *parentCol));
        e.flags = std::uint32_t(integerOf(file, row, *flagsCol));
        decodeTextColumn(file, row, *nameCol, e.name);
        e.foreignName.clear();
        e.database.clear();
        if (t != format::kObjTypeTable) {
            if (foreignCol) decodeTextColumn(file, row, *foreignCol, e.foreignName);
            if (databaseCol) decodeTextColumn(file, row, *databaseCol, e.database);
        }
        e.row = scan.position();
        if (t != format::kObjTypeTable)
            e.kind = TableKind::Linked;
        else if (e.flags & (format::kObjFlagSystem | format::kObjFlagSystem2))
            e.kind = TableKind::System;
        else
            e.kind = TableKind::User;
        take(e);
    }
}

}  // namespace

std::vector<CatalogEntry> readCatalogTables(PageFile& file, const TableDef& def) {
    std::vector<CatalogEntry> out;
    out.reserve(16);  // a database's own tables, and a few more
    visitCatalogTables(file, def, [&](const CatalogEntry& e) { out.push_back(e); });
    return out;
}

std::optional<CatalogEntry> findCatalogTable(PageFile& file, const TableDef& def,
                                             std::u16string_view name) {
    std::optional<CatalogEntry> found;
    visitCatalogTables(file, def, [&](const CatalogEntry& e) {
        if (!found && textEquals(e.name, name)) found = e;
    });
    return found;
}

}  // namespace jet
