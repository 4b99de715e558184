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
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/collation.h"
#include "ui/textpool.h"

namespace ui {

// The list of entries behind a ListBox. Rows become visible to views only on publish().
//
// Every text appended since the last clear lies in one text pool and a row is the place of its
// text there, so a list of any length costs one allocation per chunk of the pool rather than
// one per entry, and keeping some rows rewrites only the row table: no text is copied or freed
// one by one. The texts of rows that were dropped stay in the pool until the next clear.
//
// Entries may share an ending (the same last part, such as the issue after each program's
// name): the ending is kept once, and each entry keeps only its own first part and the
// ending's number.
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
    // An ending that entries appended after it may share, by the number returned (0, 1, ...
    // since the last clear).
    int addEnding(std::u16string_view ending);
    // One entry: `head`, then the ending of that number.
    void appendWithEnding(std::u16string_view head, int ending);
    void clear();
    // Keeps only the entries at the given positions (ascending), in their order; the views are
    // told in one reset.
    void keep(const std::vector<std::size_t>& positions);
    // The same for the entries marked in `marks`: entry i when bit i % 64 of marks[i / 64] is set.
    void keepMarked(const std::vector<std::uint64_t>& marks);
    int count() const { return static_cast<int>(rows_.size()); }
    // Entry i; empty text for an index outside the list.
    QString entry(int index) const;
    bool hasUnpublished() const { return published_ < rows_.size(); }
    // Tells the views about every entry appended since the last publish, in one insertion.
    void publish();

    // For a look over every entry without making its text: entry i (inside the list) as
    // stored, which is its text when it has no ending and its first part when it has one.
    TextPool::Stored stored(std::size_t index) const {
        return texts_.stored(rows_.at(texts_, index));
    }
    // The number of entry i's ending; -1 for none, or an index outside the list.
    int endingOf(int index) const;
    int endingOf(const TextPool::Stored& stored) const { return int(stored.tag) - 1; }
    const std::u16string& ending(int number) const { return endings_[std::size_t(number)]; }

  signals:
    // Emitted by the first append after a publish, so the owner can arrange one.
    void unpublishedAdded();

  private:
    // Which of the pool's texts are rows. Rows are only ever appended at the pool's end or
    // dropped, so they are the pool's texts in order with some left out: one bit a text says
    // which, and every 64th text's place is kept, from which the others are reached by stepping
    // over the texts in between. A list of any length costs about a byte per 20 texts; keeping
    // some rows clears bits.
    class Rows {
      public:
        std::size_t size() const { return size_; }
        void push_back(TextPool::Ref ref) {  // the text appended to the pool last
            if (texts_ % 64 == 0) {
                every64_.push_back(ref);
                live_.push_back(0);
                before_.push_back(std::uint32_t(size_));
            }
            live_.back() |= std::uint64_t(1) << (texts_ % 64);
            ++texts_;
            ++size_;
        }
        // The place of row i's text.
        TextPool::Ref at(const TextPool& pool, std::size_t i) const {
            TextPool::Ref ref = 0;
            visit(pool, i, i + 1, [&](std::size_t, TextPool::Ref r) { ref = r; });
            return ref;
        }
        // Calls f(i, place of row i's text) for the rows from .. to-1, in order.
        template <typename F>
        void visit(const TextPool& pool, std::size_t from, std::size_t to, F f) const {
            if (from >= std::min(to, size_)) return;
            to = std::min(to, size_);
            // The word that holds row `from`: the last one with fewer rows before it.
            std::size_t w = std::size_t(std::upper_bound(before_.begin(), before_.end(), from) -
                                        before_.begin()) -
                            1;
            std::uint64_t bits = live_[w];
            for (std::size_t k = from - before_[w]; k > 0; --k) bits &= bits - 1;
            std::size_t text = w * 64 + std::size_t(std::countr_zero(bits));
            TextPool::Ref ref = every64_[w];
            for (std::size_t t = w * 64; t < text; ++t) ref = pool.next(ref);
            for (std::size_t i = from;;) {
                f(i, ref);
                if (++i == to) return;
                do {  // on to the next row's text
                    ref = pool.next(ref);
                    ++text;
                } while (!(live_[text / 64] >> (text % 64) & 1));
            }
        }
        // Keeps the rows i, in order, for which keep(i) is true; keep is asked in order.
        template <typename Keep>
        void keepWhere(Keep keep) {
            std::size_t row = 0;
            std::size_t kept = 0;
            for (std::size_t w = 0; w < live_.size(); ++w) {
                before_[w] = std::uint32_t(kept);
                std::uint64_t left = 0;
                for (std::uint64_t bits = live_[w]; bits != 0; bits &= bits - 1) {
                    if (keep(row++)) {
                        left |= bits & ~(bits - 1);
                        ++kept;
                    }
                }
                live_[w] = left;
            }
            size_ = kept;
        }

      private:
        std::vector<TextPool::Ref> every64_;  // the place of text 64 w
        std::vector<std::uint64_t> live_;     // bit t % 64 of word t / 64: text t is a row
        std::vector<std::uint32_t> before_;   // the rows before word w
        std::size_t texts_ = 0;
        std::size_t size_ = 0;
    };

    // Makes the text just appended to the pool the last row.
    void appendRow(TextPool::Ref text);

    TextPool texts_;
    Rows rows_;
    std::vector<std::u16string> endings_;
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
    // Entries that share an ending: ListBoxModel::addEnding and appendWithEnding.
    int addEnding(std::u16string_view ending) { return model_->addEnding(ending); }
    void appendWithEnding(std::u16string_view head, int ending) {
        model_->appendWithEnding(head, ending);
    }
    void clear();
    // Keeps only the entries at the given positions (ascending), in their order, without
    // copying them: a filter over a long list in one step.
    void keep(const std::vector<std::size_t>& positions);
    // The same for the entries marked (ListBoxModel::keepMarked).
    void keepMarked(const std::vector<std::uint64_t>& marks) { model_->keepMarked(marks); }
    int count() const { return model_->count(); }  // ListCount
    // Entry i; empty text for an index past the last entry, before the first, or on an empty list.
    QString entry(int index) const { return model_->entry(index); }
    // The entries as stored, for a look over all of them (ListBoxModel::stored).
    const ListBoxModel& entries() const { return *model_; }
    // The number of entry i's ending; -1 for none, or an index outside the list.
    int endingOf(int index) const { return model_->endingOf(index); }
    // ListIndex: the selected entry, -1 when none.
    int selectedIndex() const;
    void setSelectedIndex(int index);
    // Shows the entries appended so far and schedules one repaint of the list.
    void redraw();

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The typed-letter jump, by the programs' search rule (ui/collation.h).
    void keyboardSearch(const QString& search) override;

  signals:
    void clicked(int index);
    void doubleClicked(int index);
    // Enter on the picked entry; where nothing takes this signal, Enter goes on to the form (its
    // default button).
    void entered(int index);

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
    TypedText typed_;
};

}  // namespace ui
