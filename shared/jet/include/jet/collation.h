// Text comparison as Jet's queries do it under the General sort order: letters compare
// without regard to case, and `=` ignores trailing spaces. Texts are UTF-16 code units;
// surrogate pairs are compared as the code points they encode, a lone surrogate as itself.
#pragma once

#include <cstddef>
#include <string_view>

namespace jet {

// The case folding of the General sort order: a capital letter of Basic Latin, Latin-1,
// Latin Extended-A/B, Greek or Cyrillic becomes its small letter; every other code point
// is returned unchanged. General is not Turkish-aware: 'I' folds to 'i', while dotted
// capital I (U+0130) and dotless small i (U+0131) are letters of their own.
char32_t foldCase(char32_t c);

// Jet's `=` on text: equal after folding case, ignoring trailing spaces (U+0020) on both
// sides. Accents matter: "e" and "é" differ.
bool textEquals(std::u16string_view a, std::u16string_view b);

// A total order consistent with textEquals (0 exactly when textEquals is true): folded
// code points compared one by one, trailing spaces ignored, a proper prefix first. This is
// not the General collation's order (which sorts digits before letters and so on); use it
// where only a stable case-insensitive order is needed. Returns <0, 0 or >0.
int textCompare(std::u16string_view a, std::u16string_view b);

// text without its trailing U+0020 spaces.
std::u16string_view trimTrailingSpaces(std::u16string_view text);

}  // namespace jet
