#include "text/casefold.h"

#include <algorithm>
#include <array>

#include "text/utf.h"

namespace text {
namespace {

struct UpperRun {
    char32_t first;
    char32_t last;
    int delta;
    bool alternating;
};

constexpr UpperRun kUpperRuns[] = {
#include "uppercasetable.inc"
};

}  // namespace

char32_t turkishUpper(char32_t c) {
    if (c == U'i') return U'\u0130';
    if (c == U'\u0131') return U'I';
    if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
    const auto* end = std::end(kUpperRuns);
    const auto* it =
        std::upper_bound(std::begin(kUpperRuns), end, c,
                         [](char32_t value, const UpperRun& run) { return value < run.first; });
    if (it == std::begin(kUpperRuns)) return c;
    const UpperRun& run = *(it - 1);
    if (c > run.last) return c;
    if (run.alternating && ((c - run.first) & 1) != 0) return c;
    return static_cast<char32_t>(static_cast<int>(c) + run.delta);
}

char32_t matchFold(char32_t c) {
    const char32_t upper = turkishUpper(c);
    switch (upper) {
        case U'\u0130':  // İ
            return U'I';
        case U'\u00C2':  // Â
            return U'A';
        case U'\u00CE':  // Î
            return U'I';
        case U'\u00DB':  // Û
            return U'U';
        default:
            return upper;
    }
}

namespace {

// The folded forms of the first code points (ASCII, Latin-1 and Latin Extended-A and -B,
// where every Turkish letter lies), looked up at once; the rest go through the runs.
using LatinTable = std::array<char16_t, 0x250>;

const LatinTable& latinTable() {
    static const LatinTable table = [] {
        LatinTable t{};
        for (char32_t c = 0; c < t.size(); ++c)
            t[c] = char16_t(matchFold(c));  // stays in the plane
        return t;
    }();
    return table;
}

}  // namespace

char16_t* writeMatchKey(std::u16string_view text, char16_t* w) {
    // Every unit is read before its own place is written, so `w` may be the text itself.
    const LatinTable& latin = latinTable();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char16_t unit = text[pos];
        if (unit < latin.size()) {  // the common case, never half of a surrogate pair
            *w++ = latin[unit];
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(text, pos);
        if (pos - start == 1) {
            *w++ = char16_t(matchFold(c));  // the table keeps the plane
        } else {                            // a surrogate pair: the table maps only the first plane
            const char16_t high = text[start], low = text[start + 1];
            *w++ = high;
            *w++ = low;
        }
    }
    return w;
}

std::u16string matchKey(std::u16string_view text) {
    std::u16string out;
    appendMatchKey(text, out);
    return out;
}

void appendMatchKey(std::u16string_view text, std::u16string& out) {
    const std::size_t base = out.size();
    out.resize(base + text.size());  // folding keeps the length in UTF-16 units
    writeMatchKey(text, out.data() + base);
}

}  // namespace text
