#include "ui/combobox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMetaMethod>

#include "ui/collation.h"

namespace ui {

namespace {

// The open list of a combo box, whose typed-letter jump follows the search rule.
class DropDownList : public QListView {
  public:
    void keyboardSearch(const QString& search) override {
        if (search.isEmpty() || !model()) return;
        const int row =
            entryStartingWith(model()->rowCount(), currentIndex().row(), typed_.add(search),
                              [&](int i) { return model()->index(i, 0).data().toString(); });
        if (row >= 0) setCurrentIndex(model()->index(row, 0));
    }

  private:
    TypedText typed_;
};

}  // namespace

ComboBox::ComboBox(const QString& name, bool editable, bool sorted, QWidget* parent)
    : QComboBox(parent), sorted_(sorted) {
    setObjectName(name);
    setView(new DropDownList);
    setEditable(editable);
    if (editable) {
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);  // Qt's completion pairs letters otherwise than the search rule
        connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& now) {
            before_ = shown_;
            shown_ = now;
        });
        connect(lineEdit(), &QLineEdit::textEdited, this, &ComboBox::complete);
    }
    setMaxVisibleItems(8);
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        !view()->isVisible() && isSignalConnected(QMetaMethod::fromSignal(&ComboBox::entered))) {
        event->accept();
        emit entered();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ComboBox::complete(const QString& typed) {
    // A deletion leaves what remains as it is.
    const bool deleted = typed.size() < before_.size() && before_.startsWith(typed);
    QLineEdit* edit = lineEdit();
    if (deleted || typed.isEmpty() || edit->cursorPosition() != typed.size()) return;
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        if (entry.size() <= typed.size() || !startsWithText(entry, typed)) continue;
        edit->setText(typed + entry.mid(typed.size()));
        edit->setSelection(int(typed.size()), int(entry.size() - typed.size()));
        return;
    }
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
