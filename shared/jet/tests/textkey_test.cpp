// Text index keys under both General sort orders, compared with the keys Jackcess computes:
// every UTF-16 code unit alone and among others, then seeded random texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "jet/format.h"
#include "jet/indexkey.h"
#include "testsupport/testsupport.h"

namespace {

using jet::TextSortOrder;

std::string hexOf(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    std::string out;
    char buf[3];
    for (std::size_t i = from; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

std::string unitsOf(const std::u16string& text) {
    std::string out;
    char buf[5];
    for (char16_t u : text) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(u));
        out += buf;
    }
    return out;
}

// An older Jet keyed a unit of the legacy order that sorts as several Latin letters as those
// letters, one position each in the later sections of the key (Access's Northwind sample:
// "Nuß-Nougat-Creme" records its hyphen at position 11); Jackcess gives such a unit one
// position. Jackcess's key of the spelled-out letters is the older key.
std::u16string spelledOut(const std::u16string& text) {
    struct Letters {
        char16_t unit;
        const char16_t* letters;
    };
    static const Letters expansions[] = {
        {u'\u00C6', u"ae"}, {u'\u00DE', u"th"},  {u'\u00DF', u"ss"},  {u'\u00E6', u"ae"},
        {u'\u00FE', u"th"}, {u'\u0132', u"ij"},  {u'\u0133', u"ij"},  {u'\u0152', u"oe"},
        {u'\u0153', u"oe"}, {u'\u01C7', u"lj"},  {u'\u01C8', u"lj"},  {u'\u01C9', u"lj"},
        {u'\u01CA', u"nj"}, {u'\u01CB', u"nj"},  {u'\u01CC', u"nj"},  {u'\u01F1', u"dz"},
        {u'\u01F2', u"dz"}, {u'\u01F3', u"dz"},  {u'\uFB00', u"ff"},  {u'\uFB01', u"fi"},
        {u'\uFB02', u"fl"}, {u'\uFB03', u"ffi"}, {u'\uFB04', u"ffl"}, {u'\uFB06', u"st"},
    };
    std::u16string out;
    for (char16_t u : text.substr(0, 255)) {
        const Letters* e = std::find_if(std::begin(expansions), std::end(expansions),
                                        [u](const Letters& l) { return l.unit == u; });
        if (e == std::end(expansions))
            out += u;
        else
            out += e->letters;
    }
    return out;
}

// Jackcess's keys of `texts` (without the 0x7F flag), one per text.
std::vector<std::string> jackcessKeys(TextSortOrder order, const std::vector<std::u16string>& texts,
                                      bool descending = false) {
    std::string input;
    for (const std::u16string& t : texts) input += unitsOf(t) + "\n";
    std::string output;
    const int status = testsupport::runJackcess(
        std::filesystem::path(DERGI_SOURCE_DIR) / "shared" / "jet" / "tests" / "JackKeys.java",
        descending
            ? std::vector<std::string>{order == TextSortOrder::General ? "general" : "legacy",
                                       "descending"}
            : std::vector<std::string>{order == TextSortOrder::General ? "general" : "legacy"},
        &output, input);
    EXPECT_EQ(status, 0) << "JackKeys.java failed";
    std::vector<std::string> keys;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) keys.push_back(line);
    return keys;
}

// Compares our key of every text with Jackcess's; reports the first few differences.
void expectJackcessKeys(TextSortOrder order, const std::vector<std::u16string>& texts,
                        jet::LetterPositions positions = jet::LetterPositions::One) {
    std::vector<std::u16string> asked = texts;
    if (positions == jet::LetterPositions::OlderJet)
        for (std::u16string& t : asked) t = spelledOut(t);
    const std::vector<std::string> theirs = jackcessKeys(order, asked);
    ASSERT_EQ(theirs.size(), texts.size());
    int reported = 0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::vector<std::uint8_t> ours;
        jet::appendTextKey(ours, texts[i], order, positions);
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours[0], 0x7F);
        const std::string mine = hexOf(ours, 1);
        if (mine == theirs[i]) continue;
        ++differ;
        if (reported++ < 8)
            ADD_FAILURE() << "text " << unitsOf(texts[i]) << ": ours " << mine << ", Jackcess "
                          << theirs[i];
    }
    EXPECT_EQ(differ, 0u) << "of " << texts.size() << " texts";
}

class TextKeyAgainstJackcess : public ::testing::TestWithParam<TextSortOrder> {
  protected:
    void SetUp() override {
        if (testsupport::jackcessClassPath().empty()) GTEST_SKIP() << testsupport::kNoJackcess;
    }
};

// Each code unit alone, and between others: after a letter, before a combining acute, an
// accented letter, a hyphen and a kana letter, twice, so that its place in every section of
// the key (accents, combining marks, positions of unprintables, kana flags) shows.
TEST_P(TextKeyAgainstJackcess, EveryCodeUnit) {
    std::vector<std::u16string> texts;
    texts.reserve(2 * 0x10000);
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
        const char16_t unit = static_cast<char16_t>(u);
        texts.push_back(std::u16string(1, unit));
        texts.push_back(std::u16string{u'a', unit, u'\u0301', u'\u00E9', unit, u'-', u'\u3041'});
    }
    expectJackcessKeys(GetParam(), texts);
}

