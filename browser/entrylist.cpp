/*
 * Keeps a list box's entries searchable and traceable to the record they came from. An entry is
 * stored as a head, usually the program's name, plus a numbered ending that many entries can
 * share; the box holds the shown text, while this class holds the heads' search form, the endings'
 * details and the runs of neighbouring entries with the same ending. Every append adds to the box
 * and to the heads, and every filter applies the same positions to both, because an entry's index
 * has to mean the same in each. Searches work out an ending once a run and then test the heads.
 */
#include "browser/entrylist.h"

#include <algorithm>
#include <bit>

#include "ui/listbox.h"

namespace browser {

// The length is passed along, so a null character inside the text does not cut it short.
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
    // The name is not stored for ordinary entries but recovered by taking the ending off the shown
    // text: "Foo-12" with the ending "-12" gives "Foo".
    return EntryOrigin{toU16(shown.first(shown.size() - qsizetype(endingLength))), ending.issue};
}

QString EntryList::text(int index) const {
    return box_->entry(index);
}

void EntryList::clear() {
    box_->clear();
    endings_ = {};
    searched_.clear();
    heads_ = {};
    runs_ = {};
    // Ending numbers start afresh after clearing, so a remembered one must not be reused by the
    // next append.
    lastEnding_ = -1;
}

int EntryList::addEnding(std::u16string_view text, std::size_t issue) {
    const int number = box_->addEnding(text);
    // The number the box returns is used as an index into endings_, so the two must grow together;
    // endings are to be added through this method alone.
    endings_.push_back(Ending{issue, catalogue::foldText(text), false, {}});
    return number;
}

void EntryList::addSearched(std::u16string_view text, bool folded, int ending) {
    addHead(searched_.append(text, folded), ending < 0 ? kNoEnding : std::uint32_t(ending));
}

void EntryList::addHead(catalogue::SearchTexts::Ref head, std::uint32_t ending) {
    // A run lasts until the next one's first entry, or the end of the list. Three entries with
    // ending 0 and then two with ending 1 make the runs {0, 0} and {3, 1}.
    if (runs_.empty() || runs_.back().ending != ending)
        runs_.push_back(Run{std::uint32_t(heads_.size()), ending});
    heads_.push_back(head);
}

// The callable `kept` receives a function and calls it with each position to keep, in ascending
// order without repeats. The heads are moved down in place, which is sound only in that order, and
// r only moves forward. Runs that become neighbours are merged: with runs A from 0, B from 3 and A
// from 5, keeping 1, 2 and 5 leaves a single run of A.
template <typename Kept>
void EntryList::keepSearched(Kept kept) {
    std::vector<Run> runs;
    std::size_t count = 0;
    std::size_t r = 0;  // the run of entry i
    kept([&](std::size_t i) {
        while (r + 1 < runs_.size() && runs_[r + 1].first <= i) ++r;
        if (runs.empty() || runs.back().ending != runs_[r].ending)
            runs.push_back(Run{std::uint32_t(count), runs_[r].ending});
        heads_[count++] = heads_[i];
    });
    heads_.resize(count);
    runs_ = std::move(runs);
}

void EntryList::append(const catalogue::ListEntry& entry, std::size_t issue) {
    const std::u16string_view text(entry.text);
    const std::u16string_view progad(entry.progad);
    const std::u16string_view issueName(entry.issue);
    const bool startsWithName = text.substr(0, progad.size()) == progad;
    // The minimum keeps substr in range when the text is shorter than the name; otherwise it would
    // throw.
    const std::u16string_view rest = text.substr(std::min(progad.size(), text.size()));
    // Name "Foo", issue "12" and text "Foo-12" leave the rest "-12", which is the combined form.
    // The size is compared first, so rest[0] is not read from an empty rest.
    const bool combined = startsWithName && rest.size() == issueName.size() + 1 &&
                          rest[0] == u'-' && rest.substr(1) == issueName;
    if (!startsWithName || (!combined && !rest.empty())) {
        // Not made from its name as the catalogue makes entries: the name is kept beside it.
        const int number = addEnding({}, issue);
        endings_.back().ownName = true;
        endings_.back().name.assign(progad);
        box_->appendWithEnding(text, number);
        addSearched(text, false, number);
        lastEnding_ = -1;
        return;
    }
    // Consecutive entries share an ending while issue, form and ending text all agree, which keeps
    // the endings few and the runs long.
    if (lastEnding_ < 0 || endings_[std::size_t(lastEnding_)].issue != issue ||
        lastCombined_ != combined ||
        std::u16string_view(box_->entries().ending(lastEnding_)) != rest) {
        lastEnding_ = addEnding(rest, issue);
        lastCombined_ = combined;
    }
    box_->appendWithEnding(progad, lastEnding_);
    addSearched(progad, false, lastEnding_);
}

