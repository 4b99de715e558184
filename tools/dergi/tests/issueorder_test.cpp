// The plain-C++ issue order (which the tool, the programs and their sorted boxes take) agrees
// with ICU's Turkish collation, letter case disregarded and numbers by value, on Turkish letters,
// accents, case, numbers and punctuation.
#include "text/issueorder.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QString>
#include <vector>

namespace {

// Copies the UTF-16 code units of the QString unchanged into the string type that issueNameLess
// takes, with the length passed explicitly, so a null unit would not end the copy.
std::u16string u16(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
}

// ICU's order, ties broken by a plain comparison.
bool collatorLess(const QString& a, const QString& b) {
    // Built on the first call and reused for every later pair. The lambda lets the collator be
    // configured before it becomes const.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Turkish, QLocale::Turkey)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        // Runs of digits compare as numbers, so "Sayı 9" sorts before "Sayı 10"; character by
        // character, '1' would put 10 first.
        c.setNumericMode(true);
        return c;
    }();
    const int order = collator.compare(a, b);
    // Names the collator holds equal still need a fixed order: "SAYI 41" and "sayı 41" differ only
    // in case, so 'S' (0x53) comes before 's' (0x73).
    return order != 0 ? order < 0 : a < b;
}

// Asks both orders about each ordered pair, so (a, b), (b, a) and a name against itself are all
// covered.
TEST(IssueOrder, AgreesWithTheIssueBox) {
#ifdef _WIN32
    // The skip returns from the test here, so the comparison below is compiled on Windows but does
    // not run.
    GTEST_SKIP() << "Qt for Windows has no ICU collator, so there is no second order to compare";
#endif
    std::vector<QString> names;
    for (const char* s :
         {"Sayı 41",  "Sayı 42", "sayı 41", "SAYI 41", "Sayi 41", "SAYİ 41", "Sayı 4", "Sayı 4-1",
          "Sayı 4_1", "Sayı4",   "10",      "9",       "09",      "Sayı 10", "Sayı 9", "Sayı 100",
          "2003-10",  "2003-9",  "a10b",    "a9b",     "a9c",     "0",       "00",     "1.5",
          "1,5",      "ılık",    "Ilık",    "ilik",    "İlik",    "Işık",    "iç",     "İç",
          "ıç",       "Iç",      "çarşı",   "Çarşı",   "carsi",   "Cars",    "ğ",      "Ğ",
          "g",        "h",       "öykü",    "Öykü",    "oyku",    "ozan",    "şu",     "Şu",
          "su",       "sz",      "ß",       "ss",      "st",      "üç",      "Üç",     "uc",
          "uz",       "v",       "â",       "Â",       "a",       "A",       "á",      "à",
          "ä",        "å",       "ã",       "æ",       "b",       "é",       "è",      "ê",
          "ë",        "e",       "É",       "î",       "Î",       "í",       "ï",      "ì",
          "ñ",        "n",       "o",       "ó",       "ô",       "ø",       "œ",      "ö",
          "û",        "ù",       "ú",       "ü",       "ý",       "ÿ",       "y",      "z",
          "Kâğıt",    "Kağıt",   "kağıt",   "Kagit",   "(özel)",  "[arşiv]", "#1",     "@",
          "~",        "$",       "€",       "£",       "«a»",     "-",       "–",      "",
          " ",        "a b",     "ab",      "a-b",     "a.b",     "Zarvo",   "zarvo",  "x",
          "w",        "q",       "Q",       "ab1",     "aba",     "Ω",       "Ж",      "中",
          "ae",       "af",      "ad",      "æb",      "ssa",     "ßb",      "oe",     "œa",
          "øz",       "oz"}) {
        names.push_back(QString::fromUtf8(s));
    }
    int disagreements = 0;
    for (const QString& a : names) {
        for (const QString& b : names) {
            const bool box = collatorLess(a, b);
            const bool ours = text::issueNameLess(u16(a), u16(b));
            // The count rises on each mismatch, but only the first 20 are printed: 25 mismatches
            // give 20 messages, and the final check reports 25.
            if (box != ours && ++disagreements <= 20)
                ADD_FAILURE() << "\"" << a.toStdString() << "\" before \"" << b.toStdString()
                              << "\": box " << box << ", ours " << ours;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

}  // namespace
