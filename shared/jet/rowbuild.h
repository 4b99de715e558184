// Encoding one Jet 4 row from column values: the exact bytes that go into a data page slot
// for an insert or an update.
//
// Row layout (all offsets relative to the row's first byte):
//   column count (2 bytes, the table's max_cols)
//   fixed area: every fixed column at its fixed offset; Booleans take no bytes
//   variable data, columns in var-index order, back to back
//   EOD (2 bytes), the var offsets in reverse order (2 bytes each), V (2 bytes)
//   null mask, one bit per column number, 1 = present; a Boolean's bit is its value
// A table without variable columns has neither EOD, offsets nor V.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "jet/format.h"
#include "jet/tabledef.h"
#include "jet/value.h"

namespace jet {

// Stores a Memo/OLE value that does not fit inline (on LVAL pages) and returns the 12-byte
// long-value header that the row carries for it. `data` is the value as stored: encoded
// text for Memo, the bytes for OLE.
using LongValueStore = std::function<std::array<std::uint8_t, format::kLongValueHeader>(
    const ColumnDef& column, std::span<const std::uint8_t> data)>;

// The stored form of a text value. With `compressible` (the column's compression flag) the
// value becomes FF FE followed by one byte per character when every character is in
// U+0001..U+00FF and there are more than 2 and at most 1024 characters; otherwise, and
// always without the flag, it is plain UTF-16LE, but for a text that begins with U+FEFF
// (plain, its bytes would begin with the marker): FF FE, a 0x00 switch to two-byte
// characters, then the text. Throws InvalidArgument for such a text that holds a character
// whose low byte is 0, which no stored form keeps.
std::vector<std::uint8_t> encodeText(std::u16string_view text, bool compressible);

// Encodes one row of `table`. `values` holds one value per entry of `table.columns`, in
// the same order; which member of a Value is read depends on the column's type (the
// Value's own type field is not consulted). Null values set no null-mask bit; a null
// Boolean is stored as false. A Memo/OLE value is stored inline (header byte 3 = 0x80)
// when its stored form is at most kLongValueMaxInline bytes; longer ones go to
// `storeLongValue`, and without one the call throws Unsupported.
// Throws InvalidArgument when the number of values is wrong, a number is out of its
// type's range, a text or binary value is longer than its column, a fixed blob (GUID,
// Numeric) has the wrong size, or the row would exceed kMaxRowSize bytes.
std::vector<std::uint8_t> buildRow(const TableDef& table, std::span<const Value> values,
                                   const LongValueStore& storeLongValue = {});

// The length in bytes of the row buildRow would make (long values that do not fit inline
// are counted as their 12-byte header).
std::size_t rowSize(const TableDef& table, std::span<const Value> values);

}  // namespace jet
