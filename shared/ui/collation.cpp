#include "ui/collation.h"

#ifdef _WIN32
#include "catalogue/issueorder.h"
#else
#include <QCollator>
#endif

namespace ui {

#ifdef _WIN32

// Qt for Windows has no ICU: its collator is the system's CompareString, whose order is not
// this one (it passes over hyphens, and its tables differ between Windows versions and Wine),
// so a sorted box would disagree with the issue order the programs sort by. The same order as
// on Linux, in plain C++.
bool textLess(const QString& a, const QString& b) {
    return catalogue::issueNameLess(
        std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()), std::size_t(a.size())),
        std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()), std::size_t(b.size())));
}

#else

bool textLess(const QString& a, const QString& b) {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Turkish, QLocale::Turkey)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

#endif

}  // namespace ui
