/*
 * Keeps folded entry texts in two pools and finds a search text in them. SearchTexts stores a text
 * as code page 1254 bytes where all of its units are in that page and as UTF-16 units otherwise,
 * and hands out a Ref saying where it lies. TextMatcher folds the search text once, then tests
 * entries given either whole or as a stored head plus an ending whose part of the work fit() has
 * done beforehand. Both sides have to be folded the same way, since the comparisons are exact.
 */
#include "catalogue/entrysearch.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "text/casefold.h"
#include "text/codepage1254.h"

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

// An empty entry matches nothing, not even an empty text, while an empty text is found in any
// other entry. TextMatcher::matches keeps the same rule.
bool entryMatches(std::u16string_view foldedEntry, std::u16string_view foldedText) {
    if (foldedEntry.empty()) return false;
    return foldedEntry.find(foldedText) != std::u16string_view::npos;
}

namespace {

// The most units a reference can reach.
constexpr std::size_t kMostUnits = std::numeric_limits<std::uint32_t>::max() >> 1;

}  // namespace

SearchTexts::Ref SearchTexts::append(std::u16string_view text, bool folded) {
    std::u16string_view form = text;
    if (!folded) {
        // The key is written in place and has one unit for each unit of the text, so the buffer is
        // sized before the call.
        folding_.resize(text.size());
        text::writeMatchKey(text, folding_.data());
        form = folding_;
    }
    // Both pools are checked before either changes, because it is not yet known which one will
    // take the text. Testing form.size() first also keeps the sums from wrapping.
    if (form.size() > kMostUnits || narrow_.size() + form.size() > kMostUnits ||
        wide_.size() + form.size() > kMostUnits)
        throw std::length_error("the entries' search texts are too long");
    const std::size_t at = narrow_.size();
    narrow_.resize(at + form.size());
    if (text::writeCodePage1254(form, narrow_.data() + at))
        return Ref{std::uint32_t(at), std::uint32_t(form.size()), 0};
    // A unit outside the code page makes the conversion fail, so the room taken for it is given
    // back and the text goes to the wide pool whole.
    narrow_.resize(at);
    const Ref ref{std::uint32_t(wide_.size()), std::uint32_t(form.size()), 1};
    wide_ += form;
    return ref;
}

// The lengths have to add up to folded.size(), as each text begins where the one before it ends.
// With 10 bytes already stored, lengths 3 and 5 give references starting at 10 and 13.
void SearchTexts::appendAll(std::u16string_view folded, const std::vector<std::size_t>& lengths,
                            std::vector<Ref>& refs) {
    const std::size_t at = narrow_.size();
    if (folded.size() <= kMostUnits && at + folded.size() <= kMostUnits) {
        narrow_.resize(at + folded.size());
        if (text::writeCodePage1254(folded, narrow_.data() + at)) {
            std::size_t start = at;
            for (std::size_t length : lengths) {
                refs.push_back(Ref{std::uint32_t(start), std::uint32_t(length), 0});
                start += length;
            }
            return;
        }
        narrow_.resize(at);
    }
    // One unit outside the code page fails the joint conversion. Going text by text then sends
    // only the texts that need it to the wide pool.
    std::size_t from = 0;
    for (std::size_t length : lengths) {
        refs.push_back(append(folded.substr(from, length), true));
        from += length;
    }
}

// The bytes are taken as they are, so they must already be folded and in code page 1254, and the
// lengths must add up to their count.
void SearchTexts::appendAll(const std::vector<unsigned char>& foldedBytes,
                            const std::vector<std::size_t>& lengths, std::vector<Ref>& refs) {
    const std::size_t at = narrow_.size();
    if (at + foldedBytes.size() > kMostUnits)
        throw std::length_error("the entries' search texts are too long");
    narrow_.insert(narrow_.end(), foldedBytes.begin(), foldedBytes.end());
    std::size_t start = at;
    for (std::size_t length : lengths) {
        refs.push_back(Ref{std::uint32_t(start), std::uint32_t(length), 0});
        start += length;
    }
}

// References handed out earlier are positions in these pools and must not be used after this.
void SearchTexts::clear() {
    narrow_ = {};
    wide_ = {};
    folding_ = {};
}

TextMatcher::TextMatcher(std::u16string_view text)
    : needle_(foldText(text)), page_(&text::codePage1254()) {
    needleBytes_.resize(needle_.size());
    // False when the search text has a unit outside the code page. No narrow head can then contain
    // it whole, though it may still begin in one and run on into the ending.
    narrowNeedle_ = text::writeCodePage1254(needle_, needleBytes_.data());
}

