#include "catalogue/entrysearch.h"

#include <algorithm>

#include "catalogue/turkishcase.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalogue {

std::u16string foldText(std::u16string_view text) {
    return turkishUpperText(text);
}

void appendFolded(std::u16string_view text, std::u16string& out) {
    appendTurkishUpper(text, out);
}

bool entryMatches(std::u16string_view foldedEntry, std::u16string_view foldedText) {
    if (foldedEntry.empty()) return false;
    return foldedEntry.find(foldedText) != std::u16string_view::npos;
}

TextMatcher::TextMatcher(std::u16string_view text) : needle_(foldText(text)) {}

bool TextMatcher::matches(std::u16string_view foldedEntry) const {
    const std::size_t n = needle_.size();
    if (foldedEntry.empty()) return false;
    if (n == 0) return true;
    if (n > foldedEntry.size()) return false;
    const char16_t* entry = foldedEntry.data();
    const char16_t* needle = needle_.data();
    const std::size_t starts = foldedEntry.size() - n + 1;  // the places the text can begin
    // The text at `at`, its first and last units already known to be in place.
    const auto middleAt = [&](std::size_t at) {
        return n <= 2 || std::equal(needle + 1, needle + n - 1, entry + at + 1);
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    // Eight places at a time: the units there and n - 1 further on, against the first and last.
    const __m128i first = _mm_set1_epi16(static_cast<short>(needle[0]));
    const __m128i last = _mm_set1_epi16(static_cast<short>(needle[n - 1]));
    for (; at + 8 <= starts; at += 8) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + at + n - 1));
        unsigned candidates = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(heads, first), _mm_cmpeq_epi16(tails, last))));
        while (candidates != 0) {  // two mask bits per unit
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(candidates));
            if (middleAt(at + bit / 2)) return true;
            candidates &= ~(3u << bit);
        }
    }
#endif
    for (; at < starts; ++at)
        if (entry[at] == needle[0] && entry[at + n - 1] == needle[n - 1] && middleAt(at))
            return true;
    return false;
}

std::vector<std::size_t> matchingEntries(const std::vector<std::u16string>& foldedEntries,
                                         std::u16string_view text) {
    const TextMatcher matcher(text);
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < foldedEntries.size(); ++i)
        if (matcher.matches(foldedEntries[i])) hits.push_back(i);
    return hits;
}

}  // namespace catalogue
