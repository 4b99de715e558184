// A combo box whose entries can be kept sorted, read by index like a list box. Adding entries
// leaves the selection and the typed text alone: a box that showed a hint text with nothing
// chosen still shows it, with selectedIndex() -1.
#pragma once

#include <QComboBox>

namespace ui {

class ComboBox : public QComboBox {
    Q_OBJECT
  public:
    // An editable box has an edit field (the user may type); a sorted one keeps its entries in
    // the order of textLess(). Letters typed find entries by the programs' search rule
    // (ui/collation.h): in the open list they jump to an entry, in the edit field the first
    // entry that begins with what was typed completes it (the rest selected, so that the next
    // letter typed replaces it).
    ComboBox(const QString& name, bool editable, bool sorted, QWidget* parent = nullptr);

    bool isSorted() const { return sorted_; }
    // AddItem: at the end, or at its place when sorted. Returns the index it took.
    int append(const QString& entry);
    // Entry i; empty text past the end, before the first, or on an empty box.
    QString entry(int index) const {
        return index >= 0 && index < count() ? itemText(index) : QString();
    }
    int selectedIndex() const { return currentIndex(); }  // ListIndex, -1 when none is chosen
    void setSelectedIndex(int index) { setCurrentIndex(index); }
    QString text() const { return currentText(); }
    void setText(const QString& text);

  signals:
    // Enter in the box, its list closed; where nothing takes this signal, Enter goes on to the
    // form (its default button).
    void entered();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void complete(const QString& typed);
    bool sorted_;
    QString shown_, before_;  // the edit field's text, and its text before the last change
};

}  // namespace ui
