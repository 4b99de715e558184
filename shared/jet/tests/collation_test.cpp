#include "jet/collation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FoldCase {
    char32_t input;
    char32_t folded;
};

TEST(FoldCase, CapitalsBecomeSmallLettersAndOthersStay) {
    const FoldCase cases[] = {
        {U'A', U'a'},
        {U'Z', U'z'},
        {U'a', U'a'},
        {U'@', U'@'},
        {U'[', U'['},
        {U'1', U'1'},
        // English folding of I; the Turkish dotted capital and dotless small i stay apart.
        {U'I', U'i'},
        {0x0130, 0x0130},
        {0x0131, 0x0131},
        {0x0069, 0x0069},
        // Latin-1.
        {0x00C0, 0x00E0},
        {0x00C7, 0x00E7},
        {0x00C9, 0x00E9},
        {0x00D6, 0x00F6},
        {0x00DC, 0x00FC},
        {0x00DE, 0x00FE},
        {0x00D7, 0x00D7},
        {0x00F7, 0x00F7},
        {0x00DF, 0x00DF},
        {0x00B5, 0x00B5},
        // Latin Extended-A: alternating pairs, with the parity switching at U+0139 and U+0179.
        {0x011E, 0x011F},
        {0x011F, 0x011F},
        {0x015E, 0x015F},
        {0x015F, 0x015F},
        {0x0132, 0x0133},
        {0x0138, 0x0138},
        {0x0139, 0x013A},
        {0x0141, 0x0142},
        {0x0149, 0x0149},
        {0x0150, 0x0151},
        {0x0178, 0x00FF},
        {0x017D, 0x017E},
        {0x017F, 0x017F},
        // Latin Extended-B.
        {0x0181, 0x0253},
        {0x018F, 0x0259},
        {0x01C4, 0x01C6},
        {0x01C5, 0x01C6},
        {0x01CD, 0x01CE},
        {0x01DD, 0x01DD},
        {0x01F6, 0x0195},
        {0x0218, 0x0219},
        {0x0220, 0x019E},
        {0x023A, 0x2C65},
        {0x024E, 0x024F},
        // Greek.
        {0x0391, 0x03B1},
        {0x03A3, 0x03C3},
        {0x03C2, 0x03C2},
        {0x03A9, 0x03C9},
        {0x0386, 0x03AC},
        {0x038F, 0x03CE},
        {0x03DA, 0x03DB},
        {0x03F4, 0x03B8},
        {0x03FD, 0x037B},
        // Cyrillic.
        {0x0401, 0x0451},
        {0x040F, 0x045F},
        {0x0410, 0x0430},
        {0x042F, 0x044F},
        {0x0462, 0x0463},
        {0x04C0, 0x04CF},
        {0x04C1, 0x04C2},
        {0x04D0, 0x04D1},
        {0x0524, 0x0525},
        // Outside the folded blocks.
        {0x1E00, 0x1E00},
        {0xFF21, 0xFF21},
        {0x10400, 0x10400},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(jet::foldCase(c.input), c.folded)
            << std::hex << "U+" << static_cast<unsigned>(c.input);
    }
}

// A small letter never folds further; a wrong parity in one of the alternating runs would
// turn a small letter into the next capital and show up here.
TEST(FoldCase, FoldingIsIdempotentOverTheFoldedBlocks) {
    for (char32_t c = 0; c < 0x0530; ++c) {
        char32_t once = jet::foldCase(c);
        EXPECT_EQ(jet::foldCase(once), once) << std::hex << "U+" << static_cast<unsigned>(c);
    }
}

struct Comparison {
    std::u16string a;
    std::u16string b;
    bool equal;
};

TEST(TextEquals, FollowsTheGeneralSortOrder) {
    const Comparison cases[] = {
        {u"i", u"I", true},
        {u"istanbul", u"ISTANBUL", true},
        {u"\u0131", u"I", false},  // dotless ı is not I
        {u"\u0131", u"i", false},
        {u"\u0130", u"i", false},  // dotted İ is not i
        {u"\u0130", u"I", false},
        {u"\u0130", u"\u0130", true},
        {u"\u015F", u"\u015E", true},  // ş Ş
        {u"\u011F", u"\u011E", true},  // ğ Ğ
        {u"\u00E7", u"\u00C7", true},  // ç Ç
        {u"\u00F6\u00FC", u"\u00D6\u00DC", true},
        {u"caf\u00E9", u"cafe", false},  // accents matter
        {u"CAF\u00C9", u"caf\u00E9", true},
        {u"\u0416\u0443\u0440\u043D\u0430\u043B", u"\u0436\u0423\u0420\u041D\u0410\u041B", true},
        {u"A Bad One  ", u"A Bad One", true},  // trailing spaces on either side
        {u"x", u"x   ", true},
        {u"", u"   ", true},
        {u" x", u"x", false},   // leading spaces count
        {u"x\t", u"x", false},  // only spaces are trimmed
        {u"a b", u"ab", false},
        {u"ab", u"abc", false},
        {u"\U0001F600", u"\U0001F600", true},
        {u"\U0001F600", u"\U0001F601", false},
    };
    for (const Comparison& c : cases) {
        EXPECT_EQ(jet::textEquals(c.a, c.b), c.equal) << "case #" << (&c - cases);
        EXPECT_EQ(jet::textEquals(c.b, c.a), c.equal) << "case #" << (&c - cases) << " swapped";
        EXPECT_EQ(jet::textCompare(c.a, c.b) == 0, c.equal) << "case #" << (&c - cases);
    }
}

TEST(TextCompare, OrdersFoldedCodePoints) {
    struct Order {
        std::u16string less;
        std::u16string greater;
    };
    const Order cases[] = {
        {u"a", u"B"},        // 'B' < 'a' in raw code units, not once folded
        {u"ab", u"abc"},     // a proper prefix first
        {u"ab   ", u"abc"},  // trailing spaces do not count
        {u"abc", u"abd "},
        {u"e", u"\u00E9"},
        // Code points, not code units: U+FFFD precedes U+10000 although its code unit is greater.
        {u"\uFFFD", u"\U00010000"},
    };
    for (const Order& c : cases) {
        EXPECT_LT(jet::textCompare(c.less, c.greater), 0) << "case #" << (&c - cases);
        EXPECT_GT(jet::textCompare(c.greater, c.less), 0) << "case #" << (&c - cases);
    }
}

}  // namespace
