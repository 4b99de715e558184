// Value-to-text conversions against the outputs of mdb-reader 3.2 for the same stored values.
// Every expected string below was produced by running it on the listed input, not derived from
// our code; the engine's own date and number forms are checked against their documented shape.
#include "jet/convert.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "jet/error.h"

namespace {

// Feeds fixed stored values to the jet conversion functions and compares the text, or the
// milliseconds for instants, with literals. Most tests walk a table of input and expected output;
// the broad double test instead builds its values at run time and takes std::to_chars as its
// reference. The tests share no state, so they can run in any order. This small helper lets a case
// name an exact double by its bit pattern where a decimal literal would hide which neighbour is
// meant.
double fromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// The scaled integer counts ten-thousandths, so 35000 stands for 3.5000.
struct CurrencyCase {
    std::int64_t scaled;
    const char* expected;
};

// Four decimals are written even for whole amounts, and the sign must survive a zero whole part:
// -9999 gives "-0.9999". INT64_MIN has no positive counterpart in 64 bits, so plain negation
// before splitting off the digits would overflow.
TEST(CurrencyToString, MatchesMdbReader) {
    const CurrencyCase cases[] = {
        {0LL, "0.0000"},
        {1LL, "0.0001"},
        {-1LL, "-0.0001"},
        {35000LL, "3.5000"},  // jackcess-testV2000.mdb Table1.H, stored 30 88 00 00 ...
        {-10000LL, "-1.0000"},
        {-9999LL, "-0.9999"},
        {123456789LL, "12345.6789"},
        {123456700LL, "12345.6700"},  // linq2db-TestData.mdb DataTypeTest.Decimal_
        {123456LL, "12.3456"},        // linq2db-TestData.mdb DataTypeTest.Money_
        {100000000LL, "10000.0000"},
        {4294967296LL, "429496.7296"},
        {-4294967296LL, "-429496.7296"},
        {-256LL, "-0.0256"},
        {9223372036854775807LL, "922337203685477.5807"},
        {-9223372036854775807LL, "-922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jet::currencyToString(c.scaled), c.expected) << "scaled " << c.scaled;
    }
}

// Byte 0 holds the sign; the other 16 are four 32-bit words, highest word first but little-endian
// inside each word. With 0x1c in the third word and 14 1a 99 be in the fourth, the value is 28 *
// 4294967296 + 3197704724 = 123456789012, which scale 10 turns into "12.3456789012".
struct NumericCase {
    std::array<std::uint8_t, 17> bytes;
    int scale;
    const char* expected;
};

// Bytes left out of an initializer are zero, so {0x80} is a negative zero, and its sign is kept in
// the text. At scale 40 all 40 digits stand after the point and no leading zero is added; at 41
// the point itself disappears.
TEST(NumericToString, MatchesMdbReader) {
    const NumericCase cases[] = {
        // Stored values from linq2db-TestData.mdb (TestMerge1.FieldDecimal, scale 10;
        // LinqDataTypes.MoneyValue, scale 4).
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x4b, 0x9b, 0xb6, 0x01, 0x4e, 0xf3, 0x30, 0xa6},
         10,
         "12345678.9012345678"},
        {{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xb3, 0xb6, 0xe0, 0x0d, 0xff, 0xff, 0x63, 0xa7},
         10,
         "-99999999.9999999999"},
        {{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x4f, 0x50, 0x49}, 10, "-0.1230000000"},
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5c, 0x2b, 0x00, 0x00}, 4, "1.1100"},
        // Zero, with and without the sign bit.
        {{0x00}, 0, "0"},
        {{0x00}, 4, "0.0000"},
        {{0x80}, 0, "-0"},
        {{0x80}, 2, "-0.00"},
        // One bit in each word shows the word order: most significant word first.
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0}, 0, "1"},
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}, 0, "4294967296"},
        {{0x00, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, "18446744073709551616"},
        {{0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         0,
         "79228162514264337593543950336"},
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0}, 4, "0.0005"},
        {{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0}, 10, "-0.0000000001"},
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x1c, 0, 0, 0, 0x14, 0x1a, 0x99, 0xbe},
         10,
         "12.3456789012"},
        {{0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0xff, 0xff},
         0,
         "340282366920938463463374607431768211455"},
        {{0x80, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0xff, 0xff},
         28,
         "-34028236692.0938463463374607431768211455"},
        {{0x00, 0x78, 0x56, 0x34, 0x12, 0xf0, 0xde, 0xbc, 0x9a, 0xa9, 0xcb, 0xed, 0x0f, 0x21, 0x43,
          0x65, 0x87},
         39,
         "0.024197857203266734864629346612071973665"},
        // Scales beyond the 40-digit width mdb-reader works in (damaged column definitions).
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2a, 0, 0, 0},
         40,
         ".0000000000000000000000000000000000000042"},
        {{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2a, 0, 0, 0},
         40,
         "-.0000000000000000000000000000000000000042"},
        {{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2a, 0, 0, 0},
         41,
         "0000000000000000000000000000000000000042"},
        // Only bit 0x80 of the sign byte counts.
        {{0x7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0}, 1, "0.7"},
    };
    for (const auto& c : cases) {
        // The second argument stays 28 even for values of 39 digits, whose text is still expected
        // in full, so it must not cut digits off.
        EXPECT_EQ(jet::numericToString(c.bytes.data(), 28, c.scale), c.expected)
            << "expected " << c.expected << " at scale " << c.scale;
    }
}

