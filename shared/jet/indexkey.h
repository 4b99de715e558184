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

// The piece of a null value in an ascending column: 0x00.
void appendNullKey(std::vector<std::uint8_t>& out);

// A Long (32-bit integer) value: 0x7F, then the value big-endian with its top bit flipped,
// so negative numbers sort before positive ones.
void appendLongKey(std::vector<std::uint8_t>& out, std::int32_t value);

// A Text value under the General sort order: 0x7F, one or two sort codes per character of
// the first 255 characters without trailing spaces (capitals and small letters alike),
// 0x01, the accent codes of the letters that carry one (0x02 for each coded character
// before the last accented one), then the positions and codes of the apostrophes and
// hyphens (which carry no sort code of their own), then 0x00.
// Printable ASCII and the accented letters of Turkish and of the common Western European
// words (a list in the source) are encoded; any other character throws
// Error(ErrorCode::Unsupported) naming it, since a guessed key would break the index.
void appendTextKey(std::vector<std::uint8_t>& out, std::u16string_view text);

// Why the engine cannot build this index's keys exactly (a column type without a known key
// form, a text column under another sort order than General, a descending text column),
// or nothing when it can.
std::optional<std::string> unkeyableReason(const TableDef& table, const RealIndexDef& index);

// The piece of one column: Boolean (never null: 0x7F then 0x00 for true, 0xFF for false),
// Byte as is, Integer/Long/Currency big-endian with the sign bit flipped, Single/Double/Date
// as ordered IEEE bits, GUID in 8-byte groups, Text as appendTextKey. Throws Unsupported for
// other types and for a text value with a character whose code is not known.
void appendColumnKey(std::vector<std::uint8_t>& out, const ColumnDef& column, const Value& value,
                     bool ascending);

// The key of a row for an index; `values` holds one value per entry of `table.columns`.
// Nothing when the index ignores nulls and every key column is null.
std::optional<std::vector<std::uint8_t>> indexKeyOf(const TableDef& table,
                                                    const RealIndexDef& index,
                                                    std::span<const Value> values);

}  // namespace jet
