#include "jet/indexkey.h"

#include "jet/error.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace jet {

namespace {

constexpr std::size_t maxKeyChars = 255;

// How one printable ASCII character is written in a General text key.
struct TextCode {
    std::uint8_t first = 0;
    std::uint8_t second = 0;  // 0 when the code is one byte long
    bool ignorable = false;   // no sort code; recorded after the 0x01 with `first` as its code
};

constexpr std::array<TextCode, 0x7F - 0x20> makeTextCodes() {
    std::array<TextCode, 0x7F - 0x20> codes{};
    auto set = [&codes](char c, std::uint8_t first, std::uint8_t second = 0) {
        codes[static_cast<std::size_t>(c - 0x20)] = TextCode{first, second, false};
    };
    set(' ', 0x07);
    set('!', 0x09);
    set('"', 0x0A);
    set('#', 0x0C);
    set('$', 0x0E);
    set('%', 0x10);
    set('&', 0x12);
    set('(', 0x14);
    set(')', 0x16);
    set('*', 0x18);
    set('+', 0x2C);
    set(',', 0x1A);
    set('.', 0x1C);
    set('/', 0x1E);
    set(':', 0x20);
    set(';', 0x22);
    set('<', 0x2E);
    set('=', 0x30);
    set('>', 0x32);
    set('?', 0x24);
    set('@', 0x26);
    set('[', 0x27);
    set('\\', 0x29);
    set(']', 0x2A);
    set('^', 0x2B, 0x02);
    set('_', 0x2B, 0x03);
    set('`', 0x2B, 0x07);
    set('{', 0x2B, 0x09);
    set('|', 0x2B, 0x0B);
    set('}', 0x2B, 0x0D);
    set('~', 0x2B, 0x0F);
    // Digits take every second code from 0x36.
    for (int d = 0; d < 10; ++d) set(static_cast<char>('0' + d), static_cast<std::uint8_t>(0x36 + 2 * d));
    // Letters: the steps between codes are irregular, so they are listed.
    constexpr std::uint8_t letterCodes[26] = {0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59,
                                              0x5B, 0x5C, 0x5E, 0x60, 0x62, 0x64, 0x66, 0x68, 0x69,
                                              0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};
    for (int i = 0; i < 26; ++i) {
        set(static_cast<char>('A' + i), letterCodes[i]);
        set(static_cast<char>('a' + i), letterCodes[i]);
    }
    codes['\'' - 0x20] = TextCode{0x80, 0, true};
    codes['-' - 0x20] = TextCode{0x82, 0, true};
    return codes;
}

constexpr auto textCodes = makeTextCodes();

constexpr bool everyPrintableHasACode() {
    for (const TextCode& code : textCodes) {
        if (code.first == 0) return false;
    }
    return true;
}
static_assert(everyPrintableHasACode(), "each printable ASCII character needs a sort code");

[[noreturn]] void failUnencodable(char16_t unit, std::size_t index) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
    fail(ErrorCode::Unsupported, "cannot build a General sort order index key for character U+" +
                                     std::string(hex) + " at position " + std::to_string(index) +
                                     " of a text value; only printable ASCII is supported");
}

}  // namespace

void appendNullKey(std::vector<std::uint8_t>& out) { out.push_back(0x00); }

void appendLongKey(std::vector<std::uint8_t>& out, std::int32_t value) {
    std::uint32_t bits = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    out.push_back(0x7F);
    out.push_back(static_cast<std::uint8_t>(bits >> 24));
    out.push_back(static_cast<std::uint8_t>(bits >> 16));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits));
}

void appendTextKey(std::vector<std::uint8_t>& out, std::u16string_view text) {
    // Every supported character is one code unit, so 255 code units are 255 characters;
    // anything past them is not part of the key and so is not checked.
    text = text.substr(0, std::min(text.size(), maxKeyChars));
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    text = text.substr(0, end);

    struct Ignored {
        std::size_t position;  // characters with a sort code before it
        std::uint8_t code;
    };
    std::vector<Ignored> ignored;
    std::size_t coded = 0;

    out.push_back(0x7F);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit < 0x20 || unit > 0x7E) failUnencodable(unit, i);
        const TextCode& code = textCodes[unit - 0x20];
        if (code.ignorable) {
            ignored.push_back({coded, code.first});
            continue;
        }
        out.push_back(code.first);
        if (code.second != 0) out.push_back(code.second);
        ++coded;
    }
    out.push_back(0x01);
    // No ASCII character carries an accent code, so the accent section is always empty and
    // the ignorable characters' section follows directly.
    if (!ignored.empty()) {
        out.insert(out.end(), {0x01, 0x01, 0x01});
        for (const Ignored& entry : ignored) {
            std::uint16_t where = static_cast<std::uint16_t>(0x8000u | (7u + 4u * entry.position));
            out.push_back(static_cast<std::uint8_t>(where >> 8));
            out.push_back(static_cast<std::uint8_t>(where));
            out.push_back(0x06);
            out.push_back(entry.code);
        }
    }
    out.push_back(0x00);
}

}  // namespace jet
