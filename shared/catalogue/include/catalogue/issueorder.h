// The order in which the programs show issue names: the Turkish alphabet, letter case
// disregarded (a b c ç d e f g ğ h ı i j k l m n o ö p q r s ş t u ü v w x y z, with "I" the
// capital of "ı" and "İ" that of "i"). Spaces, punctuation and symbols come before digits,
// digits before letters, and digits compare one by one ("10" before "9"). An accent on a
// letter that is no letter of its own ("â", "é") counts only between texts otherwise equal;
// texts equal but for case keep the order of a plain comparison of their UTF-16 units, so the
// order is total. This is the order of the browser's sorted issue box, in plain C++.
#pragma once

#include <string_view>

namespace catalogue {

// True when issue name a sorts before b.
bool issueNameLess(std::u16string_view a, std::u16string_view b);

}  // namespace catalogue
