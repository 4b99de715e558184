#include "ui/listbox.h"

#include <QMouseEvent>
#include <QTimer>

namespace ui {

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(published_);
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= published_) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return entries_.at(index.row());
    return {};
}

void ListBoxModel::append(const QString& entry) {
    const bool first = !hasUnpublished();
    entries_.append(entry);
    if (first) emit unpublishedAdded();
}

void ListBoxModel::clear() {
    beginResetModel();
    entries_.clear();
    published_ = 0;
    endResetModel();
}

void ListBoxModel::keep(const std::vector<std::size_t>& positions) {
    beginResetModel();
    qsizetype to = 0;
    for (std::size_t from : positions) {
        if (qsizetype(from) >= entries_.size()) break;
        if (qsizetype(from) != to) entries_[to] = std::move(entries_[qsizetype(from)]);
        ++to;
    }
    entries_.resize(to);
    published_ = entries_.size();
    endResetModel();
}

void ListBoxModel::publish() {
    if (!hasUnpublished()) return;
    beginInsertRows(QModelIndex(), static_cast<int>(published_),
                    static_cast<int>(entries_.size() - 1));
    published_ = entries_.size();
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
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) emit clicked(current.row());
            });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click that changed the row was already reported by the change of the current row.
        if (index.isValid() && index.row() == rowAtPress_) emit clicked(index.row());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit doubleClicked(index.row());
    });
}

void ListBox::append(const QString& entry) {
    model_->append(entry);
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

void ListBox::mousePressEvent(QMouseEvent* event) {
    rowAtPress_ = selectedIndex();
    QListView::mousePressEvent(event);
}

}  // namespace ui
