/*
 * Collects the engine's journal warnings and hands them out once per file. A sink installed in the
 * engine turns warnings into notices and queues them; takeNewJournalNotices later drains that
 * queue. The queue and the set of files already told of share one process-wide object and one
 * mutex, so the two sides may run on different threads.
 */
#include "catalogue/journalnotice.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "jet/warnings.h"

namespace catalogue {

namespace {

struct Collected {
    std::mutex guard;
    std::vector<JournalNotice> pending;
    std::set<std::filesystem::path> told;  // files told of in this run
};

Collected& collected() {
    static Collected c;  // lives to the end of the run: the engine's sink may call it then
    return c;
}

// Resolving the path lets different spellings of one file, or links to it, count as one. If that
// fails the path is only tidied as text: "a/../b.mdb" becomes "b.mdb".
std::filesystem::path fileKey(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
    return ec || key.empty() ? file.lexically_normal() : key;
}

std::optional<JournalNotice> noticeOf(const jet::Warning& w) {
    JournalNotice n;
    switch (w.kind) {
        case jet::Warning::Kind::Note:
            return std::nullopt;
        case jet::Warning::Kind::JournalSetAside:
            n.kind = JournalNotice::Kind::SetAside;
            break;
        case jet::Warning::Kind::Unfinished:
            n.kind = JournalNotice::Kind::Unfinished;
            break;
        case jet::Warning::Kind::JournalBlocked:
            n.kind = JournalNotice::Kind::Blocked;
            break;
    }
    switch (w.cause) {
        case jet::Warning::Cause::None:
            n.cause = JournalNotice::Cause::None;
            break;
        case jet::Warning::Cause::Damaged:
            n.cause = JournalNotice::Cause::Damaged;
            break;
        case jet::Warning::Cause::OtherFile:
            n.cause = JournalNotice::Cause::OtherFile;
            break;
        case jet::Warning::Cause::NotJournal:
            n.cause = JournalNotice::Cause::NotJournal;
            break;
    }
    // Notices are told apart by file, so a warning that names none is not queued.
    if (w.file.empty()) return std::nullopt;
    n.file = w.file;
    n.journal = w.journal;
    n.keptAs = w.keptAs;
    n.readOnly = w.readOnly;
    n.detail = w.text;
    return n;
}

}  // namespace

void collectJournalNotices() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The old sink is known only once setWarningSink returns, after the new one is built, so
        // the lambda captures a shared holder that the assignment then fills.
        auto before = std::make_shared<jet::WarningSink>();
        *before = jet::setWarningSink([before](const jet::Warning& w) {
            if (std::optional<JournalNotice> n = noticeOf(w)) {
                Collected& c = collected();
                std::lock_guard<std::mutex> hold(c.guard);
                c.pending.push_back(std::move(*n));
            }
            // The lock is already released here, so the earlier sink never runs while the queue is
            // held.
            if (*before) (*before)(w);
        });
    });
}

std::vector<JournalNotice> takeNewJournalNotices() {
    Collected& c = collected();
    std::lock_guard<std::mutex> hold(c.guard);
    std::vector<JournalNotice> fresh;
    // insert reports true only for a new key: pending files A, B, A return A and B, and a later A
    // is dropped.
    for (JournalNotice& n : c.pending)
        if (c.told.insert(fileKey(n.file)).second) fresh.push_back(std::move(n));
    c.pending.clear();
    return fresh;
}

}  // namespace catalogue
