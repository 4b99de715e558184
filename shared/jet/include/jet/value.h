// One column value of one row, as the engine decodes it. Plain data: which member holds the
// value depends on the column type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/types.h"

namespace jet {

struct Value {
    format::ColumnType type = format::kTypeText;
    bool isNull = true;
    // Boolean (0 or 1), Byte, Integer, Long; Currency as the stored int64 (value x 10000).
    std::int64_t integer = 0;
    // Single (widened exactly), Double, Date/Time (days since 1899-12-30).
    double real = 0;
    // Text and Memo, as stored: UTF-16 code units, lone surrogates kept.
    std::u16string text;
    // Binary, OLE and the unknown blob types as stored; GUID as its 16 stored bytes;
    // Numeric as its 17 stored bytes (sign byte, then four little-endian 32-bit words).
    std::vector<std::uint8_t> bytes;
};

}  // namespace jet
