/*
 * Folds both texts with matchKey and compares the results unit by unit, which works because
 * folding never changes a text's length.
 */
#include "text/match.h"

#include <algorithm>
#include <string>

#include "text/casefold.h"

namespace text {

bool startsWithText(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) return false;  // folding keeps lengths
    // The cut may split a surrogate pair; its lone half folds to itself.
    const std::u16string a = matchKey(text.substr(0, prefix.size()));
    return a == matchKey(prefix);
}

bool containsText(std::u16string_view text, std::u16string_view needle) {
    if (needle.size() > text.size()) return false;
    const std::u16string haystack = matchKey(text);
    return haystack.find(matchKey(needle)) != std::u16string::npos;
}

}  // namespace text
