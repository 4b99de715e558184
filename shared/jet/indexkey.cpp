/*
 * Builds index keys as byte strings whose unsigned order is the order of the index. indexKeyOf
 * finds each index column's value by column number and has appendColumnKey add one piece per
 * column to a single growing buffer. Text pieces come from appendTextKey, which looks up each
 * UTF-16 unit in a SortTable decoded from built-in run data on first use. A piece is first written
 * in its ascending form and, for a descending column, complemented in place, so the value encoders
 * need not know the direction. unkeyableReason answers beforehand, from the definitions alone,
 * whether appendColumnKey has a form for the columns.
 */
#include "jet/indexkey.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

#include "jet/error.h"
#include "jet/format.h"
#include "jet/generalsort.inc"
#include "text/utf.h"

namespace jet {

namespace {

constexpr std::size_t maxKeyChars = 255;

// What one UTF-16 code unit contributes to a text key (see generalsort.inc): `inlineCode` to
// the sorted part, `extra` to the section after it (accents, case of some scripts),
// `unprintable` to the positions section, `modifier` to the previous unit's extra code (a
// combining mark), `kana` to the two-bit section of Japanese kana.
struct UnitCode {
    // The array sizes are the largest values the packed length fields can hold (5 bits: 31, 3
    // bits: 7, 2 bits: 3), so lookup can copy by those lengths without a bounds check of its own.
    std::array<std::uint8_t, 31> inlineCode{};
    std::array<std::uint8_t, 7> extra{};
    std::array<std::uint8_t, 3> unprintable{};
    std::uint8_t inlineLength = 0;
    std::uint8_t extraLength = 0;
    std::uint8_t unprintableLength = 0;
    std::uint8_t modifier = 0;
    std::uint8_t kana = 0;
    std::uint8_t width = 1;  // positions an older Jet gave it: its letters, for ß ("ss") and such
};

// One sort order's table, read from its runs (the layout is described in generalsort.inc).
class SortTable {
  public:
    // Walks the runs once, noting where each stored entry begins, so that lookup can later jump
    // straight to it. Entries vary in length and cannot be found by arithmetic alone.
    explicit SortTable(std::span<const std::uint8_t> data) : data_(data) {
        std::size_t p = 0;
        std::uint32_t unit = 0;
        while (p < data.size()) {
            Run run;
            run.start = unit;
            run.period = static_cast<std::uint8_t>((data[p] & 3) + 1);
            run.base254 = (data[p] & 4) != 0;
            ++p;
            const std::uint32_t count = readVarint(p);
            run.step = readVarint(p);
            run.firstEntry = static_cast<std::uint32_t>(entries_.size());
            // A run shorter than its period stores only `count` entries; lookup stays within them
            // because its k is below count as well.
            for (std::uint32_t k = 0; k < std::min<std::uint32_t>(run.period, count); ++k) {
                entries_.push_back(static_cast<std::uint32_t>(p));
                const std::uint8_t a = at(p), b = at(p + 1);
                // Skips one entry: two header bytes, then the inline, extra and unprintable codes,
                // then a modifier byte if bit 0x10 is set. With a = 0x21 and b = 0 that is 2 + 1 +
                // 1 = 4 bytes.
                p += 2 + (a & 31u) + (a >> 5) + (b & 3u) + ((b & 0x10) ? 1 : 0);
            }
            runs_.push_back(run);
            unit += count;
        }
        // lookup reads without checks and relies on this test: runs start at 0 and follow each
        // other without gaps, so a total of 0x10000 gives each code unit a run, and an end exactly
        // at the data's size means no entry's codes reach past it.
        if (unit != 0x10000 || p != data.size())
            fail(ErrorCode::Corrupt,
                 "the built-in General sort order table does not cover "
                 "U+0000 to U+FFFF exactly");
    }

