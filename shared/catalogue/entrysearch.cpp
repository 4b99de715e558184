#include "catalogue/entrysearch.h"

#include "jet/collation.h"

namespace catalogue {

std::u16string foldText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char16_t unit = text[pos];
        if (unit < 0x80) {  // the common case, without the general lookup
            out.push_back(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t folded = jet::foldCase(jet::nextCodePoint(text, pos));
        if (pos - start == 1 && folded <= 0xFFFF) {
            out.push_back(char16_t(folded));
        } else {  // a surrogate pair: folding leaves code points above the BMP alone
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

bool entryMatches(std::u16string_view foldedEntry, std::u16string_view foldedText) {
    if (foldedEntry.empty()) return false;
    return foldedEntry.find(foldedText) != std::u16string_view::npos;
}

std::vector<std::size_t> matchingEntries(const std::vector<std::u16string>& foldedEntries,
                                         std::u16string_view text) {
    const std::u16string needle = foldText(text);
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < foldedEntries.size(); ++i)
        if (entryMatches(foldedEntries[i], needle)) hits.push_back(i);
    return hits;
}

}  // namespace catalogue
