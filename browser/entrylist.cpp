#include "browser/entrylist.h"

#include <algorithm>

#include "catalogue/entrysearch.h"
#include "ui/listbox.h"

namespace browser {

std::u16string toU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          std::size_t(text.size()));
}

QString fromU16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

EntryList::EntryList(ui::ListBox* box) : box_(box) {}

EntryOrigin EntryList::origin(int index) const {
    if (index < 0 || index >= count()) return {};
    const Row& row = rows_[std::size_t(index)];
    if (row.progad == kInShown)
        return EntryOrigin{toU16(box_->entry(index).first(row.progadLength)), row.issue};
    return EntryOrigin{names_.substr(row.progad, row.progadLength), row.issue};
}

QString EntryList::text(int index) const {
    return box_->entry(index);
}

std::u16string_view EntryList::foldedText(std::size_t row) const {
    return std::u16string_view(folded_).substr(rows_[row].folded, rows_[row].foldedLength);
}

void EntryList::clear() {
    box_->clear();
    rows_ = {};
    folded_ = {};
    names_ = {};
}

void EntryList::appendRow(std::u16string_view shown, std::u16string_view progad,
                          std::size_t issue) {
    box_->append(QStringView(shown.data(), qsizetype(shown.size())));
    const std::size_t folded = folded_.size();
    catalogue::appendFolded(shown, folded_);  // in place: no text of its own per entry
    std::size_t name = kInShown;
    if (shown.substr(0, progad.size()) != progad) {
        name = names_.size();
        names_.append(progad);
    }
    rows_.push_back(Row{folded, name, issue, std::uint32_t(folded_.size() - folded),
                        std::uint32_t(progad.size())});
}

void EntryList::append(const catalogue::ListEntry& entry, std::size_t issue) {
    appendRow(entry.text, entry.progad, issue);
}

void EntryList::appendNote(const QString& text) {
    appendRow(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                  std::size_t(text.size())),
              {}, EntryOrigin::kNoIssue);
}

void EntryList::keep(const std::vector<std::size_t>& positions) {
    std::size_t to = 0;
    for (std::size_t from : positions) {
        if (from >= rows_.size()) break;
        rows_[to++] = rows_[from];  // ascending positions: never past a row still to be read
    }
    rows_.resize(to);
    box_->keep(positions);
}

std::vector<std::size_t> EntryList::matching(const QString& text) const {
    const catalogue::TextMatcher matcher(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
    std::vector<std::size_t> hits;
    hits.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (matcher.matches(foldedText(i))) hits.push_back(i);
    return hits;
}

void EntryList::redraw() {
    box_->redraw();
}

}  // namespace browser
