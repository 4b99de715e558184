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

// Strict UTF-8, for input that must be taken as it stands (nothing replaced): what is wrong
// where a text breaks UTF-8's rules.
enum class Utf8Fault {
    None,
    BadByte,    // a byte that starts no character, or a character's byte that does not follow
    CutShort,   // a character whose bytes end with the text
    Overlong,   // a longer form than the character needs
    Surrogate,  // a UTF-16 surrogate written as a character of its own
    PastMax,    // a code point past U+10FFFF
};
// Reads the character that starts at text[pos] into `c` and advances pos past it; on a fault
// returns it, with `at` the byte it concerns (the bad byte itself, else the character's first
// byte), and leaves pos as it was.
Utf8Fault readStrictUtf8(std::string_view text, std::size_t& pos, char32_t& c, std::size_t& at);

}  // namespace text
