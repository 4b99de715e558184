// Code page 1254 both ways: every byte is a character and comes back as itself, the Turkish
// letters lie where the code page puts them, a character it lacks has no byte, and a text is
// written in it whole or not at all.
#include "text/codepage1254.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CodePage1254, EveryByteIsACharacterThatComesBack) {
    const auto& page = text::codePage1254();
    for (int b = 0; b < 256; ++b) EXPECT_EQ(text::codePage1254Byte(page[std::size_t(b)]), b) << b;
}

// A text is written a byte a character, in long runs of ASCII as around the other letters, or
// refused for one character the code page lacks, wherever it lies.
TEST(CodePage1254, WritesATextOrRefusesIt) {
    const auto& page = text::codePage1254();
    std::u16string all;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) all += page[std::size_t((b * 7 + round) % 256)];
    all += u"plain ASCII after them, longer than sixteen";
    std::vector<unsigned char> out(all.size());
    ASSERT_TRUE(text::writeCodePage1254(all, out.data()));
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(page[out[i]], all[i]) << i;
    for (std::size_t at : {std::size_t(0), std::size_t(7), std::size_t(8), all.size() - 1}) {
        std::u16string wrong = all;
        wrong[at] = u'ж';
        EXPECT_FALSE(text::writeCodePage1254(wrong, out.data())) << at;
    }
    EXPECT_TRUE(text::writeCodePage1254(u"", out.data()));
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
