// One atomic change to a database file: pages are changed in memory, then committed
// through the rollback journal under the file's exclusive lock (see filelock.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "jet/filelock.h"
#include "jet/journal.h"
#include "jet/pagefile.h"

namespace jet {

class Transaction {
public:
    // Takes the file's lock exclusively (waiting for readers and other writers), rolls back a
    // journal left by a writer that died, and drops every cached page so that the change is
    // made from the file as it is now. Throws ReadOnly for a file open for reading only.
    explicit Transaction(PageFile& file);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    PageFile& file() { return file_; }
    // The page as this change has it so far.
    const std::uint8_t* read(std::uint32_t page);
    // A writable copy of an existing page; the change keeps it until commit.
    std::uint8_t* modify(std::uint32_t page);
    // A new zero-filled page at the end of the file; returns its number.
    std::uint32_t append();
    std::uint32_t pageCount() const { return pageCount_; }
    bool changed() const { return !pages_.empty(); }

    // Journals, writes and syncs every changed page, then removes the journal. Nothing is
    // written when no page changed. After a failure the file holds the state before the
    // change (or the journal that restores it) and the change is dropped.
    void commit();

private:
    PageFile& file_;
    FileLock lock_;
    std::uint32_t originalPages_;
    std::uint32_t pageCount_;
    std::map<std::uint32_t, std::unique_ptr<PageImage>> pages_;  // changed and new pages
    bool committed_ = false;
};

}  // namespace jet