void EntryList::appendIssue(const catalogue::IssueNames& names, std::u16string_view issueName,
                            std::size_t issue) {
    // One ending serves the whole issue. The names come joined in one string that the lengths cut
    // up: "FooBarx" with 3 and 4 gives "Foo" and "Barx".
    const int number = addEnding(u"-" + std::u16string(issueName), issue);
    lastEnding_ = -1;
    const std::u16string_view all(names.names);
    std::size_t at = 0;
    for (std::size_t length : names.lengths) {
        box_->appendWithEnding(all.substr(at, length), number);
        at += length;
    }
    // The record model's search form of the names, when it read them so.
    if (names.folded.size() == names.names.size()) {
        // Equal sizes are required because the same lengths cut the folded text too. The heads go
        // in by the names' order, to stay in step with the entries already given to the box.
        issueHeads_.clear();
        if (names.foldedBytes.size() == names.folded.size())
            searched_.appendAll(names.foldedBytes, names.lengths, issueHeads_);
        else
            searched_.appendAll(names.folded, names.lengths, issueHeads_);
        for (const catalogue::SearchTexts::Ref& head : issueHeads_)
            addHead(head, std::uint32_t(number));
        // The heads are in place now; going on would add them a second time.
        return;
    }
    at = 0;
    for (std::size_t length : names.lengths) {
        addSearched(all.substr(at, length), false, number);
        at += length;
    }
}

// A note has no ending, so origin returns an empty result for it, but its text can still be found
// by a search.
void EntryList::appendNote(const QString& text) {
    box_->append(text);
    addSearched(toU16(text), false, -1);
}

// The positions must be ascending, as keepSearched needs.
void EntryList::keep(const std::vector<std::size_t>& positions) {
    box_->keep(positions);
    keepSearched([&](const auto& keep) {
        for (std::size_t p : positions)
            if (p < heads_.size()) keep(p);
    });
}

std::vector<std::size_t> EntryList::matching(const QString& text) const {
    return catalogue::markedPositions(marksOf(text));
}

bool EntryList::keepMatching(const QString& text) {
    const std::vector<std::uint64_t> marks = marksOf(text);
    // Without a match the list stays as it was and the caller learns it from the result.
    if (catalogue::markedCount(marks) == 0) return false;
    box_->keepMarked(marks);
    keepSearched([&](const auto& keep) {
        // Takes the set bits from the lowest up, clearing one each time, so the positions ascend.
        // In marks[1], a word with bits 2 and 4 set gives entries 66 and 68.
        for (std::size_t w = 0; w < marks.size(); ++w)
            for (std::uint64_t word = marks[w]; word != 0; word &= word - 1)
                keep(w * 64 + std::size_t(std::countr_zero(word)));
    });
    return true;
}

// The result has one bit an entry: entry 70 is bit 6 of word 1.
std::vector<std::uint64_t> EntryList::marksOf(const QString& text) const {
    const catalogue::TextMatcher matcher(toU16(text));
    return catalogue::markMatching(
        heads_.size(), [&](std::size_t from, std::size_t to, std::uint64_t* marks) {
            // What the text does with a run's ending is worked out once a run.
            std::size_t r = std::size_t(std::upper_bound(runs_.begin(), runs_.end(), from,
                                                         [](std::size_t i, const Run& run) {
                                                             return i < run.first;
                                                         }) -
                                        runs_.begin()) -
                            1;
            // The search above finds the last run starting at or before `from`: with runs from 0,
            // 3 and 5, entry 4 lies in run 1. Each turn then handles one run, clipped to the
            // range, since a range may begin or end inside a run.
            for (std::size_t i = from; i < to; ++r) {
                const std::size_t end =
                    std::min(to, r + 1 < runs_.size() ? runs_[r + 1].first : heads_.size());
                const std::uint32_t ending = runs_[r].ending;
                const catalogue::TextMatcher::EndingFit fit =
                    matcher.fit(ending == kNoEnding ? std::u16string_view()
                                                    : std::u16string_view(endings_[ending].folded));
                for (; i < end; ++i)
                    if (matcher.matches(searched_, heads_[i], fit))
                        marks[i / 64] |= std::uint64_t(1) << (i % 64);
            }
        });
}

void EntryList::redraw() {
    box_->redraw();
}

}  // namespace browser
