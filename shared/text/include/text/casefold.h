// Upper-casing by Turkish rules, as the platform the catalogue was made for upper-cases:
// "i" becomes dotted capital "İ" (U+0130) and dotless "ı" (U+0131) becomes "I"; every other
// letter takes its Unicode upper-case (the simple one-to-one mapping), and every other code
// point stays as it is.
//
// The search form of a text (matchFold) goes one step further, so that a name is found however
// it was typed, Turkish-wise or English-wise: after upper-casing, the four letters i, ı, I and
// İ are one letter (I), and â, î, û count as a, i, u. Ç, Ğ, Ö, Ş and Ü stay letters of their
// own, and every other accent counts. Texts keep their length in UTF-16 units in both forms.
#pragma once

#include <string>
#include <string_view>

namespace text {

char32_t turkishUpper(char32_t c);

// The search form of one code point.
char32_t matchFold(char32_t c);
// The search form of a text, code point by code point.
std::u16string matchKey(std::u16string_view text);
// The same, appended to `out`.
void appendMatchKey(std::u16string_view text, std::u16string& out);
// The same, written to `out` (room for text.size() units; it may be the text itself); returns
// the end.
char16_t* writeMatchKey(std::u16string_view text, char16_t* out);

}  // namespace text
