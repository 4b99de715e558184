// The rollback journal that makes every change atomic and durable, and the change mark that
// ties a journal to the one file it was written for.
//
// Where the journal lives. Beside the database, named from the file's own name in its folder:
// "<name>-journal". The folder is the one the system resolves (symbolic links followed), so
// every opener finds the same journal whichever path it came by (a link, a bind mount, a
// share mounted elsewhere on another computer), since only the file's name is used. Where
// "<name>-journal" would be longer than 255 bytes of UTF-8 (or than the folder's own limit),
// the journal is "<first 64 bytes of the name>-<hash of the whole name>-journal": still made
// from the name alone. A database is never created under a name that ends in "-journal".
//
// The change mark: 32 bytes of page 0 at 0xDC0, in an area that Jet, Access and the other
// readers leave zero and never read, inside one 512-byte sector (0xC00-0xDFF), so that a torn
// write of page 0 leaves all of it old or all of it new:
//   0xDC0  8  "DERGIMRK": this engine has written the file
//   0xDC8  4  1 while a change is in progress (its journal may be hot), else 0
//   0xDCC  4  flags: bit 0, the file was created by this engine (which keeps its row
//          counts exact from then on: a count out of step there is damage, not Jet's habit)
//   0xDD0 16  the identity of the latest change: 16 random bytes, new for every change
//
// The journal, version 3 (little-endian):
//   0   8  "DERGIJNL"
//   8   4  version (3)
//   12  4  page size (4096)
//   16  4  the file's page count before the change
//   20  4  entries
//   24  4  the file's page count after the change
//   28  4  0
//   32 16  the change's identity (as the mark gives it)
//   48  8  device and 56 8 inode of the file when the journal was written (only to tell
//          whether a journal that was never applied may be removed: see below)
//   64  8  checksum (FNV-1a 64) of bytes 0-63: a header that passes proves a journal
//   72     entries: 4 bytes page number, then the page as the file held it before the change;
//          page 0 always comes first
//   end 8  checksum (FNV-1a 64) of everything before it
//
// A change, under the file's exclusive lock: (1) the journal is written with O_EXCL (never
// through a link), synced, and its folder synced; (2) page 0 is written as it was with the mark
// set in progress under the new identity, and synced; (3) the changed pages are written and
// synced; (4) page 0 is written as the change leaves it with the mark cleared (the same
// identity), and synced: this is the commit; (5) the journal is removed.
//
// What a journal found beside a file means, decided under the exclusive lock:
//   - the file's mark is in progress with the journal's identity: the journal holds the state
//     to return to. Whole (its checksum passes), it is applied: every page but 0, the length,
//     a sync, then page 0 (which clears the mark), a sync, and the journal goes. Not whole
//     (a bad sector, say: it was whole when the mark was set), it is set aside, never applied
//     nor removed, and the file is opened for reading only until a person decides;
//   - the mark carries the journal's identity and is clear: the change committed; the journal
//     is stale and goes;
//   - otherwise the journal's change never wrote to this file: it goes when it was written for
//     this very file (same device and inode, page count and page 0 as the file has), and is
//     set aside (renamed, kept, reported) when not: it belongs to another file;
//   - a name that is no journal (a link, a file whose header does not prove a journal, a
//     journal of another version) is set aside, never followed, applied or removed (an empty
//     file, which holds nothing, is removed); a folder at the name keeps every writer out and
//     is reported as such.
// A file marked in progress without the journal of that change (renamed or moved away,
// deleted, damaged) opens for reading only, and every change to it is refused
// (ErrorCode::Unfinished), until the journal is put back or a person accepts the file as it is.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "jet/env.h"
#include "jet/format.h"
#include "jet/warnings.h"

namespace jet {

class PageFile;

using PageImage = std::array<std::uint8_t, format::kPageSize>;
using ChangeId = std::array<std::uint8_t, 16>;

inline constexpr std::size_t kChangeMarkOffset = 0xDC0;

// The change mark of a page 0 as the file holds it.
struct ChangeMark {
    bool present = false;      // the engine's tag is there
    bool inProgress = false;   // a change is in progress (present only)
    bool createdHere = false;  // the file was created by this engine (present only)
    ChangeId id{};
};
ChangeMark readChangeMark(const std::uint8_t* page0);
// Sets the mark, keeping its "created here" flag (or setting it, for a new file).
void putChangeMark(std::uint8_t* page0, bool inProgress, const ChangeId& id, bool created = false);
// 16 random bytes from the system's source.
ChangeId newChangeId();

// What a journal's header says about its change.
struct JournalHeader {
    ChangeId id{};
    std::uint64_t device = 0, node = 0;
    std::uint32_t pagesBefore = 0, pagesAfter = 0;
};

// The journal of a database file: "<name>-journal" in the folder of the resolved path, or the
// shorter name above where that is too long.
std::filesystem::path journalPath(const std::filesystem::path& database);
// The same for a database open as `file`, from the path the system resolved when it opened
// it where the platform tells that in one call, else as above.
std::filesystem::path journalPathOfOpen(const std::filesystem::path& database, Env::Handle file);
// The journal's name for an already resolved (absolute, links followed) database path.
std::filesystem::path journalPathOfResolved(const std::filesystem::path& resolved);
// True for a file name that the engine uses for journals (or journals set aside): no
// database may be created under such a name.
bool isJournalName(const std::filesystem::path& name);

// Creates (never through a link, never over a name that exists), writes and syncs `journal`,
// for a change that overwrites `originals` (page number -> image before the change, as the
// file holds it; page 0 among them).
void writeJournal(const std::filesystem::path& journal, const JournalHeader& header,
                  const std::map<std::uint32_t, PageImage>& originals);

// Removes the journal and syncs its folder.
void removeJournal(const std::filesystem::path& journal);

enum class Recovery {
    None,        // no journal, nothing unfinished
    RolledBack,  // the journal was applied: the file holds the state before the change
    Discarded,   // a journal that the file did not need was removed
    SetAside,    // a journal or other name that is not this file's was set aside
    Unfinished,  // the file is marked in progress without a journal that can undo the change
    Blocked,     // a folder stands at the journal's name
};

// Looks at the file's journal and its mark and does what the table above says. The caller
// holds the file's lock exclusively and has refreshed the file.
Recovery rollBackJournal(PageFile& file);

enum class JournalState { None, Present, Folder };
// What stands at the journal's name (a link, followed or not, is Present).
JournalState journalState(const std::filesystem::path& journal);
bool journalExists(const std::filesystem::path& journal);

// The English details of the two states that keep a file from being written.
std::string unfinishedDetail(const PageFile& file);
std::string blockedDetail(const PageFile& file);

// Where a new database is about to be made: removes a journal left by a deleted database of
// that name when its header proves it a journal, and sets aside anything else there.
void removeStaleJournal(const std::filesystem::path& database);

// Syncs the folder that holds `file`, so that a file created, linked or removed there stays
// so. Throws IOError when the folder cannot be opened for its sync (a folder that may be
// written but not read): the caller must not claim durability it did not get.
void syncFolderOf(const std::filesystem::path& file);
// Throws IOError when the folder of `file` could not be synced (see syncFolderOf): checked
// before a change writes anything.
void requireFolderSync(const std::filesystem::path& file);

}  // namespace jet
