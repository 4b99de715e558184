// Fixtures of the programs' window tests that the record model does not make: a Jet file
// whose tables are not an issue's, and writes of the engine that fail. The windows' tests use
// them without seeing the engine: this header names none of its headers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A Jet 4 database at `path` whose only table is `table`, with text columns of `length`
// characters named `columns`, and no rows.
void makeDatabaseWithTable(const std::filesystem::path& path, const std::u16string& table,
                           const std::vector<std::u16string>& columns, int length = 255);

// Marks text column `column` of `table` in the Jet file at `path` as sorting by `lcid`,
// sort-order version `version` (1055 is Turkish), as Access records a column made under
// another sort order. Rows and index entries are left as they are.
void setTextSortOrder(const std::filesystem::path& path, const std::u16string& table,
                      const std::u16string& column, int lcid, int version = 0);

// What can keep an issue's interrupted change from being rolled back, as the engine finds it
// at the next open.
enum class JournalTrouble {
    ForeignJournal,      // beside it, the journal of another file's interrupted change
    DamagedJournal,      // its own interrupted change, one byte of the journal flipped
    MarkWithoutJournal,  // its own interrupted change, the journal gone
    FolderAtJournal,     // a folder at its journal's name
};
// Leaves the issue database at `path` (a tbldata with progad and aciklama) in that trouble.
// An interrupted change is an add of one record, stopped half-way through its pages as a
// killed writer leaves it (the file and its journal as they stood there).
void leaveJournalTrouble(const std::filesystem::path& path, JournalTrouble trouble);

// While it lives, every write of the engine fails half-way through its pages with an I/O
// error, as a full disk or a failing medium does.
class FailingWrites {
  public:
    FailingWrites();
    ~FailingWrites();
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
};

// A folder in which no file can be made from makeReadOnly() on, as on a CD: a small file
// system is mounted there and, by makeReadOnly(), mounted again read-only where the process may
// mount (root on Linux); elsewhere makeReadOnly() takes the write permissions of the folder and
// of its files away, which stops every user but root. makeReadOnly() is true only when the
// folder then refuses a new file; tests skip where it does not (root without mounts, Windows).
// At the end the folder is writable again (a mounted one is unmounted, with its files).
class ReadOnlyFolder {
  public:
    // Creates the folder, empty and writable.
    explicit ReadOnlyFolder(std::filesystem::path at);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool makeReadOnly();
    // Why makeReadOnly() failed, for the skip message.
    static constexpr const char* kCannot =
        "no read-only folder can be made here (root without permission to mount, or Windows)";

  private:
    std::filesystem::path path_;
    bool mounted_ = false;
    bool restricted_ = false;
};

}  // namespace testsupport
