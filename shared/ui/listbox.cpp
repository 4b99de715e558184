/*
 * Shows a list of one-line entries that can grow fast, by holding appended rows back from the view
 * until publish() hands them over in one insertion. ListBoxModel keeps the texts in a TextPool and
 * their references in rows_; the view sees just the first published_ of them. A zero timer
 * publishes a batch, and input handlers that need the newest rows publish first. ListBox places
 * rows by arithmetic: they share one height, the vertical bar counts entries and the horizontal
 * bar counts pixels. Mouse and key presses run through the base class, and the selection
 * afterwards decides whether clicked is emitted.
 */
#include "ui/listbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

namespace ui {

namespace {

// Paints a row as the style's item drawing does for a text-only entry (background, text, focus
// frame), with the text drawn as one elided line: the style's general drawing lays every text
// out for wrapping first, which was most of the cost of a repaint.
class RowDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& given,
               const QModelIndex& index) const override {
        QStyleOptionViewItem option = given;
        initStyleOption(&option, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
        QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        // An enabled list in a window that is not active takes the Inactive colours, so text and
        // focus frame agree with the background that the style draws from the same state.
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;
        if (!option.text.isEmpty()) {
            const int margin =
                style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            const QRect textRect =
                style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget)
                    .adjusted(margin, 0, -margin, 0);
            // paintEvent() uses one painter for all its rows, so pen, font and clip must be put
            // back; otherwise this row's clip would cut off the rows after it and the focus frame
            // below.
            painter->save();
            painter->setPen(
                option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            painter->setFont(option.font);
            painter->setClipRect(textRect, Qt::IntersectClip);
            const QString shown =
                option.fontMetrics.elidedText(option.text, option.textElideMode, textRect.width());
            painter->drawText(textRect, int(option.displayAlignment) | Qt::TextSingleLine, shown);
            painter->restore();
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

}  // namespace

// Hands out indexes for published rows only. A row that was appended but not yet published has no
// index, so the view cannot ask for a row whose insertion it has not been told of.
QModelIndex ListBoxModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || std::size_t(row) >= published_ || column != 0 || parent.isValid()) return {};
    return createIndex(row, 0);
}

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(published_);
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= published_) return {};
    // The tooltip is the whole entry, which lets the user read a text that the delegate had to
    // elide.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return entry(index.row());
    return {};
}

// Builds the text from the pooled head and, where the row has one, its shared ending. The bound is
// rows_, not published_, so an entry can be read by position as soon as it is appended.
QString ListBoxModel::entry(int index) const {
    if (index < 0 || std::size_t(index) >= rows_.size()) return {};
    const TextPool::Stored text = stored(std::size_t(index));
    const int number = endingOf(text);
    const std::u16string_view tail =
        number < 0 ? std::u16string_view() : std::u16string_view(ending(number));
    // The string starts uninitialized, so the head and the tail together must fill it exactly:
    // decode() writes text.length units and returns where the tail begins.
    QString out(qsizetype(text.length + tail.size()), Qt::Uninitialized);
    char16_t* to = text.decode(reinterpret_cast<char16_t*>(out.data()));
    std::copy(tail.begin(), tail.end(), to);
    return out;
}

int ListBoxModel::endingOf(int index) const {
    if (index < 0 || std::size_t(index) >= rows_.size()) return -1;
    return endingOf(stored(std::size_t(index)));
}

void ListBoxModel::append(QStringView entry) {
    append({std::u16string_view(entry.utf16(), std::size_t(entry.size()))});
}

void ListBoxModel::append(std::initializer_list<std::u16string_view> parts) {
    appendRow(texts_.append(parts));
}

// Returns the number to give to appendWithEnding(). It stays valid until clear(), which empties
// endings_ and lets the numbers start from 0 again.
int ListBoxModel::addEnding(std::u16string_view ending) {
    endings_.emplace_back(ending);
    return int(endings_.size() - 1);
}

void ListBoxModel::appendWithEnding(std::u16string_view head, int ending) {
    // The tag is the ending's number plus one, because a text appended without an ending carries
    // tag 0: ending 0 is stored as 1, ending 4 as 5.
    appendRow(texts_.append(head, std::uint32_t(ending + 1)));
}

void ListBoxModel::appendRow(TextPool::Ref text) {
    // Must be read before the row is added. Only the first row of a batch raises the signal, so a
    // thousand appends in one handler start one timer, not a thousand.
    const bool first = !hasUnpublished();
    rows_.push_back(text);
    if (first) emit unpublishedAdded();
}

// Drops texts, rows and endings together, since rows_ holds references into texts_ and the texts'
// tags number endings_. A publish() still waiting on the timer then finds nothing to do, or
// publishes what was appended since.
void ListBoxModel::clear() {
    beginResetModel();
    texts_.clear();
    rows_ = {};
    endings_ = {};
    published_ = 0;
    endResetModel();
}

