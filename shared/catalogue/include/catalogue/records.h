// The programme records of one issue database (table tbldata: progad, aciklama): listing,
// searching, looking up, adding, changing and deleting them, and creating and removing issue
// databases. Every failure is a catalogue::Error with its code (catalogue/error.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/error.h"

namespace jet {
class Env;  // the engine's platform layer (jet/env.h)
}

namespace catalogue {

inline constexpr char16_t kTable[] = u"tbldata";
inline constexpr char16_t kNameColumn[] = u"progad";
inline constexpr char16_t kDescriptionColumn[] = u"aciklama";
// The size of the text columns an issue database is created with.
inline constexpr std::size_t kMaxFieldChars = 255;
// Jet's limit for a Memo value, in characters: a long value holds at most 2^30 - 1 bytes, two
// a character.
inline constexpr std::size_t kMaxMemoChars = 0x3FFFFFFF / 2;

// The most characters (UTF-16 units) a field of each column holds: a Text column its own size,
// a Memo column Jet's limit (kMaxMemoChars).
struct FieldLimits {
    std::size_t progad = kMaxFieldChars;
    std::size_t aciklama = kMaxFieldChars;
    bool operator==(const FieldLimits&) const = default;
};

struct Record {
    std::u16string progad;
    std::u16string aciklama;
    bool operator==(const Record&) const = default;
};

// Appends the records that `next` hands over at the end of tbldata of the issue database at
// `path`, all in one atomic change, without reading the table's rows (the cost does not grow
// with the table): next(record) fills in the next record and returns true, or returns false
// after the last. An error, also one that `next` throws, drops every record appended so far.
// The checks of IssueDatabase::add apply, the table's before the first record is asked for;
// `limitsKnown`, when given, is then told the columns' limits, before the first record too.
// Returns the number of records appended. `env`, when given, is the engine's platform layer to
// write through (a benchmark's that skips syncs), else the platform's own.
std::size_t appendRecords(const std::filesystem::path& path,
                          const std::function<bool(Record&)>& next,
                          const std::function<void(const FieldLimits&)>& limitsKnown = {},
                          jet::Env* env = nullptr);

// Creates an empty issue database: the file and tbldata with progad and aciklama, text of 255
// characters each, in one atomic step (a crash leaves no file without its table). Throws
// InvalidArgument when the file exists. `env` as appendRecords takes it.
void createIssueDatabase(const std::filesystem::path& path, jet::Env* env = nullptr);

// Deletes an issue database file and its journal in one step. Refused with Locked while the
// file is open anywhere (in this program or another); a symbolic link goes, not the file it
// names; NotFound when there is no such file, ReadOnly or IOError when it cannot be deleted.
void removeIssueDatabase(const std::filesystem::path& path);

// Why no issue database can be created or deleted in `folder`, and no change be stored in one
// of its files (each change writes its journal beside the file first): a ReadOnly error with
// the operating system's reason (a read-only medium, no permission), found by making a file
// there and removing it at once. Nothing when files can be made there, and nothing when it
// cannot be told (no such folder, another failure): the operation itself then says why.
std::optional<Error> folderReadOnly(const std::filesystem::path& folder);

// The records of a listing as they were taken when it was made (the whole table, the names
// with a prefix, or one name's records), in storage order. Each name is read from the file
// when it is read, so the list sees a record as it is then; records deleted since are left
// out. Records added through the list join its end. Copies share one list. Made by
// IssueDatabase; it keeps the file open while it lives.
class RecordList {
  public:
    RecordList();
    ~RecordList();
    RecordList(const RecordList&);
    RecordList& operator=(const RecordList&);

    // False for a list made by the default constructor, which holds nothing.
    explicit operator bool() const { return rows_ != nullptr; }

    // The number of records.
    long count() const;
    // Every name, as readNames gives them; NULL names read as empty text.
    std::vector<std::u16string> names() const;
    // The same names, one after another in the same order, in `names`, with their lengths in
    // `lengths`: one text for the whole list, so that nothing is allocated per record. Both
    // are cleared first.
    void namesInto(std::u16string& names, std::vector<std::size_t>& lengths) const;

