// The search rule on its table of cases (matching_cases.tsv, which other implementations of the
// rule run too), and the case forms it is built on.
#include "text/match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matchingcases.h"
#include "text/casefold.h"
#include "text/utf.h"

namespace {

TEST(MatchingRule, AnswersEveryCaseOfTheTable) {
    const std::vector<text::testing::MatchCase> cases = text::testing::matchingCases();
    // A table holding only comments or blank lines reads without an error, and the loop below
    // would then pass having checked nothing.
    ASSERT_GT(cases.size(), 100u);
    for (const text::testing::MatchCase& c : cases) {
        const std::u16string needle = text::utf8ToUtf16(c.needle);
        const std::u16string haystack = text::utf8ToUtf16(c.haystack);
        const bool found = c.prefix ? text::startsWithText(haystack, needle)
                                    : text::containsText(haystack, needle);
        EXPECT_EQ(found, c.expected)
            << "line " << c.line << ": \"" << c.needle << "\" in \"" << c.haystack << "\"";
    }
}

TEST(MatchingRule, TheSearchFormKeepsLengthsAndFoldsLikeTheCodePoint) {
    EXPECT_EQ(text::matchKey(u"iıIİ âîû ÂÎÛ çğöşü"), u"IIII AIU AIU ÇĞÖŞÜ");
    // One long text takes writeMatchKey through both its table below U+0250 and the slower lookup
    // above it, each unit checked against matchFold.
    std::u16string every, expected;
    for (char32_t c = 1; c < 0x10000; ++c) {
        // Left in, U+DBFF followed by U+DC00 would be read as one pair instead of a code point a
        // unit.
        if (c >= 0xD800 && c < 0xE000) continue;
        every += char16_t(c);
        expected += char16_t(text::matchFold(c));
    }
    EXPECT_EQ(text::matchKey(every), expected);
    EXPECT_EQ(text::matchKey(u"a\U0001F600b"), u"A\U0001F600B");
}

TEST(TurkishUpper, UpperCasesTurkishWise) {
    const std::u16string small = u"çğıiöşü AbZ \u00B5\u00FF\u0101\u03B1\u0436\u1E01";
    const std::u16string capital = u"ÇĞIİÖŞÜ ABZ \u039C\u0178\u0100\u0391\u0416\u1E00";
    // Both strings are walked by one index, so they need equal lengths and characters of a single
    // unit each.
    for (std::size_t i = 0; i < small.size(); ++i) {
        EXPECT_EQ(text::turkishUpper(small[i]), char32_t(capital[i])) << i;
        EXPECT_EQ(text::turkishUpper(capital[i]), char32_t(capital[i])) << i;
    }
    EXPECT_EQ(text::turkishUpper(U'\U0001F600'), U'\U0001F600');
    // The hex escape ends at x because that is no hex digit; a letter from a to f there would be
    // taken into it.
    EXPECT_EQ(text::matchKey(u"\xD800x"), u"\xD800X");  // a lone surrogate stays
}

}  // namespace
