#include "ui/collation.h"

#include <QApplication>
#include <algorithm>

#include "text/casefold.h"
#include "text/issueorder.h"
#include "text/match.h"

namespace ui {

namespace {

std::u16string_view view(const QString& s) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}

}  // namespace

// The issue order the programs sort by, in plain C++ on every platform: Qt for Windows has no
// ICU, and its collator there (the system's CompareString) passes over hyphens and differs
// between Windows versions and Wine; on Linux the ICU collator agrees with this order on the
// Turkish alphabet, accents, digits and punctuation but costs the process about 2 MiB.
bool textLess(const QString& a, const QString& b) {
    return text::issueNameLess(view(a), view(b));
}

bool startsWithText(const QString& text, const QString& prefix) {
    return text::startsWithText(view(text), view(prefix));
}

QString TypedText::add(const QString& typed) {
    if (!last_.isValid() || last_.elapsed() > QApplication::keyboardInputInterval()) text_.clear();
    last_.start();
    text_ += typed;
    return text_;
}

int entryStartingWith(int count, int current, const QString& typed,
                      const std::function<QString(int)>& entry) {
    if (count <= 0 || typed.isEmpty()) return -1;
    QString look = typed;
    const std::u16string key = text::matchKey(view(typed));
    if (std::all_of(key.begin(), key.end(), [&](char16_t c) { return c == key.front(); }))
        look = typed.first(1);  // one letter, perhaps again and again: the next entry with it
    const int from = look.size() == 1 ? current + 1 : std::max(current, 0);
    for (int k = 0; k < count; ++k) {
        const int row = ((from + k) % count + count) % count;
        if (startsWithText(entry(row), look)) return row;
    }
    return -1;
}

}  // namespace ui
