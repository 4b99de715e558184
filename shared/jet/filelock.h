// Sharing a database file between processes.
//
// The lock scheme. Processes coordinate through a few bytes of the database file, far past
// any data a Jet file can hold (Jet files stop at 2 GB), locked with the operating system's
// open-file-description advisory locks (Linux F_OFD_SETLK), so that locks belong to one
// open of the file and a second open in the same process cannot drop them. The bytes:
//   kLockByteOffset      the SHARED byte: readers hold it shared, a writer exclusive;
//   kPendingByteOffset   the PENDING byte: a writer holds it exclusive from the moment it
//                        wants the file until its change is done; a reader holds it shared
//                        only for the instant it takes the SHARED byte;
//   kOpenByteOffset      the OPEN byte: every open database holds it shared for as long as
//                        it is open, readers and writers alike (OpenLock); deleting a
//                        database takes it exclusive without waiting, so a database that is
//                        open anywhere is not deleted, as Windows refuses to delete a file
//                        in use. It takes no part in reading and writing pages.
// The rules:
//   - a reader holds the SHARED byte shared while it reads the pages of one operation
//     (opening a row set takes its snapshot of the table's pages under it; a dump reads its
//     snapshot, then lets go before it writes its output). To take it, it first takes the
//     PENDING byte shared and lets go of it right after: so while a writer waits, no new
//     reader gets in, the readers inside drain, and the writer cannot be starved (SQLite's
//     PENDING lock). Inside one such read the pages a scan needs are read with as few
//     reads as their places allow (a run of adjacent pages in one, PageFile::prefetch): the
//     pages are the same, only the number of calls is smaller. Opening a database and opening
//     its row set are two reads, each with its lock and its check for a hot journal, and the
//     second drops what the first cached: holding the byte from one call to the next would
//     make a writer wait on a reader that may never come back for it;
//   - a writer takes the PENDING byte exclusive, then the SHARED byte exclusive, for a whole
//     change: under the lock it reads the pages it changes as the file now holds them (the
//     pages it cached in earlier changes only where the file is as it left it, see
//     PageFile::revalidate), writes its rollback journal, writes the pages, syncs, and
//     removes the journal before it lets go. So a reader never sees half a change and no
//     change is made from pages another writer has changed since;
//   - a journal left behind (a writer died) is hot: the next process that gets the file
//     exclusive rolls it back before anything else reads the file. A process that finds one
//     while it holds the byte shared gives it up, takes the file exclusive, rolls back, and
//     starts again;
//   - every wait is bounded: a lock that is not granted within lockTimeout() (5 s unless set)
//     fails with ErrorCode::Locked and nothing is changed. Waiting polls with a short,
//     growing sleep, since the system offers no wait with a time limit;
//   - a file system that offers no locks at all (ENOLCK, EINVAL) is never written: the
//     database opens for reading only and says why, and a writer's lock fails ReadOnly;
//   - before a change, with the SHARED byte held exclusive, the writer checks that the path
//     it opened still names the same file (device and inode): a file deleted or replaced
//     since it was opened is not written (ErrorCode::Replaced), since the change would be
//     lost with the file that no name reaches any more.
//
// On Windows the same bytes are locked with LockFileEx/UnlockFileEx (env_windows.cpp), and
// the same guarantees hold, though those locks differ in three ways:
//   - they belong to one handle, as the Linux locks belong to one open file description, and
//     closing the handle (or the process ending, killed or not) releases them;
//   - they are mandatory: a locked range cannot be read or written through another handle.
//     The lock bytes lie past every page a Jet file can hold, so no read or write of the file
//     ever touches them; only the locks themselves meet there;
//   - they do not merge or convert: a handle that holds a byte shared and asks for it
//     exclusive would wait on itself, and each lock is undone by its own unlock. The scheme
//     never does either: a handle holds each byte in one mode at a time, and a reader that
//     must become a writer (a hot journal) lets go first and then takes the byte again, as
//     on Linux. Waits are bounded the same way (LOCKFILE_FAIL_IMMEDIATELY, polled).
// A file deleted while another program holds it open keeps its name on Windows until the
// last handle goes (delete pending); the platform layer reports such a name as gone, so the
// Replaced check above holds there too.
//
// What an open and a read cost in system calls, and why each saving keeps the rules above:
//   - where the platform's locks are ranges that may be let go of one byte at a time and that
//     the close of the file drops (POSIX open-file-description locks; see
//     Env::locksSplitAndEndWithClose), a reader takes the SHARED and the PENDING byte in one
//     request and then lets go of PENDING alone. A request for a range is granted whole or
//     not at all, so it waits exactly as long as the two requests would: while a writer holds
//     PENDING, which it holds whenever it holds SHARED. PENDING is still let go at once, so a
//     waiting writer still keeps new readers out. Windows keeps the two requests;
//   - there a writer first asks for the SHARED and the PENDING byte exclusive in one request,
//     without waiting: granted whole or not at all, it is granted exactly when the two
//     requests would both be granted at once. When it is not, the writer takes PENDING alone
//     and then waits for SHARED, as before, so new readers are still kept out while those
//     inside drain. A writer lets go of both bytes with one request: nothing happens between
//     the two unlocks, and a waiter sees both free either way. Windows keeps the two requests;
//   - there the OPEN byte is not unlocked by hand when the database closes: closing the file
//     lets go of it in the same instant, and nothing in between reads or writes the file;
//   - there an open takes its OPEN byte together with its first read's SHARED and PENDING
//     bytes in one request (OpenAndRead), granted whole or not at all; when it is not granted
//     at once the two are taken one by one as before, waiting and failing as before;
//   - whether the file system has locks at all is learnt from the request for the OPEN byte
//     (no locks: the database opens for reading only, as before), not from a request of its
//     own;
//   - the journal's name comes from the path as the system resolved it when it opened the
//     file, rather than from resolving the path again one folder at a time: where the open
//     itself refuses every symbolic link on the way (Linux openat2, RESOLVE_NO_SYMLINKS) the
//     path as given, made absolute and normal, is that resolved path; where a link is on the
//     way, the system is asked for the open file's path in one call (Linux /proc/self/fd).
//     Both give the same absolute path with every link followed as the resolution one folder
//     at a time does, so every opener finds the same journal; where the system can tell
//     neither, or the file has lost its name, the path is resolved as before.
// A catalogue's issue opened, read through its row set and closed costs (Linux, no link on the
// way): the open, fstat, the folder's name limit, two reads of 3 lock calls and a journal check
// each (the first one's lock request takes the OPEN byte too; the row set's read has an fstat
// for the size), the page reads and the close: 20 calls for an issue of 150 records.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "jet/env.h"
#include "jet/syncpoint.h"
#include "jet/testhooks.h"

