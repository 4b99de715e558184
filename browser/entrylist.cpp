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
    const std::size_t issue = row.issue == kNoIssue32 ? EntryOrigin::kNoIssue : row.issue;
    if (row.progad == kInShown)
        return EntryOrigin{toU16(box_->entry(index).first(row.progadLength)), issue};
    return EntryOrigin{std::u16string(namePool_.text(names_[row.progad])), issue};
}

QString EntryList::text(int index) const {
    return box_->entry(index);
}

void EntryList::clear() {
    box_->clear();
    rows_ = {};
    folded_.clear();
    namePool_.clear();
    names_ = {};
}

void EntryList::appendRow(std::u16string_view shown, std::u16string_view progad,
                          std::size_t issue) {
    box_->append({shown});
    const std::u16string folded = catalogue::foldText(shown);
    std::uint32_t name = kInShown;
    if (shown.substr(0, progad.size()) != progad) {
        name = std::uint32_t(names_.size());
        names_.push_back(namePool_.append(progad));
    }
    rows_.push_back(Row{folded_.append(folded),
                        issue == EntryOrigin::kNoIssue ? kNoIssue32 : std::uint32_t(issue),
                        std::uint32_t(progad.size()), name});
}

void EntryList::append(const catalogue::ListEntry& entry, std::size_t issue) {
    appendRow(entry.text, entry.progad, issue);
}

void EntryList::appendIssue(const catalogue::IssueNames& names, std::u16string_view issueName,
                            std::size_t issue) {
    const std::u16string foldedIssue = catalogue::foldText(issueName);
    const std::u16string_view all(names.names);
    const std::u16string_view allFolded(names.folded);
    std::size_t at = 0;
    for (std::size_t length : names.lengths) {
        box_->append({all.substr(at, length), u"-", issueName});
        rows_.push_back(Row{folded_.append({allFolded.substr(at, length), u"-", foldedIssue}),
                            std::uint32_t(issue), std::uint32_t(length), kInShown});
        at += length;
    }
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
    return catalogue::matchingPositions(rows_.size(), [&](std::size_t i) {
        return matcher.matches(folded_.text(rows_[i].folded));
    });
}

void EntryList::redraw() {
    box_->redraw();
}

}  // namespace browser
