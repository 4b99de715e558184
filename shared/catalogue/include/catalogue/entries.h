// The texts the programs put into their lists. A combined entry is a program's name, "-"
// and its issue name; a plain entry is the name alone. Every entry also remembers the issue
// and the record name it came from, so that nothing has to be guessed back from its text.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

struct ListEntry {
    std::u16string text;    // what the list shows
    std::u16string issue;   // the issue the record belongs to
    std::u16string progad;  // the record's stored name, exactly as stored
};

ListEntry combinedEntry(const std::u16string& progad, const std::u16string& issue);
// The same entries made in `out`, reusing its storage: a long listing allocates nothing per entry.
void assignCombinedEntry(std::u16string_view progad, std::u16string_view issue, ListEntry& out);
void assignPlainEntry(std::u16string_view progad, std::u16string_view issue, ListEntry& out);

// The name with leading and trailing spaces removed, as lookups take it.
std::u16string trimSpaces(const std::u16string& s);

}  // namespace catalogue
