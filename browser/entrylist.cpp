#include "browser/entrylist.h"

#include <algorithm>

#include "catalogue/entrysearch.h"
#include "ui/listbox.h"

namespace browser {

std::u16string toU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

QString fromU16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

EntryList::EntryList(ui::ListBox* box) : box_(box) {}

EntryOrigin EntryList::origin(int index) const {
    if (index < 0 || index >= count()) return {};
    const Row& row = rows_[std::size_t(index)];
    return EntryOrigin{names_.substr(row.progad, row.progadLength), row.issue};
}

QString EntryList::text(int index) const {
    return box_->entry(index);
}

std::u16string_view EntryList::foldedText(std::size_t row) const {
    const std::size_t end = row + 1 < rows_.size() ? rows_[row + 1].folded : folded_.size();
    return std::u16string_view(folded_).substr(rows_[row].folded, end - rows_[row].folded);
}

void EntryList::clear() {
    box_->clear();
    rows_ = {};
    folded_ = {};
    names_ = {};
}

void EntryList::appendRow(const QString& shown, std::u16string_view folded, std::u16string_view progad,
                          std::size_t issue) {
    box_->append(shown);
    rows_.push_back(Row{folded_.size(), names_.size(), progad.size(), issue});
    folded_.append(folded);
    names_.append(progad);
}

void EntryList::append(const catalogue::ListEntry& entry, std::size_t issue) {
    appendRow(fromU16(entry.text), catalogue::foldText(entry.text), entry.progad, issue);
}

void EntryList::appendNote(const QString& text) {
    appendRow(text, catalogue::foldText(toU16(text)), {}, EntryOrigin::kNoIssue);
}

void EntryList::keep(const std::vector<std::size_t>& positions) {
    // In place: every kept entry moves towards the front, never past one still to be read.
    std::size_t folded = 0;
    std::size_t names = 0;
    std::size_t to = 0;
    for (std::size_t from : positions) {
        const std::u16string_view text = foldedText(from);  // read before its row is overwritten
        const Row row = rows_[from];
        std::copy(text.begin(), text.end(), folded_.begin() + std::ptrdiff_t(folded));
        std::copy(names_.begin() + std::ptrdiff_t(row.progad),
                  names_.begin() + std::ptrdiff_t(row.progad + row.progadLength),
                  names_.begin() + std::ptrdiff_t(names));
        rows_[to++] = Row{folded, names, row.progadLength, row.issue};
        folded += text.size();
        names += row.progadLength;
    }
    rows_.resize(to);
    folded_.resize(folded);
    names_.resize(names);
    box_->keep(positions);
}

std::vector<std::size_t> EntryList::matching(const QString& text) const {
    const std::u16string needle = catalogue::foldText(toU16(text));
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (catalogue::entryMatches(foldedText(i), needle)) hits.push_back(i);
    return hits;
}

void EntryList::redraw() {
    box_->redraw();
}

}  // namespace browser
