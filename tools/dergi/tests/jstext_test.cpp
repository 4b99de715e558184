// The JavaScript forms of numbers and dates that the tool's dumps and exports use, against
// the outputs of mdb-reader 3.2 and of JavaScript (String(number)) for the same stored
// values. Every expected string below was produced by running those programs on the listed
// input, not derived from our code.
#include "dergi/jstext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "jet/convert.h"
#include "jet/error.h"

namespace {

// Bit patterns state the exact double, including neighbours one bit apart, the two zeros and NaN,
// with no rounding of a decimal literal in between.
double fromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// Starts from an empty string, so the result is the appended text alone. It also names the failing
// value in the date tests.
std::string jsNumber(double v) {
    std::string s;
    dergi::appendJsNumber(s, v);
    return s;
}

struct DateCase {
    std::uint64_t bits;
    const char* iso;  // nullptr: mdb-reader yields an invalid Date
};

// Dates count days from 1899-12-30, and the sign applies to the whole value: -1.25 lies a day and
// a quarter before it, at 18:00 on 28 December. In OLE Automation's reading, where the fraction
// counts forward from the day, it would be 06:00 on the 29th.
TEST(JetDateToIso, MatchesMdbReader) {
    // Half a millisecond rounds up to .001 and minus half a millisecond to .000, so ties go to the
    // later instant. Years outside 0000 to 9999 take a sign and six digits, as in -000017 and
    // +275760. The pairs around the last and first instants fix the exact limits of the range.
    const DateCase cases[] = {
        {0x0000000000000000ULL, "1899-12-30T00:00:00.000Z"},     // 0
        {0xbff0000000000000ULL, "1899-12-29T00:00:00.000Z"},     // -1
        {0xbfe0000000000000ULL, "1899-12-29T12:00:00.000Z"},     // -0.5
        {0xbff4000000000000ULL, "1899-12-28T18:00:00.000Z"},     // -1.25
        {0x40d8f84000000000ULL, "1970-01-01T00:00:00.000Z"},     // 25569
        {0x40daa74000000000ULL, "1974-09-21T00:00:00.000Z"},     // jackcess-testV2000 Table1.G
        {0x40e1fd5c51151ec5ULL, "2000-11-12T21:14:15.167Z"},     // linq2db TestMerge1.FieldDateTime
        {0x4146924080000000ULL, "9999-12-31T00:00:00.000Z"},     // 2958465
        {0x41469240ffff9ee9ULL, "9999-12-31T23:59:59.000Z"},     // 2958465.999988426
        {0x41469240ffffff29ULL, "9999-12-31T23:59:59.991Z"},     // 2958465.9999999
        {0xc0f869f000000000ULL, "1626-03-17T00:00:00.000Z"},     // -99999
        {0xc124103400000000ULL, "0100-01-01T00:00:00.000Z"},     // -657434
        {0xc1252ab200000000ULL, "0001-01-01T00:00:00.000Z"},     // -693593
        {0xc1252ab400000000ULL, "0000-12-31T00:00:00.000Z"},     // -693594
        {0xc1255cc000000000ULL, "-000017-06-18T00:00:00.000Z"},  // -700000
        {0xc13e848000000000ULL, "-003576-03-07T00:00:00.000Z"},  // -2000000
        {0x3e38daea1d7f4cf7ULL, "1899-12-30T00:00:00.001Z"},     // half a millisecond
        {0xbe38daea1d7f4cf7ULL, "1899-12-30T00:00:00.000Z"},     // minus half a millisecond
        {0x3fd3333333333333ULL, "1899-12-30T07:12:00.000Z"},     // 0.3
        {0x3fe5555555555555ULL, "1899-12-30T16:00:00.000Z"},     // 2/3
        {0x40e203815d4c3bc3ULL, "2001-01-01T01:01:24.000Z"},     // 36892.04263889
        {0x40e38803f35ba6e7ULL, "2009-07-06T02:57:46.667Z"},     // 40000.123456789
        {0x40e1171ffffffce4ULL, "1995-10-28T23:59:59.999Z"},     // 35000.99999999421
        {0x0000000000000001ULL, "1899-12-30T00:00:00.000Z"},     // 5e-324
        {0x4197d91384000000ULL, "+275760-09-13T00:00:00.000Z"},  // last instant a Date holds
        {0xc197d5f47c000000ULL, "-271821-04-20T00:00:00.000Z"},  // first instant a Date holds
        {0x4197d91384000043ULL, nullptr},                        // just past the last
        {0xc197d5f47c00029fULL, nullptr},                        // just before the first
        {0x4202a05f20000000ULL, nullptr},                        // 1e10
        {0xfe37e43c8800759cULL, nullptr},                        // -1e300
        {0x7fefffffffffffffULL, nullptr},                        // DBL_MAX
        {0x7ff8000000000000ULL, nullptr},                        // NaN
        {0x7ff0000000000000ULL, nullptr},                        // Infinity
        {0xfff0000000000000ULL, nullptr},                        // -Infinity
    };
    for (const auto& c : cases) {
        const double days = fromBits(c.bits);
        // The loop runs through one table, so without this a failure would not tell which value it
        // belongs to.
        SCOPED_TRACE(testing::Message() << "days " << jsNumber(days));
        if (c.iso != nullptr) {
            // The conversion and the text form are tested together, as they must agree on the
            // range: where the first yields a value the second gives text, and where it yields
            // none the second throws.
            EXPECT_TRUE(jet::jetDateToUnixMillis(days).has_value());
            EXPECT_EQ(dergi::jetDateToIso(days), c.iso);
        } else {
            EXPECT_FALSE(jet::jetDateToUnixMillis(days).has_value());
            EXPECT_THROW(dergi::jetDateToIso(days), jet::Error);
        }
    }
}

// Rounding can carry into the date: 23:59:59.999 on 28 October 1995 becomes midnight on the 29th.
// Ties go to the later second before 1899-12-30 too, so 11:59:59.500 becomes 12:00:00. NaN and
// 1e300 give the number's own text here, where jetDateToIso throws.
TEST(JetDateToText, RoundsToTheNearestSecond) {
    const struct {
        // Either an exact bit pattern or a sum in seconds: a day has 86400 of them, so 0.5 / 86400
        // adds half a second to noon.
        double days;
        const char* expected;
    } cases[] = {
        {fromBits(0x40e1fd5c51151ec5ULL), "2000-11-12 21:14:15"},  // .167 s
        {fromBits(0x40e1171ffffffce4ULL), "1995-10-29 00:00:00"},  // 23:59:59.999
        {0.5 + 0.5 / 86400, "1899-12-30 12:00:01"},                // 12:00:00.500
        {0.5 + 0.499 / 86400, "1899-12-30 12:00:00"},              // 12:00:00.499
        {-0.5 - 0.5 / 86400, "1899-12-29 12:00:00"},               // 11:59:59.500
        {-0.5 - 0.6 / 86400, "1899-12-29 11:59:59"},               // 11:59:59.400
        {-1.25, "1899-12-28 18:00:00"},
        {fromBits(0xc1252ab400000000ULL), "0000-12-31 00:00:00"},
        {fromBits(0x4146924080000000ULL), "9999-12-31 00:00:00"},
        {fromBits(0x7ff8000000000000ULL), "NaN"},
        {1e300, "1e+300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dergi::jetDateToText(c.days), c.expected) << "days " << jsNumber(c.days);
    }
}

// JavaScript prints the shortest digits that read back as the same double. It turns to an exponent
// from 1e21 up and below 1e-6, so the double just under 1e+21 prints as 999999999999999900000, and
// 0.000001 stays plain while 5e-7 does not. Minus zero loses its sign.
TEST(AppendJsNumber, MatchesJavaScriptString) {
    const struct {
        // A widened Single is a different double from the decimal it was entered as, so a stored
        // 0.1 prints as 0.10000000149011612.
        std::uint64_t bits;
        const char* expected;
    } cases[] = {
        {0x0000000000000000ULL, "0"},
        {0x8000000000000000ULL, "0"},  // -0
        {0xbff0000000000000ULL, "-1"},
        {0x3fb999999999999aULL, "0.1"},
        {0x3fd5555555555555ULL, "0.3333333333333333"},
        {0x407bc8e147ae147bULL, "444.555"},
        {0x4093487e00000000ULL, "1234.123046875"},         // Single 1234.123 widened
        {0x47effffdc0000000ULL, "3.402820018375656e+38"},  // Single 3.40282e38 widened
        {0xc7effffdc0000000ULL, "-3.402820018375656e+38"},
        {0x3810000500000000ULL, "1.1754999560161448e-38"},
        {0x3fb99999a0000000ULL, "0.10000000149011612"},  // Single 0.1 widened
        {0x444b1ae4d6e2ef50ULL, "1e+21"},
        {0x444b1ae4d6e2ef4fULL, "999999999999999900000"},
        {0x441ac53a7e04bcdaULL, "123456789012345680000"},
        {0x4415af1d78b58c40ULL, "100000000000000000000"},
        {0x43f0000000000000ULL, "18446744073709552000"},
        {0x4450000000000000ULL, "1.1805916207174113e+21"},
        {0x4340000000000001ULL, "9007199254740994"},
        {0x3e7ad7f29abcaf48ULL, "1e-7"},
        {0x3e8421f5f40d8376ULL, "1.5e-7"},
        {0x3ea0c6f7a0b5ed8dULL, "5e-7"},
        {0x3eb0c6f7a0b5ed8dULL, "0.000001"},
        {0x3eb4b6231abfd271ULL, "0.0000012345"},
        {0x3ca1ca8048dce3ddULL, "1.2345e-16"},
        {0x0000000000000001ULL, "5e-324"},
        {0x8000000000000001ULL, "-5e-324"},
        {0x0010000000000000ULL, "2.2250738585072014e-308"},
        {0x8010000000000000ULL, "-2.2250738585072014e-308"},
        {0x7fefffffffffffffULL, "1.7976931348623157e+308"},
        {0xffefffffffffffffULL, "-1.7976931348623157e+308"},
        {0x54b249ad2594c37dULL, "1e+100"},
        {0x7ea6f5522ab07104ULL, "1.23e+302"},
        {0x7ff8000000000000ULL, "NaN"},
        {0x7ff0000000000000ULL, "Infinity"},
        {0xfff0000000000000ULL, "-Infinity"},
    };
    for (const auto& c : cases) {
        // The bits are printed because the text alone can be ambiguous: both zeros give "0".
        EXPECT_EQ(jsNumber(fromBits(c.bits)), c.expected) << "bits 0x" << std::hex << c.bits;
    }
}

// Text already in the string must be kept. The jsNumber helper cannot show this, because it passes
// an empty string.
TEST(AppendJsNumber, Appends) {
    std::string s = "x=";
    dergi::appendJsNumber(s, 2.5);
    EXPECT_EQ(s, "x=2.5");
}

}  // namespace
