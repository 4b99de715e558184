#include "ui/combobox.h"

#include <QLineEdit>

#include "ui/collation.h"

namespace ui {

ComboBox::ComboBox(const QString& name, bool editable, bool sorted, QWidget* parent)
    : QComboBox(parent), sorted_(sorted) {
    setObjectName(name);
    setEditable(editable);
    if (editable) setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
}

int ComboBox::append(const QString& entry) {
    int at = count();
    if (sorted_) {
        int lo = 0;
        int hi = count();
        while (lo < hi) {  // after the last entry that does not sort after it
            const int mid = (lo + hi) / 2;
            if (textLess(entry, itemText(mid))) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        at = lo;
    }
    const int selected = currentIndex();
    const QString typed = isEditable() ? lineEdit()->text() : QString();
    // QComboBox chooses the first entry of an empty box by itself; the box keeps its state.
    const QSignalBlocker block(this);
    insertItem(at, entry);
    // Only what the insertion changed is put back: setting a line edit's text, even the same
    // text, lays it out again, which a long list of issues would pay for every entry.
    if (selected < 0 && currentIndex() != -1) setCurrentIndex(-1);
    if (isEditable() && lineEdit()->text() != typed) lineEdit()->setText(typed);
    return at;
}

void ComboBox::setText(const QString& text) {
    if (isEditable()) {
        setEditText(text);
    } else {
        setCurrentIndex(findText(text, Qt::MatchFixedString));
    }
}

}  // namespace ui
