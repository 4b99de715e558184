#include "jet/indexkey.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "jet/convert.h"
#include "jet/error.h"

namespace jet {

namespace {

constexpr std::size_t maxKeyChars = 255;

// How one printable ASCII character is written in a General text key.
struct TextCode {
    std::uint8_t first = 0;
    std::uint8_t second = 0;  // 0 when the code is one byte long
    bool ignorable = false;   // no sort code; recorded after the 0x01 with `first` as its code
};

constexpr std::array<TextCode, 0x7F - 0x20> makeTextCodes() {
    std::array<TextCode, 0x7F - 0x20> codes{};
    auto set = [&codes](char c, std::uint8_t first, std::uint8_t second = 0) {
        codes[static_cast<std::size_t>(c - 0x20)] = TextCode{first, second, false};
    };
    set(' ', 0x07);
    set('!', 0x09);
    set('"', 0x0A);
    set('#', 0x0C);
    set('$', 0x0E);
    set('%', 0x10);
    set('&', 0x12);
    set('(', 0x14);
    set(')', 0x16);
    set('*', 0x18);
    set('+', 0x2C);
    set(',', 0x1A);
    set('.', 0x1C);
    set('/', 0x1E);
    set(':', 0x20);
    set(';', 0x22);
    set('<', 0x2E);
    set('=', 0x30);
    set('>', 0x32);
    set('?', 0x24);
    set('@', 0x26);
    set('[', 0x27);
    set('\\', 0x29);
    set(']', 0x2A);
    set('^', 0x2B, 0x02);
    set('_', 0x2B, 0x03);
    set('`', 0x2B, 0x07);
    set('{', 0x2B, 0x09);
    set('|', 0x2B, 0x0B);
    set('}', 0x2B, 0x0D);
    set('~', 0x2B, 0x0F);
    // Digits take every second code from 0x36.
    for (int d = 0; d < 10; ++d)
        set(static_cast<char>('0' + d), static_cast<std::uint8_t>(0x36 + 2 * d));
    // Letters: the steps between codes are irregular, so they are listed.
    constexpr std::uint8_t letterCodes[26] = {0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59,
                                              0x5B, 0x5C, 0x5E, 0x60, 0x62, 0x64, 0x66, 0x68, 0x69,
                                              0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};
    for (int i = 0; i < 26; ++i) {
        set(static_cast<char>('A' + i), letterCodes[i]);
        set(static_cast<char>('a' + i), letterCodes[i]);
    }
    codes['\'' - 0x20] = TextCode{0x80, 0, true};
    codes['-' - 0x20] = TextCode{0x82, 0, true};
    return codes;
}

constexpr auto textCodes = makeTextCodes();

constexpr bool everyPrintableHasACode() {
    for (const TextCode& code : textCodes) {
        if (code.first == 0) return false;
    }
    return true;
}
static_assert(everyPrintableHasACode(), "each printable ASCII character needs a sort code");

// Letters outside ASCII whose General key is known: the base letter's sort code plus an
// accent code in the section after the 0x01. Capitals and small letters share their codes.
// Each is seen in entries that Jet or Access wrote (the Turkish letters in the issue-shaped
// databases, the Western European ones in Northwind's indexes); letters not seen stay out.
struct AccentCode {
    char16_t small;
    char16_t capital;  // 0 when the letter has no capital of its own here
    char base;
    std::uint8_t accent;
};

constexpr AccentCode accentCodes[] = {
    {u'\u00E1', u'\u00C1', 'a', 0x0E},  // a acute
    {u'\u00E2', u'\u00C2', 'a', 0x12},  // a circumflex
    {u'\u00E3', u'\u00C3', 'a', 0x19},  // a tilde
    {u'\u00E4', u'\u00C4', 'a', 0x13},  // a diaeresis
    {u'\u00E5', u'\u00C5', 'a', 0x1A},  // a ring
    {u'\u00E7', u'\u00C7', 'c', 0x1C},  // c cedilla
    {u'\u00E9', u'\u00C9', 'e', 0x0E},  // e acute
    {u'\u00E8', u'\u00C8', 'e', 0x0F},  // e grave
    {u'\u00EA', u'\u00CA', 'e', 0x12},  // e circumflex
    {u'\u00EB', u'\u00CB', 'e', 0x13},  // e diaeresis
    {u'\u011F', u'\u011E', 'g', 0x15},  // g breve
    {u'\u00ED', u'\u00CD', 'i', 0x0E},  // i acute
    {u'\u0131', 0, 'i', 0x03},          // dotless small i
    {u'\u0130', 0, 'i', 0x10},          // dotted capital I
    {u'\u00F1', u'\u00D1', 'n', 0x19},  // n tilde
    {u'\u00F3', u'\u00D3', 'o', 0x0E},  // o acute
    {u'\u00F4', u'\u00D4', 'o', 0x12},  // o circumflex
    {u'\u00F6', u'\u00D6', 'o', 0x13},  // o diaeresis
    {u'\u015F', u'\u015E', 's', 0x1C},  // s cedilla
    {u'\u00FC', u'\u00DC', 'u', 0x13},  // u diaeresis
};

const AccentCode* findAccent(char16_t unit) {
    for (const AccentCode& a : accentCodes)
        if (a.small == unit || (a.capital != 0 && a.capital == unit)) return &a;
    return nullptr;
}

[[noreturn]] void failUnencodable(char16_t unit, std::size_t index) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
    fail(ErrorCode::Unsupported, "cannot build a General sort order index key for character U+" +
                                     std::string(hex) + " at position " + std::to_string(index) +
                                     " of a text value; its sort code is not known to this engine");
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t bits, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Floating point: big-endian IEEE bits; positive values get their sign bit set, negative
// values are inverted whole, so that byte order is numeric order.
void appendFloatBits(std::vector<std::uint8_t>& out, std::uint64_t bits, int bytes) {
    const std::uint64_t sign = std::uint64_t(1) << (8 * bytes - 1);
    const std::uint64_t all =
        bytes == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * bytes)) - 1;
    bits = (bits & sign) ? (~bits & all) : (bits | sign);
    appendBigEndian(out, bits, bytes);
}

