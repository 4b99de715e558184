#include "jet/collation.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/utf.h"

namespace jet {

namespace {

// One run of capital letters that fold by adding `delta`. In an alternating run only the
// code points of the same parity as `first` are capitals; the ones between them are the
// small letters already.
struct FoldRun {
    char32_t first;
    // Inclusive. In an alternating run it can be a small letter, as 0x012F is.
    char32_t last;
    // Signed, because some small letters lie below their capital: 0x0178 folds to 0x00FF, a delta
    // of -121.
    std::int32_t delta;
    bool alternating;
};

constexpr FoldRun single(char32_t upper, char32_t lower) {
    return {upper, upper, static_cast<std::int32_t>(lower) - static_cast<std::int32_t>(upper),
            false};
}
constexpr FoldRun span(char32_t first, char32_t last, std::int32_t delta) {
    return {first, last, delta, false};
}
// `first` must be a capital, odd or even: 0x0139 folds to 0x013A, while 0x013A stays.
constexpr FoldRun pairs(char32_t first, char32_t last) {
    return {first, last, 1, true};
}

// Sorted by code point, no overlaps. U+0130 and U+0131 are deliberately absent.
constexpr std::array foldRuns{
    // Basic Latin and Latin-1 (U+00D7 is the multiplication sign, U+00DF has no capital here).
    span(0x0041, 0x005A, 32),
    span(0x00C0, 0x00D6, 32),
    span(0x00D8, 0x00DE, 32),
    // Latin Extended-A.
    pairs(0x0100, 0x012F),
    pairs(0x0132, 0x0137),
    pairs(0x0139, 0x0148),
    pairs(0x014A, 0x0177),
    single(0x0178, 0x00FF),
    pairs(0x0179, 0x017E),
    // Latin Extended-B.
    single(0x0181, 0x0253),
    pairs(0x0182, 0x0185),
    single(0x0186, 0x0254),
    single(0x0187, 0x0188),
    span(0x0189, 0x018A, 0x0256 - 0x0189),
    single(0x018B, 0x018C),
    single(0x018E, 0x01DD),
    single(0x018F, 0x0259),
    single(0x0190, 0x025B),
    single(0x0191, 0x0192),
    single(0x0193, 0x0260),
    single(0x0194, 0x0263),
    single(0x0196, 0x0269),
    single(0x0197, 0x0268),
    single(0x0198, 0x0199),
    single(0x019C, 0x026F),
    single(0x019D, 0x0272),
    single(0x019F, 0x0275),
    pairs(0x01A0, 0x01A5),
    single(0x01A6, 0x0280),
    single(0x01A7, 0x01A8),
    single(0x01A9, 0x0283),
    single(0x01AC, 0x01AD),
    single(0x01AE, 0x0288),
    single(0x01AF, 0x01B0),
    span(0x01B1, 0x01B2, 0x028A - 0x01B1),
    pairs(0x01B3, 0x01B6),
    single(0x01B7, 0x0292),
    single(0x01B8, 0x01B9),
    single(0x01BC, 0x01BD),
    single(0x01C4, 0x01C6),  // DŽ and its title-case form Dž both fold to dž
    single(0x01C5, 0x01C6),
    single(0x01C7, 0x01C9),
    single(0x01C8, 0x01C9),
    single(0x01CA, 0x01CC),
    single(0x01CB, 0x01CC),
    pairs(0x01CD, 0x01DC),
    pairs(0x01DE, 0x01EF),
    single(0x01F1, 0x01F3),
    single(0x01F2, 0x01F3),
    single(0x01F4, 0x01F5),
    single(0x01F6, 0x0195),
    single(0x01F7, 0x01BF),
    pairs(0x01F8, 0x021F),
    single(0x0220, 0x019E),
    pairs(0x0222, 0x0233),
    single(0x023A, 0x2C65),
    single(0x023B, 0x023C),
    single(0x023D, 0x019A),
    single(0x023E, 0x2C66),
    single(0x0241, 0x0242),
    single(0x0243, 0x0180),
    single(0x0244, 0x0289),
    single(0x0245, 0x028C),
    pairs(0x0246, 0x024F),
    // Greek.
    pairs(0x0370, 0x0373),
    single(0x0376, 0x0377),
    single(0x037F, 0x03F3),
    single(0x0386, 0x03AC),
    span(0x0388, 0x038A, 37),
    single(0x038C, 0x03CC),
    span(0x038E, 0x038F, 63),
    span(0x0391, 0x03A1, 32),
    span(0x03A3, 0x03AB, 32),
    single(0x03CF, 0x03D7),
    pairs(0x03D8, 0x03EF),
    single(0x03F4, 0x03B8),
    single(0x03F7, 0x03F8),
    single(0x03F9, 0x03F2),
    single(0x03FA, 0x03FB),
    span(0x03FD, 0x03FF, 0x037B - 0x03FD),
    // Cyrillic and Cyrillic Supplement.
    span(0x0400, 0x040F, 80),
    span(0x0410, 0x042F, 32),
    pairs(0x0460, 0x0481),
    pairs(0x048A, 0x04BF),
    single(0x04C0, 0x04CF),
    pairs(0x04C1, 0x04CE),
    pairs(0x04D0, 0x052F),
};

constexpr bool runsAreSorted() {
    for (std::size_t i = 1; i < foldRuns.size(); ++i) {
        // `<=` also rejects two runs sharing a border code point. The binary search in foldCase
        // relies on this order.
        if (foldRuns[i].first <= foldRuns[i - 1].last) return false;
    }
    return true;
}
static_assert(runsAreSorted(), "fold runs must be sorted and disjoint");

}  // namespace

char32_t foldCase(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    // Leaves surrogates and higher planes alone, and keeps the signed cast below in range.
    if (c > foldRuns.back().last) return c;
    // Finds the first run starting after c, so only the run before it can contain c. For U+0130
    // that is 0x0100 to 0x012F, which ends too early, and c comes back unchanged.
    auto it =
        std::upper_bound(foldRuns.begin(), foldRuns.end(), c,
                         [](char32_t value, const FoldRun& run) { return value < run.first; });
    if (it == foldRuns.begin()) return c;
    const FoldRun& run = *(it - 1);
    if (c > run.last) return c;
    if (run.alternating && ((c - run.first) & 1) != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
}

// Strips U+0020 only, not tabs or no-break spaces. Text made of spaces becomes empty; the result
// still points into the caller's storage.
std::u16string_view trimTrailingSpaces(std::u16string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.substr(0, end);
}

int textCompare(std::u16string_view a, std::u16string_view b) {
    a = trimTrailingSpaces(a);
    b = trimTrailingSpaces(b);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = foldCase(text::nextCodePoint(a, i));
        char32_t cb = foldCase(text::nextCodePoint(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool textEquals(std::u16string_view a, std::u16string_view b) {
    // Folding keeps a code point in its plane, so equal texts have as many code units.
    a = trimTrailingSpaces(a);
    b = trimTrailingSpaces(b);
    // Valid only after trimming: "ab " and "AB" differ in size until the space is gone.
    if (a.size() != b.size()) return false;
    return textCompare(a, b) == 0;
}

}  // namespace jet
