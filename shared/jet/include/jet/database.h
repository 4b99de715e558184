// An open Jet 4 database file: its header, its catalog and its table definitions.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/env.h"
#include "jet/error.h"
#include "jet/tabledef.h"

namespace jet {

class FileLock;
class OpenLock;
class PageFile;

// A table of the catalog (MSysObjects), as Database::tables lists them.
enum class TableKind { User, System, Linked };

struct CatalogEntry {
    std::u16string name;
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    std::int16_t type = 0;
    std::uint32_t flags = 0;
    TableKind kind = TableKind::User;
    std::u16string foreignName;  // linked tables: the name in the other database
    std::u16string database;     // linked tables: the other database's path
    RowPointer row;              // where the catalog row is stored

    // The first page of the table's definition, which the id holds.
    std::uint32_t tdefPage() const;
};

std::string_view tableKindName(TableKind kind);

// Ends a read begun by Database::beginRead.
struct EndRead {
    void operator()(FileLock* lock) const;
};
using ReadLock = std::unique_ptr<FileLock, EndRead>;

class Database {
  public:
    enum class Access { ReadWriteOrReadOnly, ReadOnly };

    // Opens the file and reads its header and catalog definition. With the default access
    // the file is opened for reading and writing, and for reading only where the file or
    // its folder cannot be written, where it has more than one name (hard links), and where
    // its file system offers no locks (readOnlyReason() says which). Throws NotFound,
    // Corrupt, Unsupported, IOError, Locked. Every call to the operating system goes through
    // `env`, which must outlive the Database.
    explicit Database(const std::filesystem::path& path,
                      Access access = Access::ReadWriteOrReadOnly, Env& env = Env::platform());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& path() const;
    std::string name() const;
    bool readOnly() const { return readOnly_; }
    // Why the database is open for reading only (empty when it is not): the file or its
    // medium cannot be written, it has several names, its file system has no locks (all
    // ReadOnly), a change to it was interrupted and its journal is missing or damaged
    // (Unfinished), or a folder stands where its journal goes (JournalBlocked).
    const std::string& readOnlyReason() const { return readOnlyReason_; }
    ErrorCode readOnlyCode() const { return readOnlyCode_; }
    // The operating system's error number behind that reason (EROFS, EACCES, ...), 0 when it
    // gave none.
    int readOnlySystemError() const { return readOnlySystemError_; }
    // The database's creation date from its header (a Jet date: days since 1899-12-30).
    double creationDate() const { return creationDate_; }
    // Whole pages in the file, as of the last read.
    std::uint32_t pageCount() const;
    // The page channel, for the engine's own layers.
    PageFile& file() { return *file_; }

    // Every table in the catalog (user, system, linked), in catalog order, as read on the
    // first call. (A definition looked up before that reads the catalog for its own lookup
    // and keeps only its entry.)
    const std::vector<CatalogEntry>& tables();
    // The catalog entry of a table, by name, letter case disregarded; nullptr if none.
    const CatalogEntry* findTable(std::u16string_view name);
    // The definition of a local table. Throws NotFound for an unknown name, Unsupported
    // for a linked table.
    const TableDef& tableDef(std::u16string_view name);
    // The same definition, shared: it stays valid after the Database is gone.
    std::shared_ptr<const TableDef> sharedTableDef(std::u16string_view name);
    const TableDef& catalogDef() const { return catalogDef_; }

    // Starts one consistent read: takes the file's lock shared, first rolling back a change
    // that a writer left unfinished, and drops the page cache so that what follows reads
    // the file as it is now. The read lasts while the returned lock is held.
    ReadLock beginRead(bool dropCache = true);
    // The same, but the page cache stays when no one has written the file since it was filled
    // (PageFile::revalidate): for reading back the pages a change through this open wrote.
    ReadLock beginReadKeepingCache();

  private:
    // The same with the file's lock already taken shared; `opening` for the open's first read,
    // which also clears away an empty journal file (see docs/journal-format.md).
    ReadLock beginRead(bool dropCache, std::unique_ptr<FileLock> lock, bool opening = false);
    void keepFromWriting(ErrorCode code, std::string reason);
    std::unique_ptr<PageFile> file_;
    std::unique_ptr<OpenLock> openLock_;  // held while the database is open
    bool readOnly_ = false;
    std::string readOnlyReason_;
    ErrorCode readOnlyCode_ = ErrorCode::ReadOnly;
    int readOnlySystemError_ = 0;
    double creationDate_ = 0;
    TableDef catalogDef_;
    std::optional<std::vector<CatalogEntry>> tables_;
    std::vector<std::shared_ptr<TableDef>> defs_;
};

// Deletes a database file and its journal in one step, under the file's lock, so that no
// journal of it is left to be applied to a later file of the same name. A symbolic link
// goes, not the file it names (whose journal stays with it). Throws NotFound, Locked,
// ReadOnly, IOError.
void removeDatabaseFile(const std::filesystem::path& path, Env& env = Env::platform());

// Accepts, once a person has looked at it, the file of an interrupted change whose journal is
// missing or damaged as it now is: clears the change mark (see journal.h), so that the file
// may be written again. A journal beside it is dealt with first, as any open does (rolled
// back where it belongs to the file). Throws ReadOnly, Locked, JournalBlocked, IOError.
void acceptUnfinishedChange(const std::filesystem::path& path, Env& env = Env::platform());

// The journal of a database file: "<name>-journal" in the folder of the resolved path, or a
// shorter name of a prefix and a hash where that is too long for the folder.
std::filesystem::path journalPath(const std::filesystem::path& database,
                                  Env& env = Env::platform());

}  // namespace jet