void ListBoxModel::keep(const std::vector<std::size_t>& positions) {
    // One bit a row, rounded up to whole words: 65 rows take 2 words, and row 70 is bit 6 of word
    // 1. Order and duplicates in positions therefore make no difference, and positions past the
    // end are skipped.
    std::vector<std::uint64_t> marks((rows_.size() + 63) / 64);
    for (std::size_t row : positions)
        if (row < rows_.size()) marks[row / 64] |= std::uint64_t(1) << (row % 64);
    keepMarked(marks);
}

// Keeps the rows whose bit is set, in their order; rows beyond the end of marks are dropped. The
// texts of dropped rows stay in the pool until clear(), as it cannot free single texts.
void ListBoxModel::keepMarked(const std::vector<std::uint64_t>& marks) {
    beginResetModel();
    rows_.keepWhere([&](std::size_t row) {
        return row / 64 < marks.size() && (marks[row / 64] >> (row % 64) & 1) != 0;
    });
    // Rows still waiting are published along with the rest, since the reset makes the view read
    // the whole list anew.
    published_ = rows_.size();
    endResetModel();
}

void ListBoxModel::publish() {
    if (!hasUnpublished()) return;
    // The last row is inclusive: with 10 published and 13 held, rows 10 to 12 are announced.
    // published_ may change only between the begin and end calls, because rowCount() reports it.
    beginInsertRows(QModelIndex(), static_cast<int>(published_),
                    static_cast<int>(rows_.size() - 1));
    published_ = rows_.size();
    endInsertRows();
}

ListBox::ListBox(const QString& name, QWidget* parent)
    : QAbstractItemView(parent), model_(new ListBoxModel(this)) {
    setObjectName(name);
    // Needs model_ already set, as it is in the initializer list: setModel() calls reset(), and
    // this class's override reads model_.
    setModel(model_);
    setItemDelegate(new RowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Entries appended in a handler appear once control returns to the event loop.
    connect(model_, &ListBoxModel::unpublishedAdded, this,
            [this] { QTimer::singleShot(0, model_, &ListBoxModel::publish); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit doubleClicked(index.row());
    });
}

void ListBox::append(QStringView entry) {
    model_->append(entry);
}

void ListBox::append(std::initializer_list<std::u16string_view> parts) {
    model_->append(parts);
}

void ListBox::clear() {
    model_->clear();
}

void ListBox::keep(const std::vector<std::size_t>& positions) {
    model_->keep(positions);
}

// An entry counts as picked only when it is both current and selected. The caret may stand on an
// entry that is not selected, and the answer is then -1.
int ListBox::selectedIndex() const {
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

// Publishes first, so that an entry appended a moment ago can be picked at once. An index out of
// range, such as -1, clears both the selection and the caret. No clicked is emitted from here:
// that is kept for the user's own input.
void ListBox::setSelectedIndex(int index) {
    model_->publish();
    if (index < 0 || index >= model_->count()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex target = model_->index(index);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

void ListBox::redraw() {
    model_->publish();
    viewport()->update();
}

// Measures one row and uses it for the whole list, so no other entry is measured however long the
// list is. While the list is empty the font's height stands in with width 0; measuredOnEntry_ then
// stays false, so the first real entry is measured once it is published.
QSize ListBox::rowSize() const {
    const bool onEntry = model_->rowCount() > 0;
    if (rowSize_.isEmpty() || (onEntry && !measuredOnEntry_)) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = onEntry ? model_->index(0) : QModelIndex();
        QSize size = onEntry ? itemDelegate()->sizeHint(option, first) : QSize();
        if (size.height() <= 0) size = QSize(0, fontMetrics().height());  // no entry to measure
        rowSize_ = size;
        measuredOnEntry_ = onEntry;
    }
    return rowSize_;
}

int ListBox::wholeRows() const {
    // A row cut off at the bottom does not count: 100 pixels with rows of 16 give 6. The result is
    // at least 1, also for a viewport lower than one row, so paging and scrolling still move.
    return std::max(1, viewport()->height() / rowHeight());
}

int ListBox::topRow() const {
    return verticalScrollBar()->value();
}

// Gives viewport coordinates: with entry 3 at the top and rows 16 pixels high, entry 5 starts at y
// 32. Rows scrolled off get a place outside the viewport, not an empty rectangle.
QRect ListBox::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model_ || index.row() >= model_->rowCount()) return {};
    const QSize size = rowSize();
    const int width = std::max(size.width(), viewport()->width());
    return QRect(-horizontalOffset(), (index.row() - topRow()) * size.height(), width,
                 size.height());
}

QModelIndex ListBox::indexAt(const QPoint& point) const {
    if (point.y() < 0) return {};
    const QSize size = rowSize();
    if (point.x() + horizontalOffset() >= std::max(size.width(), viewport()->width())) return {};
    // Wide arithmetic, so that a point far below the viewport cannot overflow before the row is
    // compared with the count.
    const qint64 row = qint64(topRow()) + point.y() / size.height();
    if (row < 0 || row >= model_->rowCount()) return {};
    return model_->index(int(row));
}

// The values need no limits here, because the scroll bar clamps them to the range set in
// updateGeometries().
void ListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int row = index.row();
    const int rows = wholeRows();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
        case PositionAtTop:
            bar->setValue(row);
            break;
        case PositionAtBottom:
            bar->setValue(row - rows + 1);
            break;
        case PositionAtCenter:
            bar->setValue(row - rows / 2);
            break;
        case EnsureVisible:
            // Scrolls as little as possible. With entry 10 at the top and 6 whole rows, entry 15
            // is still in view and nothing moves, while entry 16 sets the bar to 11 and becomes
            // the last whole row.
            if (row < topRow())
                bar->setValue(row);
            else if (row > topRow() + rows - 1)
                bar->setValue(row - rows + 1);
            break;
    }
}

