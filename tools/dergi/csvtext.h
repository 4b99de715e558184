// CSV text of column values (RFC 4180), as `dergi` exports tables. Conventions:
//   NULL                          empty field
//   Boolean                       1 / 0
//   Byte, Integer, Long, BigInt   decimal integer
//   Single, Double                JavaScript number text, as in the JSON dump ("0.1",
//                                 "1e+21"); "Infinity", "-Infinity", "NaN" when not finite
//   Currency, Numeric             decimal string with the column's scale ("3.5000")
//   Date/Time                     "YYYY-MM-DD HH:MM:SS", the instant rounded to the nearest
//                                 second; a day count no date can hold as its number text
//   GUID                          "ef129165-6ffe-4df9-bb6b-bb16e413c883" (as in the JSON dump)
//   Text, Memo                    UTF-8 (lone surrogates as U+FFFD)
//   Binary, OLE and other blobs   UPPERCASE hex, no prefix ("FFC8643214")
// A field is quoted when it holds a comma, a double quote, CR or LF, or starts or ends with
// a space; quotes inside are doubled.
#pragma once

#include <string>
#include <string_view>

#include "jet/value.h"

namespace dergi {

void appendCsvField(std::string& out, std::string_view utf8);

// `precision` and `scale` are the column's (used by Numeric only). Throws
// jet::Error(InvalidArgument) for a GUID or Numeric that does not hold 16 / 17 bytes.
std::string valueToCsvText(const jet::Value& v, int precision, int scale);

}  // namespace dergi
