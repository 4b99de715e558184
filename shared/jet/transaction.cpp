/*
 * Holds an exclusive file lock from construction to destruction and turns the pages changed in
 * memory meanwhile into one durable step. The constructor settles what an earlier writer left
 * before any page is changed. commit() then goes through journal, pages, sync and journal removal
 * in that order, so while the file is part old and part new, the journal holds the old pages.
 * done_ makes a second commit() do nothing.
 */
#include "jet/transaction.h"

#include <cstring>
#include <map>

#include "jet/error.h"

namespace jet {

Transaction::Transaction(PageFile& file) : file_(file), lock_(file, FileLock::Mode::Exclusive) {
    if (file.mode() != PageFile::Mode::ReadWrite)
        fail(ErrorCode::ReadOnly, file.name() + " cannot be written");
    // Nothing is written where the journal could not be made durable.
    requireFolderSync(file.journalPath());
    file_.requireStillNamed();
    file_.refresh();
    // The initializer list has already taken the lock, so this cannot undo a writer that is still
    // at work.
    rollBackJournal(file_);
}

Transaction::~Transaction() {
    if (!done_) file_.refresh();
}

void Transaction::commit() {
    if (done_) return;
    done_ = true;
    const auto& changed = file_.changedPages();
    if (changed.empty()) return;
    const std::uint32_t stored = file_.storedPageCount();
    JournalIdentity identity;
    identity.pagesBefore = stored;
    identity.pagesAfter = file_.pageCount();
    if (file_.readRaw(0, identity.page0Before.data(), identity.page0Before.size()) !=
        format::kPageSize)
        fail(ErrorCode::Corrupt, file_.name() + ": the header page is cut short");
    if (auto zero = changed.find(0); zero != changed.end()) {
        identity.page0After.emplace();
        std::memcpy(identity.page0After->data(), zero->second.get(), format::kPageSize);
    }
    std::map<std::uint32_t, PageImage> originals;
    {
        // The originals come from the file itself, not from the change.
        auto changes = changed;
        // changed refers to what the PageFile itself keeps, hence the copy taken before this call.
        file_.dropChanges();
        for (const auto& [number, image] : changes) {
            (void)image;
            // Appended pages have no earlier content: with 10 pages stored and pages 3 and 10
            // changed, only page 3 is journalled.
            if (number >= stored) continue;
            // As the file holds it (still encoded, for an encoded database).
            PageImage copy;
            if (file_.readRaw(std::uint64_t(number) * format::kPageSize, copy.data(),
                              copy.size()) != copy.size())
                fail(ErrorCode::Corrupt,
                     file_.name() + ": page " + std::to_string(number) + " is cut short");
            originals.emplace(number, copy);
        }
        try {
            writeJournal(file_.journalPath(), identity, originals);
            std::size_t total = changes.size();
            std::size_t n = 0;
            for (const auto& [number, image] : changes) {
                file_.writePage(number, image.get());
                // Rounded up, so 1 page gives 1 and 5 pages give 3.
                if (++n == (total + 1) / 2) syncPoint("pages-half");
            }
            syncPoint("pages-written");
            // The pages must be on disk before the journal goes, or a crash could leave neither
            // state whole.
            file_.sync();
            syncPoint("pages-synced");
            removeJournal(file_.journalPath());
        } catch (...) {
            // Put the file back as it was, from the journal if it was written.
            try {
                file_.refresh();
                rollBackJournal(file_);
            } catch (...) {
            }
            throw;
        }
    }
}

}  // namespace jet