namespace {

// Whether the n units at `needle` (0 < n <= length) lie in the `length` units at `entry`: the
// places where the first and last units both lie are found several at a time where the
// processor allows, and the rest is compared only there.
template <typename Unit>
bool liesIn(const Unit* entry, std::size_t length, const Unit* needle, std::size_t n) {
    // With n greater than length this unsigned subtraction would wrap, so callers compare the
    // sizes first.
    const std::size_t starts = length - n + 1;  // the places the text can begin
    // The text at `at`, its first and last units already known to be in place.
    const auto middleAt = [&](std::size_t at) {
        // With one or two units nothing lies between first and last, and for n = 1 the range would
        // end before it begins.
        return n <= 2 || std::equal(needle + 1, needle + n - 1, entry + at + 1);
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen bytes of places at a time: the units there and n - 1 further on, against the
    // first and last; the mask has a bit for each byte.
    constexpr std::size_t kWidth = sizeof(Unit);
    const auto splat = [](Unit u) {
        if constexpr (kWidth == 1)
            return _mm_set1_epi8(static_cast<char>(u));
        else
            return _mm_set1_epi16(static_cast<short>(u));
    };
    const auto equal = [](__m128i a, __m128i b) {
        if constexpr (kWidth == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    };
    const __m128i first = splat(needle[0]);
    const __m128i last = splat(needle[n - 1]);
    // The bound keeps the second load inside the entry. For 20 bytes and n = 3 there are 18
    // places: one round covers 0 to 15, its tails reading bytes 2 to 17, and the plain loop below
    // takes 16 and 17.
    for (; at + 16 / kWidth <= starts; at += 16 / kWidth) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + at + n - 1));
        unsigned candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(equal(heads, first), equal(tails, last))));
        while (candidates != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(candidates));
            if (middleAt(at + bit / kWidth)) return true;
            // Clears all the bits of one place. With two-byte units a hit at place 3 sets bits 6
            // and 7; bit 6 gives 6 / 2 = 3, and both are cleared together.
            candidates &= ~(((1u << kWidth) - 1) << bit);
        }
    }
#endif
    for (; at < starts; ++at)
        if (entry[at] == needle[0] && entry[at + n - 1] == needle[n - 1] && middleAt(at))
            return true;
    return false;
}

}  // namespace

bool TextMatcher::matches(std::u16string_view foldedEntry) const {
    const std::size_t n = needle_.size();
    if (foldedEntry.empty()) return false;
    if (n == 0) return true;
    if (n > foldedEntry.size()) return false;
    return liesIn(foldedEntry.data(), foldedEntry.size(), needle_.data(), n);
}

// Works out once what an ending contributes, for use with many heads. A span k means that the
// search text's units from k on begin the ending, so a head closing with its first k units
// completes a match. For "ABC" and the ending "CX" the only span is 2: the head must end in "AB".
TextMatcher::EndingFit TextMatcher::fit(std::u16string_view foldedEnding) const {
    EndingFit fit;
    fit.empty = foldedEnding.empty();
    fit.within = !fit.empty && (needle_.empty() ||
                                (needle_.size() <= foldedEnding.size() && matches(foldedEnding)));
    for (std::size_t k = 1; k < needle_.size(); ++k) {
        const std::u16string_view rest = std::u16string_view(needle_).substr(k);
        if (rest.size() <= foldedEnding.size() && foldedEnding.substr(0, rest.size()) == rest)
            fit.spans.push_back(k);
    }
    return fit;
}

bool TextMatcher::matches(const SearchTexts& texts, SearchTexts::Ref head,
                          const EndingFit& ending) const {
    const std::size_t n = needle_.size();
    const std::size_t length = head.length;
    if (ending.within) return true;
    // An empty text with a non-empty ending has already returned through `within`, so here the
    // ending is empty and the head alone decides whether the entry is empty.
    if (n == 0) return length > 0;
    if (head.wide) {
        const std::u16string_view units = texts.units(head);
        if (n <= length && liesIn(units.data(), length, needle_.data(), n)) return true;
        for (std::size_t k : ending.spans)
            if (k <= length &&
                units.substr(length - k) == std::u16string_view(needle_).substr(0, k))
                return true;
        return false;
    }
    const unsigned char* bytes = texts.bytes(head);
    if (narrowNeedle_ && n <= length && liesIn(bytes, length, needleBytes_.data(), n)) return true;
    // The tail is decoded through the page table instead of being compared with needleBytes_,
    // because the search text may have a unit outside the code page in the part that lies in the
    // ending.
    for (std::size_t k : ending.spans) {
        if (k > length) continue;
        const unsigned char* tail = bytes + (length - k);
        std::size_t i = 0;
        while (i < k && (*page_)[tail[i]] == needle_[i]) ++i;
        if (i == k) return true;
    }
    return false;
}

}  // namespace catalogue
