#include "text/issueorder.h"

#include <array>
#include <cstdint>
#include <vector>

#include "text/casefold.h"
#include "text/utf.h"

namespace text {

namespace {

// Everything before the numbers and letters, in order.
constexpr std::u16string_view kBeforeLetters =
    u" _-\u2013\u2014,;:!?.\u2026\u00B7'\"\u00AB\u00BB()[]{}\u00A7@*/"
    u"\\&#%`^\u00B0+\u00F7\u00D7<=>|~$\u00A3\u20AC";
constexpr std::u16string_view kLetters =
    u"abc\u00E7defg\u011Fh\u0131ijklmno\u00F6pqrs\u015Ftu\u00FCvwxyz";

// A run of digits weighs first by its number of digits (leading zeros left out), then digit
// by digit, so that it compares as the number it is.
constexpr std::uint32_t kNumberBase = 1000;
constexpr std::uint32_t kLetterBase = 1u << 24;
constexpr std::uint32_t kUnknownBase = 1u << 25;  // after every letter, by code point

std::uint32_t letterWeight(char16_t letter) {
    const std::size_t at = kLetters.find(letter);
    return kLetterBase + 4 * std::uint32_t(at);
}

// Accents, in the order in which they count.
enum Accent : std::uint32_t {
    None = 0,
    Acute,
    Grave,
    Circumflex,
    Ring,
    Diaeresis,
    Tilde,
    Stroke,
    Ligature
};

struct Weight {
    std::uint32_t primary;
    std::uint32_t secondary;
};

// The small letter and accent of an accented Latin-1 letter that is no letter of its own.
bool decompose(char32_t c, char16_t& base, Accent& accent) {
    struct Row {
        char32_t c;
        char16_t base;
        Accent accent;
    };
    static constexpr Row rows[] = {
        {U'\u00E0', u'a', Grave},
        {U'\u00E1', u'a', Acute},
        {U'\u00E2', u'a', Circumflex},
        {U'\u00E3', u'a', Tilde},
        {U'\u00E4', u'a', Diaeresis},
        {U'\u00E5', u'a', Ring},
        {U'\u00E8', u'e', Grave},
        {U'\u00E9', u'e', Acute},
        {U'\u00EA', u'e', Circumflex},
        {U'\u00EB', u'e', Diaeresis},
        {U'\u00EC', u'i', Grave},
        {U'\u00ED', u'i', Acute},
        {U'\u00EE', u'i', Circumflex},
        {U'\u00EF', u'i', Diaeresis},
        {U'\u00F1', u'n', Tilde},
        {U'\u00F2', u'o', Grave},
        {U'\u00F3', u'o', Acute},
        {U'\u00F4', u'o', Circumflex},
        {U'\u00F5', u'o', Tilde},
        {U'\u00F9', u'u', Grave},
        {U'\u00FA', u'u', Acute},
        {U'\u00FB', u'u', Circumflex},
        {U'\u00FD', u'y', Acute},
        {U'\u00FF', u'y', Diaeresis},
        // The capital I with an accent is the dotless letter's capital.
        {U'\u00CC', u'\u0131', Grave},
        {U'\u00CD', u'\u0131', Acute},
        {U'\u00CE', u'\u0131', Circumflex},
        {U'\u00CF', u'\u0131', Diaeresis},
    };
    for (const Row& r : rows) {
        if (r.c == c) {
            base = r.base;
            accent = r.accent;
            return true;
        }
    }
    return false;
}

// The small letters of the capitals below U+0250 (where every letter the order names lies),
// by inverting the upper-casing; 0 where a code point is no such capital.
using SmallTable = std::array<char16_t, 0x250>;
const SmallTable& smallLetters() {
    static const SmallTable table = [] {
        SmallTable t{};
        for (char32_t c = 0; c < t.size(); ++c) {
            const char32_t upper = turkishUpper(c);
            if (upper != c && upper < t.size() && t[upper] == 0) t[upper] = char16_t(c);
        }
        return t;
    }();
    return table;
}

// The small letter of a capital, Turkish-wise.
char32_t toSmall(char32_t c) {
    if (c == U'I') return U'\u0131';
    if (c == U'\u0130') return U'i';
    if (c == U'\u00CC' || c == U'\u00CD' || c == U'\u00CE' || c == U'\u00CF')
        return c;  // see decompose
    if (c < 0x250) {
        const char16_t small = smallLetters()[c];
        return small != 0 ? small : c;
    }
    return turkishUpper(c);  // beyond the letters named: one case stands for both
}

void appendWeights(char32_t c, std::vector<Weight>& out) {
    c = toSmall(c);
    char16_t base = 0;
    Accent accent = None;
    if (c <= 0xFFFF) {
        const std::size_t at = kBeforeLetters.find(char16_t(c));
        if (at != std::u16string_view::npos) return out.push_back({1 + std::uint32_t(at), None});
        if (kLetters.find(char16_t(c)) != std::u16string_view::npos)
            return out.push_back({letterWeight(char16_t(c)), None});
    }
    if (decompose(c, base, accent)) return out.push_back({letterWeight(base), accent});
    // Letters that count as two ("ß" as "ss") or as a letter with a stroke.
    const auto two = [&](char16_t first, char16_t second) {
        out.push_back({letterWeight(first), Ligature});
        out.push_back({letterWeight(second), Ligature});
    };
    switch (c) {
        case U'\u00E6':
            return two(u'a', u'e');
        case U'\u0153':
            return two(u'o', u'e');
        case U'\u00DF':
            return two(u's', u's');
        case U'\u00F8':
            return out.push_back({letterWeight(u'o'), Stroke});
        default:
            return out.push_back({kUnknownBase + std::uint32_t(c), None});
    }
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::vector<Weight> weights(std::u16string_view text) {
    std::vector<Weight> out;
    out.reserve(text.size() + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (isDigit(text[pos])) {
            while (pos + 1 < text.size() && text[pos] == u'0' && isDigit(text[pos + 1])) ++pos;
            std::size_t end = pos;
            while (end < text.size() && isDigit(text[end])) ++end;
            const std::size_t digits =
                std::min<std::size_t>(end - pos, kLetterBase - kNumberBase - 1);
            out.push_back({kNumberBase + std::uint32_t(digits), None});
            for (; pos < end; ++pos) out.push_back({std::uint32_t(text[pos] - u'0'), None});
            continue;
        }
        appendWeights(nextCodePoint(text, pos), out);
    }
    return out;
}

}  // namespace

bool issueNameLess(std::u16string_view a, std::u16string_view b) {
    const std::vector<Weight> wa = weights(a);
    const std::vector<Weight> wb = weights(b);
    const std::size_t n = std::min(wa.size(), wb.size());
    for (std::size_t i = 0; i < n; ++i)
        if (wa[i].primary != wb[i].primary) return wa[i].primary < wb[i].primary;
    if (wa.size() != wb.size()) return wa.size() < wb.size();
    for (std::size_t i = 0; i < n; ++i)
        if (wa[i].secondary != wb[i].secondary) return wa[i].secondary < wb[i].secondary;
    return a < b;
}

}  // namespace text
