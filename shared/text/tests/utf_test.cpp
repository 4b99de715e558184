// The one conversion between UTF-8 and UTF-16. The decoder's table holds what JavaScript's
// TextDecoder gives for the same bytes (produced by running it on each input).
#include "text/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The sample mixes characters of one (K), two (â), three (€) and four (the emoji) UTF-8 bytes, so
// one round trip covers every sequence length, and the emoji also needs a surrogate pair.
TEST(Utf, ConvertsBothWaysAndReplacesWhatIsMalformed) {
    const std::string utf8 = "Kâğıt \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(text::utf8ToUtf16(utf8), u"Kâğıt € \U0001F600");
    EXPECT_EQ(text::utf16ToUtf8(text::utf8ToUtf16(utf8)), utf8);
    // The literal after a\xFF is split because a hex escape swallows every hex digit that follows,
    // and b is one. "\xC3x" needs no split, as x is not a hex digit.
    const struct {
        std::string in;
        std::u16string out;
    } malformed[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},            // cut short at the end
        {"\xC3x", u"\uFFFDx"},          // cut short by a byte that starts anew
        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // an overlong form
    };
    for (const auto& m : malformed) EXPECT_EQ(text::utf8ToUtf16(m.in), m.out) << m.in;
    EXPECT_EQ(text::utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(Utf16ToUtf8, EncodesPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(text::utf16ToUtf8(u"abc"), "abc");
    EXPECT_EQ(text::utf16ToUtf8(u"\u00e9\u20ac\u0131"), "\xc3\xa9\xe2\x82\xac\xc4\xb1");
    EXPECT_EQ(text::utf16ToUtf8(std::u16string{0xd83d, 0xde00}), "\xf0\x9f\x98\x80");
    EXPECT_EQ(text::utf16ToUtf8(std::u16string{u'a', 0xd800, u'b'}),
              "a\xef\xbf\xbd"
              "b");
    // A low surrogate followed by a high one is no pair, so each is replaced by its own U+FFFD.
    EXPECT_EQ(text::utf16ToUtf8(std::u16string{0xdc00, 0xd800}), "\xef\xbf\xbd\xef\xbf\xbd");
    // The first 0xd83d must not use up the second: only the first is lone, and the second still
    // pairs with 0xde00.
    EXPECT_EQ(text::utf16ToUtf8(std::u16string{0xd83d, 0xd83d, 0xde00}),
              "\xef\xbf\xbd\xf0\x9f\x98\x80");
    // Built with explicit lengths, since a plain literal would end at its first NUL; the
    // conversion must go by size.
    EXPECT_EQ(text::utf16ToUtf8(std::u16string(1, u'\0')), std::string(1, '\0'));
}

TEST(Utf8ToUtf16, DecodesLikeTextDecoder) {
    // A valid but unfinished start counts as one fault: e2 82 61 gives one U+FFFD and then the a.
    // A byte that cannot follow its lead ends the sequence at once, so in ed a0 80 each of the
    // three bytes gives its own U+FFFD. A leading ef bb bf is kept as U+FEFF.
    const struct {
        std::string_view bytes;
        std::vector<char16_t> units;
    } cases[] = {
        {"\x61", {0x0061}},
        {"\xc3\xa9", {0x00e9}},
        {"\xe2\x82\xac", {0x20ac}},
        {"\xf0\x9f\x98\x80", {0xd83d, 0xde00}},
        {"\x80", {0xfffd}},
        {"\xc0\xaf", {0xfffd, 0xfffd}},
        {"\xc2", {0xfffd}},
        {"\xe2\x82", {0xfffd}},
        {"\xe2\x82\x61", {0xfffd, 0x0061}},
        {"\xed\xa0\x80", {0xfffd, 0xfffd, 0xfffd}},
        {"\xf4\x90\x80\x80", {0xfffd, 0xfffd, 0xfffd, 0xfffd}},
        {"\xf8\x88\x80\x80", {0xfffd, 0xfffd, 0xfffd, 0xfffd}},
        {"\xf0\x9f\x98", {0xfffd}},
        {"\xf0\x9f\x98\x61", {0xfffd, 0x0061}},
        {"\xe0\x80\x9f", {0xfffd, 0xfffd, 0xfffd}},
        {"\xe0\xa0\x80", {0x0800}},
        {"\xef\xbb\xbf\x41", {0xfeff, 0x0041}},
        {"\xf0\x90\x80\x80", {0xd800, 0xdc00}},
        {"\xf4\x8f\xbf\xbf", {0xdbff, 0xdfff}},
        {"\x61\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {0x0061, 0x00e9, 0x20ac, 0xd83d, 0xde00}},
    };
    for (const auto& c : cases) {
        const std::u16string got = text::utf8ToUtf16(c.bytes);
        EXPECT_EQ(std::vector<char16_t>(got.begin(), got.end()), c.units)
            << "input of " << c.bytes.size() << " bytes";
    }
}

// Strict reading takes only well-formed UTF-8 and names the fault and its byte otherwise.
TEST(StrictUtf8, ReadsWellFormedCharactersAndNamesEachFault) {
    const std::string good = "aç\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::size_t pos = 0, at = 0;
    char32_t c = 0;
    std::u32string read;
    while (pos < good.size()) {
        // Success moves pos past the character, which is what ends the loop; ASSERT leaves the
        // test on a fault, where pos would stand still.
        ASSERT_EQ(text::readStrictUtf8(good, pos, c, at), text::Utf8Fault::None) << pos;
        read += c;
    }
    EXPECT_EQ(read, U"aç€\U0001F600");
    using F = text::Utf8Fault;
    // The offset is the start of the sequence, except for a bad continuation byte, which is named
    // itself: 1 for "\xC3x".
    const struct {
        std::string in;
        F fault;
        std::size_t at;
    } faults[] = {
        {"\xFF", F::BadByte, 0},           {"\xC0\xAF", F::BadByte, 0},  // C0 starts nothing
        {"\xC3x", F::BadByte, 1},          {"\xE2\x82", F::CutShort, 0},
        {"\xE0\x80\x80", F::Overlong, 0},  {"\xF0\x80\x80\x80", F::Overlong, 0},
        {"\xED\xA0\x80", F::Surrogate, 0}, {"\xF4\x90\x80\x80", F::PastMax, 0},
    };
    for (const auto& f : faults) {
        pos = 0;
        EXPECT_EQ(text::readStrictUtf8(f.in, pos, c, at), f.fault) << f.in;
        EXPECT_EQ(at, f.at) << f.in;
        // A fault leaves pos where it was.
        EXPECT_EQ(pos, 0u) << f.in;
    }
}

}  // namespace
