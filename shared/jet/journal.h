// The rollback journal that makes every change atomic and durable, and the change mark in
// page 0 that ties a journal to the one file it was written for. The format of both, the
// commit protocol, what a journal found beside a file means, when one is set aside and how
// journals are named: docs/journal-format.md (the field tables at the top of journal.cpp are
// the one place its offsets are spelled in code).
//
// In short: a change, under the file's exclusive lock, writes the original of every page it
// overwrites to "<name>-journal" and syncs it, marks page 0 "in progress" under a new random
// identity, writes and syncs the pages, clears the mark (the commit) and removes the journal.
// A journal is applied only to the file whose mark holds its identity; anything else at the
// journal's name is set aside, never applied or deleted. A file marked in progress without
// the journal of that change opens for reading only, and every change to it is refused
// (ErrorCode::Unfinished), until the journal is put back or a person accepts the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jet/database.h"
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

// The journal of a database file: journalPath (jet/database.h).
// The same for a database open as `file`, from the path the system resolved when it opened
// it where the platform tells that in one call, else as above.
std::filesystem::path journalPathOfOpen(Env& env, const std::filesystem::path& database,
                                        Env::Handle file);
// The journal's name for an already resolved (absolute, links followed) database path.
std::filesystem::path journalPathOfResolved(Env& env, const std::filesystem::path& resolved);
// True for a file name that the engine uses for journals (or journals set aside): no
// database may be created under such a name.
bool isJournalName(const std::filesystem::path& name);
// The journal set aside last from the name `journal` (under its own name and a stamp), or an
// empty path when none stands in its folder.
std::filesystem::path lastSetAside(const std::filesystem::path& journal);

// The journal file that a writer keeps, cut to nothing, between the changes of one open
// database, so that the next change writes into it rather than making a new file
// (docs/journal-format.md, "A journal kept between changes"). Where the platform lets a file
// held open keep its name from others (Env::namesOfOpenFilesFree false) none is kept.
struct KeptJournal {
    Env::Handle handle = Env::kNoHandle;
    std::uint64_t device = 0, node = 0;  // of the file the handle holds
    std::vector<std::uint8_t> bytes;     // the last journal's bytes: the buffer, reused
    // Set by rollBackJournal when it found the name holding the kept file, under the exclusive
    // lock that the change then holds until its commit: writeJournal need not look again.
    bool found = false;
    // The database file's own device and inode (JournalHeader), which stay while it is open.
    bool fileKnown = false;
    std::uint64_t fileDevice = 0, fileNode = 0;
};

// Creates (never through a link, never over a name that exists), writes and syncs `journal`,
// for a change that overwrites `originals` (page number -> image before the change, as the
// file holds it; page 0 among them). With `kept`, the journal kept there is written into
// when the name still holds it, and the journal written is kept open in it.
void writeJournal(Env& env, const std::filesystem::path& journal, const JournalHeader& header,
                  const std::map<std::uint32_t, PageImage>& originals, KeptJournal* kept = nullptr);

// After the commit: cuts the journal kept in `kept` to nothing and keeps it open, where it
// is kept; else removes the journal and syncs its folder.
void endJournal(Env& env, const std::filesystem::path& journal, KeptJournal& kept);
// Removes the journal and syncs its folder.
void removeJournal(Env& env, const std::filesystem::path& journal);
// When a database closes: removes the journal it keeps, if the name still holds it and no
// other open of the file holds its lock at that instant (then the empty file stays for the
// next writer, as harmless as none), and closes it.
void closeKeptJournal(PageFile& file);
// True when `info` (of the journal's name, not followed) is the very file `kept` holds, a
// regular file with one name and nothing in it.
bool isKeptJournal(const KeptJournal& kept, const Env::Info& info);

enum class Recovery {
    None,        // no journal, nothing unfinished
    RolledBack,  // the journal was applied: the file holds the state before the change
    Discarded,   // a journal that the file did not need was removed
    SetAside,    // a journal or other name that is not this file's was set aside
    Unfinished,  // the file is marked in progress without a journal that can undo the change
    Blocked,     // a folder stands at the journal's name
};

// Looks at the file's journal and its mark and does what the table above says. The caller
// holds the file's lock exclusively and has refreshed the file. `asRead`: the file's page 0
// as the caller read it whole under that lock, so that it is not read again (null: read here).
Recovery rollBackJournal(PageFile& file, const std::uint8_t* asRead = nullptr);

enum class JournalState { None, Empty, Present, Folder };
// What stands at the journal's name (a link, followed or not, is Present). Empty: a regular
// file with nothing in it, which holds no change; a reader under the shared lock reads on
// beside it, since no writer that takes the locks can be in the middle of a change then.
JournalState journalState(Env& env, const std::filesystem::path& journal);
bool journalExists(Env& env, const std::filesystem::path& journal);

// The English details of the two states that keep a file from being written.
std::string unfinishedDetail(const PageFile& file);
std::string blockedDetail(const PageFile& file);

// Where a new database is about to be made: removes a journal left by a deleted database of
// that name when its header proves it a journal, and sets aside anything else there.
void removeStaleJournal(Env& env, const std::filesystem::path& database);

// Syncs the folder that holds `file`, so that a file created, linked or removed there stays
// so. Throws IOError when the folder cannot be opened for its sync (a folder that may be
// written but not read): the caller must not claim durability it did not get.
void syncFolderOf(Env& env, const std::filesystem::path& file);
// Throws IOError when the folder of `file` could not be synced (see syncFolderOf): checked
// before a change writes anything.
void requireFolderSync(Env& env, const std::filesystem::path& file);

}  // namespace jet
