// The list search: which entries contain a text, by the programs' one search rule
// (text/match.h): letter case ignored, i ı I İ one letter, â î û as a i u. Both sides are
// compared in their search form (text/casefold.h, matchKey); the search is a plain substring
// test on those: no wildcards, no word boundaries, spaces count as characters.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace catalogue {

// The text in the form the search compares (text::matchKey). It is as long as the text, in
// UTF-16 units.
std::u16string foldText(std::u16string_view text);
// The same folded text appended to `out`.
void appendFolded(std::u16string_view text, std::u16string& out);

// True when `foldedEntry` contains `foldedText`. An empty entry never matches; an empty text
// matches every entry that is not empty.
bool entryMatches(std::u16string_view foldedEntry, std::u16string_view foldedText);

// A text to look for in many entries, folded once. It looks for the places where the text's
// first and last units both lie, several places at a time where the processor allows, and
// compares the rest only there.
//
// An entry may also be given as kept in an 8-bit code page: its bytes are not folded into a copy
// but looked at as they are, each place's byte against the few bytes whose characters fold to
// the text's first and last units.
class TextMatcher {
  public:
    // The characters of an 8-bit code page, by byte.
    using CodePage = std::array<char16_t, 256>;

    explicit TextMatcher(std::u16string_view text);  // as typed, not folded
    // For entries also in the code page `page`, which must outlive the matcher.
    TextMatcher(std::u16string_view text, const CodePage& page);
    // As entryMatches(foldedEntry, foldText(text)).
    bool matches(std::u16string_view foldedEntry) const;
    // As matches() on the entry that is the `length` code-page bytes at `bytes` followed by
    // `foldedEnding` (given folded); only on a matcher made with the code page.
    bool matches(const unsigned char* bytes, std::size_t length,
                 std::u16string_view foldedEnding) const;

  private:
    bool foldedUnitAt(const unsigned char* bytes, std::size_t length,
                      std::u16string_view foldedEnding, std::size_t at, std::size_t k) const;
    std::u16string needle_;
    CodePage foldedPage_{};  // each byte's character folded
    // The bytes whose characters fold to the text's first and last units: at most kBytes each,
    // repeated to fill; none when no byte does (count 0), or more than kBytes (count kBytes+1).
    static constexpr std::size_t kBytes = 4;
    std::array<unsigned char, kBytes> firstBytes_{}, lastBytes_{};
    std::size_t firstCount_ = 0, lastCount_ = 0;
};

// Marks the entries 0 .. count-1 that match, one bit each: bit i % 64 of word i / 64. The
// entries are looked at by markRange(from, to, marks), which sets the bits of the matching
// entries from .. to-1 in `marks`; a long list is cut into a few parts looked at on threads of
// their own at the same time, each part a whole number of words, so that markRange must only
// read what it looks at.
template <typename MarkRange>
std::vector<std::uint64_t> markMatching(std::size_t count, const MarkRange& markRange) {
    std::vector<std::uint64_t> marks((count + 63) / 64);
    const auto range = [&](std::size_t fromWord, std::size_t toWord) {
        if (fromWord < toWord) markRange(fromWord * 64, std::min(count, toWord * 64), marks.data());
    };
    constexpr std::size_t kPart = 16384;  // entries below which a thread costs more than it saves
    const std::size_t parts = std::min<std::size_t>(
        {count / kPart, 8, std::max(1u, std::thread::hardware_concurrency())});
    if (parts <= 1) {
        range(0, marks.size());
        return marks;
    }
    std::vector<std::thread> threads;
    const auto bound = [&](std::size_t part) { return marks.size() * part / parts; };
    std::size_t here = 0;  // parts before it went to threads; it and those after, here
    try {
        for (here = 1; here < parts; ++here)
            threads.emplace_back(range, bound(here), bound(here + 1));
    } catch (const std::system_error&) {
    }
    range(bound(0), bound(1));
    for (std::size_t part = here; part < parts; ++part)  // those no thread could be started for
        range(bound(part), bound(part + 1));
    for (std::thread& t : threads) t.join();
    return marks;
}

// How many entries the marks (markMatching) mark.
inline std::size_t markedCount(const std::vector<std::uint64_t>& marks) {
    std::size_t n = 0;
    for (std::uint64_t word : marks) n += std::size_t(std::popcount(word));
    return n;
}

// The positions, ascending, that the marks (markMatching) mark.
inline std::vector<std::size_t> markedPositions(const std::vector<std::uint64_t>& marks) {
    std::vector<std::size_t> hits;
    hits.reserve(markedCount(marks));
    for (std::size_t w = 0; w < marks.size(); ++w)
        for (std::uint64_t word = marks[w]; word != 0; word &= word - 1)
            hits.push_back(w * 64 + std::size_t(std::countr_zero(word)));
    return hits;
}

}  // namespace catalogue
