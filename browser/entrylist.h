// The entries of the program list with what each stands for. The list box lstdata shows the
// texts; beside each text this keeps the record name it came from, the issue database it
// belongs to and its case-folded text for the search, always in step with the box.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogueload.h"
#include "catalogue/entries.h"
#include "ui/textpool.h"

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

    int count() const { return static_cast<int>(rows_.size()); }
    // The origin of entry i; for an index outside the list an origin without a record.
    EntryOrigin origin(int index) const;
    QString text(int index) const;

    void clear();
    void append(const catalogue::ListEntry& entry, std::size_t issue);
    // The combined entries ("name-issue") of every name of an issue, read with their folded
    // forms (NameForm::StoredAndFolded).
    void appendIssue(const catalogue::IssueNames& names, std::u16string_view issueName,
                     std::size_t issue);
    // An entry that stands for no record, such as "Bulunamadı.".
    void appendNote(const QString& text);
    // Keeps only the entries at the given positions (ascending), in their order.
    void keep(const std::vector<std::size_t>& positions);
    // The positions of the entries that contain `text`, letter case disregarded.
    std::vector<std::size_t> matching(const QString& text) const;
    // Shows what was appended and schedules one repaint of the box.
    void redraw();

  private:
    // One entry's texts lie in the pools, so that a list of any size costs no allocation per
    // entry; keeping some entries rewrites only the rows, and the texts of the dropped ones stay
    // in the pools until the next clear.
    struct Row {
        ui::TextPool::Ref folded;  // the folded text in folded_
        std::uint32_t issue;       // kNoIssue32 for an entry without a record
        std::uint32_t progadLength;
        std::uint32_t progad;  // its place in names_, or kInShown
    };
    // The stored name is the start of the shown text, as in every entry the catalogue makes:
    // it is read from the box rather than kept a second time.
    static constexpr std::uint32_t kInShown = UINT32_MAX;
    static constexpr std::uint32_t kNoIssue32 = UINT32_MAX;
    void appendRow(std::u16string_view shown, std::u16string_view progad, std::size_t issue);

    ui::ListBox* box_;
    std::vector<Row> rows_;
    ui::TextPool folded_;
    ui::TextPool namePool_;
    std::vector<ui::TextPool::Ref> names_;  // the stored names that are not the shown text's start
};

std::u16string toU16(const QString& text);
QString fromU16(const std::u16string& text);

}  // namespace browser