QModelIndex ListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = model_->rowCount();
    if (count == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model_->index(0);
    const int row = current.row();
    int to = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            to = row - 1;
            break;
        case MoveDown:
        case MoveNext:
            to = row + 1;
            break;
        case MovePageUp:  // a page on, the row that ended it begins the next
            // With 6 whole rows a page moves 5 entries. The inner max keeps the step at 1 when a
            // single row fits, where it would otherwise be 0.
            to = row - std::max(1, wholeRows() - 1);
            break;
        case MovePageDown:
            to = row + std::max(1, wholeRows() - 1);
            break;
        case MoveHome:
            to = 0;
            break;
        case MoveEnd:
            to = count - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;  // one column: nowhere to go
    }
    // Moves past either end stop at the first or last entry; they do not wrap round.
    return model_->index(std::clamp(to, 0, count - 1));
}

int ListBox::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int ListBox::verticalOffset() const {
    // The base class works in pixels here, so the bar's entry count is converted: entry 3 at the
    // top with rows of 16 pixels gives 48.
    return topRow() * rowHeight();
}

// Turns a rectangle in viewport coordinates into a range of rows and applies the command to it.
// Rows are clamped to the list, so a rectangle reaching beyond either end selects up to that end.
void ListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int count = model_->rowCount();
    if (count == 0) return;
    const QRect r = rect.normalized();
    const int h = rowHeight();
    const int first = std::clamp(topRow() + r.top() / h, 0, count - 1);
    const int last = std::clamp(topRow() + r.bottom() / h, 0, count - 1);
    // Without this test the clamping above would pick the last entry for a rectangle wholly in the
    // empty space. With 5 entries of 16 pixels and the list at its top, that space starts at y 80.
    if (r.top() >= (count - topRow()) * h) {  // below the last entry: nothing there
        if (command & QItemSelectionModel::Clear) selectionModel()->clearSelection();
        return;
    }
    selectionModel()->select(QItemSelection(model_->index(first), model_->index(last)), command);
}

QRegion ListBox::visualRegionForSelection(const QItemSelection& selection) const {
    // Only what lies on the screen: a selection may span the whole list.
    const int top = topRow();
    // One row more than fits whole, so that the row cut off at the bottom edge is covered too.
    const int bottom = top + viewport()->height() / rowHeight() + 1;
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first > last) continue;
        region += visualRect(model_->index(first)).united(visualRect(model_->index(last)));
    }
    return region;
}

