// Code points in UTF-16 and UTF-8 texts, and the one conversion between the two.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Reads the code point that starts at text[pos] and advances pos past it (one or two code
// units); a lone surrogate is read as itself.
char32_t nextCodePoint(std::u16string_view text, std::size_t& pos);
// Appends code point `c` to `out` in UTF-16 (one or two code units).
void appendCodePoint(char32_t c, std::u16string& out);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);
// UTF-8 to UTF-16; each maximal subsequence of bytes that begins no well-formed sequence
// becomes one U+FFFD, as browsers and Node decode (so an overlong form, a surrogate or a
// code point beyond U+10FFFF gives one U+FFFD a byte).
std::u16string utf8ToUtf16(std::string_view utf8);

}  // namespace text
