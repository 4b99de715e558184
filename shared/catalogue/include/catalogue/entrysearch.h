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

// The search forms (foldText) of many entries, kept compactly: a form whose every unit is a
// character of code page 1254 (text/codepage1254.h, which holds nearly every form of the
// catalogue's texts) one byte a unit, any other in UTF-16. Texts are freed only all at once.
class SearchTexts {
  public:
    // Where a text lies, and how it is kept.
    struct Ref {
        std::uint32_t start;
        std::uint32_t length : 31;  // in UTF-16 units
        std::uint32_t wide : 1;
    };
    // Keeps the search form of `text`, or `text` itself when it is given `folded`.
    Ref append(std::u16string_view text, bool folded);
    // Keeps the texts laid end to end in `folded` (given folded), of the `lengths`, adding
    // their places to `refs`: as append() of each, in one step when all fit the code page.
    void appendAll(std::u16string_view folded, const std::vector<std::size_t>& lengths,
                   std::vector<Ref>& refs);
    // The same for texts already in code page bytes (IssueNames::foldedBytes).
    void appendAll(const std::vector<unsigned char>& foldedBytes,
                   const std::vector<std::size_t>& lengths, std::vector<Ref>& refs);
    // A narrow text's bytes, and a wide text's units.
    const unsigned char* bytes(Ref ref) const { return narrow_.data() + ref.start; }
    std::u16string_view units(Ref ref) const { return {wide_.data() + ref.start, ref.length}; }
    void clear();

  private:
    std::vector<unsigned char> narrow_;
    std::u16string wide_;
    std::u16string folding_;  // a text being folded
};

// A text to look for in many entries, folded once. It looks for the places where the text's
// first and last units both lie, several places at a time where the processor allows, and
// compares the rest only there.
class TextMatcher {
  public:
    explicit TextMatcher(std::u16string_view text);  // as typed, not folded
    // As entryMatches(foldedEntry, foldText(text)).
    bool matches(std::u16string_view foldedEntry) const;

    // What the text does with an ending that many entries share (such as the "-issue" after
    // each program's name), worked out once for all of them.
    struct EndingFit {
        bool empty = true;    // there is no ending
        bool within = false;  // the text lies in the ending itself
        // The k (0 < k < the text's length) for which the text's units from k on begin the
        // ending: where the head ends with the text's first k units, the text runs across.
        std::vector<std::size_t> spans;
    };
    EndingFit fit(std::u16string_view foldedEnding) const;
    // As matches() on the entry that is the head kept in `texts` followed by the ending.
    bool matches(const SearchTexts& texts, SearchTexts::Ref head, const EndingFit& ending) const;
    bool matches(const SearchTexts& texts, SearchTexts::Ref head,
                 std::u16string_view foldedEnding) const {
        return matches(texts, head, fit(foldedEnding));
    }

  private:
    std::u16string needle_;
    // The text in code page bytes; none when a unit of it is not in the code page (a head kept
    // in the code page then never holds it whole).
    std::vector<unsigned char> needleBytes_;
    bool narrowNeedle_ = false;
    const std::array<char16_t, 256>* page_;  // the code page's characters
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
