/*
 * Uppercases UTF-16 text by Turkish rules, where i becomes İ and ı becomes I. One pass over the
 * text maps ASCII units directly, sends other single units through a binary search of a table of
 * code point runs, and copies surrogate pairs unchanged.
 */
#include "catalogue/turkishcase.h"

#include <algorithm>
#include <array>

#include "jet/collation.h"

namespace catalogue {
namespace {

struct UpperRun {
    char32_t first;
    char32_t last;
    int delta;
    bool alternating;
};

// Runs must be sorted by first and must not overlap: the search looks only at the last run
// starting at or before the character.
constexpr UpperRun kUpperRuns[] = {
#include "uppercasetable.inc"
};

}  // namespace

char32_t turkishUpper(char32_t c) {
    if (c == U'i') return U'\u0130';
    if (c == U'\u0131') return U'I';
    if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
    const auto* end = std::end(kUpperRuns);
    const auto* it = std::upper_bound(std::begin(kUpperRuns), end, c,
                                      [](char32_t value, const UpperRun& run) { return value < run.first; });
    if (it == std::begin(kUpperRuns)) return c;
    const UpperRun& run = *(it - 1);
    if (c > run.last) return c;
    // Upper and lower case take turns here, so only even distances from first are shifted: in a
    // run starting at 0x101, 0x103 changes and 0x102 stays.
    if (run.alternating && ((c - run.first) & 1) != 0) return c;
    return static_cast<char32_t>(static_cast<int>(c) + run.delta);
}

std::u16string turkishUpperText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    appendTurkishUpper(text, out);
    return out;
}

void appendTurkishUpper(std::u16string_view text, std::u16string& out) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char16_t unit = text[pos];
        if (unit < 0x80) {  // the common case, without the general lookup
            out.push_back(unit == u'i' ? u'\u0130' : (unit >= u'a' && unit <= u'z') ? char16_t(unit - 32) : unit);
            ++pos;
            continue;
        }
        // nextCodePoint advances pos, so the distance from start tells a single unit from a pair.
        const std::size_t start = pos;
        const char32_t c = jet::nextCodePoint(text, pos);
        if (pos - start == 1) {
            out.push_back(char16_t(turkishUpper(c)));  // the table keeps the plane
        } else {  // a surrogate pair: the table maps only the first plane
            out.append(text.substr(start, pos - start));
        }
    }
}

}  // namespace catalogue