    UnitCode lookup(char16_t unit) const {
        // Finds the first run starting after the unit; the one before it holds the unit. There is
        // one to step back to, since the first run starts at 0.
        auto it = std::upper_bound(runs_.begin(), runs_.end(), std::uint32_t(unit),
                                   [](std::uint32_t u, const Run& r) { return u < r.start; });
        const Run& run = *(it - 1);
        const std::uint32_t k = unit - run.start;
        // Entries repeat with the period, and the inline code grows by `step` per full period. In
        // a run starting at 0x100 with period 2 and step 3, unit 0x105 has k = 5: it takes entry 1
        // and advances it by 3 * (5 / 2) = 6.
        std::size_t p = entries_[run.firstEntry + k % run.period];
        UnitCode code;
        const std::uint8_t a = data_[p], b = data_[p + 1];
        p += 2;
        code.inlineLength = a & 31u;
        code.extraLength = a >> 5;
        code.unprintableLength = b & 3u;
        code.kana = (b >> 2) & 3u;
        code.width = static_cast<std::uint8_t>(((b >> 5) & 3u) + 1);
        std::copy_n(&data_[p], code.inlineLength, code.inlineCode.begin());
        p += code.inlineLength;
        std::copy_n(&data_[p], code.extraLength, code.extra.begin());
        p += code.extraLength;
        std::copy_n(&data_[p], code.unprintableLength, code.unprintable.begin());
        p += code.unprintableLength;
        if (b & 0x10) code.modifier = data_[p];
        advance(code, std::uint64_t(run.step) * (k / run.period), run.base254);
        return code;
    }

  private:
    struct Run {
        std::uint32_t start = 0;
        std::uint32_t step = 0;
        std::uint32_t firstEntry = 0;
        std::uint8_t period = 1;
        bool base254 = false;
    };

    std::uint8_t at(std::size_t p) const {
        if (p >= data_.size())
            fail(ErrorCode::Corrupt, "the built-in General sort order table ends early");
        return data_[p];
    }
    // Reads seven bits a byte, lowest first, while the top bit is set, and leaves p after the last
    // byte. The bytes 0x85 0x02 give 5 + 2 * 128 = 261.
    std::uint32_t readVarint(std::size_t& p) {
        std::uint32_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = at(p++);
            v |= std::uint32_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return v;
        }
    }
    // Advances the inline code by `delta`: as one big-endian number, or with its last byte
    // counting 0x02..0xFF only and carrying into the bytes before it.
    static void advance(UnitCode& code, std::uint64_t delta, bool base254) {
        // A unit with no inline code has nothing to advance and must stay without one, whatever
        // its run's step.
        if (delta == 0 || code.inlineLength == 0) return;
        std::size_t i = code.inlineLength;
        if (base254) {
            // Needs a last byte of at least 2. A last byte of 0xFE advanced by 3 gives 252 + 3 =
            // 255, which is 1 * 254 + 1: the byte becomes 0x03 and 1 carries into the byte before
            // it.
            std::uint64_t v = std::uint64_t(code.inlineCode[i - 1] - 2) + delta;
            code.inlineCode[i - 1] = static_cast<std::uint8_t>(v % 254 + 2);
            delta = v / 254;
            --i;
        }
        // The remaining bytes carry in base 256; a carry out of the first byte is dropped, as the
        // code keeps its length.
        while (delta != 0 && i > 0) {
            std::uint64_t v = std::uint64_t(code.inlineCode[i - 1]) + delta;
            code.inlineCode[i - 1] = static_cast<std::uint8_t>(v);
            delta = v >> 8;
            --i;
        }
    }

    // Not owned: the entries are offsets into this data, so it must outlive the table.
    std::span<const std::uint8_t> data_;
    std::vector<Run> runs_;
    std::vector<std::uint32_t> entries_;  // offset of each entry of each run's period
};

// Both tables are decoded and checked on the first call, whichever order is asked for.
// Initialization of the local statics is thread-safe, and afterwards the tables are only read.
const SortTable& sortTable(TextSortOrder order) {
    static const SortTable legacy{std::span<const std::uint8_t>(generalsort::kLegacyRuns)};
    static const SortTable general{std::span<const std::uint8_t>(generalsort::kGeneralRuns)};
    return order == TextSortOrder::General ? general : legacy;
}

// Writes only the low `bytes` bytes and drops the bits above them, which lets callers pass
// sign-extended integers.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t bits, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Floating point: big-endian IEEE bits; positive values get their sign bit set, negative
// values are inverted whole, so that byte order is numeric order.
void appendFloatBits(std::vector<std::uint8_t>& out, std::uint64_t bits, int bytes) {
    const std::uint64_t sign = std::uint64_t(1) << (8 * bytes - 1);
    // The 8-byte case stands apart because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t all =
        bytes == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * bytes)) - 1;
    // As Single, 1.0 (0x3F800000) becomes BF 80 00 00 and -1.0 (0xBF800000) becomes 40 7F FF FF,
    // which sorts before it.
    bits = (bits & sign) ? (~bits & all) : (bits | sign);
    appendBigEndian(out, bits, bytes);
}

