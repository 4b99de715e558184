#include "jet/rowdecode.h"

#include <bit>
#include <cstring>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/pagefile.h"
#include "jet/tabledefread.h"
#include "jet/usagemap.h"

namespace jet {

void RowView::tooShort(const std::string& where, std::size_t length) {
    fail(ErrorCode::Corrupt,
         where + ": a row of " + std::to_string(length) + " bytes is too short");
}

void RowView::badLayout(const std::string& where, Layout what) {
    switch (what) {
        case Layout::NullMask:
            fail(ErrorCode::Corrupt, where + ": the row's null mask does not fit in it");
        case Layout::NoOffsets:
            fail(ErrorCode::Corrupt, where + ": the row has no room for its variable offsets");
        case Layout::OffsetTable:
            fail(ErrorCode::Corrupt, where + ": the row's variable offset table does not fit");
        case Layout::DataEnd:
            fail(ErrorCode::Corrupt,
                 where + ": the row's variable data ends past its offset table");
        case Layout::VariableBounds:
            break;
    }
    fail(ErrorCode::Corrupt, where + ": variable column has impossible bounds");
}

bool RowView::fixedBytes(const std::uint8_t* row, std::size_t rowLength, const std::string& where,
                         const ColumnDef& col, const std::uint8_t** data, std::size_t* length) {
    std::size_t size = fixedColumnSize(col.type, col.length);
    std::size_t start = 2 + std::size_t(col.fixedOffset);
    if (start + size > rowLength)
        fail(ErrorCode::Corrupt, where + ": fixed column lies past the row's end");
    *data = row + start;
    *length = size;
    return true;
}

namespace {

// The most characters stored text bytes can hold: one per byte after the marker when
// compressed, one per two bytes otherwise.
std::size_t mostCharacters(const std::uint8_t* data, std::size_t length) {
    return isCompressedText(data, length) ? length - 2 : length / 2;
}

// Writes the characters of stored text bytes to `w`, which has room for mostCharacters of
// them, and returns how many it wrote.
std::size_t widenText(const std::uint8_t* data, std::size_t length, char16_t* w) {
    char16_t* const first = w;
    if (!isCompressedText(data, length)) {
        const std::size_t count = length / 2;
        if constexpr (std::endian::native == std::endian::little) {
            // The stored form is the host's own. An empty value may come without a buffer.
            if (count != 0) std::memcpy(w, data, 2 * count);
        } else {
            for (std::size_t k = 0; k < count; ++k)
                w[k] = char16_t(data[2 * k] | (data[2 * k + 1] << 8));
        }
        return count;
    }
    bool compressed = true;
    std::size_t i = 2;
    while (i < length) {
        if (data[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
#if defined(__SSE2__)
            // Sixteen one-byte characters at a time, up to the next toggle. Every byte read
            // gives at most one character, so the room left for them is never less than the
            // bytes left: the sixteen written fit even where fewer are kept.
            const __m128i zero = _mm_setzero_si128();
            const std::size_t runStart = i;  // byte runStart + k gives the character w[k]
            while (i + 16 <= length) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(bytes, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(bytes, zero));
                const unsigned toggles = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
                const std::size_t kept = toggles ? std::size_t(std::countr_zero(toggles)) : 16;
                w += kept;
                i += kept;
                if (toggles) break;
            }
            // The last bytes of a run that ends the text, when the run is at least sixteen (or
            // eight) bytes long: the sixteen (eight) bytes that end the text, widened over the
            // characters before them, which those same bytes of the run gave.
            if (i < length && i + 16 > length && length - runStart >= 16) {
                const std::size_t back = i - (length - 16);
                const __m128i bytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + length - 16));
                if ((unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) >> back) == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(w - back),
                                     _mm_unpacklo_epi8(bytes, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(w - back + 8),
                                     _mm_unpackhi_epi8(bytes, zero));
                    w += length - i;
                    i = length;
                }
            }
            // Then eight at a time, as the sixteen above.
            if (i + 8 <= length) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(bytes, zero));
                const unsigned toggles =
                    unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) & 0xFFu;
                const std::size_t kept = toggles ? std::size_t(std::countr_zero(toggles)) : 8;
                w += kept;
                i += kept;
            }
            if (i < length && i + 8 > length && length - runStart >= 8) {
                const std::size_t back = i - (length - 8);
                const __m128i bytes =
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + length - 8));
                if (((unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) & 0xFFu) >> back) ==
                    0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(w - back),
                                     _mm_unpacklo_epi8(bytes, zero));
                    w += length - i;
                    i = length;
                }
            }
#else
            // Eight one-byte characters at a time while none of them is the toggle (the word
            // has a zero byte exactly when this test of its bytes sets a top bit).
            while (i + 8 <= length) {
                std::uint64_t word;
                std::memcpy(&word, data + i, 8);
                if ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) break;
                for (int k = 0; k < 8; ++k) w[k] = char16_t(data[i + std::size_t(k)]);
                w += 8;
                i += 8;
            }
#endif
            while (i < length && data[i] != 0) *w++ = char16_t(data[i++]);
        } else {
            if (i + 1 >= length) break;
            *w++ = char16_t(data[i] | (data[i + 1] << 8));
            i += 2;
        }
    }
    return std::size_t(w - first);
}

}  // namespace

