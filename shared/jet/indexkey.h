// Index key bytes of Jet 4 ascending index columns. A key is the concatenation of one
// piece per index column; each piece starts with a flag byte (0x00 null, 0x7F a value).
// Entries on index pages compare as plain unsigned byte strings.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace jet {

// The piece of a null value in an ascending column: 0x00.
void appendNullKey(std::vector<std::uint8_t>& out);

// A Long (32-bit integer) value: 0x7F, then the value big-endian with its top bit flipped,
// so negative numbers sort before positive ones.
void appendLongKey(std::vector<std::uint8_t>& out, std::int32_t value);

// A Text value under the General sort order: 0x7F, one or two sort codes per character of
// the first 255 characters without trailing spaces (capitals and small letters alike),
// 0x01, then the positions and codes of the apostrophes and hyphens (which carry no sort
// code of their own), then 0x00.
// Only printable ASCII (U+0020-U+007E) can be encoded so far; any other character throws
// Error(ErrorCode::Unsupported) naming it.
void appendTextKey(std::vector<std::uint8_t>& out, std::u16string_view text);

}  // namespace jet
