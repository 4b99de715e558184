// Text forms of stored column values; see convert.h for the conventions followed.
//
// The floating-point steps of jetDateToUnixMillis are written one operation at a time, in
// the order JavaScript evaluates them, so that every rounding happens exactly where it
// happens in mdb-reader (none of them is a multiply followed by an add, so no compiler may
// fuse them).
#include "jet/convert.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "jet/error.h"
#include "jet/format.h"

namespace jet {

namespace {

// Writes a magnitude given as decimal digits (most significant first) the way mdb-reader
// does: the digits sit in a fixed-width array of `width` places, leading zeros are dropped
// down to one place before the decimal point, and the point goes before place `scale`.
std::string formatScaled(std::string_view digits, std::size_t width, int scale, bool negative) {
    // places[i] is the digit of 10^i.
    std::string places(width, '0');
    for (std::size_t i = 0; i < digits.size() && i < width; ++i) {
        places[i] = digits[digits.size() - 1 - i];
    }
    long long top = static_cast<long long>(width);
    while (top > 0 && top - 1 > scale && places[static_cast<std::size_t>(top - 1)] == '0') {
        --top;
    }
    std::string out;
    if (negative) out += '-';
    if (top == 0) {
        out += '0';
        return out;
    }
    for (long long i = top; i > 0; --i) {
        if (i == scale) out += '.';
        out += places[static_cast<std::size_t>(i - 1)];
    }
    return out;
}

std::uint32_t readLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Decimal digits of a 128-bit magnitude held as four 32-bit words, most significant first.
std::string wordsToDecimal(std::array<std::uint32_t, 4> words) {
    constexpr std::uint32_t kChunk = 1000000000u;  // nine digits per division
    std::string reversed;
    bool zero = false;
    while (!zero) {
        std::uint64_t remainder = 0;
        zero = true;
        for (std::uint32_t& w : words) {
            const std::uint64_t cur = (remainder << 32) | w;
            w = static_cast<std::uint32_t>(cur / kChunk);
            remainder = cur % kChunk;
            if (w != 0) zero = false;
        }
        for (int i = 0; i < 9; ++i) {
            reversed += static_cast<char>('0' + remainder % 10);
            remainder /= 10;
        }
    }
    while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
    return std::string(reversed.rbegin(), reversed.rend());
}

// Math.round: the nearest integer, halves toward +infinity. x - floor(x) is exact.
double jsRound(double x) {
    const double f = std::floor(x);
    return (x - f >= 0.5) ? f + 1.0 : f;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

CivilTime civilFromUnixMillis(std::int64_t ms) {
    constexpr std::int64_t kMsPerDay = 86400000;
    const std::int64_t days = floorDiv(ms, kMsPerDay);
    std::int64_t msOfDay = ms - days * kMsPerDay;

    // Days since 0000-03-01, split into 400-year eras of 146097 days.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;  // March = 0
    CivilTime t{};
    t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
    t.millisecond = static_cast<int>(msOfDay % 1000);
    msOfDay /= 1000;
    t.second = static_cast<int>(msOfDay % 60);
    msOfDay /= 60;
    t.minute = static_cast<int>(msOfDay % 60);
    t.hour = static_cast<int>(msOfDay / 60);
    return t;
}

namespace {

void appendTwo(std::string& out, char sep, int v) {
    out += sep;
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

void appendHexBytes(std::string& out, const std::uint8_t* p, std::size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < n; ++i) {
        out += kHex[p[i] >> 4];
        out += kHex[p[i] & 0x0F];
    }
}

}  // namespace

std::string currencyToString(std::int64_t scaled) {
    const bool negative = scaled < 0;
    // Two's complement negation in unsigned arithmetic also covers INT64_MIN.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(scaled) + 1 : static_cast<std::uint64_t>(scaled);
    return formatScaled(std::to_string(magnitude), 20, 4, negative);
}

std::string numericToString(const std::uint8_t* bytes17, int /*precision*/, int scale) {
    const std::array<std::uint32_t, 4> words = {readLe32(bytes17 + 1), readLe32(bytes17 + 5),
                                                readLe32(bytes17 + 9), readLe32(bytes17 + 13)};
    return formatScaled(wordsToDecimal(words), 40, scale,
                        (bytes17[0] & format::kNumericSignBit) != 0);
}

std::optional<std::int64_t> jetDateToUnixMillis(double days) {
    // (days - 25569) * 86400 * 1000, evaluated left to right as mdb-reader does.
    double ms = days - double(format::kUnixEpochJetDay);
    ms = ms * 86400.0;
    ms = ms * 1000.0;
    if (!std::isfinite(ms)) return std::nullopt;
    const double rounded = jsRound(ms);
    if (std::fabs(rounded) > 8.64e15) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::string dateTimeText(double days) {
    const std::optional<std::int64_t> ms = jetDateToUnixMillis(days);
    if (!ms) return doubleText(days);
    // Nearest second, halves up; floorDiv keeps this right before 1970.
    const CivilTime t = civilFromUnixMillis(floorDiv(*ms + 500, 1000) * 1000);
    char year[24];
    std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(t.year));
    std::string out = year;
    appendTwo(out, '-', t.month);
    appendTwo(out, '-', t.day);
    appendTwo(out, ' ', t.hour);
    appendTwo(out, ':', t.minute);
    appendTwo(out, ':', t.second);
    return out;
}

namespace {

// The digits of |v| rounded to `significant` digits ("%.*e"), and its decimal exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal roundedDecimal(double magnitude, int significant) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, magnitude);
    Decimal d;
    const char* c = buf;
    for (; *c != 'e'; ++c)  // the decimal point is the C locale's: '.', or ',' where set so
        if (*c >= '0' && *c <= '9') d.digits += *c;
    d.exponent = std::atoi(c + 1);
    return d;
}

double decimalValue(const Decimal& d) {
    const std::string text = d.digits + "e" + std::to_string(d.exponent - int(d.digits.size()) + 1);
    // from_chars, not strtod: MinGW's strtod misrounds some decimals next to a power of two.
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The decimal one unit of its last digit away (up or down), at the same number of digits.
Decimal neighbour(Decimal d, bool up) {
    std::string& s = d.digits;
    std::size_t i = s.size();
    if (up) {
        while (i > 0 && s[i - 1] == '9') s[--i] = '0';
        if (i == 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[i - 1];
        }
    } else {
        while (i > 0 && s[i - 1] == '0') s[--i] = '9';
        if (i > 0) --s[i - 1];
        if (s[0] == '0') {  // 1000 down is 0999: one digit more at the end, as 9999 a decade lower
            s.erase(s.begin());
            s += '9';
            --d.exponent;
        }
    }
    return d;
}

// The fewest significant digits that read back as |v|; among those, the nearest to it. Up to
// 15 digits the nearest such decimal is the one printf rounds to. At 16, where the gap between
// neighbouring doubles can be wider above than below (at a power of two), a neighbour of
// printf's rounding may be the one that reads back. 17 digits always read back.
Decimal shortestDecimal(double magnitude) {
    // Subnormal doubles are far apart: the shortest may be any length, printf's rounding to it
    // is the nearest one.
    if (magnitude < std::numeric_limits<double>::min()) {
        for (int significant = 1;; ++significant) {
            const Decimal d = roundedDecimal(magnitude, significant);
            if (significant == 17 || decimalValue(d) == magnitude) return d;
        }
    }
    Decimal d = roundedDecimal(magnitude, 15);
    if (decimalValue(d) == magnitude) {
        while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
        return d;
    }
    d = roundedDecimal(magnitude, 16);
    if (decimalValue(d) == magnitude) return d;
    for (const bool up : {true, false}) {
        const Decimal n = neighbour(d, up);
        if (decimalValue(n) == magnitude) return n;
    }
    return roundedDecimal(magnitude, 17);
}

}  // namespace

std::string doubleText(double v) {
    std::string out = std::signbit(v) ? "-" : "";
    if (std::isnan(v)) return out.append("nan");
    if (std::isinf(v)) return out.append("inf");
    if (v == 0) return out.append("0");
    const Decimal d = shortestDecimal(std::fabs(v));
    const std::size_t n = d.digits.size();
    const int e = d.exponent;
    // The scientific form, and the fixed one when it is not longer.
    std::string scientific(1, d.digits[0]);
    if (n > 1) scientific.append(".").append(d.digits, 1);
    const int magnitudeOfE = e < 0 ? -e : e;
    scientific.append(e < 0 ? "e-" : "e+").append(magnitudeOfE < 10 ? "0" : "");
    scientific.append(std::to_string(magnitudeOfE));
    std::string fixed;
    if (e >= int(n) - 1) {
        // A whole number: its exact digits, which past 2^53 are not the shortest ones padded
        // with zeros.
        char whole[40];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
        fixed = whole;
    } else if (e >= 0) {
        fixed.append(d.digits, 0, std::size_t(e) + 1)
            .append(".")
            .append(d.digits, std::size_t(e) + 1);
    } else {
        fixed.append("0.").append(std::size_t(-e - 1), '0').append(d.digits);
    }
    return out.append(fixed.size() <= scientific.size() ? fixed : scientific);
}

std::string guidToString(const std::uint8_t* b) {
    const std::uint8_t ordered[16] = {b[3], b[2], b[1],  b[0],  b[5],  b[4],  b[7],  b[6],
                                      b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
    std::string out;
    out.reserve(36);
    appendHexBytes(out, ordered, 4);
    out += '-';
    appendHexBytes(out, ordered + 4, 2);
    out += '-';
    appendHexBytes(out, ordered + 6, 2);
    out += '-';
    appendHexBytes(out, ordered + 8, 2);
    out += '-';
    appendHexBytes(out, ordered + 10, 6);
    return out;
}

}  // namespace jet
