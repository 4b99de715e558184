#include "jet/indexkey.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jet/error.h"
#include "jet/format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The append function adds to whatever the buffer holds, so starting from an empty one returns
// this text's piece alone, from the leading 0x7F to the closing 0x00.
Bytes textKey(std::u16string_view text) {
    Bytes out;
    jet::appendTextKey(out, text);
    return out;
}

Bytes longKey(std::int32_t value) {
    Bytes out;
    jet::appendLongKey(out, value);
    return out;
}

TEST(IndexKey, LongValues) {
    struct LongCase {
        std::int32_t value;
        Bytes key;
    };
    const LongCase cases[] = {
        {2, {0x7F, 0x80, 0x00, 0x00, 0x02}},         {0x0F000001, {0x7F, 0x8F, 0x00, 0x00, 0x01}},
        {0, {0x7F, 0x80, 0x00, 0x00, 0x00}},         {-1, {0x7F, 0x7F, 0xFF, 0xFF, 0xFF}},
        {INT32_MIN, {0x7F, 0x00, 0x00, 0x00, 0x00}}, {INT32_MAX, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const LongCase& c : cases) EXPECT_EQ(longKey(c.value), c.key) << c.value;

    // Byte order of the keys is numeric order.
    const std::int32_t ascending[] = {INT32_MIN, -70000, -256, -1,    0,
                                      1,         255,    256,  70000, INT32_MAX};
    for (std::size_t i = 1; i < std::size(ascending); ++i) {
        EXPECT_LT(longKey(ascending[i - 1]), longKey(ascending[i])) << ascending[i];
    }
}

// The key is the full piece for the text, with the 0x7F in front and the 0x00 at the end, but
// without row pointer.
struct TextCase {
    std::u16string text;
    Bytes key;
};

// Takes a pointer range so that tables of different lengths can share it. A mismatch does not stop
// the loop, so one run shows all the wrong keys. Narrowing the text to char affects only the
// failure message.
void expectTextKeys(const TextCase* begin, const TextCase* end) {
    for (const TextCase* c = begin; c != end; ++c) {
        EXPECT_EQ(textKey(c->text), c->key) << std::string(c->text.begin(), c->text.end());
    }
}

// Keys of the names in the MSysObjects (ParentId, Name) index of jackcess-adox_jet4.mdb,
// copied from its index leaf page 7 (the part of each entry after the ParentId piece).
const TextCase adoxPage7Names[] = {
    {u"Databases", {0x7F, 0x4F, 0x4A, 0x6D, 0x4A, 0x4C, 0x4A, 0x6B, 0x51, 0x6B, 0x01, 0x00}},
    {u"Relationships",
     {0x7F, 0x69, 0x51, 0x5E, 0x4A, 0x6D, 0x59, 0x64, 0x62, 0x6B, 0x57, 0x59, 0x66, 0x6B, 0x01,
      0x00}},
    {u"Tables", {0x7F, 0x6D, 0x4A, 0x4C, 0x5E, 0x51, 0x6B, 0x01, 0x00}},
    {u"MSysACEs", {0x7F, 0x60, 0x6B, 0x76, 0x6B, 0x4A, 0x4D, 0x51, 0x6B, 0x01, 0x00}},
    {u"MSysObjects",
     {0x7F, 0x60, 0x6B, 0x76, 0x6B, 0x64, 0x4C, 0x5B, 0x51, 0x4D, 0x6D, 0x6B, 0x01, 0x00}},
    {u"MSysQueries",
     {0x7F, 0x60, 0x6B, 0x76, 0x6B, 0x68, 0x6F, 0x51, 0x69, 0x59, 0x51, 0x6B, 0x01, 0x00}},
    {u"MSysRelationships", {0x7F, 0x60, 0x6B, 0x76, 0x6B, 0x69, 0x51, 0x5E, 0x4A, 0x6D,
                            0x59, 0x64, 0x62, 0x6B, 0x57, 0x59, 0x66, 0x6B, 0x01, 0x00}},
    {u"MSysDb", {0x7F, 0x60, 0x6B, 0x76, 0x6B, 0x4F, 0x4C, 0x01, 0x00}},
};

// Needs no database file, so these keys are checked even where LiteralsMatchTheAdoxFile is
// skipped.
TEST(IndexKey, TextKeysOfTheAdoxCatalog) {
    expectTextKeys(std::begin(adoxPage7Names), std::end(adoxPage7Names));
}

// The whole entry for "Tables" on page 7 of jackcess-adox_jet4.mdb: ParentId 0x0F000000,
// the name, then the row pointer (data page 14, row 0).
TEST(IndexKey, WholeCatalogEntry) {
    Bytes entry;
    jet::appendLongKey(entry, 0x0F000000);
    jet::appendTextKey(entry, u"Tables");
    // The row pointer is three page bytes, high byte first, and one row byte: 00 00 0E is page 14,
    // then row 0. It follows the key pieces, so it decides the order only between entries with
    // equal keys.
    entry.insert(entry.end(), {0x00, 0x00, 0x0E, 0x00});
    // Five bytes for the long, nine for "Tables" and four for the pointer make 18. The long
    // 0F000000 shows as 8F 00 00 00 because of its flipped sign bit.
    const Bytes expected{0x7F, 0x8F, 0x00, 0x00, 0x00, 0x7F, 0x6D, 0x4A, 0x4C,
                         0x5E, 0x51, 0x6B, 0x01, 0x00, 0x00, 0x00, 0x0E, 0x00};
    EXPECT_EQ(entry, expected);
}

// Apostrophes and hyphens carry no sort code; they are recorded after the 0x01 with the
// number of coded characters before them. Keys from the CompanyName index of the Customers
// table in northwind-Northwind.mdb, index leaf page 54.
TEST(IndexKey, ApostrophesAndHyphensOfRealEntries) {
    // The byte after each 0x80 is 7 plus 4 times the number of coded characters before the mark.
    // In "Bon app'" seven come first, the space included, so it is 7 + 28 = 35, or 0x23. The last
    // byte of each group tells the marks apart: 0x80 for an apostrophe, 0x82 for a hyphen. In
    // "Save-a-lot" the counts are 4 and 5, giving 0x17 and 0x1B.
    const TextCase cases[] = {
        {u"Bon app'",
         {0x7F, 0x4C, 0x64, 0x62, 0x07, 0x4A, 0x66, 0x66, 0x01, 0x01, 0x01, 0x01, 0x80, 0x23, 0x06,
          0x80, 0x00}},
        {u"B's Beverages", {0x7F, 0x4C, 0x6B, 0x07, 0x4C, 0x51, 0x71, 0x51, 0x69, 0x4A, 0x55,
                            0x51, 0x6B, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0B, 0x06, 0x80, 0x00}},
        {u"Chop-suey Chinese",
         {0x7F, 0x4D, 0x57, 0x64, 0x66, 0x6B, 0x6F, 0x51, 0x76, 0x07, 0x4D, 0x57, 0x59,
          0x62, 0x51, 0x6B, 0x51, 0x01, 0x01, 0x01, 0x01, 0x80, 0x17, 0x06, 0x82, 0x00}},
        // Two hyphens: the second one's position does not count the first.
        {u"Save-a-lot Markets", {0x7F, 0x6B, 0x4A, 0x71, 0x51, 0x4A, 0x5E, 0x64, 0x6D, 0x07,
                                 0x60, 0x4A, 0x69, 0x5C, 0x51, 0x6D, 0x6B, 0x01, 0x01, 0x01,
                                 0x01, 0x80, 0x17, 0x06, 0x82, 0x80, 0x1B, 0x06, 0x82, 0x00}},
        {u"Hungry Owl All-Night Grocers",
         {0x7F, 0x57, 0x6F, 0x62, 0x55, 0x69, 0x76, 0x07, 0x64, 0x73, 0x5E, 0x07, 0x4A,
          0x5E, 0x5E, 0x62, 0x59, 0x55, 0x57, 0x6D, 0x07, 0x55, 0x69, 0x64, 0x4D, 0x51,
          0x69, 0x6B, 0x01, 0x01, 0x01, 0x01, 0x80, 0x3F, 0x06, 0x82, 0x00}},
    };
    expectTextKeys(std::begin(cases), std::end(cases));
}

TEST(IndexKey, TextKeyRules) {
    // An empty text still gives 7F 01 00, which differs from the single 0x00 of a null. Text of
    // nothing but spaces gives the same key as the empty one, so an index cannot tell those two
    // apart.
    const TextCase cases[] = {
        {u"admin", {0x7F, 0x4A, 0x4F, 0x60, 0x59, 0x62, 0x01, 0x00}},
        {u"CORE USER", {0x7F, 0x4D, 0x64, 0x69, 0x51, 0x07, 0x6F, 0x6B, 0x51, 0x69, 0x01, 0x00}},
        {u"Project1", {0x7F, 0x66, 0x69, 0x64, 0x5B, 0x51, 0x4D, 0x6D, 0x38, 0x01, 0x00}},
        {u"row5", {0x7F, 0x69, 0x64, 0x73, 0x40, 0x01, 0x00}},
        // Case does not show in the key.
        {u"TABLES", {0x7F, 0x6D, 0x4A, 0x4C, 0x5E, 0x51, 0x6B, 0x01, 0x00}},
        {u"tAbLeS", {0x7F, 0x6D, 0x4A, 0x4C, 0x5E, 0x51, 0x6B, 0x01, 0x00}},
        // Trailing spaces are dropped, leading and inner ones are not.
        {u"Tables   ", {0x7F, 0x6D, 0x4A, 0x4C, 0x5E, 0x51, 0x6B, 0x01, 0x00}},
        {u" a b", {0x7F, 0x07, 0x4A, 0x07, 0x4C, 0x01, 0x00}},
        {u"", {0x7F, 0x01, 0x00}},
        {u"   ", {0x7F, 0x01, 0x00}},
        {u"09", {0x7F, 0x36, 0x48, 0x01, 0x00}},
        {u"!\"#$%&()*+,./:;<=>?@[\\]",
         {0x7F, 0x09, 0x0A, 0x0C, 0x0E, 0x10, 0x12, 0x14, 0x16, 0x18, 0x2C, 0x1A, 0x1C,
          0x1E, 0x20, 0x22, 0x2E, 0x30, 0x32, 0x24, 0x26, 0x27, 0x29, 0x2A, 0x01, 0x00}},
        {u"^_`{|}~",
         {0x7F, 0x2B, 0x02, 0x2B, 0x03, 0x2B, 0x07, 0x2B, 0x09, 0x2B, 0x0B, 0x2B, 0x0D, 0x2B, 0x0F,
          0x01, 0x00}},
        // A two-byte code still counts as one character before a hyphen.
        {u"^-", {0x7F, 0x2B, 0x02, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0B, 0x06, 0x82, 0x00}},
        {u"a-b", {0x7F, 0x4A, 0x4C, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0B, 0x06, 0x82, 0x00}},
        {u"'", {0x7F, 0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06, 0x80, 0x00}},
        // A hyphen before trailing spaces is kept; the spaces are not.
        {u"a-  ", {0x7F, 0x4A, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0B, 0x06, 0x82, 0x00}},
    };
    expectTextKeys(std::begin(cases), std::end(cases));
}

TEST(IndexKey, OnlyTheFirst255CharactersCount) {
    std::u16string longText(255, u'a');
    Bytes expected = textKey(longText);
    // One leading 0x7F, one code byte for each of the 255 letters, then 0x01 and 0x00.
    ASSERT_EQ(expected.size(), 1u + 255u + 2u);
    EXPECT_EQ(textKey(longText + u"bcd"), expected);
    // Characters past the limit are not part of the key, so they need no code either.
    EXPECT_EQ(textKey(longText + u"\u00E9"), expected);
    // Spaces are trimmed after cutting: 250 letters then spaces across the limit.
    std::u16string spaced = std::u16string(250, u'a') + std::u16string(10, u' ') + u"z";
    // The cut at 255 leaves 250 letters and 5 spaces, which are then trimmed. Trimming first would
    // find the final z, drop nothing, and leave those 5 spaces in the key after the cut.
    EXPECT_EQ(textKey(spaced), textKey(std::u16string(250, u'a')));
}

// Every code unit has a key (textkey_test compares them all with Jackcess's); capitals and
// small letters share theirs beyond ASCII too, and accents still order the keys.
TEST(IndexKey, EveryCharacterHasAKey) {
    const std::u16string texts[] = {
        u"stra\u00DFe", u"\u00F8l",      u"\u0416",     u"a\tb", u"line\r\n",
        u"\u20AC 5",    u"\u6F22\u5B57", u"\U0001F600", u"\x7F", std::u16string(1, u'\0'),
    };
    for (const std::u16string& text : texts) {
        const Bytes key = textKey(text);
        EXPECT_EQ(key.front(), 0x7F);
        EXPECT_EQ(key.back(), 0x00);
    }
    const std::pair<std::u16string, std::u16string> sameKey[] = {
        {u"Caf\u00E9", u"CAF\u00C9"},
        {u"\u00D1and\u00FA", u"\u00F1AND\u00DA"},
        {u"Stra\u00DFe Atlas\u0131", u"STRA\u00DFE ATLAS\u0131"},
        {u"\u03B1\u03B2\u03B3", u"\u0391\u0392\u0393"},
        {u"\u0436\u0438\u0432\u0430\u0433\u043E", u"\u0416\u0418\u0412\u0410\u0413\u041E"},
    };
    for (const auto& [a, b] : sameKey) EXPECT_EQ(textKey(a), textKey(b));
    EXPECT_LT(textKey(u"Cafe"), textKey(u"Caf\u00E9"));
    EXPECT_LT(textKey(u"Caf\u00E9"), textKey(u"Cafes"));
    EXPECT_NE(textKey(u"\u00E0"), textKey(u"\u00E1"));
}

// Guards the literals above: they must be exactly the entries stored on page 7 of the
// ADOX sample, in page order (which is the byte order of the entries).
TEST(IndexKey, LiteralsMatchTheAdoxFile) {
    const std::filesystem::path file =
        std::filesystem::path(DERGI_SHARED_DIR) / "corpus" / "jackcess-adox_jet4.mdb";
    // Without the sample file there is nothing to compare with, so the test is skipped and not
    // failed.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus file not found: " << file;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> page(4096);
    in.seekg(7 * 4096);
    in.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()));
    // A short read sets the stream's fail state, so a truncated file stops here before half-filled
    // page bytes are used.
    ASSERT_TRUE(in) << "cannot read page 7 of " << file;
    ASSERT_EQ(page[0], 0x04) << "page 7 is not an index leaf";
    // With a shared prefix left out of the stored entries, slicing the page would give partial
    // entries that could not equal the built ones.
    ASSERT_EQ(page[0x18] | (page[0x19] << 8), 0) << "page 7 uses prefix compression";

    std::vector<Bytes> stored;
    std::size_t start = 0;
    // The bit mask takes 453 bytes from 0x1B and so ends at 0x1E0, where the entry data starts.
    // Each bit stands for one byte offset into that data.
    for (std::size_t bit = 0; bit < 453 * 8; ++bit) {
        // Bits are read from the lowest up. A set bit marks where one entry ends and the next
        // begins. The "Databases" entry has 5 + 12 + 4 = 21 bytes, so its end is bit 21: mask byte
        // 2, bit 5.
        if ((page[0x1B + bit / 8] >> (bit % 8)) & 1) {
            stored.emplace_back(page.begin() + 0x1E0 + start, page.begin() + 0x1E0 + bit);
            start = bit;
        }
    }
    // ParentId of each name (0x0F000000 for the root objects, 0x0F000001 for Tables' rows,
    // 0x0F000002 for Databases') and its row on data page 14.
    const std::int32_t parents[] = {0x0F000000, 0x0F000000, 0x0F000000, 0x0F000001,
                                    0x0F000001, 0x0F000001, 0x0F000001, 0x0F000002};
    // Runs parallel to parents and adoxPage7Names; adding or reordering an entry in one means
    // changing all three.
    const std::uint8_t rows[] = {1, 2, 0, 5, 4, 6, 7, 3};
    // Must stop the test on a mismatch, because the loop below uses the stored count to index the
    // three parallel arrays.
    ASSERT_EQ(stored.size(), std::size(adoxPage7Names));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        Bytes built;
        jet::appendLongKey(built, parents[i]);
        jet::appendTextKey(built, adoxPage7Names[i].text);
        built.insert(built.end(), {0x00, 0x00, 0x0E, rows[i]});
        EXPECT_EQ(built, stored[i]) << "entry " << i;
    }
}

