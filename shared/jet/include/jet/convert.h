// Text forms of stored column values (the conversions of text itself, UTF-8 and UTF-16 and
// paths, are the text floor's: text/utf.h, text/path.h).
//   - Currency and Numeric become decimal strings with exactly `scale` fraction digits;
//   - a GUID becomes the 8-4-4-4-12 hex form, lowercase, without braces;
//   - a date becomes its calendar date and time of day, to the second;
//   - a double becomes the shortest decimal text that reads back as the same number.
// The first two are also how mdb-reader writes them, so the dergi tool's dumps use them as
// they are; its JavaScript forms of numbers and dates live with the tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jet {

// Currency stored as value x 10000: "3.5000", "-0.0001", "-922337203685477.5808".
std::string currencyToString(std::int64_t scaled);

// The 17 stored bytes of a Numeric value: byte 0 carries the sign in bit 0x80, bytes 1..16
// are four 32-bit little-endian words, the most significant word first. The magnitude is
// printed with `scale` fraction digits; a set sign bit always prints "-", even before a
// zero magnitude. `precision` does not change the text (kept for callers that have it).
std::string numericToString(const std::uint8_t* bytes17, int precision, int scale);

// Milliseconds since 1970-01-01 of the instant a Jet date stands for (the day count turned
// into milliseconds and rounded half up, as mdb-reader does), or nothing when no date can
// hold it (not finite, or more than 8.64e15 ms from 1970, the range of a JavaScript Date).
std::optional<std::int64_t> jetDateToUnixMillis(double days);

// The proleptic Gregorian date and time of day of an instant in milliseconds since 1970.
struct CivilTime {
    std::int64_t year;
    int month, day, hour, minute, second, millisecond;
};
CivilTime civilFromUnixMillis(std::int64_t ms);

// "2009-09-19 09:19:29": the date rounded to the nearest second (a half second rounds up);
// years outside 0..9999 as their plain number. A day count that no date can hold is written
// as doubleText gives it.
std::string dateTimeText(double days);

// The shortest decimal text that reads back as the same double, as std::to_chars writes it:
// "3.5", "1e+21", "-0", "nan", "inf", "-inf".
std::string doubleText(double v);

// "ef129165-6ffe-4df9-bb6b-bb16e413c883": the first three fields are stored little-endian.
std::string guidToString(const std::uint8_t* bytes16);

}  // namespace jet
