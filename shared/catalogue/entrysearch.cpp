#include "catalogue/entrysearch.h"

#include <algorithm>

#include "text/casefold.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalogue {

std::u16string foldText(std::u16string_view text) {
    return text::matchKey(text);
}

void appendFolded(std::u16string_view text, std::u16string& out) {
    text::appendMatchKey(text, out);
}

bool entryMatches(std::u16string_view foldedEntry, std::u16string_view foldedText) {
    if (foldedEntry.empty()) return false;
    return foldedEntry.find(foldedText) != std::u16string_view::npos;
}

TextMatcher::TextMatcher(std::u16string_view text) : needle_(foldText(text)) {}

TextMatcher::TextMatcher(std::u16string_view text, const CodePage& page) : TextMatcher(text) {
    for (std::size_t b = 0; b < page.size(); ++b)
        foldedPage_[b] = char16_t(text::matchFold(page[b]));  // the code page's stay in the plane
    if (needle_.empty()) return;
    const auto bytesFoldingTo = [&](char16_t unit, std::array<unsigned char, kBytes>& bytes,
                                    std::size_t& count) {
        count = 0;
        for (std::size_t b = 0; b < foldedPage_.size(); ++b) {
            if (foldedPage_[b] != unit) continue;
            if (count < kBytes) bytes[count] = static_cast<unsigned char>(b);
            ++count;
        }
        count = std::min(count, kBytes + 1);
        for (std::size_t i = count; i < kBytes && count > 0; ++i) bytes[i] = bytes[0];
    };
    bytesFoldingTo(needle_.front(), firstBytes_, firstCount_);
    bytesFoldingTo(needle_.back(), lastBytes_, lastCount_);
}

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

bool TextMatcher::foldedUnitAt(const unsigned char* bytes, std::size_t length,
                               std::u16string_view foldedEnding, std::size_t at,
                               std::size_t k) const {
    const std::size_t place = at + k;
    const char16_t unit = place < length ? foldedPage_[bytes[place]] : foldedEnding[place - length];
    return unit == needle_[k];
}

bool TextMatcher::matches(const unsigned char* bytes, std::size_t length,
                          std::u16string_view foldedEnding) const {
    const std::size_t n = needle_.size();
    const std::size_t total = length + foldedEnding.size();
    if (total == 0) return false;
    if (n == 0) return true;
    if (n > total) return false;
    // Wholly in the bytes: where a byte that folds to the first unit lies, and one that folds to
    // the last n - 1 further on.
    const auto middleAt = [&](std::size_t at) {
        for (std::size_t k = 1; k + 1 < n; ++k)
            if (foldedPage_[bytes[at + k]] != needle_[k]) return false;
        return true;
    };
    if (length >= n && firstCount_ > 0 && lastCount_ > 0) {
        const std::size_t starts = length - n + 1;
        std::size_t at = 0;
#if defined(__SSE2__)
        if (firstCount_ <= kBytes && lastCount_ <= kBytes) {
            __m128i first[kBytes], last[kBytes];
            for (std::size_t i = 0; i < kBytes; ++i) {
                first[i] = _mm_set1_epi8(static_cast<char>(firstBytes_[i]));
                last[i] = _mm_set1_epi8(static_cast<char>(lastBytes_[i]));
            }
            const auto any = [](__m128i v, const __m128i* of) {  // the bytes repeat to fill
                __m128i hit = _mm_cmpeq_epi8(v, of[0]);
                for (std::size_t i = 1; i < kBytes; ++i)
                    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, of[i]));
                return hit;
            };
            // Sixteen places at a time; the last sixteen end at the last place, over places
            // already looked at if need be.
            while (at + 16 <= starts) {
                const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
                const __m128i tails =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + n - 1));
                unsigned candidates = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_and_si128(any(heads, first), any(tails, last))));
                while (candidates != 0) {
                    const unsigned bit = static_cast<unsigned>(__builtin_ctz(candidates));
                    if (middleAt(at + bit)) return true;
                    candidates &= candidates - 1;
                }
                at = at + 16 == starts ? starts : std::min(at + 16, starts - 16);
            }
        }
#endif
        for (; at < starts; ++at)
            if (foldedPage_[bytes[at]] == needle_[0] &&
                foldedPage_[bytes[at + n - 1]] == needle_[n - 1] && middleAt(at))
                return true;
    }
    // Begun in the bytes and ended in the ending.
    for (std::size_t at = length >= n ? length - n + 1 : 0; at < length && at + n <= total; ++at) {
        std::size_t k = 0;
        while (k < n && foldedUnitAt(bytes, length, foldedEnding, at, k)) ++k;
        if (k == n) return true;
    }
    // Wholly in the ending.
    return matches(foldedEnding);
}

}  // namespace catalogue
