#include "text/codepage1254.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {

const std::array<char16_t, 256>& codePage1254() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (std::size_t b = 0; b < t.size(); ++b) t[b] = char16_t(b);
        constexpr char16_t k80[32] = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};
        std::copy(std::begin(k80), std::end(k80), t.begin() + 0x80);
        t[0xD0] = 0x011E;  // Ğ
        t[0xDD] = 0x0130;  // İ
        t[0xDE] = 0x015E;  // Ş
        t[0xF0] = 0x011F;  // ğ
        t[0xFD] = 0x0131;  // ı
        t[0xFE] = 0x015F;  // ş
        return t;
    }();
    return table;
}

namespace {

// The bytes of the characters below kLatin (ASCII, Latin-1 and Latin Extended-A, where the
// code page's letters lie), -1 for those it does not have: one table for the many characters
// of a long text.
constexpr char16_t kLatin = 0x180;

const std::array<std::int16_t, kLatin>& latinBytes() {
    static const std::array<std::int16_t, kLatin> table = [] {
        std::array<std::int16_t, kLatin> t;
        t.fill(-1);
        const std::array<char16_t, 256>& page = codePage1254();
        for (std::size_t b = 0; b < page.size(); ++b)
            if (page[b] < kLatin) t[page[b]] = std::int16_t(b);
        return t;
    }();
    return table;
}

}  // namespace

int codePage1254Byte(char16_t c) {
    if (c < 0x80) return c;
    if (c < kLatin) return latinBytes()[c];
    // Above Latin Extended-A the code page has only some of the characters of 0x80..0x9F.
    const std::array<char16_t, 256>& page = codePage1254();
    const auto* at = std::find(page.begin() + 0x80, page.begin() + 0xA0, c);
    return at == page.begin() + 0xA0 ? -1 : int(at - page.begin());
}

bool writeCodePage1254(std::u16string_view text, unsigned char* out) {
    const char16_t* from = text.data();
    const std::size_t n = text.size();
    const std::array<std::int16_t, kLatin>& latin = latinBytes();
    const auto byteOf = [&](char16_t c) {
        return c < kLatin ? int(latin[c]) : codePage1254Byte(c);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= n; i += 8) {  // eight characters at a time, at once when all are ASCII
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i high = _mm_and_si128(units, notAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(units, units));
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k) {
            const int b = byteOf(from[k]);
            if (b < 0) return false;
            out[k] = static_cast<unsigned char>(b);
        }
    }
#endif
    for (; i < n; ++i) {
        const int b = byteOf(from[i]);
        if (b < 0) return false;
        out[i] = static_cast<unsigned char>(b);
    }
    return true;
}

}  // namespace text