// Binary and GUID: groups of 8 bytes, each followed by 9 when more follow, the last one
// zero-padded and followed by the count of its bytes.
void appendGroupedBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    std::size_t pos = 0;
    do {
        std::size_t take = std::min<std::size_t>(8, bytes.size() - pos);
        for (std::size_t i = 0; i < 8; ++i) out.push_back(i < take ? bytes[pos + i] : 0);
        pos += take;
        out.push_back(pos < bytes.size() ? 9 : static_cast<std::uint8_t>(take));
    } while (pos < bytes.size());
}

}  // namespace

void appendNullKey(std::vector<std::uint8_t>& out) {
    out.push_back(0x00);
}

void appendLongKey(std::vector<std::uint8_t>& out, std::int32_t value) {
    std::uint32_t bits = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    out.push_back(0x7F);
    out.push_back(static_cast<std::uint8_t>(bits >> 24));
    out.push_back(static_cast<std::uint8_t>(bits >> 16));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits));
}

void appendTextKey(std::vector<std::uint8_t>& out, std::u16string_view text) {
    // Every supported character is one code unit, so 255 code units are 255 characters;
    // anything past them is not part of the key and so is not checked.
    text = text.substr(0, std::min(text.size(), maxKeyChars));
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    text = text.substr(0, end);

    struct Ignored {
        std::size_t position;  // characters with a sort code before it
        std::uint8_t code;
    };
    std::vector<Ignored> ignored;
    std::vector<std::uint8_t> accents;  // one per coded character, 0x02 for none
    std::size_t lastAccent = 0;         // accents up to and including the last real one
    std::size_t coded = 0;

    out.push_back(0x7F);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        std::uint8_t accent = 0x02;
        const TextCode* code = nullptr;
        if (unit >= 0x20 && unit <= 0x7E) {
            code = &textCodes[unit - 0x20];
        } else if (const AccentCode* a = findAccent(unit)) {
            code = &textCodes[static_cast<std::size_t>(a->base - 0x20)];
            accent = a->accent;
        } else {
            failUnencodable(unit, i);
        }
        if (code->ignorable) {
            ignored.push_back({coded, code->first});
            continue;
        }
        out.push_back(code->first);
        if (code->second != 0) out.push_back(code->second);
        accents.push_back(accent);
        if (accent != 0x02) lastAccent = accents.size();
        ++coded;
    }
    out.push_back(0x01);
    out.insert(out.end(), accents.begin(), accents.begin() + std::ptrdiff_t(lastAccent));
    if (!ignored.empty()) {
        out.insert(out.end(), {0x01, 0x01, 0x01});
        for (const Ignored& entry : ignored) {
            std::uint16_t where = static_cast<std::uint16_t>(0x8000u | (7u + 4u * entry.position));
            out.push_back(static_cast<std::uint8_t>(where >> 8));
            out.push_back(static_cast<std::uint8_t>(where));
            out.push_back(0x06);
            out.push_back(entry.code);
        }
    }
    out.push_back(0x00);
}