void decodeText(const std::uint8_t* data, std::size_t length, std::u16string& out) {
    const std::size_t base = out.size();
    // Sized once for the most the bytes can hold, then trimmed.
    out.resize(base + mostCharacters(data, length));
    out.resize(base + widenText(data, length, out.data() + base));
}

void assignText(const std::uint8_t* data, std::size_t length, std::u16string& out) {
    // Grown (and filled) only past what it held before: a buffer read into row after row
    // seldom grows.
    const std::size_t most = mostCharacters(data, length);
    if (out.size() < most) out.resize(most);
    out.resize(widenText(data, length, out.data()));
}

namespace {

// The bytes of a long value, from the 12-byte header stored in the row.
std::vector<std::uint8_t> readLongValue(PageFile& file, const std::uint8_t* p, std::size_t n) {
    if (n < format::kLongValueHeader)
        fail(ErrorCode::Corrupt,
             file.name() + ": a long value's header is " + std::to_string(n) + " bytes");
    std::uint32_t word = readU32(p);
    std::size_t total = word & format::kLongValueLengthMask;
    std::uint8_t kind = p[format::kLongValueTypeByte] & format::kLongValueTypeMask;
    std::vector<std::uint8_t> out;
    if (kind == format::kLongValueInline) {
        std::size_t avail = n - format::kLongValueHeader;
        if (total > avail)
            fail(ErrorCode::Corrupt, file.name() + ": an inline long value runs past its row");
        out.assign(p + format::kLongValueHeader, p + format::kLongValueHeader + total);
        return out;
    }
    if (total > file.fileSize())
        fail(ErrorCode::Corrupt,
             file.name() + ": a long value claims more bytes than the file holds");
    RowPointer ptr = RowPointer::decode(readU32(p + format::kLongValuePointerOffset));
    if (kind == format::kLongValueSingle) {
        out = readRowBytes(file, ptr, "long value");
        if (out.size() > total) out.resize(total);
        return out;
    }
    if (kind != format::kLongValueChain)
        fail(ErrorCode::Corrupt, file.name() + ": a long value has an unknown storage kind");
    std::unordered_set<std::uint32_t> seen;
    out.reserve(total);
    while (out.size() < total) {
        if (!seen.insert(ptr.encode()).second)
            fail(ErrorCode::Corrupt, file.name() + ": a long-value chain loops");
        std::vector<std::uint8_t> chunk = readRowBytes(file, ptr, "long value");
        if (chunk.size() < 4)
            fail(ErrorCode::Corrupt, file.name() + ": a long-value chunk is too short");
        std::size_t take = std::min(chunk.size() - 4, total - out.size());
        out.insert(out.end(), chunk.begin() + 4, chunk.begin() + 4 + std::ptrdiff_t(take));
        std::uint32_t next = readU32(chunk.data());
        if (next == 0) break;
        ptr = RowPointer::decode(next);
    }
    return out;
}

}  // namespace

bool decodeTextColumn(PageFile& file, const RowView& row, const ColumnDef& col,
                      std::u16string& out) {
    if (col.type != format::kTypeMemo) return decodeShortText(row, col, out);
    const std::uint8_t* p;
    std::size_t n;
    if (!row.bytes(col, &p, &n)) {
        out.clear();
        return false;
    }
    std::vector<std::uint8_t> lv = readLongValue(file, p, n);
    assignText(lv.data(), lv.size(), out);
    return true;
}

Value decodeValue(PageFile& file, const RowView& row, const ColumnDef& col) {
    Value v;
    v.type = col.type;
    if (col.type == format::kTypeBoolean) {
        v.isNull = false;
        v.integer = row.isNull(col) ? 0 : 1;
        return v;
    }
    const std::uint8_t* p;
    std::size_t n;
    if (!row.bytes(col, &p, &n)) return v;
    v.isNull = false;
    auto need = [&](std::size_t size) {
        if (n < size) fail(ErrorCode::Corrupt, file.name() + ": a value is shorter than its type");
    };
    switch (col.type) {
        case format::kTypeByte:
            need(1);
            v.integer = p[0];
            break;
        case format::kTypeInteger:
            need(2);
            v.integer = readI16(p);
            break;
        case format::kTypeLong:
            need(4);
            v.integer = readI32(p);
            break;
        case format::kTypeCurrency:
            need(8);
            v.integer = std::int64_t(readU64(p));
            break;
        case format::kTypeSingle:
            need(4);
            v.real = double(readF32(p));
            break;
        case format::kTypeDouble:
        case format::kTypeDateTime:
            need(8);
            v.real = readF64(p);
            break;
        case format::kTypeText:
            decodeText(p, n, v.text);
            break;
        case format::kTypeMemo: {
            std::vector<std::uint8_t> lv = readLongValue(file, p, n);
            decodeText(lv.data(), lv.size(), v.text);
            break;
        }
        case format::kTypeOle:
            v.bytes = readLongValue(file, p, n);
            break;
        case format::kTypeGuid:
            need(format::kGuidSize);
            v.bytes.assign(p, p + format::kGuidSize);
            break;
        case format::kTypeNumeric:
            need(format::kNumericSize);
            v.bytes.assign(p, p + format::kNumericSize);
            break;
        default:
            v.bytes.assign(p, p + n);
            break;
    }
    return v;
}

}  // namespace jet
