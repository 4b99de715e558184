/*
 * Fits text for three places: HTML, a script file and a file name. The two appending functions
 * scan UTF-8 byte by byte, which works because the ASCII characters they replace never occur
 * inside a longer sequence. The stem is built from UTF-16 units instead, and no state is shared
 * between the three.
 */
#include "dergi/htmltext.h"

namespace dergi {

void appendHtmlText(std::string& out, std::string_view utf8) {
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

void appendScriptJson(std::string& out, std::string_view json) {
    // In UTF-8 the two line terminators are E2 80 A8 and E2 80 A9. The length test keeps a
    // sequence cut off at the end from being read past it, and skipping two more bytes consumes
    // the whole character.
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
}

std::string issuePageStem(std::u16string_view issueName) {
    std::string stem;
    // A pending '-' is written only when another kept character arrives: "Sayı 12!" gives
    // "sayi-12", the final '!' adding nothing.
    bool dash = false;
    const auto put = [&](char c) {
        if (stem.size() >= 60) return;
        if (dash && !stem.empty()) stem += '-';
        dash = false;
        // Tested again because the '-' may have taken the last place: at 59 characters it makes 60
        // and the new character is dropped.
        if (stem.size() < 60) stem += c;
    };
    for (const char16_t u : issueName) {
        char c = 0;
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            c = char(u);
        else if (u >= u'A' && u <= u'Z')
            c = char(u - u'A' + 'a');
        else {
            switch (u) {
                case u'ç':
                case u'Ç':
                    c = 'c';
                    break;
                case u'ğ':
                case u'Ğ':
                    c = 'g';
                    break;
                case u'ı':
                case u'İ':
                case u'î':
                case u'Î':
                    c = 'i';
                    break;
                case u'ö':
                case u'Ö':
                    c = 'o';
                    break;
                case u'ş':
                case u'Ş':
                    c = 's';
                    break;
                case u'ü':
                case u'Ü':
                case u'û':
                case u'Û':
                    c = 'u';
                    break;
                case u'â':
                case u'Â':
                    c = 'a';
                    break;
                default:
                    break;
            }
        }
        if (c)
            put(c);
        else
            dash = true;
    }
    if (stem.empty()) return "sayi";
    // Names Windows keeps for devices, whatever follows the dot.
    static const char* const reserved[] = {"con", "prn", "aux", "nul"};
    bool device = false;
    for (const char* r : reserved) device = device || stem == r;
    // Only the exact four characters match: "com1" is a device, "com0" and "com10" are not. The
    // stem is already in lower case, so "COM1" is caught too.
    if (stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) &&
        stem[3] >= '1' && stem[3] <= '9')
        device = true;
    return device ? stem + "-sayi" : stem;
}

}  // namespace dergi
