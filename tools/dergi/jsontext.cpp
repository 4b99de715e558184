// JSON text of strings and column values; see jsontext.h.
#include "dergi/jsontext.h"

#include <cmath>

#include "dergi/jstext.h"
#include "jet/convert.h"
#include "jet/error.h"
#include "text/utf.h"

namespace dergi {

namespace {

constexpr char kHexLower[] = "0123456789abcdef";

void appendEscapedUnit(std::string& out, char16_t unit) {
    out += "\\u";
    out += kHexLower[(unit >> 12) & 0xF];
    out += kHexLower[(unit >> 8) & 0xF];
    out += kHexLower[(unit >> 4) & 0xF];
    out += kHexLower[unit & 0xF];
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Must run before numericToString and guidToString: they are handed a bare pointer with no length,
// so a short value has to be refused here.
void checkSize(const jet::Value& v, std::size_t size, const char* what) {
    if (v.bytes.size() != size) {
        jet::fail(jet::ErrorCode::InvalidArgument, std::string(what) + " value holds " +
                                                       std::to_string(v.bytes.size()) +
                                                       " bytes, expected " + std::to_string(size));
    }
}

// The tag goes out unescaped, so it must be plain text that needs no JSON escaping; only the value
// passes through appendJsonString.
void appendTaggedString(std::string& out, const char* tag, std::string_view text) {
    out += "{\"";
    out += tag;
    out += "\":";
    appendJsonString(out, text);
    out += '}';
}

}  // namespace

// Units that can stand as they are gather in a run from runStart and are converted together when
// an escape or the end is reached. For a"b the quote at index 1 flushes "a", writes \" and sets
// runStart to 2; the final flush writes "b".
void appendJsonString(std::string& out, std::u16string_view s) {
    out += '"';
    std::size_t runStart = 0;  // start of units not yet written
    auto flush = [&](std::size_t end) {
        if (end > runStart) out += text::utf16ToUtf8(s.substr(runStart, end - runStart));
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        const char* escape = nullptr;
        switch (u) {
            case u'"':
                escape = "\\\"";
                break;
            case u'\\':
                escape = "\\\\";
                break;
            case u'\b':
                escape = "\\b";
                break;
            case u'\f':
                escape = "\\f";
                break;
            case u'\n':
                escape = "\\n";
                break;
            case u'\r':
                escape = "\\r";
                break;
            case u'\t':
                escape = "\\t";
                break;
            default:
                break;
        }
        if (escape != nullptr) {
            flush(i);
            out += escape;
            runStart = i + 1;
        } else if (u < 0x20) {
            flush(i);
            appendEscapedUnit(out, u);
            runStart = i + 1;
        } else if (isHighSurrogate(u) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) {
            // Stepping over the low half keeps the pair in one run, so it is converted as one
            // character, and stops the next turn from taking that half for a lone surrogate.
            ++i;  // a proper pair, written raw with its run
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            flush(i);
            appendEscapedUnit(out, u);
            runStart = i + 1;
        }
    }
    flush(s.size());
    out += '"';
}

void appendJsonString(std::string& out, std::string_view utf8) {
    // The explicit view selects the UTF-16 overload, so both forms share one set of escaping
    // rules; a temporary behind it lives until the call returns.
    appendJsonString(out, std::u16string_view(text::utf8ToUtf16(utf8)));
}

void appendJsonValue(std::string& out, const jet::Value& v, int precision, int scale) {
    namespace f = jet::format;
    if (v.isNull) {
        out += "null";
        return;
    }
    switch (v.type) {
        case f::kTypeBoolean:
            out += v.integer != 0 ? "true" : "false";
            return;
        case f::kTypeByte:
        case f::kTypeInteger:
        case f::kTypeLong:
            out += std::to_string(v.integer);
            return;
        case f::kTypeBigInt:
            // Kept as text because a JavaScript number is exact only up to 2^53; 9007199254740993
            // would be read back as 9007199254740992.
            appendTaggedString(out, "bigint", std::to_string(v.integer));
            return;
        case f::kTypeSingle:
        case f::kTypeDouble:
            // JSON has no literal for infinity or NaN, so those go out as tagged text.
            if (std::isfinite(v.real)) {
                appendJsNumber(out, v.real);
            } else {
                std::string text;
                appendJsNumber(text, v.real);
                appendTaggedString(out, "number", text);
            }
            return;
        case f::kTypeCurrency:
            appendJsonString(out, jet::currencyToString(v.integer));
            return;
        case f::kTypeNumeric:
            checkSize(v, f::kNumericSize, "numeric");
            appendJsonString(out, jet::numericToString(v.bytes.data(), precision, scale));
            return;
        case f::kTypeDateTime:
            // Asked first because jetDateToIso throws for a date without a millisecond value; this
            // way one bad date becomes a tagged value and the dump goes on.
            if (jet::jetDateToUnixMillis(v.real)) {
                appendJsonString(out, jetDateToIso(v.real));
            } else {
                appendTaggedString(out, "invalidDate", "Invalid Date");
            }
            return;
        case f::kTypeGuid:
            checkSize(v, f::kGuidSize, "GUID");
            appendJsonString(out, jet::guidToString(v.bytes.data()));
            return;
        case f::kTypeText:
        case f::kTypeMemo:
            appendJsonString(out, std::u16string_view(v.text));
            return;
        // Types without a case of their own also end here and are written from their bytes, high
        // half first: 0xA5 gives a5, and no bytes give an empty hex string.
        default: {
            out += "{\"hex\":\"";
            for (std::uint8_t b : v.bytes) {
                out += kHexLower[b >> 4];
                out += kHexLower[b & 0x0F];
            }
            out += "\"}";
            return;
        }
    }
}

}  // namespace dergi
