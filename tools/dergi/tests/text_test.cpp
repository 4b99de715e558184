// JSON and CSV text of values. JSON expectations come from JSON.stringify and from the
// mdb-reader dumps of the corpus (same value, same text); CSV follows csvtext.h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dergi/csvtext.h"
#include "dergi/jsontext.h"
#include "jet/error.h"

namespace {

namespace f = jet::format;

// Only `integer` is set, and the writers pick how to read it from `type`. Booleans hold 0 or 1,
// and currency counts ten-thousandths, so 35000 stands for 3.5000 and -1 for -0.0001.
jet::Value makeInt(f::ColumnType type, std::int64_t v) {
    jet::Value x;
    x.type = type;
    x.isNull = false;
    x.integer = v;
    return x;
}
// Singles, doubles and dates share `real`. A date is a count of days with the time as the
// fraction: in 36842.884897766206 the whole part gives 2000-11-12 and the rest 21:14:15.167.
jet::Value makeReal(f::ColumnType type, double v) {
    jet::Value x;
    x.type = type;
    x.isNull = false;
    x.real = v;
    return x;
}
// The length is not checked against `type`, which lets the rejection tests build GUIDs and
// numerics of the wrong size.
jet::Value makeBytes(f::ColumnType type, std::vector<std::uint8_t> b) {
    jet::Value x;
    x.type = type;
    x.isNull = false;
    x.bytes = std::move(b);
    return x;
}
// Takes UTF-16 code units as they are, so a case can hold a NUL or an unpaired surrogate.
jet::Value makeText(f::ColumnType type, std::u16string s) {
    jet::Value x;
    x.type = type;
    x.isNull = false;
    x.text = std::move(s);
    return x;
}
// Leaves `isNull` at its default. The null cases rely on a fresh Value being null, which is also
// why the other makers clear the flag.
jet::Value makeNull(f::ColumnType type) {
    jet::Value x;
    x.type = type;
    return x;
}

std::string json(std::u16string_view s) {
    std::string out;
    dergi::appendJsonString(out, s);
    return out;
}
// The zero defaults serve types whose text does not depend on precision or scale; numeric cases
// pass both.
std::string json(const jet::Value& v, int precision = 0, int scale = 0) {
    std::string out;
    dergi::appendJsonValue(out, v, precision, scale);
    return out;
}

// Seventeen bytes that carry no scale of their own: the caller's scale of 10 is what puts the
// point in 12345678.9012345678.
const std::vector<std::uint8_t> kNumeric12345678 = {
    0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x4b, 0x9b, 0xb6, 0x01, 0x4e, 0xf3, 0x30, 0xa6};
// Sixteen bytes whose first three groups are stored low byte first: 65 91 12 ef prints as
// ef129165, while the last eight bytes print in stored order. One byte short of a numeric, it also
// serves as a wrong-sized one.
const std::vector<std::uint8_t> kGuidBytes = {0x65, 0x91, 0x12, 0xef, 0xfe, 0x6f, 0xf9, 0x4d,
                                              0xbb, 0x6b, 0xbb, 0x16, 0xe4, 0x13, 0xc8, 0x83};
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AppendJsonString, MatchesJsonStringify) {
    const struct {
        std::u16string units;
        const char* expected;
    } cases[] = {
        {u"", "\"\""},
        {u"\"\\/", "\"\\\"\\\\/\""},
        {u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::u16string{0x0000, 0x0001, 0x001f, 0x0020, 0x007f}, "\"\\u0000\\u0001\\u001f \x7f\""},
        {u"\u000b", "\"\\u000b\""},
        {u"\u0451 \u011e \u0131", "\"\xd1\x91 \xc4\x9e \xc4\xb1\""},
        {u"\u2028\u2029", "\"\xe2\x80\xa8\xe2\x80\xa9\""},
        {std::u16string{0xd83d, 0xde00}, "\"\xf0\x9f\x98\x80\""},
        {std::u16string{0xd800}, "\"\\ud800\""},
        {std::u16string{0xdfff}, "\"\\udfff\""},
        {std::u16string{u'a', 0xd800, u'b'}, "\"a\\ud800b\""},
        {std::u16string{0xdc00, 0xd800}, "\"\\udc00\\ud800\""},
        {std::u16string{0xd83d, 0xd83d, 0xde00}, "\"\\ud83d\xf0\x9f\x98\x80\""},
        {std::u16string{0xfffd, 0xffff}, "\"\xef\xbf\xbd\xef\xbf\xbf\""},
        {u"</script>", "\"</script>\""},
        // linq2db-TestData.mdb TestMerge1.FieldString, row 3
        {u"test\r\n\u000b\b\t\f", "\"test\\r\\n\\u000b\\b\\t\\f\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json(c.units), c.expected);
}

// The narrow overload takes UTF-8. A valid sequence such as c3 a9 passes through, but the stray
// byte 80 becomes U+FFFD (ef bf bd), unlike a lone UTF-16 surrogate, which is kept as an escape.
TEST(AppendJsonString, Utf8InputIsReencoded) {
    std::string out;
    dergi::appendJsonString(out, std::string_view("a\"\xc3\xa9\n\x80"));
    EXPECT_EQ(out, "\"a\\\"\xc3\xa9\\n\xef\xbf\xbd\"");
}

// Values that a JSON number cannot carry faithfully are wrapped in an object naming their kind:
// 64-bit integers, infinities and NaN, dates out of range, and raw bytes. Null is decided before
// the type, so a null boolean is null and not false. Negative zero loses its sign, and a single
// prints with the digits of its widened double, 1234.123046875.
TEST(AppendJsonValue, WritesEachTypeAsTheDump) {
    jet::Value dateValue = makeReal(f::kTypeDateTime, 36842.884897766206);
    const struct {
        jet::Value value;
        int scale;
        const char* expected;
    } cases[] = {
        {makeNull(f::kTypeText), 0, "null"},
        {makeNull(f::kTypeBoolean), 0, "null"},
        {makeInt(f::kTypeBoolean, 1), 0, "true"},
        {makeInt(f::kTypeBoolean, 0), 0, "false"},
        {makeInt(f::kTypeByte, 255), 0, "255"},
        {makeInt(f::kTypeInteger, -32768), 0, "-32768"},
        {makeInt(f::kTypeLong, -2147483647), 0, "-2147483647"},
        {makeInt(f::kTypeBigInt, INT64_MIN), 0, "{\"bigint\":\"-9223372036854775808\"}"},
        {makeInt(f::kTypeCurrency, 35000), 0, "\"3.5000\""},
        {makeReal(f::kTypeSingle, static_cast<double>(1234.123f)), 0, "1234.123046875"},
        {makeReal(f::kTypeDouble, -1.7976931348623157e308), 0, "-1.7976931348623157e+308"},
        {makeReal(f::kTypeDouble, -0.0), 0, "0"},
        {makeReal(f::kTypeDouble, kInf), 0, "{\"number\":\"Infinity\"}"},
        {makeReal(f::kTypeSingle, -kInf), 0, "{\"number\":\"-Infinity\"}"},
        {makeReal(f::kTypeDouble, std::nan("")), 0, "{\"number\":\"NaN\"}"},
        {dateValue, 0, "\"2000-11-12T21:14:15.167Z\""},
        {makeReal(f::kTypeDateTime, 1e10), 0, "{\"invalidDate\":\"Invalid Date\"}"},
        {makeReal(f::kTypeDateTime, std::nan("")), 0, "{\"invalidDate\":\"Invalid Date\"}"},
        {makeBytes(f::kTypeNumeric, kNumeric12345678), 10, "\"12345678.9012345678\""},
        {makeBytes(f::kTypeGuid, kGuidBytes), 0, "\"ef129165-6ffe-4df9-bb6b-bb16e413c883\""},
        {makeText(f::kTypeText, std::u16string(1, u'\0')), 0, "\"\\u0000\""},
        {makeText(f::kTypeMemo, u"New line\r\nin field"), 0, "\"New line\\r\\nin field\""},
        {makeText(f::kTypeText, u""), 0, "\"\""},
        {makeBytes(f::kTypeBinary, {0xff, 0xc8, 0x64, 0x32, 0x14, 0x00}), 0,
         "{\"hex\":\"ffc864321400\"}"},
        {makeBytes(f::kTypeBinary, {}), 0, "{\"hex\":\"\"}"},
        {makeBytes(f::kTypeOle, {0x31, 0x00, 0x32, 0x00}), 0, "{\"hex\":\"31003200\"}"},
        {makeBytes(f::kTypeUnknown0D, {0xAB}), 0, "{\"hex\":\"ab\"}"},
    };
    // Precision stays at 18 for all cases; only the scale varies, and it matters to the numeric
    // case alone.
    for (const auto& c : cases) {
        EXPECT_EQ(json(c.value, 18, c.scale), c.expected) << "type " << int(c.value.type);
    }
}

// A wrong length must throw rather than read past the bytes or print a partial value. The second
// case has 16 bytes where the valid numeric above has 17.
TEST(AppendJsonValue, RejectsWrongSizedFixedValues) {
    EXPECT_THROW(json(makeBytes(f::kTypeGuid, {1, 2, 3})), jet::Error);
    EXPECT_THROW(json(makeBytes(f::kTypeNumeric, kGuidBytes), 18, 0), jet::Error);
}

// A comma, quote, CR or LF forces quotes, and so does a space at either end; inner spaces, tabs
// and non-ASCII bytes do not. Quotes inside are doubled, so a lone quote becomes four: two for
// itself and two around it.
TEST(AppendCsvField, QuotesOnlyWhenNeeded) {
    const struct {
        const char* field;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"in side", "in side"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\r", "\"cr\r\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"tab\there", "tab\there"},
        {"\xc3\xa7", "\xc3\xa7"},
    };
    // Starting from "x," shows that the function appends, and that a comma already in the output
    // does not cause the new field to be quoted.
    for (const auto& c : cases) {
        std::string out = "x,";
        dergi::appendCsvField(out, c.field);
        EXPECT_EQ(out, std::string("x,") + c.expected) << "field [" << c.field << "]";
    }
}

// Unlike the JSON form, nulls are empty, booleans are 1 or 0, hex is upper case without a wrapper,
// and dates drop the milliseconds. A date out of range falls back to its plain number, and a lone
// surrogate becomes U+FFFD. The Turkish literal is split before "ehir" because the e would
// otherwise be read as another digit of the \x9f escape.
TEST(ValueToCsvText, FollowsTheExportConventions) {
    const struct {
        jet::Value value;
        int scale;
        const char* expected;
    } cases[] = {
        {makeNull(f::kTypeLong), 0, ""},
        {makeNull(f::kTypeBoolean), 0, ""},
        {makeInt(f::kTypeBoolean, 1), 0, "1"},
        {makeInt(f::kTypeBoolean, 0), 0, "0"},
        {makeInt(f::kTypeLong, -2147483647), 0, "-2147483647"},
        {makeInt(f::kTypeBigInt, INT64_MAX), 0, "9223372036854775807"},
        {makeInt(f::kTypeCurrency, -1), 0, "-0.0001"},
        {makeReal(f::kTypeDouble, 444.555), 0, "444.555"},
        {makeReal(f::kTypeDouble, 1e21), 0, "1e+21"},
        {makeReal(f::kTypeSingle, -kInf), 0, "-Infinity"},
        {makeReal(f::kTypeDouble, std::nan("")), 0, "NaN"},
        {makeReal(f::kTypeDateTime, 36842.884897766206), 0, "2000-11-12 21:14:15"},
        {makeReal(f::kTypeDateTime, 1e10), 0, "10000000000"},
        {makeBytes(f::kTypeNumeric, kNumeric12345678), 10, "12345678.9012345678"},
        {makeBytes(f::kTypeGuid, kGuidBytes), 0, "ef129165-6ffe-4df9-bb6b-bb16e413c883"},
        {makeText(f::kTypeText, u"\u0130stanbul, \u015fehir"), 0,
         "\xc4\xb0stanbul, \xc5\x9f"
         "ehir"},
        {makeText(f::kTypeMemo, std::u16string{u'a', 0xd800}), 0, "a\xef\xbf\xbd"},
        {makeBytes(f::kTypeBinary, {0xff, 0xc8, 0x64, 0x32, 0x14, 0x00}), 0, "FFC864321400"},
        {makeBytes(f::kTypeOle, {}), 0, ""},
    };
    // The text is compared before any quoting: the Turkish case keeps its comma bare, since quotes
    // are added by appendCsvField.
    for (const auto& c : cases) {
        EXPECT_EQ(dergi::valueToCsvText(c.value, 18, c.scale), c.expected)
            << "type " << int(c.value.type);
    }
}

// Empty bytes in a value not marked null still count as a wrong length, so the GUID throws instead
// of giving the empty field a null would.
TEST(ValueToCsvText, RejectsWrongSizedFixedValues) {
    EXPECT_THROW(dergi::valueToCsvText(makeBytes(f::kTypeGuid, {}), 0, 0), jet::Error);
    EXPECT_THROW(dergi::valueToCsvText(makeBytes(f::kTypeNumeric, {0}), 18, 0), jet::Error);
}

}  // namespace
