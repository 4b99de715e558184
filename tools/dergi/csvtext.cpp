// CSV text of column values; see csvtext.h for the conventions.
#include "dergi/csvtext.h"

#include "dergi/jstext.h"
#include "jet/convert.h"
#include "jet/error.h"
#include "text/utf.h"

namespace dergi {

namespace {

// The GUID and Numeric converters get a bare pointer with no length, so the size must be settled
// before either is called. `what` names the kind of value in the message.
void checkSize(const jet::Value& v, std::size_t size, const char* what) {
    if (v.bytes.size() != size) {
        jet::fail(jet::ErrorCode::InvalidArgument, std::string(what) + " value holds " +
                                                       std::to_string(v.bytes.size()) +
                                                       " bytes, expected " + std::to_string(size));
    }
}

// An empty field stays bare, so a null value and an empty text look the same in the output. The
// early return also keeps front() and back() off an empty view.
bool needsQuotes(std::string_view s) {
    if (s.empty()) return false;
    if (s.front() == ' ' || s.back() == ' ') return true;
    return s.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void appendCsvField(std::string& out, std::string_view utf8) {
    if (!needsQuotes(utf8)) {
        out += utf8;
        return;
    }
    out += '"';
    // Only quotes change inside a quoted field: a"b comes out as "a""b", while commas and line
    // breaks pass through as they are.
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string valueToCsvText(const jet::Value& v, int precision, int scale) {
    namespace f = jet::format;
    // Nulls leave before the switch, so a null GUID or Numeric is never measured by checkSize.
    if (v.isNull) return {};
    switch (v.type) {
        case f::kTypeBoolean:
            return v.integer != 0 ? "1" : "0";
        case f::kTypeByte:
        case f::kTypeInteger:
        case f::kTypeLong:
        case f::kTypeBigInt:
            return std::to_string(v.integer);
        case f::kTypeSingle:
        case f::kTypeDouble: {
            std::string out;
            appendJsNumber(out, v.real);
            return out;
        }
        case f::kTypeCurrency:
            return jet::currencyToString(v.integer);
        case f::kTypeNumeric:
            checkSize(v, f::kNumericSize, "numeric");
            return jet::numericToString(v.bytes.data(), precision, scale);
        case f::kTypeDateTime:
            return jetDateToText(v.real);
        case f::kTypeGuid:
            checkSize(v, f::kGuidSize, "GUID");
            return jet::guidToString(v.bytes.data());
        case f::kTypeText:
        case f::kTypeMemo:
            return text::utf16ToUtf8(v.text);
        default: {
            // Types without a case of their own land here too and are exported as their raw bytes
            // rather than refused. The high half of a byte comes first: 0xC8 gives "C8".
            static constexpr char kHexUpper[] = "0123456789ABCDEF";
            std::string out;
            out.reserve(v.bytes.size() * 2);
            for (std::uint8_t b : v.bytes) {
                out += kHexUpper[b >> 4];
                out += kHexUpper[b & 0x0F];
            }
            return out;
        }
    }
}

}  // namespace dergi
