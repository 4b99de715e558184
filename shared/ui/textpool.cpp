#include "ui/textpool.h"

#include "text/codepage1254.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {

char16_t* TextPool::Stored::decode(char16_t* out) const {
    if (wide) {
        std::memcpy(out, data, length * sizeof(char16_t));
        return out + length;
    }
    const std::array<char16_t, 256>& page = text::codePage1254();
    for (std::size_t i = 0; i < length; ++i) out[i] = page[data[i]];
    return out + length;
}

bool TextPool::writeNarrow(std::u16string_view text, unsigned char*& to) {
    const char16_t* from = text.data();
    const std::size_t n = text.size();
    const std::array<std::int16_t, text::kCodePage1254Latin>& latin =
        text::codePage1254LatinBytes();
    const auto byteOf = [&](char16_t c) {
        return c < text::kCodePage1254Latin ? int(latin[c]) : text::codePage1254Byte(c);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= n; i += 8) {  // eight characters at a time, at once when all are ASCII
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i high = _mm_and_si128(units, notAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(units, units));
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k) {
            const int b = byteOf(from[k]);
            if (b < 0) return false;
            to[k] = static_cast<unsigned char>(b);
        }
    }
#endif
    for (; i < n; ++i) {
        const int b = byteOf(from[i]);
        if (b < 0) return false;
        to[i] = static_cast<unsigned char>(b);
    }
    to += n;
    return true;
}

}  // namespace ui
