// The programme records of one issue database (table tbldata: progad, aciklama), expressed
// on the engine's DAO-style API. Every failure is a jet::Error with its code.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/dao.h"

namespace catalogue {

inline constexpr char16_t kTable[] = u"tbldata";
inline constexpr char16_t kNameColumn[] = u"progad";
inline constexpr char16_t kDescriptionColumn[] = u"aciklama";
inline constexpr std::size_t kMaxFieldChars = 255;

struct Record {
    std::u16string progad;
    std::u16string aciklama;
    bool operator==(const Record&) const = default;
};

// Creates an empty issue database: the file, then tbldata with progad and aciklama, text
// of 255 characters each. Throws InvalidArgument when the file exists.
void createIssueDatabase(const std::filesystem::path& path);

// Reads every progad of a row set the way every listing does: record count, last, first,
// count again, then one row at a time. NULL names read as empty text.
std::vector<std::u16string> readNames(jet::dao::Recordset& rs);

// The same names, one after another in the same order, appended to `names` with their lengths
// in `lengths`: one text for the whole row set, so that nothing is allocated per record.
// Both are cleared first.
void readNamesInto(jet::dao::Recordset& rs, std::u16string& names,
                   std::vector<std::size_t>& lengths);

class IssueDatabase {
  public:
    // Opens the file shared (read-write, or read-only where it cannot be written).
    explicit IssueDatabase(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    bool readOnly() const { return db_->readOnly(); }
    jet::dao::Database& dao() { return *db_; }
    void close() { db_->Close(); }

    // Every record's name, in storage order.
    std::vector<std::u16string> listNames();
    // The first record, in storage order, whose name equals `name` as Jet compares
    // (letter case and trailing spaces disregarded); nothing when there is none.
    std::optional<Record> findByName(const std::u16string& name);
    // The names that begin with `prefix` (Jet Like with `prefix` followed by *).
    std::vector<std::u16string> namesWithPrefix(const std::u16string& prefix);

    // Appends a record. Throws InvalidArgument, before anything is written, for a name or
    // description longer than 255 characters.
    void add(const Record& record);
    // Overwrites the first record named `name`. With `expected`, the record must still hold
    // it, else Conflict (another program changed it since it was shown); NotFound when no
    // record has the name any more.
    void change(const std::u16string& name, const Record& now,
                const std::optional<Record>& expected = {});
    // Deletes the first record named `name`; `expected` as for change.
    void remove(const std::u16string& name, const std::optional<Record>& expected = {});

  private:
    std::unique_ptr<jet::dao::Recordset> lookup(const std::u16string& name);
    static void checkLengths(const Record& record);
    static void checkExpected(jet::dao::Recordset& rs, const std::optional<Record>& expected,
                              const std::string& where);

    std::filesystem::path path_;
    std::unique_ptr<jet::dao::Database> db_;
};

}  // namespace catalogue
