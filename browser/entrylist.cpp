#include "browser/entrylist.h"

#include <algorithm>

#include "catalogue/entrysearch.h"
#include "text/casefold.h"
#include "text/codepage1254.h"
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

int EntryList::count() const {
    return box_->count();
}

EntryOrigin EntryList::origin(int index) const {
    const int number = box_->endingOf(index);
    if (number < 0) return {};  // outside the list, or a note
    const Ending& ending = endings_[std::size_t(number)];
    if (ending.ownName) return EntryOrigin{ending.name, ending.issue};
    const QString shown = box_->entry(index);
    const std::size_t endingLength = box_->entries().ending(number).size();
    return EntryOrigin{toU16(shown.first(shown.size() - qsizetype(endingLength))), ending.issue};
}

QString EntryList::text(int index) const {
    return box_->entry(index);
}

void EntryList::clear() {
    box_->clear();
    endings_ = {};
    lastEnding_ = -1;
}

int EntryList::addEnding(std::u16string_view text, std::size_t issue) {
    const int number = box_->addEnding(text);
    endings_.push_back(Ending{issue, catalogue::foldText(text), false, {}});
    return number;
}

void EntryList::append(const catalogue::ListEntry& entry, std::size_t issue) {
    const std::u16string_view text(entry.text);
    const std::u16string_view progad(entry.progad);
    const std::u16string_view issueName(entry.issue);
    const bool startsWithName = text.substr(0, progad.size()) == progad;
    const std::u16string_view rest = text.substr(std::min(progad.size(), text.size()));
    const bool combined = startsWithName && rest.size() == issueName.size() + 1 &&
                          rest[0] == u'-' && rest.substr(1) == issueName;
    if (!startsWithName || (!combined && !rest.empty())) {
        // Not made from its name as the catalogue makes entries: the name is kept beside it.
        const int number = addEnding({}, issue);
        endings_.back().ownName = true;
        endings_.back().name.assign(progad);
        box_->appendWithEnding(text, number);
        lastEnding_ = -1;
        return;
    }
    if (lastEnding_ < 0 || endings_[std::size_t(lastEnding_)].issue != issue ||
        lastCombined_ != combined ||
        std::u16string_view(box_->entries().ending(lastEnding_)) != rest) {
        lastEnding_ = addEnding(rest, issue);
        lastCombined_ = combined;
    }
    box_->appendWithEnding(progad, lastEnding_);
}

void EntryList::appendIssue(const catalogue::IssueNames& names, std::u16string_view issueName,
                            std::size_t issue) {
    const int number = addEnding(u"-" + std::u16string(issueName), issue);
    lastEnding_ = -1;
    const std::u16string_view all(names.names);
    std::size_t at = 0;
    for (std::size_t length : names.lengths) {
        box_->appendWithEnding(all.substr(at, length), number);
        at += length;
    }
}

void EntryList::appendNote(const QString& text) {
    box_->append(text);
}

void EntryList::keep(const std::vector<std::size_t>& positions) {
    box_->keep(positions);
}

std::vector<std::size_t> EntryList::matching(const QString& text) const {
    return catalogue::markedPositions(marksOf(text));
}

bool EntryList::keepMatching(const QString& text) {
    const std::vector<std::uint64_t> marks = marksOf(text);
    if (catalogue::markedCount(marks) == 0) return false;
    box_->keepMarked(marks);
    return true;
}

std::vector<std::uint64_t> EntryList::marksOf(const QString& text) const {
    const catalogue::TextMatcher matcher(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            std::size_t(text.size())),
        text::codePage1254());
    const ui::ListBoxModel& entries = box_->entries();
    const auto matches = [&](const ui::TextPool::Stored& stored) {
        const int number = entries.endingOf(stored);
        const std::u16string_view ending =
            number < 0 ? std::u16string_view()
                       : std::u16string_view(endings_[std::size_t(number)].folded);
        if (!stored.wide) return matcher.matches(stored.data, stored.length, ending);
        // Kept in UTF-16: folded as the search compares it, its ending after it.
        std::u16string folded(stored.length, u'\0');
        stored.decode(folded.data());
        text::writeMatchKey(folded, folded.data());
        folded += ending;
        return matcher.matches(folded);
    };
    return catalogue::markMatching(
        std::size_t(count()), [&](std::size_t from, std::size_t to, std::uint64_t* marks) {
            entries.visitStored(from, to, [&](std::size_t i, const ui::TextPool::Stored& stored) {
                if (matches(stored)) marks[i / 64] |= std::uint64_t(1) << (i % 64);
            });
        });
}

void EntryList::redraw() {
    box_->redraw();
}

}  // namespace browser