namespace jet {

class PageFile;

inline constexpr std::int64_t kLockByteOffset = 0x7FFFFF00;
inline constexpr std::int64_t kPendingByteOffset = kLockByteOffset + 1;
inline constexpr std::int64_t kOpenByteOffset = kLockByteOffset + 2;

// How long a lock is waited for before the operation fails with ErrorCode::Locked.
std::chrono::milliseconds lockTimeout();
// setLockTimeout: jet/testhooks.h.

class FileLock {
  public:
    enum class Mode { Shared, Exclusive };
    // Locks `file` for reading (Shared) or for a change (Exclusive), waiting at most
    // lockTimeout(). Throws Locked when the lock is not granted in that time, ReadOnly for an
    // exclusive lock on a file open for reading only or on a file system without locks,
    // IOError when the system refuses otherwise. A shared lock on a file system without
    // locks is granted unlocked (held() is false): nothing writes such a file through this
    // engine.
    FileLock(const PageFile& file, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    Mode mode() const { return mode_; }
    bool held() const { return held_; }
    // Gives up the lock early (the destructor then does nothing).
    void release();

  private:
    friend struct OpenAndRead;
    struct Adopt {};
    FileLock(const PageFile& file, Adopt);  // a SHARED byte already held shared

    Env& env_;
    Env::Handle file_;
    Mode mode_;
    bool held_ = false;
    bool pending_ = false;
};

// The OPEN byte of a database file. Shared: held by every open database while it is open;
// granted unless a deletion holds the byte at that instant (then Locked after
// lockTimeout()). Exclusive: taken by a deletion, without waiting; Locked at once when
// any open of the file, in this process or another, holds it shared. On a file system
// without locks nothing is held and nothing fails.
class OpenLock {
  public:
    enum class Mode { Shared, Exclusive };
    OpenLock(const PageFile& file, Mode mode);
    ~OpenLock();
    OpenLock(const OpenLock&) = delete;
    OpenLock& operator=(const OpenLock&) = delete;
    // False on a file system without locks (nothing was held).
    bool held() const { return held_; }

  private:
    friend struct OpenAndRead;
    struct Adopt {};
    OpenLock(const PageFile& file, Adopt);  // an OPEN byte already held shared

    Env& env_;
    Env::Handle file_;
    bool held_ = false;
};

// True when the file system under `file` answers lock requests (it has locks).
bool locksAvailable(const PageFile& file);

// An open's OPEN byte and its first read's SHARED byte, taken shared in one request where the
// platform's locks are ranges that may be let go of one byte at a time (see above): the
// request covers SHARED, PENDING and OPEN, and PENDING is let go at once, as a reader does.
// It does not wait: when the request is not granted at once (a writer or a deletion holds a
// byte), the file system has no locks, or the platform does not allow it, nothing is held and
// the caller takes the two locks one by one, which wait and report as they always do.
struct OpenAndRead {
    std::unique_ptr<OpenLock> open;
    std::unique_ptr<FileLock> read;
    static OpenAndRead tryAtOnce(const PageFile& file);
};

}  // namespace jet
