// A list box of text entries, read by index.
//
// Appending is cheap: entries are stored at once (count() and entry() see them immediately) but the
// view is told about them in one batch, when redraw() is called or, at the latest, when control
// returns to the event loop. redraw() schedules one repaint; it never paints by itself, so a
// handler that appends many entries and redraws after each one still repaints the list once.
//
// clicked(i) is the Click event: it fires only when the user picks an entry: a left press on an
// entry (also on the one already selected), dragging the pressed mouse onto another entry, or a
// key that moves the current entry inside the list. Gaining the focus, a refill or clear, and
// setSelectedIndex never fire it. A press below the last entry only takes the focus: the entry
// picked stays picked, and dragging on from there picks nothing.
#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "ui/textpool.h"

namespace ui {

// The list of entries behind a ListBox. Rows become visible to views only on publish().
//
// Every text appended since the last clear lies in one text pool and a row is the place of its
// text there, so a list of any length costs one allocation per chunk of the pool rather than
// one per entry, and keeping some rows rewrites only the row table: no text is copied or freed
// one by one. The texts of rows that were dropped stay in the pool until the next clear.
class ListBoxModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // Without the generic checks: a view asks for the index of every row at each layout.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void append(QStringView entry);
    // One entry made of the parts one after another, copied straight into the list's text.
    void append(std::initializer_list<std::u16string_view> parts);
    void clear();
    // Keeps only the entries at the given positions (ascending), in their order; the views are
    // told in one reset.
    void keep(const std::vector<std::size_t>& positions);
    int count() const { return static_cast<int>(rows_.size()); }
    // Entry i; empty text for an index outside the list.
    QString entry(int index) const;
    bool hasUnpublished() const { return published_ < rows_.size(); }
    // Tells the views about every entry appended since the last publish, in one insertion.
    void publish();

  signals:
    // Emitted by the first append after a publish, so the owner can arrange one.
    void unpublishedAdded();

  private:
    TextPool texts_;
    std::vector<TextPool::Ref> rows_;
    std::size_t published_ = 0;
};

// The view lays out nothing: every row has the height of the first, so where a row lies, which
// row a point is on and the scroll bar's range follow from the row count alone, and a list of
// any length is shown, refilled or filtered at the cost of the rows on the screen. It scrolls by
// whole entries, as a list box does.
class ListBox : public QAbstractItemView {
    Q_OBJECT
  public:
    explicit ListBox(const QString& name, QWidget* parent = nullptr);

    void append(QStringView entry);  // AddItem
    void append(const QString& entry) { append(QStringView(entry)); }
    void append(std::initializer_list<std::u16string_view> parts);  // one entry of these parts
    void clear();
    // Keeps only the entries at the given positions (ascending), in their order, without
    // copying them: a filter over a long list in one step.
    void keep(const std::vector<std::size_t>& positions);
    int count() const { return model_->count(); }  // ListCount
    // Entry i; empty text for an index past the last entry, before the first, or on an empty list.
    QString entry(int index) const { return model_->entry(index); }
    // ListIndex: the selected entry, -1 when none.
    int selectedIndex() const;
    void setSelectedIndex(int index);
    // Shows the entries appended so far and schedules one repaint of the list.
    void redraw();

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

  signals:
    void clicked(int index);
    void doubleClicked(int index);

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void doItemsLayout() override;
    void reset() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Runs the view's own handling of a user's input and reports a Click when it left another
    // entry selected than before.
    template <typename Handle>
    void reportChoice(Handle handle);
    // The size of every row: the delegate's size of the first (the font's, on an empty list).
    QSize rowSize() const;
    int rowHeight() const { return rowSize().height(); }
    // Rows that fit in the viewport whole; at least one.
    int wholeRows() const;
    int topRow() const;

    ListBoxModel* model_;
    mutable QSize rowSize_;  // empty until measured
    mutable bool measuredOnEntry_ = false;
    bool pressedOnNoEntry_ = false;  // the left button went down below the entries
};

}  // namespace ui
