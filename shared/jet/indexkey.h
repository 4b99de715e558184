// Index key bytes of Jet 4 index columns. A key is the concatenation of one piece per index
// column; each piece starts with a flag byte (ascending: 0x00 null, 0x7F a value;
// descending: the piece inverted, 0xFF null, 0x80 a value). Entries on index pages compare
// as plain unsigned byte strings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jet/tabledef.h"
#include "jet/value.h"

namespace jet {

// A Long (32-bit integer) value: 0x7F, then the value big-endian with its top bit flipped,
// so negative numbers sort before positive ones.
void appendLongKey(std::vector<std::uint8_t>& out, std::int32_t value);

// The two General sort orders of Jet 4 text columns (LCID 1033): version 0, the one of
// Access 2000 to 2007, and version 1, Access 2010's "General".
enum class TextSortOrder { GeneralLegacy, General };

// A Text value: 0x7F, then the key of the first 255 UTF-16 code units without trailing
// spaces. Every code unit has its codes in the order's table (generalsort.inc): the sorted
// part (capitals and small letters alike), 0x01, the extra codes of the units that carry one
// (accents; 0x02 holds the place of each unit before the last that has none; a combining
// mark adds to the code before it), then, when any unit carries one, the two-bit kana flags
// and the positions and codes of the unprintable units (apostrophes, hyphens, controls),
// then 0x00.
// How many positions a unit of the legacy order that sorts as several Latin letters (ß as
// "ss", æ, œ, þ, the ligatures) takes in the later sections of the key: one, as Access 2003
// and later and Jackcess count (what the engine writes), or one per letter, as an older Jet
// wrote them (Access's Northwind sample).
enum class LetterPositions { One, OlderJet };

void appendTextKey(std::vector<std::uint8_t>& out, std::u16string_view text,
                   TextSortOrder order = TextSortOrder::GeneralLegacy,
                   LetterPositions positions = LetterPositions::One);

// The General order a text column sorts by, or nothing for any other (Turkish 1055, say).
std::optional<TextSortOrder> textSortOrderOf(const ColumnDef& column);

// Why the engine cannot build this index's keys exactly (a column type without a known key
// form, a text column under another order than the two General ones), or nothing when it
// can.
std::optional<std::string> unkeyableReason(const TableDef& table, const RealIndexDef& index);

// The piece of one column: Boolean (never null: 0x7F then 0x00 for true, 0xFF for false),
// Byte as is, Integer/Long/Currency big-endian with the sign bit flipped, Single/Double/Date
// as ordered IEEE bits, GUID in 8-byte groups, Text as appendTextKey under the column's
// order. Throws Unsupported for other types and other sort orders.
void appendColumnKey(std::vector<std::uint8_t>& out, const ColumnDef& column, const Value& value,
                     bool ascending, LetterPositions positions = LetterPositions::One);

// The key of a row for an index; `values` holds one value per entry of `table.columns`.
// Nothing when the index ignores nulls and every key column is null.
std::optional<std::vector<std::uint8_t>> indexKeyOf(
    const TableDef& table, const RealIndexDef& index, std::span<const Value> values,
    LetterPositions positions = LetterPositions::One);

}  // namespace jet