// Keys of the progad index of issue-index-progad.mdb (page 26), written by an independent
// Jet library: Turkish letters carry their base letter's code and an accent code.
TEST(IndexKey, TurkishLettersOfRealEntries) {
    // After the first 0x01 comes one accent byte per coded character, 0x02 for a plain one, ending
    // at the last accented character. "Ağ İzleyici" gives 02 15 02 10: A, ğ, the space and İ, with
    // nothing for the plain letters after it. An apostrophe has no code and so takes no accent
    // byte either.
    const TextCase cases[] = {
        {u"  Bo\u015Fluklu  ",
         {0x7F, 0x07, 0x07, 0x4C, 0x64, 0x6B, 0x5E, 0x6F, 0x5C, 0x5E, 0x6F, 0x01, 0x02, 0x02, 0x02,
          0x02, 0x1C, 0x00}},
        {u"A\u011F \u0130zleyici",
         {0x7F, 0x4A, 0x55, 0x07, 0x59, 0x78, 0x5E, 0x51, 0x76, 0x59, 0x4D, 0x59, 0x01, 0x02, 0x15,
          0x02, 0x10, 0x00}},
        {u"\u00C7izim Ustas\u0131",
         {0x7F, 0x4D, 0x59, 0x78, 0x59, 0x60, 0x07, 0x6F, 0x6B, 0x6D, 0x4A, 0x6B, 0x59, 0x01,
          0x1C, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x03, 0x00}},
        {u"I\u015F\u0131k Oyunu",
         {0x7F, 0x59, 0x6B, 0x59, 0x5C, 0x07, 0x64, 0x76, 0x6F, 0x62, 0x6F, 0x01, 0x02, 0x1C, 0x03,
          0x00}},
        {u"K\u00E2\u011F\u0131t \u015Eablonu",
         {0x7F, 0x5C, 0x4A, 0x55, 0x59, 0x6D, 0x07, 0x6B, 0x4A, 0x4C, 0x5E, 0x64,
          0x62, 0x6F, 0x01, 0x02, 0x12, 0x15, 0x03, 0x02, 0x02, 0x1C, 0x00}},
        {u"\u00D6\u011Frenci Takvimi",
         {0x7F, 0x64, 0x55, 0x69, 0x51, 0x62, 0x4D, 0x59, 0x07, 0x6D,
          0x4A, 0x5C, 0x71, 0x59, 0x60, 0x59, 0x01, 0x13, 0x15, 0x00}},
        // An apostrophe after accents: its section follows the accent codes.
        {u"O'Reilly \u00D6rnekleri",
         {0x7F, 0x64, 0x69, 0x51, 0x59, 0x5E, 0x5E, 0x76, 0x07, 0x64, 0x69, 0x62,
          0x51, 0x5C, 0x5E, 0x51, 0x69, 0x59, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02,
          0x02, 0x02, 0x02, 0x13, 0x01, 0x01, 0x01, 0x80, 0x0B, 0x06, 0x80, 0x00}},
        {u"\u00DCnite \u00C7evirici",
         {0x7F, 0x6F, 0x62, 0x59, 0x6D, 0x51, 0x07, 0x4D, 0x51, 0x71, 0x59, 0x69,
          0x59, 0x4D, 0x59, 0x01, 0x13, 0x02, 0x02, 0x02, 0x02, 0x02, 0x1C, 0x00}},
    };
    expectTextKeys(std::begin(cases), std::end(cases));
    // Capitals and small letters alike.
    EXPECT_EQ(textKey(u"\u015F\u011F\u00E7\u00F6\u00FC"),
              textKey(u"\u015E\u011E\u00C7\u00D6\u00DC"));
}

