// The order in which the programs show issue names: the Turkish alphabet, letter case
// disregarded (a b c ç d e f g ğ h ı i j k l m n o ö p q r s ş t u ü v w x y z, with "I" the
// capital of "ı" and "İ" that of "i"). Spaces, punctuation and symbols come before numbers,
// numbers before letters, and a run of digits compares as the number it is ("Sayı 9" before
// "Sayı 10"; leading zeros count only as a plain comparison does, below). An accent on a
// letter that is no letter of its own ("â", "é") counts only between texts otherwise equal;
// texts equal but for case keep the order of a plain comparison of their UTF-16 units, so the
// order is total. This is the order of the browser's sorted issue box, in plain C++.
#pragma once

#include <string_view>

namespace text {

// True when issue name a sorts before b.
bool issueNameLess(std::u16string_view a, std::u16string_view b);

}  // namespace text