// Binary and GUID: groups of 8 bytes, each followed by 9 when more follow, the last one
// zero-padded and followed by the count of its bytes.
void appendGroupedBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    std::size_t pos = 0;
    // The body runs at least once, so an empty value still gives a group: eight zeros and a count
    // of 0. Sixteen bytes give 18: eight, a 9, eight, an 8. As 9 is above any count, a longer
    // value sorts after one that is its beginning.
    do {
        std::size_t take = std::min<std::size_t>(8, bytes.size() - pos);
        for (std::size_t i = 0; i < 8; ++i) out.push_back(i < take ? bytes[pos + i] : 0);
        pos += take;
        out.push_back(pos < bytes.size() ? 9 : static_cast<std::uint8_t>(take));
    } while (pos < bytes.size());
}

}  // namespace

void appendLongKey(std::vector<std::uint8_t>& out, std::int32_t value) {
    // -1 gives 7F 7F FF FF FF and 1 gives 7F 80 00 00 01, the same bytes appendColumnKey writes
    // for an ascending Long.
    std::uint32_t bits = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    out.push_back(0x7F);
    out.push_back(static_cast<std::uint8_t>(bits >> 24));
    out.push_back(static_cast<std::uint8_t>(bits >> 16));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits));
}

// Makes one pass over the units. Sorted codes go straight to `out`, while extra codes, kana flags
// and unprintables gather in vectors of their own, because their sections follow the whole sorted
// part and so decide only between texts whose sorted parts are equal.
void appendTextKey(std::vector<std::uint8_t>& out, std::u16string_view text, TextSortOrder order,
                   LetterPositions positions) {
    const SortTable& table = sortTable(order);
    // The cut comes before the trimming: a text of 300 units whose units 250 to 255 are spaces is
    // keyed by its first 249. A text of spaces alone gets the key of an empty one, 7F 01 00.
    text = text.substr(0, std::min(text.size(), maxKeyChars));
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    text = text.substr(0, end);

    out.push_back(0x7F);
    bool anyExtra = false;
    std::vector<std::uint8_t> extra;
    std::size_t extraPrefix = 0;  // modifiers written before any unit had an extra position
    std::size_t extraUnits = 0;   // units with a position in `extra`
    std::vector<std::uint8_t> unprintables;
    bool anyKana = false;
    std::vector<std::uint8_t> kana;
    std::size_t coded = 0;  // units that wrote an inline code
    for (char16_t unit : text) {
        const UnitCode code = table.lookup(unit);
        // Taken before `coded` moves on, so it is the number of positions before this unit, which
        // both the extra codes and the unprintables below are placed by.
        const std::size_t position = coded;
        if (code.inlineLength != 0) {
            out.insert(out.end(), code.inlineCode.begin(),
                       code.inlineCode.begin() + code.inlineLength);
            // With OlderJet a unit of width 2 without an extra code leaves two 0x02 placeholders
            // before a following accented unit, with One a single one.
            coded += positions == LetterPositions::OlderJet ? code.width : 1;
        }
        if (code.extraLength != 0 || code.modifier != 0) {
            anyExtra = true;
            // Units before this one without an extra code of their own hold its place.
            for (; extraUnits < position; ++extraUnits) extra.push_back(0x02);
            if (code.extraLength != 0) {
                extra.insert(extra.end(), code.extra.begin(),
                             code.extra.begin() + code.extraLength);
                ++extraUnits;
            }
            if (code.modifier != 0) {
                // A combining mark adds to the code before it; at the very start it stands
                // alone, before the first position.
                if (!extra.empty()) {
                    // The placeholders written above guarantee that the last byte belongs to the
                    // preceding letter. A plain letter holds 0x02, so a modifier of 0x10 turns it
                    // into 0x12.
                    extra.back() = static_cast<std::uint8_t>(extra.back() + code.modifier);
                } else {
                    extra.push_back(code.modifier);
                    ++extraPrefix;
                }
            }
        }
        if (code.unprintableLength != 0) {
            // The position counts coded units, plus the bytes of longer extra codes so far.
            const std::size_t at =
                position + (anyExtra ? extra.size() - extraPrefix - extraUnits : 0);
            // A first unit that is unprintable gives 80 07, one after a single plain letter 80 0B.
            // With at most 255 units the number stays far below 0x8000, so it cannot run into the
            // mark bit.
            const auto where = static_cast<std::uint16_t>(0x8000u | (7u + 4u * at));
            unprintables.push_back(static_cast<std::uint8_t>(where >> 8));
            unprintables.push_back(static_cast<std::uint8_t>(where));
            unprintables.push_back(0x06);
            unprintables.insert(unprintables.end(), code.unprintable.begin(),
                                code.unprintable.begin() + code.unprintableLength);
        }
        // Units without a flag leave no place here, unlike in the extra section.
        if (code.kana != 0) {
            anyKana = true;
            kana.push_back(code.kana);
        }
    }
    // Closes the sorted part, even an empty one. Trailing extra codes up to 0x02 are cut only now,
    // after the loop, because the unprintable positions were computed from the untrimmed size of
    // `extra`.
    out.push_back(0x01);
    while (!extra.empty() && extra.back() <= 0x02) extra.pop_back();
    out.insert(out.end(), extra.begin(), extra.end());
    // Plain text skips these sections and ends in 01 00. With unprintables but no kana, three 0x01
    // bytes stand between the extra codes and the first position.
    if (anyKana || !unprintables.empty()) {
        out.insert(out.end(), {0x01, 0x01});
        if (anyKana) {
            // Two bits a unit, three units a byte under a 0x80 mark; trailing 3s are implied.
            while (!kana.empty() && kana.back() == 3) kana.pop_back();
            // Flags 2, 1, 3 lose the trailing 3 and pack as 0x80 | 2 << 4 | 1 << 2 = 0xA4. A slot
            // left at 0 cannot be mistaken for a flag, since flags of 0 were not collected.
            for (std::size_t i = 0; i < kana.size(); i += 3) {
                std::uint8_t byte = 0x80;
                for (std::size_t j = 0; j < 3 && i + j < kana.size(); ++j)
                    byte = static_cast<std::uint8_t>(byte | (kana[i + j] << (4 - 2 * j)));
                out.push_back(byte);
            }
            // Written even when each flag was a 3 and no packed byte remains; the further 0xFF
            // appears only if positions follow.
            out.insert(out.end(), {0xFF, 0x02, 0x80, 0xFF, 0x80});
            if (!unprintables.empty()) out.push_back(0xFF);
        }
        if (!unprintables.empty()) {
            out.push_back(0x01);
            out.insert(out.end(), unprintables.begin(), unprintables.end());
        }
    }
    out.push_back(0x00);
}