// Sets the general sort order because text in another order may not be keyable. The column number
// keeps its default, so a table with several columns has to assign the numbers itself.
jet::ColumnDef columnOf(jet::format::ColumnType type) {
    jet::ColumnDef c;
    c.type = type;
    c.collation = jet::format::kGeneralSortOrder;
    return c;
}

Bytes columnKey(jet::format::ColumnType type, const jet::Value& v, bool ascending = true) {
    Bytes out;
    jet::appendColumnKey(out, columnOf(type), v, ascending);
    return out;
}

// Serves the whole-number types, currency and booleans alike; the column's type, not the value,
// selects the encoding. A new Value is null, so the flag has to be cleared or the key would be a
// lone null byte.
jet::Value integerValue(std::int64_t i) {
    jet::Value v;
    v.isNull = false;
    v.integer = i;
    return v;
}

// Counterpart of integerValue for single, double and date columns, which take their value from the
// real field.
jet::Value realValue(double d) {
    jet::Value v;
    v.isNull = false;
    v.real = d;
    return v;
}

TEST(IndexKey, FixedColumnTypes) {
    using namespace jet::format;
    jet::Value null;
    EXPECT_EQ(columnKey(kTypeLong, null), Bytes{0x00});
    // Descending inverts every byte of the piece, the leading one too: 00 becomes FF and 7F
    // becomes 80. Nulls therefore sort last in a descending column.
    EXPECT_EQ(columnKey(kTypeLong, null, false), Bytes{0xFF});
    EXPECT_EQ(columnKey(kTypeLong, integerValue(2)), (Bytes{0x7F, 0x80, 0x00, 0x00, 0x02}));
    EXPECT_EQ(columnKey(kTypeLong, integerValue(2), false), (Bytes{0x80, 0x7F, 0xFF, 0xFF, 0xFD}));
    // The same sign flip in two bytes: -2 is FFFE and becomes 7FFE.
    EXPECT_EQ(columnKey(kTypeInteger, integerValue(-2)), (Bytes{0x7F, 0x7F, 0xFE}));
    // A byte column is unsigned, so 200 is stored as C8 with no bit flipped.
    EXPECT_EQ(columnKey(kTypeByte, integerValue(200)), (Bytes{0x7F, 0xC8}));
    // Currency is a 64-bit count of ten-thousandths, so 10000 is one unit of money: 0x2710 in
    // eight bytes, with the sign bit flipped.
    EXPECT_EQ(columnKey(kTypeCurrency, integerValue(10000)),
              (Bytes{0x7F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x27, 0x10}));
    // A positive double only gets its sign bit set, so 3FF0... becomes BFF0...
    EXPECT_EQ(columnKey(kTypeDouble, realValue(1.0)), (Bytes{0x7F, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0}));
    // A negative double has all its bits inverted, so BFF0... becomes 400F FF... Flipping the sign
    // alone would put -1 before -2, because a larger magnitude has larger bytes.
    EXPECT_EQ(columnKey(kTypeDouble, realValue(-1.0)),
              (Bytes{0x7F, 0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(columnKey(kTypeSingle, realValue(1.0)), (Bytes{0x7F, 0xBF, 0x80, 0x00, 0x00}));
    // True is 00 and false is FF, so true sorts first in an ascending index.
    EXPECT_EQ(columnKey(kTypeBoolean, integerValue(1)), (Bytes{0x7F, 0x00}));
    EXPECT_EQ(columnKey(kTypeBoolean, integerValue(0)), (Bytes{0x7F, 0xFF}));
    jet::Value guid;
    guid.isNull = false;
    for (int i = 0; i < 16; ++i) guid.bytes.push_back(std::uint8_t(i + 1));
    // The sixteen bytes go out in two groups of eight, each followed by an extra byte. Of the two
    // 9s in a row, the first is that extra byte and the second is the GUID's own ninth byte; the
    // closing 8 is extra as well.
    EXPECT_EQ(columnKey(kTypeGuid, guid),
              (Bytes{0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 16, 8}));

    // Byte order is value order, ascending and reversed when descending.
    const double dates[] = {-700000.5, -1.0, -0.25, 0.0, 0.5, 1.0, 36526.75, 2958465.0};
    // The dates include negative and fractional values, so both ways of encoding a real number and
    // the step between them are covered, in each direction.
    for (std::size_t i = 1; i < std::size(dates); ++i) {
        EXPECT_LT(columnKey(kTypeDateTime, realValue(dates[i - 1])),
                  columnKey(kTypeDateTime, realValue(dates[i])));
        EXPECT_GT(columnKey(kTypeDateTime, realValue(dates[i - 1]), false),
                  columnKey(kTypeDateTime, realValue(dates[i]), false));
    }
    const std::int64_t ints[] = {-32768, -300, -1, 0, 1, 300, 32767};
    for (std::size_t i = 1; i < std::size(ints); ++i)
        EXPECT_LT(columnKey(kTypeInteger, integerValue(ints[i - 1])),
                  columnKey(kTypeInteger, integerValue(ints[i])));
}

TEST(IndexKey, IndexesTheEngineCannotKeyAreNamed) {
    using namespace jet::format;
    jet::TableDef table;
    table.columns = {columnOf(kTypeText), columnOf(kTypeMemo), columnOf(kTypeLong)};
    table.columns[1].number = 1;
    table.columns[2].number = 2;
    auto reason = [&](std::vector<jet::IndexColumn> cols) {
        jet::RealIndexDef idx;
        idx.columns = std::move(cols);
        return jet::unkeyableReason(table, idx);
    };
    EXPECT_FALSE(reason({{0, true}}));
    EXPECT_FALSE(reason({{0, true}, {2, false}}));
    EXPECT_TRUE(reason({{1, true}}));    // Memo
    EXPECT_FALSE(reason({{0, false}}));  // descending text
    EXPECT_TRUE(reason({{7, true}}));    // no such column
    table.columns[0].sortVersion = 1;    // Access 2010's General order
    EXPECT_FALSE(reason({{0, true}}));
    table.columns[0].sortVersion = 2;
    EXPECT_TRUE(reason({{0, true}}));
    table.columns[0].sortVersion = 0;
    table.columns[0].collation = 1055;  // Turkish sort order
    EXPECT_TRUE(reason({{0, true}}));

    // Multi-column keys concatenate; ignore-nulls leaves all-null rows out.
    table.columns[0].collation = kGeneralSortOrder;
    jet::RealIndexDef two;
    two.columns = {{0, true}, {2, true}};
    std::vector<jet::Value> values(3);
    values[0].isNull = false;
    values[0].text = u"a";
    values[2] = integerValue(1);
    EXPECT_EQ(*jet::indexKeyOf(table, two, values),
              (Bytes{0x7F, 0x4A, 0x01, 0x00, 0x7F, 0x80, 0x00, 0x00, 0x01}));
    std::vector<jet::Value> nulls(3);
    EXPECT_EQ(*jet::indexKeyOf(table, two, nulls), (Bytes{0x00, 0x00}));
    two.flags = kIdxFlagIgnoreNulls;
    EXPECT_FALSE(jet::indexKeyOf(table, two, nulls));
    EXPECT_TRUE(jet::indexKeyOf(table, two, values));
}

}  // namespace
