// The rollback journal that makes every change atomic and durable.
//
// A change writes, beside the database, "<file>-journal" (the name does not end in "mdb",
// so nothing takes it for an issue database): the file's page count before the change and
// the original image of every page the change overwrites, with a checksum over all of it.
// The journal is synced (and its folder) before the first page of the database is written;
// the database is synced before the journal is removed, and removing it is the commit. A
// journal that is whole names the state to return to; one that is not whole was never
// followed by a write to the database, and is simply removed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>

#include "jet/format.h"

namespace jet {

class PageFile;

using PageImage = std::array<std::uint8_t, format::kPageSize>;

std::filesystem::path journalPath(const std::filesystem::path& database);

// Writes and syncs the journal of a change that overwrites `originals` (page number ->
// image before the change) in a file of `pageCount` pages.
void writeJournal(const std::filesystem::path& database, std::uint32_t pageCount,
                  const std::map<std::uint32_t, PageImage>& originals);

// Removes the journal and syncs its folder: the change is committed.
void removeJournal(const std::filesystem::path& database);

// If a journal lies beside the file, puts back what it holds (when whole), cuts the file to
// its old length, syncs, and removes the journal. The caller holds the file's lock
// exclusively. Returns true when a change was rolled back.
bool rollBackJournal(PageFile& file);

bool journalExists(const std::filesystem::path& database);

// Syncs the folder that holds `file`, so that a file created, linked or removed there stays so.
void syncFolderOf(const std::filesystem::path& file);

}  // namespace jet
