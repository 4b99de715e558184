// The issue order: numbers by their value, then the Turkish alphabet. (Its agreement with ICU's
// Turkish collation is tested where Qt is at hand, beside the tool.)
#include "text/issueorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/utf.h"

namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return text::issueNameLess(text::utf8ToUtf16(a), text::utf8ToUtf16(b));
    });
    return names;
}

TEST(IssueOrder, RunsOfDigitsCompareAsNumbers) {
    const std::vector<std::vector<std::string>> orders = {
        {"1", "9", "10", "89", "90", "100", "101", "1000"},
        {"Sayı 1", "Sayı 2", "Sayı 9", "Sayı 10", "Sayı 11", "Sayı 99", "Sayı 100", "Sayı 300"},
        {"2003-9", "2003-10", "2004-1", "2004-12"},
        {"Sayı 4", "Sayı 4_1", "Sayı 4-1", "Sayı 41"},
        {"007", "7", "08", "8"},  // leading zeros: as plain text, between equal numbers
        {"99999999999999999999", "100000000000000000000"},  // beyond every integer type
        {"Sayı 9", "sayı 10", "SAYI 11", "Sayi 9"},         // the letter before the number
        {"9 Ocak", "10 Mart", "Ağustos", "Şubat"},
    };
    for (const auto& order : orders) {
        std::vector<std::string> shuffled(order.rbegin(), order.rend());
        EXPECT_EQ(sorted(shuffled), order);
    }
}

TEST(IssueOrder, IsAStrictOrder) {
    const std::vector<std::string> names = {"",    "0",   "00", "1",   "01", "a1",  "a01", "a1b",
                                            "a10", "A10", "ı9", "I10", "i9", "İ10", "9a",  "10a"};
    for (const std::string& a : names) {
        EXPECT_FALSE(text::issueNameLess(text::utf8ToUtf16(a), text::utf8ToUtf16(a))) << a;
        for (const std::string& b : names) {
            if (a == b) continue;
            const bool ab = text::issueNameLess(text::utf8ToUtf16(a), text::utf8ToUtf16(b));
            const bool ba = text::issueNameLess(text::utf8ToUtf16(b), text::utf8ToUtf16(a));
            EXPECT_NE(ab, ba) << a << " / " << b;
            for (const std::string& c : names) {
                if (ab && text::issueNameLess(text::utf8ToUtf16(b), text::utf8ToUtf16(c))) {
                    EXPECT_TRUE(text::issueNameLess(text::utf8ToUtf16(a), text::utf8ToUtf16(c)))
                        << a << " < " << b << " < " << c;
                }
            }
        }
    }
}

}  // namespace
