/*
 * Converts text between UTF-8 and UTF-16 and reads single characters from either. The two
 * whole-string conversions put U+FFFD where the input is malformed and carry on, while
 * readStrictUtf8 stops and names the fault. utf16ToUtf8 draws its code points from nextCodePoint,
 * and utf8ToUtf16 hands finished ones to appendCodePoint. Nothing is kept between calls: the
 * position belongs to the caller.
 */
#include "text/utf.h"

#include <cstdint>

namespace text {

// Needs pos < text.size() and moves pos by one unit, or by two for a pair. A lone surrogate is
// returned as it stands, so the caller decides what becomes of it.
char32_t nextCodePoint(std::u16string_view text, std::size_t& pos) {
    const char32_t unit = text[pos++];
    if (unit >= 0xD800 && unit <= 0xDBFF && pos < text.size()) {
        const char32_t low = text[pos];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++pos;
            // D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 and 0x10000 gives U+1F600.
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return unit;
}

void appendCodePoint(char32_t c, std::u16string& out) {
    if (c < 0x10000) {
        out += char16_t(c);
        return;
    }
    // What is left fits in 20 bits, ten for each surrogate: U+1F600 leaves 0xF600, which splits
    // into 0x3D and 0x200.
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    std::size_t pos = 0;
    while (pos < utf16.size()) {
        char32_t c = nextCodePoint(utf16, pos);
        // Pairs are already joined, so a surrogate seen here is a lone one.
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC becomes E2 82 AC: its top four bits are 2, the next six 0x02, the last six
            // 0x2C.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for the whole result, as no byte yields more than one unit; four bytes make two.
    out.reserve(utf8.size());
    char32_t c = 0;
    int needed = 0;
    int seen = 0;
    // The range the next byte of the sequence begun must lie in.
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (needed == 0) {
            ++i;
            if (b < 0x80) {
                out += char16_t(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
                c = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) lower = 0xA0;  // no overlong forms
                if (b == 0xED) upper = 0x9F;  // no surrogates
                needed = 2;
                c = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) lower = 0x90;  // no overlong forms
                if (b == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
                needed = 3;
                c = b & 0x07;
            } else {
                out += u'\uFFFD';
            }
            continue;
        }
        // The byte is not consumed: the next pass meets it with needed at 0 and does consume it,
        // so the loop still advances.
        if (b < lower || b > upper) {
            // The sequence so far is one invalid unit; this byte starts afresh.
            out += u'\uFFFD';
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            continue;
        }
        ++i;
        // A narrowed range holds for the second byte only.
        lower = 0x80;
        upper = 0xBF;
        c = (c << 6) | (b & 0x3F);
        if (++seen == needed) {
            appendCodePoint(c, out);
            needed = seen = 0;
        }
    }
    if (needed != 0) out += u'\uFFFD';
    return out;
}

Utf8Fault readStrictUtf8(std::string_view text, std::size_t& pos, char32_t& c, std::size_t& at) {
    const std::size_t i = pos;
    at = i;
    const auto b = std::uint8_t(text[i]);
    std::size_t length = 0;
    if (b < 0x80) {
        c = b;
        length = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        c = b & 0x1F;
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        c = b & 0x0F;
        length = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
        c = b & 0x07;
        length = 4;
    } else {
        return Utf8Fault::BadByte;
    }
    // Comes before the bytes are looked at, so E2 followed by a final x is CutShort, not BadByte.
    if (i + length > text.size()) return Utf8Fault::CutShort;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = std::uint8_t(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            at = i + k;
            return Utf8Fault::BadByte;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Two-byte forms need no test: the smallest lead, C2, already gives 0x80.
    if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000)) return Utf8Fault::Overlong;
    if (c >= 0xD800 && c <= 0xDFFF) return Utf8Fault::Surrogate;
    if (c > 0x10FFFF) return Utf8Fault::PastMax;
    pos = i + length;
    return Utf8Fault::None;
}

}  // namespace text
