// The entries of the program list with what each stands for. The list box lstdata shows and
// keeps the texts; this keeps what the texts stand for (the record name each came from and
// the issue database it belongs to) and each entry's text in the search form the record model
// gives it (catalogue::foldText), always in step with the box, and searches those: the search
// never reads the box's display text.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogueload.h"
#include "catalogue/entries.h"
#include "catalogue/entrysearch.h"

namespace ui {
class ListBox;
}

namespace browser {

// What an entry of the list stands for. An entry that stands for no record (the
// "Bulunamadı." of a search without matches) has no issue.
struct EntryOrigin {
    static constexpr std::size_t kNoIssue = static_cast<std::size_t>(-1);
    std::u16string progad;         // the record's stored name
    std::size_t issue = kNoIssue;  // position of its issue database in the folder's list
    bool hasRecord() const { return issue != kNoIssue; }
};

class EntryList {
  public:
    explicit EntryList(ui::ListBox* box);

    int count() const;
    // The origin of entry i; for an index outside the list an origin without a record.
    EntryOrigin origin(int index) const;
    QString text(int index) const;

    void clear();
    void append(const catalogue::ListEntry& entry, std::size_t issue);
    // The combined entries ("name-issue") of every name of an issue; the issue part is kept
    // once for all of them.
    void appendIssue(const catalogue::IssueNames& names, std::u16string_view issueName,
                     std::size_t issue);
    // An entry that stands for no record, such as "Bulunamadı.".
    void appendNote(const QString& text);
    // Keeps only the entries at the given positions (ascending), in their order.
    void keep(const std::vector<std::size_t>& positions);
    // The positions of the entries that contain `text`, letter case disregarded.
    std::vector<std::size_t> matching(const QString& text) const;
    // Keeps only the entries that contain `text` (as matching); when none does, leaves the list
    // as it is and returns false.
    bool keepMatching(const QString& text);
    // Shows what was appended and schedules one repaint of the box.
    void redraw();

  private:
    // Every entry of the box that stands for a record has an ending of the box (the "-issue"
    // of a combined entry, an empty one for a plain entry) that says which record: so the
    // entries cost nothing here for what they stand for, and keeping some of them needs
    // nothing here either.
    struct Ending {
        std::size_t issue;
        std::u16string folded;  // its text folded for the search
        bool ownName = false;   // the record name is `name`, not the entry's first part
        std::u16string name;
    };
    // The entries as the search sees them: each one's first part in its search form, and the
    // runs of entries that share an ending (kNoEnding for notes), the first entry of each.
    static constexpr std::uint32_t kNoEnding = UINT32_MAX;
    struct Run {
        std::uint32_t first;
        std::uint32_t ending;
    };
    int addEnding(std::u16string_view text, std::size_t issue);
    // Keeps the first part of the entry just appended to the box for the search: `text`, or
    // its search form when it is not given `folded`.
    void addSearched(std::u16string_view text, bool folded, int ending);
    void addHead(catalogue::SearchTexts::Ref head, std::uint32_t ending);
    // Keeps the heads and runs of the entries that kept(keep) hands to keep(i), ascending.
    template <typename Kept>
    void keepSearched(Kept kept);
    // Which entries contain `text` (catalogue::markMatching).
    std::vector<std::uint64_t> marksOf(const QString& text) const;
    // The ending of the last append of a plain or combined entry, reused while the next is of
    // the same issue and kind.
    int lastEnding_ = -1;
    bool lastCombined_ = false;

    ui::ListBox* box_;
    std::vector<Ending> endings_;      // by the box's ending number
    catalogue::SearchTexts searched_;  // the entries' first parts in their search form
    std::vector<catalogue::SearchTexts::Ref> heads_;  // by the box's entry, in step with it
    std::vector<Run> runs_;
    std::vector<catalogue::SearchTexts::Ref> issueHeads_;  // of the issue being appended
};

std::u16string toU16(const QString& text);
QString fromU16(const std::u16string& text);

}  // namespace browser
