// The one rule by which a typed text finds a name, in the browser's search, the editor's
// search, a list's typed-letter jump and the command-line tool alike: both texts compared in
// their search form (casefold.h: letter case ignored, i ı I İ one letter, â î û as a i u). A
// plain comparison of characters: no wildcards, no word boundaries, spaces count. The empty
// text begins and is found in every text.
#pragma once

#include <string_view>

namespace text {

// True when `text` begins with `prefix`.
bool startsWithText(std::u16string_view text, std::u16string_view prefix);
// True when `text` contains `needle`.
bool containsText(std::u16string_view text, std::u16string_view needle);

}  // namespace text
