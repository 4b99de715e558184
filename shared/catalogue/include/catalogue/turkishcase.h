// Upper-casing by Turkish rules, as the platform the catalogue was made for upper-cases:
// "i" becomes dotted capital "İ" (U+0130) and dotless "ı" (U+0131) becomes "I"; every other
// letter takes its Unicode upper-case (the simple one-to-one mapping), and every other code
// point stays as it is. The browser's search compares texts in this form on both sides, so
// "ış" finds "IŞIK" and "istanbul" finds "İstanbul".
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

char32_t turkishUpper(char32_t c);
// The text upper-cased code point by code point. Its length in UTF-16 units is the text's.
std::u16string turkishUpperText(std::u16string_view text);
// The same, appended to `out`.
void appendTurkishUpper(std::u16string_view text, std::u16string& out);
// The same, written to `out` (room for text.size() units; it may be the text itself); returns
// the end.
char16_t* writeTurkishUpper(std::u16string_view text, char16_t* out);

}  // namespace catalogue