std::optional<std::string> unkeyableReason(const TableDef& table, const RealIndexDef& index) {
    for (const IndexColumn& ic : index.columns) {
        const ColumnDef* column = nullptr;
        for (const ColumnDef& c : table.columns)
            if (c.number == ic.column) column = &c;
        if (!column)
            return "it names column number " + std::to_string(ic.column) +
                   ", which the table does not have";
        const std::string label = "column '" + utf16ToUtf8(column->name) + "'";
        switch (column->type) {
            case format::kTypeText:
                if (column->collation != format::kGeneralSortOrder)
                    return label + " sorts by collation " + std::to_string(column->collation) +
                           ", not the General sort order";
                if (!ic.ascending) return label + " is a descending text key";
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
                     bool ascending) {
    using namespace format;
    const std::size_t start = out.size();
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
                appendBigEndian(out, std::uint64_t(value.integer) ^ 0x8000u, 2);
                break;
            case kTypeLong:
                appendBigEndian(out, std::uint64_t(value.integer) ^ 0x80000000u, 4);
                break;
            case kTypeCurrency:
                appendBigEndian(out, std::uint64_t(value.integer) ^ (std::uint64_t(1) << 63), 8);
                break;
            case kTypeSingle: {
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
                std::vector<std::uint8_t> text;
                appendTextKey(text, value.text);
                out.insert(out.end(), text.begin() + 1, text.end());
                break;
            }
            default:
                fail(ErrorCode::Unsupported, "no index key for column '" +
                                                 utf16ToUtf8(column.name) + "' of type " +
                                                 std::to_string(column.type));
        }
    }
    if (!ascending) {
        if (column.type == kTypeText && !value.isNull)
            fail(ErrorCode::Unsupported, "descending text index keys are not built by this engine");
        // Descending: the flag becomes 0x80 (0xFF for null) and the value bytes are inverted.
        for (std::size_t i = start; i < out.size(); ++i)
            out[i] = static_cast<std::uint8_t>(~out[i]);
    }
}

std::optional<std::vector<std::uint8_t>> indexKeyOf(const TableDef& table,
                                                    const RealIndexDef& index,
                                                    std::span<const Value> values) {
    std::vector<std::uint8_t> key;
    bool allNull = true;
    for (const IndexColumn& ic : index.columns) {
        std::size_t at = table.columns.size();
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            if (table.columns[i].number == ic.column) at = i;
        if (at == table.columns.size() || at >= values.size())
            fail(ErrorCode::Corrupt, table.fileName + ": an index names column number " +
                                         std::to_string(ic.column) + ", which table '" +
                                         utf16ToUtf8(table.name) + "' does not have");
        const Value& v = values[at];
        if (!v.isNull || table.columns[at].type == format::kTypeBoolean) allNull = false;
        appendColumnKey(key, table.columns[at], v, ic.ascending);
    }
    if (allNull && (index.flags & format::kIdxFlagIgnoreNulls)) return std::nullopt;
    return key;
}

}  // namespace jet
