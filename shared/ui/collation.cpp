#include "ui/collation.h"

#include "catalogue/issueorder.h"

namespace ui {

// The issue order the programs sort by, in plain C++ on every platform: Qt for Windows has no
// ICU, and its collator there (the system's CompareString) passes over hyphens and differs
// between Windows versions and Wine; on Linux the ICU collator agrees with this order on the
// Turkish alphabet, accents, digits and punctuation but costs the process about 2 MiB.
bool textLess(const QString& a, const QString& b) {
    return catalogue::issueNameLess(
        std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()), std::size_t(a.size())),
        std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()), std::size_t(b.size())));
}

}  // namespace ui
