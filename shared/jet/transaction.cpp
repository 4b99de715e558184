#include "jet/transaction.h"

#include <cstring>
#include <map>

#include "jet/error.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/syncpoint.h"

namespace jet {

Recovery recoverJournal(PageFile& file) {
    FileLock lock(file, FileLock::Mode::Exclusive);
    requireFolderSync(file.env(), file.journalPath());
    file.refresh();
    return rollBackJournal(file);
}

Transaction::Transaction(PageFile& file) : file_(file), lock_(file, FileLock::Mode::Exclusive) {
    if (file.mode() != PageFile::Mode::ReadWrite)
        fail(ErrorCode::ReadOnly, file.name() + " cannot be written");
    // Nothing is written where the journal could not be made durable. A journal kept from this
    // open's change before needs no folder sync (its name was made durable with it); should it
    // be gone when the change writes its journal, the new journal's folder sync answers the
    // same question, before anything is written to the file.
    const KeptJournal* kept = file.keptJournalIfAny();
    if (!kept || kept->handle == Env::kNoHandle) requireFolderSync(file.env(), file.journalPath());
    const Env::Info opened = file_.requireStillNamed();
    // What an earlier change through this open cached stays when no one has written since
    // (judged by the file's Info just asked for, under this lock).
    // Page 0 as that check read it serves the journal's check too.
    PageImage page0;
    bool whole = false;
    file_.revalidate(&opened, page0.data(), &whole);
    const Recovery recovery = rollBackJournal(file_, whole ? page0.data() : nullptr);
    if (recovery == Recovery::Unfinished) fail(ErrorCode::Unfinished, unfinishedDetail(file_));
    if (recovery == Recovery::Blocked) fail(ErrorCode::JournalBlocked, blockedDetail(file_));
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        dropSpill();
    } catch (...) {
        // What lies past the old end belongs to nothing: the next change cuts it or writes
        // over it.
    }
    file_.refresh();
}

namespace {

std::size_t& spillPages() {
    static std::size_t pages = 0;
    return pages;
}

}  // namespace

void setSpillPages(std::size_t pages) {
    spillPages() = pages;
}

std::uint32_t Transaction::append() {
    const std::size_t limit = spillPages() ? spillPages() : kSpillPages;
    if (file_.changedPages().size() >= limit) {
        file_.spillAppended();
        syncPoint("spilled");
    }
    return file_.appendPage();
}

void Transaction::dropSpill() {
    if (!file_.spilled()) return;
    const std::uint32_t base = file_.storedPageCount();
    file_.endSpill();
    file_.truncatePages(base);
}

void Transaction::commit() {
    if (done_) return;
    done_ = true;
    const auto& changed = file_.changedPages();
    if (changed.empty()) {
        dropSpill();
        return;
    }
    // Should the change fail before it commits, pages it spilled past the old end go.
    struct SpillGuard {
        Transaction& tx;
        bool armed = true;
        ~SpillGuard() {
            if (!armed) return;
            try {
                tx.dropSpill();
            } catch (...) {
            }
        }
    } spillGuard{*this};
    const std::uint32_t stored = file_.storedPageCount();
    JournalHeader header;
    header.id = newChangeId();
    header.pagesBefore = stored;
    header.pagesAfter = file_.pageCount();
    KeptJournal& kept = file_.keptJournal();
    if (!kept.fileKnown) {  // an open file stays the same file
        Env::Info info;
        if (int err = file_.env().info(file_.handle(), info))
            fail(ErrorCode::IOError, file_.name() + ": cannot examine the file", err);
        kept.fileDevice = info.device;
        kept.fileNode = info.node;
        kept.fileKnown = true;
    }
    header.device = kept.fileDevice;
    header.node = kept.fileNode;
    // The originals come from the file itself, not from the change: page 0 always, since the
    // change mark is written there.
    auto changes = changed;
    file_.dropChanges();
    std::map<std::uint32_t, PageImage> originals;
    changes.try_emplace(0, nullptr);
    for (const auto& [number, image] : changes) {
        (void)image;
        if (number >= stored) continue;
        // As the file holds it (still encoded, for an encoded database). Under the lock, a
        // cached page of a plain file is the file's own bytes.
        PageImage copy;
        if (file_.storedPlain()) {
            std::memcpy(copy.data(), file_.page(number).get(), copy.size());
        } else if (file_.readRaw(std::uint64_t(number) * format::kPageSize, copy.data(),
                                 copy.size()) != copy.size())
            fail(ErrorCode::Corrupt,
                 file_.name() + ": page " + std::to_string(number) + " is cut short");
        originals.emplace(number, copy);
    }
    // Page 0 as the change leaves it, the mark aside.
    PageImage page0 = originals.at(0);
    if (const auto& zero = changes.at(0)) std::memcpy(page0.data(), zero.get(), format::kPageSize);
    changes.erase(0);
    PageImage marked = originals.at(0);
    putChangeMark(marked.data(), true, header.id);
    bool journalled = false;
    try {
        writeJournal(file_.env(), file_.journalPath(), header, originals, &kept);
        journalled = true;
        file_.writeRawPage(0, marked.data());
        file_.sync();
        syncPoint("marked");
        putChangeMark(page0.data(), true, header.id);
        if (page0 != marked) file_.writeRawPage(0, page0.data());
        std::size_t total = changes.size();
        std::size_t n = 0;
        for (const auto& [number, image] : changes) {
            file_.writePage(number, image.get());
            if (++n == (total + 1) / 2) syncPoint("pages-half");
        }
        syncPoint("pages-written");
        file_.sync();
        syncPoint("pages-synced");
        putChangeMark(page0.data(), false, header.id);
        file_.writeRawPage(0, page0.data());
        file_.sync();
        syncPoint("committed");
        spillGuard.armed = false;
        file_.endSpill();
        file_.markCurrent(page0.data());
    } catch (...) {
        // Put the file back as it was, from the journal if it was written. The mark is set
        // again first: a failed sync of the commit may leave it cleared where the system
        // holds it, and the failure is reported, so the change must not stay.
        try {
            if (journalled) file_.writeRawPage(0, marked.data());
            file_.refresh();
            rollBackJournal(file_);
        } catch (...) {
        }
        throw;
    }
    // Committed: the journal is cut to nothing and kept for the next change, or removed; one
    // that cannot be cut or removed now is stale, and the next change removes it.
    try {
        endJournal(file_.env(), file_.journalPath(), kept);
    } catch (const Error& e) {
        warn(file_.name() + ": the change is saved, but its journal stays for now: " + e.detail());
    }
}

}  // namespace jet
