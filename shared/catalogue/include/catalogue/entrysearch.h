// The list search: which entries contain a text, letter case disregarded. Both sides are
// upper-cased by Turkish rules (turkishcase.h): "i" pairs with "İ" and "ı" with "I". The search
// is a plain substring test on the upper-cased texts: no wildcards, no word boundaries, spaces
// count as characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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

// The positions, ascending, of the entries (given folded) that contain `text` (not folded).
std::vector<std::size_t> matchingEntries(const std::vector<std::u16string>& foldedEntries,
                                         std::u16string_view text);

}  // namespace catalogue
