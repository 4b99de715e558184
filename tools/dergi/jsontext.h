// JSON text of strings and column values, written exactly as JSON.stringify writes them,
// so that `dergi dump` output matches the mdb-reader dumps it is checked against.
#pragma once

#include <string>
#include <string_view>

#include "jet/value.h"

namespace dergi {

// A quoted JSON string: \" \\ \b \f \n \r \t, other characters below U+0020 as \u00xx,
// lone surrogates as \udxxx (lowercase hex), everything else as raw UTF-8.
void appendJsonString(std::string& out, std::u16string_view s);
// The same for UTF-8 text; invalid bytes are written as U+FFFD.
void appendJsonString(std::string& out, std::string_view utf8);

// One column value as the mdb-reader dump writes it:
//   NULL                          null
//   Boolean                       true / false
//   Byte, Integer, Long           number
//   BigInt                        {"bigint":"..."}
//   Single, Double                number; {"number":"Infinity"|"-Infinity"|"NaN"} if not finite
//   Currency, Numeric             decimal string ("3.5000")
//   Date/Time                     "2009-09-19T09:19:29.090Z"; {"invalidDate":"Invalid Date"}
//                                 when no JavaScript Date can hold it
//   GUID                          "ef129165-6ffe-4df9-bb6b-bb16e413c883"
//   Text, Memo                    string
//   Binary, OLE and other blobs   {"hex":"..."} lowercase
// `precision` and `scale` are the column's (used by Numeric only).
// Throws jet::Error(InvalidArgument) for a GUID or Numeric that does not hold 16 / 17 bytes.
void appendJsonValue(std::string& out, const jet::Value& v, int precision, int scale);

}  // namespace dergi
