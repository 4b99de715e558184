// The Turkish Windows code page (1254): ASCII, the Latin-1 letters, Ğ ğ İ ı Ş ş, the
// typographic quotes and dashes, one byte a character. Its five unassigned bytes stand for the
// control characters of the same number, so that every byte is a character.
#pragma once

#include <array>
#include <string_view>

namespace text {

// The characters of the code page's bytes.
const std::array<char16_t, 256>& codePage1254();

// The code page's byte for `c`, or -1 when the code page has no such character.
int codePage1254Byte(char16_t c);

// Writes `text` in the code page, a byte a character, at `out` (room for text.size() bytes);
// false when a character of it is not in the code page (what was written is then of no use).
bool writeCodePage1254(std::u16string_view text, unsigned char* out);

}  // namespace text
