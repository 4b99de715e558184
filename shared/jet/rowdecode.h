// Decoding Jet 4 rows: locating a column's bytes in a row and turning them into values.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "jet/bytes.h"
#include "jet/format.h"
#include "jet/tabledef.h"
#include "jet/value.h"

namespace jet {

class PageFile;

// A view of one stored row's bytes, checked once so that column reads cannot overrun it.
class RowView {
  public:
    // Throws Corrupt, naming `where`, when the row is too short for its own column count,
    // null mask or variable offsets.
    // (Inline, as every row read makes one; the failures are reported out of line, by
    // functions that need not the view itself, so that it can live in registers.)
    RowView(const std::uint8_t* data, std::size_t length, const TableDef& def,
            const std::string& where)
        : data_(data), length_(length), where_(where) {
        if (length < 3) [[unlikely]]
            tooShort(where, length);
        columnCount_ = readU16(data);
        const std::size_t maskLength = (std::size_t(columnCount_) + 7) / 8;
        if (2 + maskLength > length) [[unlikely]]
            badLayout(where, Layout::NullMask);
        nullMask_ = length - maskLength;
        if (def.numVarCols > 0) {
            if (nullMask_ < 4) [[unlikely]]
                badLayout(where, Layout::NoOffsets);
            varCount_ = readU16(data + nullMask_ - 2);
            const std::size_t tableBytes = 2 + 2 * std::size_t(varCount_) + 2;
            if (tableBytes + 2 > nullMask_) [[unlikely]]
                badLayout(where, Layout::OffsetTable);
            varTable_ = nullMask_ - 4;
            eod_ = readU16(data + nullMask_ - 4 - 2 * std::size_t(varCount_));
            if (eod_ > nullMask_ - tableBytes) [[unlikely]]
                badLayout(where, Layout::DataEnd);
        }
    }

    // A row that the checks above have already passed: the same bytes, with the same
    // definition. Its layout is read again without them.
    struct Checked {};
    RowView(const std::uint8_t* data, std::size_t length, const TableDef& def,
            const std::string& where, Checked)
        : data_(data), length_(length), where_(where) {
        columnCount_ = readU16(data);
        nullMask_ = length - (std::size_t(columnCount_) + 7) / 8;
        if (def.numVarCols > 0) {
            varCount_ = readU16(data + nullMask_ - 2);
            varTable_ = nullMask_ - 4;
            eod_ = readU16(data + nullMask_ - 4 - 2 * std::size_t(varCount_));
        }
    }

    // True when the column holds no value (booleans: when false).
    bool isNull(const ColumnDef& col) const {
        if (col.number >= columnCount_) return true;
        return !(data_[nullMask_ + col.number / 8] & (1 << (col.number % 8)));
    }
    // The stored bytes of a non-null column; false when the column is null in this row.
    bool bytes(const ColumnDef& col, const std::uint8_t** data, std::size_t* length) const {
        if (isNull(col)) return false;
        if (col.isFixed()) return fixedBytes(data_, length_, where_, col, data, length);
        if (col.varIndex >= varCount_) return false;
        const std::uint16_t start = readU16(data_ + varTable_ - 2 * std::size_t(col.varIndex));
        const std::uint16_t end =
            col.varIndex + 1 < varCount_
                ? readU16(data_ + varTable_ - 2 * (std::size_t(col.varIndex) + 1))
                : eod_;
        if (start > end || end > eod_) [[unlikely]]
            badLayout(where_, Layout::VariableBounds);
        *data = data_ + start;
        *length = std::size_t(end - start);
        return true;
    }

    const std::uint8_t* data() const { return data_; }
    std::size_t length() const { return length_; }

  private:
    enum class Layout { NullMask, NoOffsets, OffsetTable, DataEnd, VariableBounds };
    [[noreturn]] static void tooShort(const std::string& where, std::size_t length);
    [[noreturn]] static void badLayout(const std::string& where, Layout what);
    static bool fixedBytes(const std::uint8_t* row, std::size_t rowLength, const std::string& where,
                           const ColumnDef& col, const std::uint8_t** data, std::size_t* length);

    const std::uint8_t* data_;
    std::size_t length_;
    const std::string& where_;
    std::uint16_t columnCount_ = 0;
    std::size_t nullMask_ = 0;  // offset of the null mask
    std::uint16_t varCount_ = 0;
    std::size_t varTable_ = 0;  // offset of var offset[0]
    std::uint16_t eod_ = 0;
};

// Whether stored text bytes are in Jet's compressed form (they begin with its marker).
inline bool isCompressedText(const std::uint8_t* data, std::size_t length) {
    return length > 2 && data[0] == format::kCompressedTextMarker[0] &&
           data[1] == format::kCompressedTextMarker[1];
}

// Appends the text of stored text bytes: plain UTF-16LE, or Jet's compressed form (FF FE,
// then runs of one-byte characters and two-byte characters separated by 0x00 toggles).
void decodeText(const std::uint8_t* data, std::size_t length, std::u16string& out);
// The same text in place of what `out` held, reusing its storage.
void assignText(const std::uint8_t* data, std::size_t length, std::u16string& out);

// The text of a text column (not memo), without building a Value; false when null.
inline bool decodeShortText(const RowView& row, const ColumnDef& col, std::u16string& out) {
    const std::uint8_t* p;
    std::size_t n;
    if (!row.bytes(col, &p, &n)) {
        out.clear();
        return false;
    }
    // Plain UTF-16 no longer than the text the buffer holds (as often, row after row): copied
    // in place and the buffer cut to it.
    if constexpr (std::endian::native == std::endian::little) {
        if (!isCompressedText(p, n) && n / 2 <= out.size()) {
            if (n >= 2) std::memcpy(out.data(), p, n / 2 * 2);
            out.resize(n / 2);
            return true;
        }
    }
    assignText(p, n, out);
    return true;
}

// The value of one column of a row. Long values (memo, OLE) are followed to their LVAL rows.
Value decodeValue(PageFile& file, const RowView& row, const ColumnDef& col);

// The text of a text or memo column, without building a Value; false when null.
bool decodeTextColumn(PageFile& file, const RowView& row, const ColumnDef& col,
                      std::u16string& out);

}  // namespace jet
