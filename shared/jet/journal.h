// The rollback journal that makes every change atomic and durable.
//
// A change writes, beside the database, "<file>-journal" (the name does not end in "mdb",
// so nothing takes it for an issue database): which database it was written for, the
// file's page count before and after the change, and the original image of every page the
// change overwrites, with a checksum over all of it. The journal's name comes from the
// database's resolved path (symbolic links followed), so every opener finds the same one;
// where that name would pass the file system's limit, a shorter one made from a hash of the
// path is used. The journal is synced (and its folder) before the first page of the
// database is written; the database is synced before the journal is removed, and removing
// it is the commit.
//
// A journal that is whole and written for this file names the state to return to. One
// that is not whole was never followed by a write to the database, and is simply removed.
// One that is whole but was written for another file (a database deleted and made again
// under the same name, say) is never applied: it is renamed aside and reported.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "jet/env.h"
#include "jet/format.h"

namespace jet {

class PageFile;

using PageImage = std::array<std::uint8_t, format::kPageSize>;

// The database a journal belongs to: page 0 as it was, and as the change leaves it where
// the change rewrites it, and the file's page count before and after the change.
struct JournalIdentity {
    PageImage page0Before{};
    std::optional<PageImage> page0After;
    std::uint32_t pagesBefore = 0;
    std::uint32_t pagesAfter = 0;
};

// The journal of a database file: "<resolved path>-journal", or a shorter name in the same
// folder where that would be too long for the file system.
std::filesystem::path journalPath(const std::filesystem::path& database);
// The same for a database open as `file`, from the path the system resolved when it opened
// it where the platform tells that in one call (the same path as the resolution above, for a
// file that still has its name), else as above.
std::filesystem::path journalPathOfOpen(const std::filesystem::path& database, Env::Handle file);
// The journal's name for an already resolved (absolute, links followed) database path.
std::filesystem::path journalPathOfResolved(const std::filesystem::path& resolved);

// Writes and syncs `journal`, for a change that overwrites `originals` (page number ->
// image before the change, as the file holds it).
void writeJournal(const std::filesystem::path& journal, const JournalIdentity& identity,
                  const std::map<std::uint32_t, PageImage>& originals);

// Removes the journal and syncs its folder: the change is committed.
void removeJournal(const std::filesystem::path& journal);

enum class Recovery { None, RolledBack, Discarded, SetAside };

// If the file's journal exists: puts back what it holds when it is whole and belongs to
// this file, cuts the file to its old length, syncs, and removes the journal; sets it aside
// when it belongs to another file. The caller holds the file's lock exclusively.
Recovery rollBackJournal(PageFile& file);

bool journalExists(const std::filesystem::path& journal);

// Removes a stale journal where a new database is about to be made.
void removeStaleJournal(const std::filesystem::path& database);

// Syncs the folder that holds `file`, so that a file created, linked or removed there stays
// so. Throws IOError when the folder cannot be opened for its sync (a folder that may be
// written but not read): the caller must not claim durability it did not get.
void syncFolderOf(const std::filesystem::path& file);
// Throws IOError when the folder of `file` could not be synced (see syncFolderOf): checked
// before a change writes anything.
void requireFolderSync(const std::filesystem::path& file);

// Where the engine's warnings go (a journal set aside, for one): one line each. The default
// writes them to the standard error.
void setWarningSink(std::function<void(const std::string&)> sink);
void warn(const std::string& text);

}  // namespace jet
