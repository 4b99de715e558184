// The list search: which entries contain a text, letter case disregarded. Both sides are
// upper-cased by Turkish rules (turkishcase.h): "i" pairs with "İ" and "ı" with "I". The search
// is a plain substring test on the upper-cased texts: no wildcards, no word boundaries, spaces
// count as characters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace catalogue {

// The text in the form the search compares: upper-cased by Turkish rules. It is as long as
// the text, in UTF-16 units.
std::u16string foldText(std::u16string_view text);
// The same folded text appended to `out`.
void appendFolded(std::u16string_view text, std::u16string& out);

// True when `foldedEntry` contains `foldedText`. An empty entry never matches; an empty text
// matches every entry that is not empty.
bool entryMatches(std::u16string_view foldedEntry, std::u16string_view foldedText);

// A text to look for in many entries, folded once. It looks for the places where the text's
// first and last units both lie, several places at a time where the processor allows, and
// compares the rest only there.
class TextMatcher {
  public:
    explicit TextMatcher(std::u16string_view text);  // as typed, not folded
    // As entryMatches(foldedEntry, foldText(text)).
    bool matches(std::u16string_view foldedEntry) const;

  private:
    std::u16string needle_;
};

// The positions, ascending, of the entries 0 .. count-1 for which matches(i) is true. A long
// list is cut into a few parts looked at on threads of their own at the same time; `matches`
// must only read.
template <typename Matches>
std::vector<std::size_t> matchingPositions(std::size_t count, const Matches& matches) {
    const auto range = [&](std::size_t from, std::size_t to, std::vector<std::size_t>& hits) {
        for (std::size_t i = from; i < to; ++i)
            if (matches(i)) hits.push_back(i);
    };
    constexpr std::size_t kPart = 16384;  // entries below which a thread costs more than it saves
    const std::size_t parts = std::min<std::size_t>(
        {count / kPart, 8, std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::size_t> hits;
    if (parts <= 1) {
        range(0, count, hits);
        return hits;
    }
    std::vector<std::vector<std::size_t>> found(parts);
    std::vector<std::thread> threads;
    const auto bound = [&](std::size_t part) { return count * part / parts; };
    std::size_t here = 0;  // parts before it went to threads; it and those after, here
    try {
        for (here = 1; here < parts; ++here)
            threads.emplace_back(range, bound(here), bound(here + 1), std::ref(found[here]));
    } catch (const std::system_error&) {
    }
    range(bound(0), bound(1), found[0]);
    for (std::size_t part = here; part < parts; ++part)  // those no thread could be started for
        range(bound(part), bound(part + 1), found[part]);
    for (std::thread& t : threads) t.join();
    std::size_t total = 0;
    for (const auto& f : found) total += f.size();
    hits.reserve(total);
    for (const auto& f : found) hits.insert(hits.end(), f.begin(), f.end());
    return hits;
}

// The positions, ascending, of the entries (given folded) that contain `text` (not folded).
std::vector<std::size_t> matchingEntries(const std::vector<std::u16string>& foldedEntries,
                                         std::u16string_view text);

}  // namespace catalogue
