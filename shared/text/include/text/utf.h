// Code points in UTF-16 and UTF-8 texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Reads the code point that starts at text[pos] and advances pos past it (one or two code
// units); a lone surrogate is read as itself.
char32_t nextCodePoint(std::u16string_view text, std::size_t& pos);

// UTF-8 to UTF-16; a byte that begins no well-formed sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);

}  // namespace text
