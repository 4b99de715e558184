// Sharing a database file between processes.
//
// The lock scheme. Every process coordinates through one byte of the database file, far
// past any data a Jet file can hold (Jet files stop at 2 GB), locked with the operating
// system's open-file-description advisory locks (Linux F_OFD_SETLKW), so that locks belong
// to one open of the file and a second open in the same process cannot drop them:
//   - a reader holds the byte shared while it reads the pages of one operation (opening
//     a row set takes its snapshot of the table's pages under it);
//   - a writer holds the byte exclusive for a whole change: it re-reads the pages it
//     changes under the lock, writes its rollback journal, writes the pages, syncs, and
//     removes the journal before it lets go. So a reader never sees half a change and no
//     change is made from pages another writer has changed since;
//   - a journal left behind (a writer died) is hot: the next process that gets the byte
//     exclusive rolls it back before anything else reads the file. A process that finds one
//     while it holds the byte shared gives it up, takes it exclusive, rolls back, and starts
//     again.
// Waiting for a lock blocks in the kernel; nothing polls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "jet/env.h"

namespace jet {

class PageFile;

inline constexpr std::int64_t kLockByteOffset = 0x7FFFFF00;

class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    // Locks the lock byte of `file`; blocks until the lock is granted. Throws ReadOnly for an
    // exclusive lock on a file open for reading only, IOError when the system refuses.
    FileLock(const PageFile& file, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    Mode mode() const { return mode_; }
    // Gives up the lock early (the destructor then does nothing).
    void release();

private:
    Env& env_;
    Env::Handle file_;
    Mode mode_;
    bool held_ = false;
};

// Test hook: called with a name at every write and sync point of a commit, so that crash
// tests can kill the process there. Empty (the default) in the programs.
using SyncPointHook = std::function<void(const char* point)>;
void setSyncPointHook(SyncPointHook hook);
void syncPoint(const char* point);

}  // namespace jet
