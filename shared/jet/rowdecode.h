// Decoding Jet 4 rows: locating a column's bytes in a row and turning them into values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "jet/tabledef.h"
#include "jet/value.h"

namespace jet {

class PageFile;

// A view of one stored row's bytes, checked once so that column reads cannot overrun it.
class RowView {
  public:
    // Throws Corrupt, naming `where`, when the row is too short for its own column count,
    // null mask or variable offsets.
    RowView(const std::uint8_t* data, std::size_t length, const TableDef& def,
            const std::string& where);

    // True when the column holds no value (booleans: when false).
    bool isNull(const ColumnDef& col) const;
    // The stored bytes of a non-null column; false when the column is null in this row.
    bool bytes(const ColumnDef& col, const std::uint8_t** data, std::size_t* length) const;

    const std::uint8_t* data() const { return data_; }
    std::size_t length() const { return length_; }

  private:
    const std::uint8_t* data_;
    std::size_t length_;
    const TableDef& def_;
    const std::string& where_;
    std::uint16_t columnCount_ = 0;
    std::size_t nullMask_ = 0;  // offset of the null mask
    std::uint16_t varCount_ = 0;
    std::size_t varTable_ = 0;  // offset of var offset[0]
    std::uint16_t eod_ = 0;
};

// Appends the text of stored text bytes: plain UTF-16LE, or Jet's compressed form (FF FE,
// then runs of one-byte characters and two-byte characters separated by 0x00 toggles).
void decodeText(const std::uint8_t* data, std::size_t length, std::u16string& out);

// The value of one column of a row. Long values (memo, OLE) are followed to their LVAL rows.
Value decodeValue(PageFile& file, const RowView& row, const ColumnDef& col);

// The text of a text or memo column, without building a Value; false when null.
bool decodeTextColumn(PageFile& file, const RowView& row, const ColumnDef& col,
                      std::u16string& out);

}  // namespace jet