// Sets both scroll bars from the row count, the row size and the viewport, so it must run after a
// change to any of these. The vertical range is in entries: 10 entries with 6 whole rows scroll
// from 0 to 4.
void ListBox::updateGeometries() {
    const QSize size = rowSize();
    const int rows = wholeRows();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(1);
    vertical->setPageStep(rows);
    vertical->setRange(0, std::max(0, model_->rowCount() - rows));
    QScrollBar* horizontal = horizontalScrollBar();
    // The width is that of the one measured row; a longer entry does not widen the range but is
    // elided by the delegate.
    const int width = model_->rowCount() > 0 ? size.width() : 0;
    horizontal->setSingleStep(std::max(1, size.height()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setRange(0, std::max(0, width - viewport()->width()));
    QAbstractItemView::updateGeometries();
}

void ListBox::doItemsLayout() {
    // Nothing to lay out. The view's delayed layout comes after the repaint of the change that
    // asked for it; the generic one would repaint the whole list a second time.
    updateGeometries();
}

// Runs after clear() and keep(), which reset the model. The list returns to its top, and the
// measured row size is kept while entries remain.
void ListBox::reset() {
    QAbstractItemView::reset();
    if (model_->rowCount() == 0) measuredOnEntry_ = false;  // the next first entry is measured
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateGeometries();
    viewport()->update();
}

void ListBox::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void ListBox::scrollContentsBy(int, int) {
    // The vertical bar counts entries, not pixels: the rows on the screen are painted anew, in
    // the one repaint that also takes whatever else changed.
    viewport()->update();
}

void ListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Drops the cached size before updateGeometries() and the base class run, so that both
        // work with rows measured in the new font or style.
        rowSize_ = QSize();
        measuredOnEntry_ = false;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

void ListBox::paintEvent(QPaintEvent* event) {
    const int count = model_->rowCount();
    if (count == 0) return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int h = rowHeight();
    const QRect area = event->rect();
    // Only rows touching the area to repaint are drawn. With entry 10 at the top and rows of 16
    // pixels, an area from y 32 to 63 gives entries 12 and 13.
    const int first = std::max(0, topRow() + area.top() / h);
    const int last = std::min(count - 1, topRow() + area.bottom() / h);
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() || viewport()->hasFocus();
    const QStyle::State base = option.state;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row);
        option.rect = visualRect(index);
        // Starts each row from the common state, or the selected and focus flags of one row would
        // carry over to the next.
        option.state = base;
        if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (focus && index == current) option.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, option, index);
    }
}

template <typename Handle>
void ListBox::reportChoice(Handle handle) {
    const int before = selectedIndex();
    handle();
    const int after = selectedIndex();
    if (after >= 0 && after != before) emit clicked(after);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    // Only the left button picks an entry; the others leave the selection alone.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // Comes before indexAt(), so that the press is matched against the entries appended up to now.
    model_->publish();
    const QModelIndex at = indexAt(event->position().toPoint());
    // Remembered until the left button is released: mouseMoveEvent() and mouseReleaseEvent()
    // swallow what follows, so a drag that began in the empty space picks nothing when it reaches
    // an entry.
    pressedOnNoEntry_ = !at.isValid();
    if (pressedOnNoEntry_) {
        // Below the entries there is nothing to pick: the view would drop the selection, and with
        // it the highlight of the entry whose record the window still shows.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    const int before = selectedIndex();
    QAbstractItemView::mousePressEvent(event);
    const int after = selectedIndex();
    // A press on an entry is a Click, also on the entry already selected.
    if (at.isValid() && after == at.row()) {
        emit clicked(after);
    } else if (after >= 0 && after != before) {
        emit clicked(after);
    }
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractItemView::mouseMoveEvent(event);
        return;
    }
    if (pressedOnNoEntry_) {
        event->accept();
        return;
    }
    // Dragging with the left button held reports each change of the picked entry as it happens,
    // not just the one where the button is released.
    reportChoice([&] { QAbstractItemView::mouseMoveEvent(event); });
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (pressedOnNoEntry_ && event->button() == Qt::LeftButton) {
        pressedOnNoEntry_ = false;
        event->accept();
        return;
    }
    QAbstractItemView::mouseReleaseEvent(event);
}

// Emits no clicked itself. When the base class calls it for a typed key, the reportChoice() around
// that call in keyPressEvent() notices the new pick. Where no entry matches, the selection stays
// as it was.
void ListBox::keyboardSearch(const QString& search) {
    if (search.isEmpty()) return;
    // From the entry picked; with none picked, from the first.
    const int row = entryStartingWith(count(), selectedIndex(), typed_.add(search),
                                      [&](int i) { return entry(i); });
    if (row < 0) return;
    const QModelIndex at = model()->index(row, 0);
    setCurrentIndex(at);
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    model_->publish();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter is taken only with an entry picked and a listener on entered; otherwise it goes on to
    // the base class like other keys. The keypad modifier is masked out because the keypad's Enter
    // carries it.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        selectedIndex() >= 0 && isSignalConnected(QMetaMethod::fromSignal(&ListBox::entered))) {
        event->accept();
        emit entered(selectedIndex());
        return;
    }
    reportChoice([&] {
        QAbstractItemView::keyPressEvent(event);
        // A key that moves the caret picks the entry it stands on, also when the caret did not
        // move: on the first entry, where it stands unpicked once the list has the focus, Home
        // and Up pick that entry, as in any list box.
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                break;
            default:
                // Leaves the lambda only: reportChoice() still compares the picks, so an entry
                // found by typing is reported.
                return;
        }
        // With Shift, Ctrl or Alt held, the selection stays as the base class left it.
        if (event->modifiers() & ~Qt::KeypadModifier) return;
        const QModelIndex current = currentIndex();
        if (current.isValid() && !selectionModel()->isSelected(current))
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    });
}

}  // namespace ui
