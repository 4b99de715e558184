#include "text/codepage1254.h"

#include <algorithm>
#include <cstddef>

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

const std::array<std::int16_t, kCodePage1254Latin>& codePage1254LatinBytes() {
    static const std::array<std::int16_t, kCodePage1254Latin> table = [] {
        std::array<std::int16_t, kCodePage1254Latin> t;
        t.fill(-1);
        const std::array<char16_t, 256>& page = codePage1254();
        for (std::size_t b = 0; b < page.size(); ++b)
            if (page[b] < kCodePage1254Latin) t[page[b]] = std::int16_t(b);
        return t;
    }();
    return table;
}

int codePage1254Byte(char16_t c) {
    if (c < 0x80) return c;
    if (c < kCodePage1254Latin) return codePage1254LatinBytes()[c];
    // Above Latin Extended-A the code page has only some of the characters of 0x80..0x9F.
    const std::array<char16_t, 256>& page = codePage1254();
    const auto* at = std::find(page.begin() + 0x80, page.begin() + 0xA0, c);
    return at == page.begin() + 0xA0 ? -1 : int(at - page.begin());
}

}  // namespace text
