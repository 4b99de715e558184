/*
 * Packs text into one byte per character of code page 1254, and expands stored text, narrow or
 * wide, back to UTF-16.
 */
#include "ui/textpool.h"

#include "text/codepage1254.h"

namespace ui {

char16_t* TextPool::Stored::decode(char16_t* out) const {
    if (wide) {
        std::memcpy(out, data, length * sizeof(char16_t));
        return out + length;
    }
    const std::array<char16_t, 256>& page = text::codePage1254();
    for (std::size_t i = 0; i < length; ++i) out[i] = page[data[i]];
    return out + length;
}

bool TextPool::writeNarrow(std::u16string_view text, unsigned char*& to) {
    if (!text::writeCodePage1254(text, to)) return false;
    // Each UTF-16 unit took one byte.
    to += text.size();
    return true;
}

}  // namespace ui
