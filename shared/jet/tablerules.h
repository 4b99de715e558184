// Jet's rules on the values of a table's rows, as Access keeps them beside the table
// definition: a column's Default Value and Required properties (the property blob in the
// table's MSysObjects row, column LvProp), and the relationships of MSysRelationships.
//
// The property blob: "MR2\0", then chunks, each a 32-bit length (counting itself) and a
// 16-bit type. Type 0x80 lists the property names (16-bit byte length, UTF-16 name); types
// 0x00 (the table's own) and 0x01 (one column's) hold a 32-bit length and the object's name
// (16-bit byte length, UTF-16), then entries: 16-bit length (counting itself), a DDL byte,
// the value's Jet column type, the 16-bit index of the property's name, the 16-bit length
// of the value and the value as that type stores it (text as plain UTF-16).
//
// MSysRelationships: one row per column pair of a relationship, all sharing szRelationship;
// szObject/szColumn are the child's ("many" side), szReferencedObject/szReferencedColumn
// the parent's; icolumn is the pair's place, ccolumn their number; grbit its flags.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jet/catalog.h"
#include "jet/tabledef.h"
#include "jet/value.h"

namespace jet {

class PageFile;

struct ColumnRule {
    std::optional<std::u16string> defaultValue;  // the expression as Access keeps it
    bool required = false;
};

// The rules of each column of `def` (parallel to def.columns), from the property blob of
// `entry`'s catalog row. A table without a blob has no rules. Throws Corrupt for a blob
// that breaks its layout.
std::vector<ColumnRule> readColumnRules(PageFile& file, const TableDef& catalog,
                                        const CatalogEntry& entry, const TableDef& def);
// The same rules from a property blob's bytes (for tests).
std::vector<ColumnRule> parseColumnRules(std::span<const std::uint8_t> blob, const TableDef& def,
                                         const std::string& where);

// The value a Default Value expression gives a column, for the simple constant forms Access
// writes: an optional leading '=', then Null; a number (digits, an optional fraction and
// exponent, a sign); a text in double or single quotes (a doubled quote inside stands for
// one); True, False, Yes, No, On, Off (True is -1 as a number); a date in #...# (year-month-
// day or month/day/year, an optional time); Date(), Time() or Now() (the local clock at the
// insert). Nothing when the expression is of another form or cannot become a value of the
// column's type; InvalidArgument is thrown for a constant the column cannot hold (a number
// out of its range).
std::optional<Value> evaluateDefault(const ColumnDef& column, std::u16string_view expression,
                                     double nowDays);
// The local clock now, in Jet's days since 1899-12-30.
double localNowDays();

namespace relation {
inline constexpr std::uint32_t kOneToOne = 0x00000001;
inline constexpr std::uint32_t kNoIntegrity = 0x00000002;
inline constexpr std::uint32_t kCascadeUpdates = 0x00000100;
inline constexpr std::uint32_t kCascadeDeletes = 0x00001000;
inline constexpr std::uint32_t kCascadeNull = 0x00002000;
}  // namespace relation

struct Relationship {
    std::u16string name;
    std::uint32_t flags = 0;
    std::u16string child, parent;
    std::vector<std::u16string> childColumns, parentColumns;  // in the pairs' order

    bool enforced() const { return !(flags & relation::kNoIntegrity); }
};

// Every relationship of the database; none when it has no MSysRelationships table. Throws
// Corrupt for rows that break the table's layout or disagree among themselves.
std::vector<Relationship> readRelationships(PageFile& file,
                                            const std::vector<CatalogEntry>& tables);

// What breaks the database's enforced relationships: rows whose reference names no parent
// record (one line per relationship, with their number and the first few), and relationships
// that name a missing or linked table or a missing column. Throws Corrupt as the scans do.
std::vector<std::string> referenceProblems(PageFile& file, const std::vector<CatalogEntry>& tables);

// The key of the columns `columns` of a row as relationships compare it: text with letter
// case and trailing spaces disregarded, numbers by value. Nothing when one of them is NULL
// (such a row refers to nothing).
std::optional<std::u16string> referenceKey(const TableDef& def, std::span<const Value> values,
                                           const std::vector<std::size_t>& columns);
// The positions in def.columns of the named columns; nothing when one is missing.
std::optional<std::vector<std::size_t>> columnPositions(const TableDef& def,
                                                        const std::vector<std::u16string>& names);

}  // namespace jet
