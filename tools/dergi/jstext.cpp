/*
 * Builds number and date text by hand so that it follows JavaScript's rules. Numbers start from
 * the shortest round-trip digits of std::to_chars, and only the placing of the point and exponent
 * is done here. Both date functions first turn the day count into Unix milliseconds, then into
 * calendar fields that share one layout routine. They part where no date fits: one throws, the
 * other falls back to the number text.
 */
#include "dergi/jstext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "jet/convert.h"
#include "jet/error.h"

namespace dergi {

namespace {

// Years 0..9999 as four digits, others as a sign and six digits (as Date.toISOString).
void appendYear(std::string& out, std::int64_t year) {
    char buf[32];
    if (year >= 0 && year <= 9999) {
        std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(year));
    } else {
        // The sign is written even for large positive years: 10000 gives +010000 and -1 gives
        // -000001.
        std::snprintf(buf, sizeof buf, "%c%06lld", year < 0 ? '-' : '+',
                      static_cast<long long>(year < 0 ? -year : year));
    }
    out += buf;
}

// Holds for 0 to 99 only; a larger value would give a first character that is no digit.
void appendTwo(std::string& out, char sep, int v) {
    out += sep;
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

void appendDateAndTime(std::string& out, const jet::CivilTime& t, char between) {
    appendYear(out, t.year);
    appendTwo(out, '-', t.month);
    appendTwo(out, '-', t.day);
    appendTwo(out, between, t.hour);
    appendTwo(out, ':', t.minute);
    appendTwo(out, ':', t.second);
}

// C++ division cuts toward zero, so a negative inexact quotient is lowered by one: -1 / 1000 is 0,
// but the floor is -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

void appendJsNumber(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    // Negative zero also compares equal to 0, so it loses its sign here.
    if (v == 0) {
        out += '0';
        return;
    }
    if (v < 0) {
        out += '-';
        v = -v;
    }
    if (std::isinf(v)) {
        out += "Infinity";
        return;
    }
    // Shortest round-trip digits as "d.ddde+XX"; JavaScript then places the point itself.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t ePos = sci.find('e');
    std::string digits;
    digits += sci[0];
    // A single digit has no point, as in "5e-324" where ePos is 1; otherwise the digits after the
    // point run from index 2 up to the e.
    if (ePos > 2) digits.append(sci.substr(2, ePos - 2));
    int exponent = 0;
    // std::from_chars accepts a minus but no plus, so a plus is skipped.
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // value = 0.digits x 10^n
    // 1500 arrives as "1.5e+03": digits "15", k = 2, n = 4, so two zeros follow.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // 12.5 has digits "125" and n = 2, so the point goes after "12".
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00015 has digits "15" and n = -3, so three zeros come before them.
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        // 1e21 has n = 22 and gives "1e+21"; 1e-7 has n = -6 and gives "1e-7".
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += (n - 1 < 0) ? '-' : '+';
        out += std::to_string(std::abs(n - 1));
    }
}

std::string jetDateToIso(double days) {
    const std::optional<std::int64_t> ms = jet::jetDateToUnixMillis(days);
    if (!ms) {
        std::string number;
        appendJsNumber(number, days);
        jet::fail(jet::ErrorCode::InvalidArgument,
                  "date value " + number + " lies outside the representable range");
    }
    const jet::CivilTime t = jet::civilFromUnixMillis(*ms);
    std::string out;
    appendDateAndTime(out, t, 'T');
    out += '.';
    out += static_cast<char>('0' + t.millisecond / 100);
    out += static_cast<char>('0' + t.millisecond / 10 % 10);
    out += static_cast<char>('0' + t.millisecond % 10);
    out += 'Z';
    return out;
}

std::string jetDateToText(double days) {
    const std::optional<std::int64_t> ms = jet::jetDateToUnixMillis(days);
    if (!ms) {
        std::string number;
        appendJsNumber(number, days);
        return number;
    }
    // Nearest second, halves up; floorDiv keeps this right before 1970.
    std::string out;
    appendDateAndTime(out, jet::civilFromUnixMillis(floorDiv(*ms + 500, 1000) * 1000), ' ');
    return out;
}

}  // namespace dergi