TEST(JetDateToUnixMillis, GivesTheInstant) {
    EXPECT_EQ(jet::jetDateToUnixMillis(25569.0), 0);
    // Day 0 is 1899-12-30, which lies 25569 days before 1970: -25569 * 86400000 = -2209161600000.
    EXPECT_EQ(jet::jetDateToUnixMillis(0.0), -2209161600000LL);
    // A fractional day keeps its milliseconds here (the .167 at the end), unlike dateTimeText,
    // which rounds to seconds.
    EXPECT_EQ(jet::jetDateToUnixMillis(fromBits(0x40e1fd5c51151ec5ULL)), 974063655167LL);
}

// Negative days run straight back in time: -0.25 is six hours before 1899-12-30, not 06:00 on that
// day as in OLE dates. Rounding may carry into the next date. NaN and values far outside the
// calendar come out as number text instead of a date.
TEST(DateTimeText, GivesTheDateToTheNearestSecond) {
    const struct {
        double days;
        const char* expected;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {36892.5, "2001-01-01 12:00:00"},
        {fromBits(0x40e1171ffffffce4ULL), "1995-10-29 00:00:00"},  // 23:59:59.999 rounds up
        {-0.25 - 0.5 / 86400, "1899-12-29 18:00:00"},              // 17:59:59.500 rounds up
        {-693594.0, "0000-12-31 00:00:00"},
        {std::nan(""), "nan"},
        {1e300, "1e+300"},
    };
    for (const auto& c : cases) EXPECT_EQ(jet::dateTimeText(c.days), c.expected) << c.expected;
}

TEST(DoubleText, IsTheShortestTextThatReadsBack) {
    EXPECT_EQ(jet::doubleText(3.5), "3.5");
    EXPECT_EQ(jet::doubleText(0.1), "0.1");
    EXPECT_EQ(jet::doubleText(-1.7976931348623157e308), "-1.7976931348623157e+308");
    EXPECT_EQ(jet::doubleText(1e21), "1e+21");
    EXPECT_EQ(jet::doubleText(std::numeric_limits<double>::infinity()), "inf");
}

// std::to_chars (shortest form) is the reference: the same text for the edges of the formats
// (powers of two and ten, where fixed and scientific meet, subnormals, the extremes) and for
// random bit patterns and random short decimals.
TEST(DoubleText, IsWhatToCharsWrites) {
    // to_chars writes no terminating zero, so the string is cut at the returned pointer. The
    // shortest form of a double takes at most 24 characters, well within the buffer.
    const auto reference = [](double v) {
        char buf[64];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    // 9007199254740993 is 2^53 + 1, which no double holds; the literal becomes 9007199254740992.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::epsilon(),
                                  9007199254740993.0,
                                  123456789012345680000.0,
                                  5e-324,
                                  2.2250738585072009e-308};
    // Every power of two a double can hold, from the smallest subnormal up. Below a normal power
    // of two the gap between doubles is usually half the gap above, an uneven interval that
    // shortest-digit searches must handle.
    for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
    // The range overshoots both ends on purpose of coverage: 1e-325 becomes 0 and 1e309 infinity.
    for (int e = -325; e <= 309; ++e) {
        const double p = std::pow(10.0, e);
        values.insert(values.end(),
                      {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308), 9.5 * p, 1.25 * p});
    }
    // The fixed seed makes a mismatch come back when the test is rerun.
    std::mt19937_64 random(20270102);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        // Up to eight digits with the point moved by 0 to 11 places, such as 12345678 / 10^4 =
        // 1234.5678; raw bit patterns hardly ever give such short texts.
        values.push_back(double(random() % 100000000) / std::pow(10.0, double(random() % 12)));
    }
    int mismatches = 0;
    // Texts are compared rather than numbers, because NaN equals nothing and -0.0 equals 0.0.
    for (const double v : values) {
        const std::string ours = jet::doubleText(v), expected = reference(v);
        // Only the first ten mismatches are printed, but all are counted for the final check.
        if (ours != expected && ++mismatches <= 10)
            ADD_FAILURE() << expected << " written as " << ours;
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size();
}

// The first three groups are stored little-endian and the last eight bytes in reading order, so 00
// 11 22 33 prints as "33221100" while 88 99 stays "8899".
TEST(GuidToString, MatchesMdbReader) {
    const struct {
        std::array<std::uint8_t, 16> bytes;
        const char* expected;
    } cases[] = {
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee,
          0xff},
         "33221100-5544-7766-8899-aabbccddeeff"},
        // linq2db-TestData.mdb LinqDataTypes.GuidValue, row 1
        {{0x65, 0x91, 0x12, 0xef, 0xfe, 0x6f, 0xf9, 0x4d, 0xbb, 0x6b, 0xbb, 0x16, 0xe4, 0x13, 0xc8,
          0x83},
         "ef129165-6ffe-4df9-bb6b-bb16e413c883"},
        {{0x01}, "00000001-0000-0000-0000-000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(jet::guidToString(c.bytes.data()), c.expected);
}

}  // namespace
