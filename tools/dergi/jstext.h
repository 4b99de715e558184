// Numbers and dates as JavaScript prints them, for the tool's dumps and exports, which are
// compared character for character with what mdb-reader (running on JavaScript) writes.
#pragma once

#include <string>

namespace dergi {

// JavaScript's String(number): shortest round-trip digits, plain decimal notation for
// 1e-7 <= |v| < 1e21, exponent form ("1.7976931348623157e+308", "5e-324") otherwise,
// "0" for both zeros, "NaN", "Infinity", "-Infinity".
void appendJsNumber(std::string& out, double v);

// The JavaScript Date that mdb-reader builds from a Jet date, printed as Date.toISOString
// does: "2009-09-19T09:19:29.090Z"; years outside 0..9999 as "+010000-..." / "-000001-...".
// Throws jet::Error(InvalidArgument) when jet::jetDateToUnixMillis gives nothing.
std::string jetDateToIso(double days);

// "2009-09-19 09:19:29": the same instant rounded to the nearest second (a half second
// rounds up), years as jetDateToIso writes them. A day count that no date can hold is
// written as its JavaScript number text instead ("NaN", "1e+300").
std::string jetDateToText(double days);

}  // namespace dergi
