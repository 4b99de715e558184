/*
 * Turns one row of typed values into the byte string a Jet data page holds for it. buildRow first
 * checks the values and the column layout, then fills the fixed area and the null mask while
 * collecting each variable column's bytes, and finally joins the parts and tests the total size.
 * Each value goes through writeFixed or variableField, where range and length are checked. Nothing
 * is kept between calls, and the only way out of memory is the caller's LongValueStore, used for
 * long values too big to sit in the row. rowSize runs the same path with a store that writes
 * nothing.
 */
#include "jet/rowbuild.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/tabledefread.h"
#include "text/utf.h"

namespace jet {

namespace {

std::string columnLabel(const TableDef& table, const ColumnDef& column) {
    return "column '" + text::utf16ToUtf8(column.name) + "' of table '" +
           text::utf16ToUtf8(table.name) + "'";
}

// Does not return, so the callers' checks need no else branch: the write after a check runs only
// for a value that passed it.
[[noreturn]] void badValue(const TableDef& table, const ColumnDef& column, const std::string& why) {
    fail(ErrorCode::InvalidArgument,
         "cannot store value in " + columnLabel(table, column) + ": " + why);
}

// Both bounds are allowed values. Storing 256 in a Byte column reports "256 is outside 0..255".
void checkRange(const TableDef& table, const ColumnDef& column, std::int64_t v, std::int64_t lo,
                std::int64_t hi) {
    if (v < lo || v > hi)
        badValue(
            table, column,
            std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
}

// Low byte first, whatever the machine's byte order: U+20AC becomes AC 20. Surrogate pairs go out
// as their two units, unchecked.
void appendUtf16(std::vector<std::uint8_t>& out, std::u16string_view text) {
    for (char16_t c : text) {
        out.push_back(std::uint8_t(c));
        out.push_back(std::uint8_t(c >> 8));
    }
}

// Writes a non-null fixed column at `p` (which has room for fixedColumnSize bytes).
void writeFixed(const TableDef& table, const ColumnDef& column, const Value& value, std::uint8_t* p,
                std::size_t size) {
    using namespace format;
    switch (column.type) {
        case kTypeByte:
            checkRange(table, column, value.integer, 0, 255);
            p[0] = std::uint8_t(value.integer);
            return;
        case kTypeInteger:
            // The range is tested on the 64-bit value, before the cast below would drop the high
            // bits. A negative number keeps its two's complement form: -1 is stored as FF FF.
            checkRange(table, column, value.integer, INT16_MIN, INT16_MAX);
            writeU16(p, std::uint16_t(value.integer));
            return;
        case kTypeLong:
        case kTypeComplex:
            checkRange(table, column, value.integer, INT32_MIN, INT32_MAX);
            writeU32(p, std::uint32_t(value.integer));
            return;
        case kTypeCurrency:
        case kTypeBigInt:
            // No range check is needed, since the field is as wide as the integer given. No
            // scaling happens here either: a currency amount must arrive as the integer to be
            // stored.
            writeU64(p, std::uint64_t(value.integer));
            return;
        case kTypeSingle: {
            // Only finite values are refused for size; infinities and NaN pass and are stored as
            // such.
            if (std::isfinite(value.real) && std::fabs(value.real) > FLT_MAX)
                badValue(table, column, "value does not fit a Single");
            float f = float(value.real);
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            writeU32(p, u);
            return;
        }
        case kTypeDouble:
        case kTypeDateTime:
            writeF64(p, value.real);
            return;
        case kTypeText: {  // fixed-length text: plain UTF-16, padded with spaces
            if (value.text.size() * 2 > size)
                badValue(table, column,
                         std::to_string(value.text.size()) + " characters, the column holds " +
                             std::to_string(size / 2));
            // With a size of 10, "abc" gives 6 bytes and two spaces fill the other 4.
            std::vector<std::uint8_t> bytes;
            appendUtf16(bytes, value.text);
            while (bytes.size() + 2 <= size) appendUtf16(bytes, u" ");
            std::copy(bytes.begin(), bytes.end(), p);
            return;
        }
        case kTypeBinary:
        case kTypeUnknown0D:  // fixed-length binary: zero padded
            if (value.bytes.size() > size)
                badValue(table, column,
                         std::to_string(value.bytes.size()) + " bytes, the column holds " +
                             std::to_string(size));
            // The padding is not written here: the bytes after a shorter value stay zero because
            // buildRow starts from a zeroed row.
            std::copy(value.bytes.begin(), value.bytes.end(), p);
            return;
        default:  // GUID, Numeric and the other blobs: exactly their size
            // No padding for these types, so a value that is too short is refused just like one
            // that is too long.
            if (value.bytes.size() != size)
                badValue(table, column,
                         std::to_string(value.bytes.size()) + " bytes given, the type takes " +
                             std::to_string(size));
            std::copy(value.bytes.begin(), value.bytes.end(), p);
            return;
    }
}

// Makes the row's part of a long value: a header followed by the data when it is short enough, or
// else only the header that `store` returns after taking the data.
std::vector<std::uint8_t> longValueField(const TableDef& table, const ColumnDef& column,
                                         std::vector<std::uint8_t> data,
                                         const LongValueStore& store) {
    if (data.size() > format::kLongValueLengthMask) badValue(table, column, "long value too long");
    if (data.size() <= format::kLongValueMaxInline) {
        std::vector<std::uint8_t> out(format::kLongValueHeader, 0);
        // The length shares one 32-bit word with the storage flag in its top byte, which is why
        // the length is held to the mask above. The rest of the header stays zero.
        writeU32(out.data(),
                 std::uint32_t(data.size()) | (std::uint32_t(format::kLongValueInline) << 24));
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    // An empty store is allowed as long as every long value fits inline; only a larger one fails.
    if (!store)
        fail(ErrorCode::Unsupported, "a long value of " + std::to_string(data.size()) +
                                         " bytes in " + columnLabel(table, column) +
                                         " needs LVAL pages, which are not written here");
    auto header = store(column, data);
    return std::vector<std::uint8_t>(header.begin(), header.end());
}

// The stored bytes of a non-null variable column.
std::vector<std::uint8_t> variableField(const TableDef& table, const ColumnDef& column,
                                        const Value& value, const LongValueStore& store) {
    using namespace format;
    switch (column.type) {
        case kTypeText:
            // The limit applies to the two-byte form, before compression, so a compressible column
            // holds no more characters than a plain one: a length of 100 allows 50 either way.
            if (value.text.size() * 2 > column.length)
                badValue(table, column,
                         std::to_string(value.text.size()) + " characters, the column holds " +
                             std::to_string(column.length / 2));
            return encodeText(value.text, column.isCompressed());
        case kTypeBinary:
        case kTypeUnknown0D:
            if (value.bytes.size() > column.length)
                badValue(table, column,
                         std::to_string(value.bytes.size()) + " bytes, the column holds " +
                             std::to_string(column.length));
            return value.bytes;
        case kTypeMemo:
            // The text is encoded first, so the choice between inline and stored depends on the
            // encoded size; compression can keep a memo in the row.
            return longValueField(table, column, encodeText(value.text, column.isCompressed()),
                                  store);
        case kTypeOle:
            return longValueField(table, column, value.bytes, store);
        default:
            fail(ErrorCode::Unsupported,
                 columnLabel(table, column) + " has type " + std::to_string(column.type) +
                     " stored as a variable column, which is not supported");
    }
}

}  // namespace

std::vector<std::uint8_t> encodeText(std::u16string_view text, bool compressible) {
    std::vector<std::uint8_t> out;
    // The marker costs two bytes, so compression gains only from three characters on: two take 4
    // bytes either way, three take 5 instead of 6. One character outside the range makes the whole
    // text plain.
    bool compress = compressible && text.size() > 2 && text.size() <= format::kMaxCompressedChars &&
                    std::all_of(text.begin(), text.end(), [](char16_t c) {
                        return c >= format::kCompressibleFirst && c <= format::kCompressibleLast;
                    });
    if (compress) {
        out.reserve(2 + text.size());
        out.push_back(format::kCompressedTextMarker[0]);
        out.push_back(format::kCompressedTextMarker[1]);
        for (char16_t c : text) out.push_back(std::uint8_t(c));
    } else if (!text.empty() && text[0] == char16_t(0xFEFF)) {
        // Plain, the text would begin with the bytes FF FE, which readers take for the marker
        // of the compressed form (the write fuzzer lost a leading U+FEFF so). In the
        // compressed form a 0x00 switches to two-byte characters, where a character whose
        // low byte is 0x00 would switch back: such a text has no stored form readers agree on.
        if (std::any_of(text.begin(), text.end(), [](char16_t c) { return (c & 0xFF) == 0; }))
            fail(ErrorCode::InvalidArgument,
                 "a text that begins with U+FEFF cannot hold a character whose low byte is 0");
        out.reserve(3 + 2 * text.size());
        out.push_back(format::kCompressedTextMarker[0]);
        out.push_back(format::kCompressedTextMarker[1]);
        // U+FEFF followed by "A" takes 7 bytes: the marker, this switch byte, then FF FE 41 00.
        out.push_back(0);
        appendUtf16(out, text);
    } else {
        out.reserve(2 * text.size());
        appendUtf16(out, text);
    }
    return out;
}

// `values` runs parallel to table.columns, by position; a column's number selects only its null
// mask bit. Long values are handed to `storeLongValue` during the pass, before the size of the
// whole row is known, and a later failure does not take them back.
std::vector<std::uint8_t> buildRow(const TableDef& table, std::span<const Value> values,
                                   const LongValueStore& storeLongValue) {
    if (values.size() != table.columns.size())
        fail(ErrorCode::InvalidArgument, std::to_string(values.size()) + " values given for the " +
                                             std::to_string(table.columns.size()) +
                                             " columns of a row");
    const std::size_t columnCount = table.maxCols;
    const std::size_t varCount = table.numVarCols;
    std::size_t fixedLength = 0;
    // Checks every column, including those whose value is null, before anything is indexed by its
    // number or var index. The fixed area reaches the end of the furthest fixed column, so its
    // length is the same for each row of the table.
    for (const ColumnDef& column : table.columns) {
        if (column.number >= columnCount)
            fail(ErrorCode::InvalidArgument, columnLabel(table, column) + " has number " +
                                                 std::to_string(column.number) +
                                                 " beyond max_cols " + std::to_string(columnCount));
        if (column.isFixed())
            fixedLength = std::max(
                fixedLength, column.fixedOffset + fixedColumnSize(column.type, column.length));
        else if (column.varIndex >= varCount)
            fail(ErrorCode::InvalidArgument,
                 columnLabel(table, column) + " has var index " + std::to_string(column.varIndex) +
                     " beyond the table's " + std::to_string(varCount) + " variable columns");
    }

    std::vector<std::uint8_t> row(2 + fixedLength, 0);
    writeU16(row.data(), std::uint16_t(columnCount));
    // One bit per column number up to maxCols, rounded up to whole bytes: 10 columns take 2 bytes,
    // and column 9 is bit 1 of the second.
    std::vector<std::uint8_t> nullMask((columnCount + 7) / 8, 0);
    std::vector<std::vector<std::uint8_t>> varData(varCount);

    for (std::size_t i = 0; i < values.size(); ++i) {
        const ColumnDef& column = table.columns[i];
        const Value& value = values[i];
        // A null leaves its mask bit clear, its fixed bytes zero, or its variable field empty.
        if (value.isNull) continue;
        // A boolean has no bytes of its own: the mask bit is the value, so null and false are
        // stored alike.
        if (column.type == format::kTypeBoolean) {
            if (value.integer != 0)
                nullMask[column.number / 8] |= std::uint8_t(1u << (column.number % 8));
            continue;
        }
        nullMask[column.number / 8] |= std::uint8_t(1u << (column.number % 8));
        if (column.isFixed()) {
            std::size_t size = fixedColumnSize(column.type, column.length);
            writeFixed(table, column, value, row.data() + 2 + column.fixedOffset, size);
        } else {
            varData[column.varIndex] = variableField(table, column, value, storeLongValue);
        }
    }

    if (varCount > 0) {
        std::vector<std::uint16_t> offsets(varCount);
        for (std::size_t k = 0; k < varCount; ++k) {
            // Offsets count from the start of the row, including the column count in front. A null
            // variable column gets the same offset as the data that follows it; an empty non-null
            // one does too, and only the mask tells them apart.
            offsets[k] = std::uint16_t(row.size());
            row.insert(row.end(), varData[k].begin(), varData[k].end());
            if (row.size() > format::kMaxRowSize)
                break;  // reported below, offsets no longer matter
        }
        std::uint8_t word[2];
        writeU16(word, std::uint16_t(row.size()));  // EOD
        row.insert(row.end(), word, word + 2);
        // The table is stored backwards, after the end-of-data offset. With 4 fixed bytes and
        // fields of 3 and 5 bytes, the data starts at 6 and 9 and ends at 14, so the words written
        // are 14, 9, 6 and the count 2.
        for (std::size_t k = varCount; k-- > 0;) {
            writeU16(word, offsets[k]);
            row.insert(row.end(), word, word + 2);
        }
        writeU16(word, std::uint16_t(varCount));
        row.insert(row.end(), word, word + 2);
    }
    row.insert(row.end(), nullMask.begin(), nullMask.end());
    // Tested once everything is in, so the limit covers the offset table and the mask as well as
    // the data.
    if (row.size() > format::kMaxRowSize)
        fail(ErrorCode::InvalidArgument, "a row of table '" + text::utf16ToUtf8(table.name) +
                                             "' would take more than " +
                                             std::to_string(format::kMaxRowSize) + " bytes");
    return row;
}

// Gives the exact size buildRow would produce, without storing any long value: a stored header has
// a fixed length, so a zero one counts the same. It throws for the same bad values and oversized
// rows.
std::size_t rowSize(const TableDef& table, std::span<const Value> values) {
    LongValueStore countHeader = [](const ColumnDef&, std::span<const std::uint8_t>) {
        return std::array<std::uint8_t, format::kLongValueHeader>{};
    };
    return buildRow(table, values, countHeader).size();
}

}  // namespace jet
