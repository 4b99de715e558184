/*
 * Feeds tables of pattern, text and expected verdict to jet::LikePattern, so a matching rule is
 * pinned by adding a row. The first three tests hand their tables to a shared loop, which demands
 * a valid pattern as well as the right verdict. Malformed patterns have their own test, since they
 * must report themselves invalid and match nothing. The last test uses long inputs on which the
 * ways to place the stars explode; it has no timer, so a slow matcher shows up as a hang.
 */
#include "jet/like.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LikeCase {
    std::u16string pattern;
    std::u16string text;
    bool matches;
};

// Takes a half-open range, so `end` is not read. Failures are non-fatal and carry the zero-based
// index: case #3 is the fourth row, and later rows still run. A malformed pattern cannot be listed
// with `false`, because validity is checked too.
void expectCases(const LikeCase* begin, const LikeCase* end) {
    for (const LikeCase* c = begin; c != end; ++c) {
        jet::LikePattern pattern(c->pattern);
        EXPECT_TRUE(pattern.valid()) << "case #" << (c - begin);
        EXPECT_EQ(pattern.matches(c->text), c->matches) << "case #" << (c - begin);
    }
}

TEST(Like, Wildcards) {
    // In `*ab*ab` against xabyabab the last `ab` has to sit at the very end: x, ab, yab, ab.
    // Settling for the earliest `ab` after the second star would leave two characters over and
    // give false.
    const LikeCase cases[] = {
        {u"*", u"", true},
        {u"*", u"anything at all", true},
        {u"**", u"", true},
        {u"", u"", true},
        {u"", u"a", false},
        {u"?", u"", false},
        {u"?", u"a", true},
        {u"??", u"a", false},
        {u"?", u"\U0001F600", true},  // one character, two code units
        {u"??", u"\U0001F600", false},
        {u"#", u"7", true},
        {u"#", u"x", false},
        {u"#", u"\u0663", false},  // only 0-9 are digits
        {u"a#c", u"a1c", true},
        {u"###", u"12", false},
        {u"a*", u"abc", true},
        {u"a*", u"ba", false},
        {u"*a", u"ba", true},
        {u"*a", u"ab", false},
        {u"a*b*c", u"aXXbYc", true},
        {u"a*b*c", u"acb", false},
        {u"*ab*ab", u"xabyabab", true},
        {u"B?T*", u"BAT123khg", true},
        {u"B?T*", u"CAT123khg", false},
        {u"a]", u"a]", true},  // `]` outside a group is an ordinary character
        {u"]", u"]", true},
        {u"!", u"!", true},
        {u"%_", u"%_", true},  // no ANSI-92 wildcards here
        {u"%", u"abc", false},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(Like, Groups) {
    // For a[L-P]#[!c-e] and aM5b: M lies in L-P, 5 is a digit and b lies outside c-e. A negated
    // group still consumes one character, hence false for the empty text.
    const LikeCase cases[] = {
        {u"[abc]", u"b", true},
        {u"[abc]", u"d", false},
        {u"[abc]", u"", false},
        {u"[!abc]", u"d", true},
        {u"[!abc]", u"a", false},
        {u"[!abc]", u"", false},
        {u"[a-z]", u"m", true},
        {u"[a-c]x", u"bx", true},
        {u"[a-c]x", u"dx", false},
        {u"[!a-c]x", u"dx", true},
        {u"a[L-P]#[!c-e]", u"aM5b", true},
        {u"[0-9][0-9]", u"42", true},
        {u"[a-cx-z]", u"y", true},
        {u"[a-cx-z]", u"m", false},
        // Characters that are wildcards outside a group are literal inside one.
        {u"[[]", u"[", true},
        {u"[*]", u"*", true},
        {u"[*]", u"x", false},
        {u"[?]", u"?", true},
        {u"[?]", u"a", false},
        {u"[#]", u"#", true},
        {u"[#]", u"1", false},
        {u"a[*]b", u"a*b", true},
        {u"a[*]b", u"axb", false},
        // A hyphen first, after `!`, or last is literal.
        {u"[-a]", u"-", true},
        {u"[a-]", u"-", true},
        {u"[a-]", u"b", false},
        {u"[!-a]", u"-", false},
        {u"[!-a]", u"b", true},
        // `!` elsewhere in a group is literal.
        {u"[a!]", u"!", true},
        {u"[a!]", u"b", false},
        // The empty group matches the empty string.
        {u"[]", u"", true},
        {u"[]", u"a", false},
        {u"a[]b", u"ab", true},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(Like, CaseFollowsTheGeneralSortOrderAndSpacesCount) {
    const LikeCase cases[] = {
        {u"ABC", u"abc", true},
        {u"abc", u"ABC", true},
        {u"[A-Z]", u"m", true},  // ranges compare folded characters
        {u"[a-z]", u"M", true},
        {u"[!a-z]", u"M", false},
        {u"i*", u"Istanbul", true},
        {u"\u0131*", u"Istanbul", false},  // ı
        {u"\u0130*", u"istanbul", false},  // İ
        {u"\u0130*", u"\u0130stanbul", true},
        {u"\u015F?", u"\u015Eu", true},  // ş against Ş
        {u"[\u011E]", u"\u011F", true},  // Ğ against ğ
        {u"caf\u00E9", u"CAF\u00C9", true},
        {u"cafe", u"caf\u00E9", false},  // accents matter
        {u"abc", u"abc ", false},        // no trailing-space trimming in Like
        {u"abc", u" abc", false},
        {u"abc*", u"abc ", true},
        {u"abc ", u"abc", false},
        {u"O'*", u"O'Brien", true},  // apostrophes are ordinary characters
        {u"*'s", u"B's", true},
        {u"*'s", u"Bs", false},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(Like, MalformedPatternMatchesNothing) {
    const std::u16string patterns[] = {u"[abc", u"a[",    u"[",        u"[a-",
                                       u"[!",   u"[z-a]", u"x*[9-0]*", u"[Z-A]"};
    // Some texts repeat a pattern letter for letter or fit its leading part, so falling back to
    // literal or partial matching would be caught.
    const std::u16string texts[] = {u"", u"a", u"[abc", u"z", u"x9", u"[z-a]"};
    for (const std::u16string& p : patterns) {
        jet::LikePattern pattern(p);
        EXPECT_FALSE(pattern.valid()) << std::string(p.begin(), p.end());
        for (const std::u16string& t : texts) {
            EXPECT_FALSE(pattern.matches(t)) << std::string(p.begin(), p.end());
        }
    }
    EXPECT_TRUE(jet::LikePattern(u"[a-a]").valid());
    EXPECT_FALSE(jet::LikePattern(u"[z-a]").matches(u"b"));
}

// A backtracking matcher takes exponential time on these; the answers must still be right.
TEST(Like, PathologicalPatternsFinish) {
    std::u16string as(5000, u'a');
    std::u16string pattern;
    // Twenty `*a` pairs and a final `*b` need at least twenty a's and a b at the end; aaaab has
    // four.
    for (int i = 0; i < 20; ++i) pattern += u"*a";
    pattern += u"*b";
    jet::LikePattern manyStars(pattern);
    EXPECT_FALSE(manyStars.matches(as));
    EXPECT_TRUE(manyStars.matches(as + u"b"));
    EXPECT_FALSE(manyStars.matches(u"aaaab"));  // too few a's for twenty of them

    jet::LikePattern questions(u"*?*?*?*?*?*?*?*?*?*?*c");
    EXPECT_FALSE(questions.matches(as));
    EXPECT_TRUE(questions.matches(as + u"c"));
}

}  // namespace
