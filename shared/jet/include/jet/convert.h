// Text forms of stored column values. Every function here reproduces, character for
// character, how mdb-reader 3.2 (running on JavaScript) writes the same stored value, so
// that our dumps can be compared byte for byte with its output:
//   - Currency and Numeric become decimal strings with exactly `scale` fraction digits;
//   - a date becomes the JavaScript Date that mdb-reader builds (the day count turned into
//     milliseconds since 1970 and rounded the way Math.round does), printed as ISO 8601;
//   - a GUID becomes the 8-4-4-4-12 hex form, lowercase, without braces;
//   - a double becomes what JavaScript's String(number) gives.
#pragma once

#include <cstdint>
#include <filesystem>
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

// Milliseconds since 1970-01-01 of the instant a Jet date stands for, or nothing when a
// JavaScript Date cannot hold it (not finite, or more than 8.64e15 ms from 1970).
std::optional<std::int64_t> jetDateToUnixMillis(double days);

// "2009-09-19T09:19:29.090Z"; years outside 0..9999 as "+010000-..." / "-000001-...".
// Throws jet::Error(InvalidArgument) when jetDateToUnixMillis gives nothing.
std::string jetDateToIso(double days);

// "2009-09-19 09:19:29": the same instant rounded to the nearest second (a half second
// rounds up). A day count that no date can hold is written as its JavaScript number
// text instead ("NaN", "1e+300").
std::string jetDateToText(double days);

// "ef129165-6ffe-4df9-bb6b-bb16e413c883": the first three fields are stored little-endian.
std::string guidToString(const std::uint8_t* bytes16);

// Lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
// Each maximal invalid subsequence of bytes becomes one U+FFFD (as browsers and Node decode).
std::u16string utf8ToUtf16(std::string_view text);

// A path as UTF-8 text, and a path from UTF-8 text: the same bytes on POSIX, converted to and
// from UTF-16 on Windows (where a path built from a plain std::string would take it in the
// ANSI code page and lose every letter outside it).
std::string pathText(const std::filesystem::path& path);
std::filesystem::path utf8Path(std::string_view text);

// JavaScript's String(number): shortest round-trip digits, plain decimal notation for
// 1e-7 <= |v| < 1e21, exponent form ("1.7976931348623157e+308", "5e-324") otherwise,
// "0" for both zeros, "NaN", "Infinity", "-Infinity".
void appendJsNumber(std::string& out, double v);

}  // namespace jet