    // Adds a record at the end of the table; it joins this list's end. Throws InvalidArgument,
    // before anything is written, for a name or description longer than its column holds
    // (FieldLimits).
    void add(const Record& record);

  private:
    friend class IssueDatabase;
    friend class ShownRecord;
    struct Rows;
    explicit RecordList(std::shared_ptr<Rows> rows);
    std::shared_ptr<Rows> rows_;
};

// The record a selection shows, as it was read, with what a change or delete of it compares:
// the place it was read from and its stored bytes then. A change or delete acts on that record
// and no other (also when other records have its name), and fails with Conflict, writing
// nothing, when another program changed or deleted it since.
class ShownRecord {
  public:
    // The record as it was shown (NULL fields as empty text).
    const Record& record() const { return record_; }
    // Every record the lookup of its name finds: the list a selection leaves in the editor.
    const RecordList& records() const { return list_; }

    // Stores `now` into the record. Throws InvalidArgument, before anything is written, for a
    // text longer than its column holds (FieldLimits).
    void change(const Record& now);
    // Deletes the record.
    void remove();

  private:
    friend class IssueDatabase;
    // The record at `position` of `target`.
    ShownRecord(RecordList list, Record record, RecordList target, std::size_t position);
    RecordList list_;
    Record record_;
    RecordList target_;  // the list that holds the record, at position_
    std::size_t position_ = 0;
};

class IssueDatabase {
  public:
    // Opens the file shared (read-write, or read-only where it cannot be written). Throws
    // NotFound, Corrupt, Unsupported, IOError, Locked.
    explicit IssueDatabase(const std::filesystem::path& path);
    ~IssueDatabase();
    IssueDatabase(IssueDatabase&&) noexcept;
    IssueDatabase& operator=(IssueDatabase&&) noexcept;

    const std::filesystem::path& path() const { return path_; }
    bool readOnly() const;
    // Why no record of the open file can be added, changed or deleted, as the engine says it
    // now: the file or its medium cannot be written, it has several names, its file system
    // has no locks, an interrupted change or the journal's place keeps it from writing (the
    // engine's code, detail and operating-system reason), or its folder cannot hold the journal
    // of a change (folderReadOnly). Nothing when it can be written.
    std::optional<Error> whyReadOnly() const;
    bool isOpen() const;
    // Lets the file go; lists made from it fail afterwards.
    void close();

    // Every record, as a list. Checks that tbldata has both its columns, also when it has no
    // rows: NotFound for a missing table or column. Opening with this check first is opening
    // an issue database as the editor does.
    RecordList records();
    // The records whose name begins with `prefix` by the programs' search rule (text/match.h:
    // letter case ignored, i ı I İ one letter, â î û as a i u; no wildcards).
    RecordList recordsWithPrefix(const std::u16string& prefix);
    // The record a list entry stands for: the first record whose name equals the entry less
    // its surrounding blanks, as Jet compares (letter case and trailing blanks disregarded),
    // else, for an entry with blanks before it, the first whose name equals the entry as it
    // stands. Nothing when there is none.
    std::optional<ShownRecord> show(const std::u16string& entry);
    // The record at `position` of `listed` (counted as listed.names() gives them: the entry at
    // that place of a list filled from it), as it is in the file now: that record and no other,
    // also among records of one name. Its records() are those of its stored name. Nothing when
    // the list has no such position or another program deleted the record since.
    std::optional<ShownRecord> show(const RecordList& listed, std::size_t position);

    // What each column of tbldata holds. Throws NotFound when the table lacks either column,
    // InvalidArgument when one takes no text.
    FieldLimits fieldLimits();

    // The first record, in storage order, whose name equals `name` as Jet compares (letter
    // case and trailing spaces disregarded); nothing when there is none.
    std::optional<Record> findByName(const std::u16string& name);

    // Appends a record at the end of the table, without reading the table first. Throws
    // InvalidArgument, before anything is written, for a name or description longer than
    // its column holds (FieldLimits) or a progad or aciklama column that takes no text; ReadOnly on
    // a file that cannot be written; NotFound when tbldata lacks either column.
    void add(const Record& record);

  private:
    struct Engine;
    std::filesystem::path path_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace catalogue
