// One atomic change to a database file. While a Transaction lives, the pages it changes
// and appends are kept in memory by the PageFile, and every read through that PageFile
// (table definitions, usage maps, scans) sees them; commit() makes them durable through
// the rollback journal, all under the file's exclusive lock (see filelock.h).
#pragma once

#include <cstdint>

#include "jet/filelock.h"
#include "jet/journal.h"
#include "jet/pagefile.h"

namespace jet {

// Takes the file's lock exclusively for as long as it looks at the journal beside the file and
// does what it calls for (see rollBackJournal). Throws ReadOnly for a file open for reading only.
Recovery recoverJournal(PageFile& file);

class Transaction {
  public:
    // Takes the file's lock exclusively (waiting for readers and other writers), rolls back a
    // journal left by a writer that died, and drops every cached page unless the file is as
    // the cache last knew it (PageFile::revalidate), so that the change is made from the file
    // as it is now. Throws ReadOnly for a file open for reading only,
    // Unfinished for a file whose interrupted change has no journal to undo it, and
    // JournalBlocked where a folder stands at the journal's name.
    explicit Transaction(PageFile& file);
    // Without commit(), the change is dropped and the file stays as it was.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    PageFile& file() { return file_; }
    // A writable copy of an existing page, kept until commit.
    std::uint8_t* modify(std::uint32_t page) { return file_.changePage(page); }
    // A new zero-filled page at the end of the file; returns its number. A change that has
    // appended many pages writes them to the file past its old end as it goes (see
    // PageFile::spillAppended), so that its memory stays bounded however many rows it adds.
    std::uint32_t append();
    // Pages a change holds before it spills what it appended: 32 MiB (see setSpillPages).
    static constexpr std::size_t kSpillPages = 8192;

    // Journals, marks the file, writes and syncs every changed page, clears the mark (the
    // commit), then removes the journal (see journal.h). Nothing is written when no page
    // changed. After a failure the file holds the state before the change and the change is
    // dropped.
    void commit();

  private:
    // Cuts the file back to its length before a change that spilled pages, and ends the spill.
    void dropSpill();
    PageFile& file_;
    FileLock lock_;
    bool done_ = false;
};

}  // namespace jet
