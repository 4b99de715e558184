// Code page 1254 both ways: every byte is a character and comes back as itself, the Turkish
// letters lie where the code page puts them, and a character it lacks has no byte.
#include "text/codepage1254.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage1254, EveryByteIsACharacterThatComesBack) {
    const auto& page = text::codePage1254();
    for (int b = 0; b < 256; ++b) EXPECT_EQ(text::codePage1254Byte(page[std::size_t(b)]), b) << b;
    const auto& latin = text::codePage1254LatinBytes();
    for (char16_t c = 0; c < text::kCodePage1254Latin; ++c)
        EXPECT_EQ(latin[c], text::codePage1254Byte(c)) << int(c);
}

TEST(CodePage1254, HoldsTheTurkishLettersAndNoOthers) {
    const struct {
        char16_t c;
        int byte;
    } cases[] = {
        {u'A', 0x41}, {u'Ç', 0xC7}, {u'Ğ', 0xD0}, {u'İ', 0xDD},    {u'Ş', 0xDE},
        {u'ğ', 0xF0}, {u'ı', 0xFD}, {u'ş', 0xFE}, {u'€', 0x80},    {u'“', 0x93},
        {u'—', 0x97}, {u'™', 0x99}, {u'Ÿ', 0x9F}, {u'\x81', 0x81}, {u'Ð', -1},
        {u'Ý', -1},   {u'ā', -1},   {u'ж', -1},   {u'\u2028', -1},
    };
    for (const auto& c : cases) EXPECT_EQ(text::codePage1254Byte(c.c), c.byte) << int(c.c);
}

}  // namespace