// Both unkeyableReason and appendColumnKey decide by this function, so they agree on which text
// columns have keys.
std::optional<TextSortOrder> textSortOrderOf(const ColumnDef& column) {
    if (column.collation != format::kGeneralSortOrder) return std::nullopt;
    if (column.sortVersion == 0) return TextSortOrder::GeneralLegacy;
    if (column.sortVersion == 1) return TextSortOrder::General;
    return std::nullopt;
}

// Reports the first obstacle in index column order. The types accepted here must match the cases
// of appendColumnKey: a type added to only one of them would be refused needlessly or fail while a
// key is being built.
std::optional<std::string> unkeyableReason(const TableDef& table, const RealIndexDef& index) {
    for (const IndexColumn& ic : index.columns) {
        const ColumnDef* column = nullptr;
        for (const ColumnDef& c : table.columns)
            if (c.number == ic.column) column = &c;
        if (!column)
            return "it names column number " + std::to_string(ic.column) +
                   ", which the table does not have";
        const std::string label = "column '" + text::utf16ToUtf8(column->name) + "'";
        switch (column->type) {
            case format::kTypeText:
                if (!textSortOrderOf(*column))
                    return label + " sorts by collation " + std::to_string(column->collation) +
                           " version " + std::to_string(column->sortVersion) +
                           ", not one of the General sort orders (1033 version 0 or 1)";
                break;
            case format::kTypeBoolean:
            case format::kTypeByte:
            case format::kTypeInteger:
            case format::kTypeLong:
            case format::kTypeCurrency:
            case format::kTypeSingle:
            case format::kTypeDouble:
            case format::kTypeDateTime:
            case format::kTypeGuid:
                break;
            default:
                return label + " has type " + std::to_string(column->type) +
                       ", whose index keys this engine does not build";
        }
    }
    if (index.columns.empty()) return std::string("it has no columns");
    return std::nullopt;
}

