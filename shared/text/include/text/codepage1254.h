// The Turkish Windows code page (1254): ASCII, the Latin-1 letters, Ğ ğ İ ı Ş ş, the
// typographic quotes and dashes, one byte a character. Its five unassigned bytes stand for the
// control characters of the same number, so that every byte is a character.
#pragma once

#include <array>
#include <cstdint>

namespace text {

// The characters of the code page's bytes.
const std::array<char16_t, 256>& codePage1254();

// The code page's byte for `c`, or -1 when the code page has no such character.
int codePage1254Byte(char16_t c);

// The same for the characters below kCodePage1254Latin (ASCII, Latin-1 and Latin Extended-A,
// where the code page's letters lie) as one table, for a look at every character of a text.
inline constexpr char16_t kCodePage1254Latin = 0x180;
const std::array<std::int16_t, kCodePage1254Latin>& codePage1254LatinBytes();

}  // namespace text
