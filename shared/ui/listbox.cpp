#include "ui/listbox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace ui {

QModelIndex ListBoxModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || std::size_t(row) >= published_ || column != 0 || parent.isValid()) return {};
    return createIndex(row, 0);
}

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(published_);
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= published_) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return entry(index.row());
    return {};
}

QString ListBoxModel::entry(int index) const {
    if (index < 0 || std::size_t(index) >= rows_.size()) return {};
    const std::u16string_view text = texts_.text(rows_[std::size_t(index)]);
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

void ListBoxModel::append(QStringView entry) {
    append({std::u16string_view(entry.utf16(), std::size_t(entry.size()))});
}

void ListBoxModel::append(std::initializer_list<std::u16string_view> parts) {
    const bool first = !hasUnpublished();
    rows_.push_back(texts_.append(parts));
    if (first) emit unpublishedAdded();
}

void ListBoxModel::clear() {
    beginResetModel();
    texts_.clear();
    rows_ = {};
    published_ = 0;
    endResetModel();
}

void ListBoxModel::keep(const std::vector<std::size_t>& positions) {
    beginResetModel();
    std::size_t to = 0;
    for (std::size_t from : positions) {
        if (from >= rows_.size()) break;
        rows_[to++] = rows_[from];  // ascending positions: never past a row still to be read
    }
    rows_.resize(to);
    published_ = rows_.size();
    endResetModel();
}

void ListBoxModel::publish() {
    if (!hasUnpublished()) return;
    beginInsertRows(QModelIndex(), static_cast<int>(published_),
                    static_cast<int>(rows_.size() - 1));
    published_ = rows_.size();
    endInsertRows();
}

ListBox::ListBox(const QString& name, QWidget* parent)
    : QListView(parent), model_(new ListBoxModel(this)) {
    setObjectName(name);
    setModel(model_);
    setUniformItemSizes(true);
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

int ListBox::selectedIndex() const {
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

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
    model_->publish();
    const QModelIndex at = indexAt(event->position().toPoint());
    const int before = selectedIndex();
    QListView::mousePressEvent(event);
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
        QListView::mouseMoveEvent(event);
        return;
    }
    reportChoice([&] { QListView::mouseMoveEvent(event); });
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    model_->publish();
    reportChoice([&] { QListView::keyPressEvent(event); });
}

}  // namespace ui