// Seeded random texts (DERGI_SEED picks another seed) mixing letters, spaces, apostrophes
// and hyphens, combining marks, controls, kana, surrogates and any code unit, of any length
// up to past the 255 units a key holds, with trailing spaces.
TEST_P(TextKeyAgainstJackcess, RandomTexts) {
    unsigned seed = 20;
    if (const char* env = std::getenv("DERGI_SEED")) seed = static_cast<unsigned>(std::atoi(env));
    std::mt19937 random(seed + (GetParam() == TextSortOrder::General ? 1u : 0u));
    const std::u16string common =
        u"abcçğıİöşüXYZ019 '-\u00E9\u00DF\u00F1\u0301\u0308\u3041\u3042\u304C\u30AB\uFF76"
        u"\u0001\u0009\u0416\u03A9\u4E00\uAC00\U0001F600\u0000\u2019\u20AC";
    auto unit = [&]() -> char16_t {
        switch (random() % 3) {
            case 0:
                return common[random() % common.size()];
            case 1:
                return static_cast<char16_t>(random() % 0x3100);
            default:
                return static_cast<char16_t>(random() % 0x10000);
        }
    };
    std::vector<std::u16string> texts;
    for (int i = 0; i < 6000; ++i) {
        const std::size_t lengths[] = {0, 1, 2, 3, 5, 8, 13, 30, 254, 255, 256, 300};
        std::u16string t;
        const std::size_t n = lengths[random() % std::size(lengths)];
        for (std::size_t k = 0; k < n; ++k) t += unit();
        if (random() % 5 == 0) t += std::u16string(random() % 4 + 1, u' ');
        texts.push_back(t);
    }
    expectJackcessKeys(GetParam(), texts);
}

// The older Jet's keys of the letters that sort as several, among others.
TEST(TextKeyOlderJet, LettersThatSortAsSeveralTakeAPositionEach) {
    if (testsupport::jackcessClassPath().empty()) GTEST_SKIP() << testsupport::kNoJackcess;
    std::vector<std::u16string> texts = {u"NuNuCa Nu\u00DF-Nougat-Creme",
                                         u"Plutzer Lebensmittelgro\u00DFm\u00E4rkte AG"};
    for (char16_t u : std::u16string(u"\u00C6\u00DE\u00DF\u00E6\u00FE\u0132\u0133\u0152\u0153"
                                     u"\u01C7\u01C8\u01C9\u01CA\u01CB\u01CC\u01F1\u01F2\u01F3"
                                     u"\uFB00\uFB01\uFB02\uFB03\uFB04\uFB06"))
        texts.push_back(std::u16string{u'a', u, u'\u00E9', u, u'-', u, u'\u0301', u'x'});
    expectJackcessKeys(TextSortOrder::GeneralLegacy, texts, jet::LetterPositions::OlderJet);
    // Without such letters the two counts agree.
    expectJackcessKeys(TextSortOrder::GeneralLegacy, {u"Caf\u00E9-Bar", u"\u00D1and\u00FA'"},
                       jet::LetterPositions::OlderJet);
}

// Descending text columns: the key inverted, then 0x00.
TEST_P(TextKeyAgainstJackcess, DescendingColumns) {
    std::mt19937 random(7);
    std::vector<std::u16string> texts = {u"", u"a", u"Caf\u00E9-Bar", u"\u3041\u0001x"};
    for (int i = 0; i < 1500; ++i) {
        std::u16string t;
        for (std::size_t k = 0, n = random() % 20; k < n; ++k)
            t += static_cast<char16_t>(random() % 3 ? random() % 0x3100 : random() % 0x10000);
        texts.push_back(t);
    }
    const std::vector<std::string> theirs = jackcessKeys(GetParam(), texts, true);
    ASSERT_EQ(theirs.size(), texts.size());
    jet::ColumnDef column;
    column.type = jet::format::kTypeText;
    column.collation = jet::format::kGeneralSortOrder;
    column.sortVersion = GetParam() == TextSortOrder::General ? 1 : 0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        jet::Value v;
        v.type = jet::format::kTypeText;
        v.isNull = false;
        v.text = texts[i];
        std::vector<std::uint8_t> ours;
        jet::appendColumnKey(ours, column, v, false);
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours[0], 0x80);
        if (hexOf(ours, 1) != theirs[i] && differ++ < 8)
            ADD_FAILURE() << "text " << unitsOf(texts[i]) << ": ours " << hexOf(ours, 1)
                          << ", Jackcess " << theirs[i];
    }
    EXPECT_EQ(differ, 0u);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, TextKeyAgainstJackcess,
                         ::testing::Values(TextSortOrder::GeneralLegacy, TextSortOrder::General),
                         [](const auto& info) {
                             return info.param == TextSortOrder::General ? "General"
                                                                         : "GeneralLegacy";
                         });

}  // namespace