void appendColumnKey(std::vector<std::uint8_t>& out, const ColumnDef& column, const Value& value,
                     bool ascending, LetterPositions positions) {
    using namespace format;
    // `out` may already hold the pieces of earlier columns; the inversion at the end must begin
    // here and leave them alone.
    const std::size_t start = out.size();
    // Tested before isNull, so a Boolean marked null still gets a value piece from its integer.
    // True sorts before false in ascending order.
    if (column.type == kTypeBoolean) {
        out.push_back(0x7F);
        out.push_back(value.integer ? 0x00 : 0xFF);
    } else if (value.isNull) {
        out.push_back(0x00);
    } else {
        out.push_back(0x7F);
        switch (column.type) {
            case kTypeByte:
                out.push_back(static_cast<std::uint8_t>(value.integer));
                break;
            case kTypeInteger:
                // The value is sign-extended to 64 bits, and appendBigEndian keeps the low two
                // bytes: -1 becomes 7F FF, 0 becomes 80 00.
                appendBigEndian(out, std::uint64_t(value.integer) ^ 0x8000u, 2);
                break;
            case kTypeLong:
                appendBigEndian(out, std::uint64_t(value.integer) ^ 0x80000000u, 4);
                break;
            case kTypeCurrency:
                appendBigEndian(out, std::uint64_t(value.integer) ^ (std::uint64_t(1) << 63), 8);
                break;
            case kTypeSingle: {
                // `real` holds a Single widened exactly, so narrowing it restores the stored bits.
                float f = static_cast<float>(value.real);
                std::uint32_t bits;
                std::memcpy(&bits, &f, 4);
                appendFloatBits(out, bits, 4);
                break;
            }
            case kTypeDouble:
            case kTypeDateTime: {
                std::uint64_t bits;
                std::memcpy(&bits, &value.real, 8);
                appendFloatBits(out, bits, 8);
                break;
            }
            case kTypeGuid:
                appendGroupedBytes(out, value.bytes);
                break;
            case kTypeText: {
                const std::optional<TextSortOrder> order = textSortOrderOf(column);
                if (!order)
                    fail(ErrorCode::Unsupported,
                         "no index key for column '" + text::utf16ToUtf8(column.name) +
                             "': it sorts by collation " + std::to_string(column.collation) +
                             " version " + std::to_string(column.sortVersion));
                std::vector<std::uint8_t> text;
                appendTextKey(text, value.text, *order, positions);
                // Skips the 0x7F that appendTextKey writes first, as this piece already has its
                // flag byte.
                out.insert(out.end(), text.begin() + 1, text.end());
                break;
            }
            default:
                fail(ErrorCode::Unsupported, "no index key for column '" +
                                                 text::utf16ToUtf8(column.name) + "' of type " +
                                                 std::to_string(column.type));
        }
    }
    if (!ascending) {
        // Descending: the flag becomes 0x80 (0xFF for null) and the value bytes are inverted;
        // an inverted text key (whose own end, 0x00, is now 0xFF) gets a 0x00 after it.
        for (std::size_t i = start; i < out.size(); ++i)
            out[i] = static_cast<std::uint8_t>(~out[i]);
        // Must follow the inversion, or it would be flipped too. An empty text, 7F 01 00
        // ascending, becomes 80 FE FF 00.
        if (column.type == kTypeText && !value.isNull) out.push_back(0x00);
    }
}

// `values` runs parallel to table.columns, so a column's place in that list, not its number,
// selects its value. The pieces are joined in index column order, which makes the first column the
// most significant.
std::optional<std::vector<std::uint8_t>> indexKeyOf(const TableDef& table,
                                                    const RealIndexDef& index,
                                                    std::span<const Value> values,
                                                    LetterPositions positions) {
    std::vector<std::uint8_t> key;
    bool allNull = true;
    for (const IndexColumn& ic : index.columns) {
        // The list's size serves as "not found"; the check below also catches a row with fewer
        // values than columns.
        std::size_t at = table.columns.size();
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            if (table.columns[i].number == ic.column) at = i;
        if (at == table.columns.size() || at >= values.size())
            fail(ErrorCode::Corrupt, table.fileName + ": an index names column number " +
                                         std::to_string(ic.column) + ", which table '" +
                                         text::utf16ToUtf8(table.name) + "' does not have");
        const Value& v = values[at];
        // A Boolean counts as a value even if marked null, in step with the piece appendColumnKey
        // writes for it.
        if (!v.isNull || table.columns[at].type == format::kTypeBoolean) allNull = false;
        appendColumnKey(key, table.columns[at], v, ic.ascending, positions);
    }
    // One value in any key column is enough to keep the row in the index. Without the flag, a row
    // of nulls gets a key made of the null flag bytes alone.
    if (allNull && (index.flags & format::kIdxFlagIgnoreNulls)) return std::nullopt;
    return key;
}

}  // namespace jet
