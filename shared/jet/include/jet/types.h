// The names of the Jet 4 format that the engine's public face uses: the page size, the column
// types, the column flags and the table types, each citing (§) its section of the project's
// format notes (docs/jet-format.md). Every other layout constant is the engine's own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::format {

inline constexpr std::size_t kPageSize = 4096;  // §1.1

// ---- Column types ------------------------------------------------------------------------
enum ColumnType : std::uint8_t {  // §3.9
    kTypeBoolean = 0x01,
    kTypeByte = 0x02,
    kTypeInteger = 0x03,
    kTypeLong = 0x04,
    kTypeCurrency = 0x05,
    kTypeSingle = 0x06,
    kTypeDouble = 0x07,
    kTypeDateTime = 0x08,
    kTypeBinary = 0x09,
    kTypeText = 0x0A,
    kTypeOle = 0x0B,
    kTypeMemo = 0x0C,
    kTypeUnknown0D = 0x0D,
    kTypeGuid = 0x0F,
    kTypeNumeric = 0x10,
    kTypeUnknown11 = 0x11,
    kTypeComplex = 0x12,
    kTypeBigInt = 0x13,
    kTypeExtDateTime = 0x14,
};
inline constexpr std::size_t kNumericSize = 17;        // §3.9
inline constexpr std::uint8_t kNumericSignBit = 0x80;  // §3.9: in byte 0 of a Numeric value
inline constexpr std::size_t kGuidSize = 16;           // §3.9

// ---- Column flags and table types (of a table definition) ---------------------------------
inline constexpr std::uint8_t kColFlagFixed = 0x01;     // §3.10
inline constexpr std::uint8_t kColFlagNullable = 0x02;  // §3.10
inline constexpr std::uint8_t kColFlagAutoLong = 0x04;  // §3.10
inline constexpr std::uint8_t kColFlagSystem = 0x10;    // §3.10
inline constexpr std::uint8_t kColFlagUnknown20 =
    0x20;  // §3.10: on the SID/Owner columns of Jet's tables
inline constexpr std::uint8_t kColFlagAutoGuid = 0x40;     // §3.10
inline constexpr std::uint8_t kColFlagHyperlink = 0x80;    // §3.10
inline constexpr std::uint8_t kColExtraCompressed = 0x01;  // §5.2
inline constexpr std::uint8_t kTableTypeSystem = 0x53;     // §3.2: 'S'
inline constexpr std::uint8_t kTableTypeUser = 0x4E;       // §3.2: 'N'

}  // namespace jet::format
