/*
 * Builds list entries from a progad and its issue, overwriting the caller's entry so its string
 * buffers can be reused.
 */
#include "catalogue/entries.h"

namespace catalogue {

void assignCombinedEntry(std::u16string_view progad, std::u16string_view issue, ListEntry& out) {
    assignPlainEntry(progad, issue, out);
    // Appends to the bare progad just assigned: "abc" and "12" give "abc-12".
    out.text += u'-';
    out.text += issue;
}

void assignPlainEntry(std::u16string_view progad, std::u16string_view issue, ListEntry& out) {
    out.text.assign(progad);
    out.issue.assign(issue);
    out.progad.assign(progad);
}

ListEntry combinedEntry(const std::u16string& progad, const std::u16string& issue) {
    ListEntry entry;
    assignCombinedEntry(progad, issue, entry);
    return entry;
}

// Strips only U+0020, so tabs stay; all-space text becomes empty.
std::u16string trimSpaces(const std::u16string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return s.substr(a, b - a);
}

}  // namespace catalogue
