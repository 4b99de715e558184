#include "catalogue/catalogueload.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "catalogue/catalogueindex.h"
#include "catalogue/entrysearch.h"
#include "catalogue/records.h"
#include "engine.h"
#include "medium.h"
#include "text/codepage1254.h"
#include "text/path.h"

namespace catalogue {

namespace {

// tbldata of the issue database at `file`; the row set keeps the file open while it lives.
std::unique_ptr<jet::dao::Recordset> openIssueTable(const std::filesystem::path& file,
                                                    jet::Env& env = jet::Env::platform()) {
    auto db = jet::dao::Workspace(env).OpenDatabase(file);
    auto rs = db->OpenRecordset(kTable);
    rs->Fields(kNameColumn);  // an unknown column fails here, also on an empty table
    return rs;
}

// The buffers a reading of one issue fills, kept for the next so that a catalogue of any size
// is read into the same few: nothing is allocated per record once they have grown.
struct IssueBuffers {
    std::u16string names;
    std::vector<std::size_t> lengths;
    ListEntry entry;
};

}  // namespace

std::vector<std::u16string> readIssueNames(const std::filesystem::path& file) {
    return readNames(*openIssueTable(file));
}

void readIssueEntries(const std::vector<IssueFile>& issues, std::size_t index, EntryForm form,
                      const EntrySink& sink) {
    const IssueFile& issue = issues.at(index);
    thread_local IssueBuffers spare;
    IssueBuffers b = std::move(spare);  // a sink that reads another issue meanwhile gets fresh ones
    readNamesInto(*openIssueTable(issue.path), b.names, b.lengths);
    std::size_t at = 0;
    for (std::size_t length : b.lengths) {
        const std::u16string_view name = std::u16string_view(b.names).substr(at, length);
        at += length;
        if (form == EntryForm::Combined)
            assignCombinedEntry(name, issue.issueName, b.entry);
        else
            assignPlainEntry(name, issue.issueName, b.entry);
        sink(b.entry, index);
    }
    spare = std::move(b);
}

LoadFailure currentFailure(const std::filesystem::path& file) {
    try {
        throw;
    } catch (const Error& e) {
        return {file, e.code(), e.detail(), e.systemError()};
    } catch (const std::exception& e) {
        return {file, std::nullopt, e.what()};
    } catch (...) {
        return {file, std::nullopt, "an unknown error"};
    }
}

namespace {

// Which issues the catalogue index of their folder stands for (catalogueindex.h): for each of
// `issues`, the index's entry whose names are the file's, or none where the file must be read.
// Without an index file nothing is asked beyond the one open of its name.
class IndexedNames {
  public:
    IndexedNames(const std::vector<IssueFile>& issues, jet::Env& env)
        : entries_(issues.size(), nullptr) {
        std::map<std::filesystem::path, Folder> folders;
        for (std::size_t i = 0; i < issues.size(); ++i) {
            const std::filesystem::path folder = issues[i].path.parent_path();
            auto at = folders.find(folder);
            if (at == folders.end()) at = folders.emplace(folder, Folder(folder, env)).first;
            const Folder& f = at->second;
            if (!f.index) continue;
            try {
                const auto entry = f.byName.find(text::pathText(issues[i].path.filename()));
                if (entry != f.byName.end() &&
                    indexEntryMatches(*f.index, *entry->second, issues[i].path, env,
                                      f.journalsBeside))
                    entries_[i] = entry->second;
            } catch (...) {
                // the file is read, and fails or not, as without the index
            }
        }
        for (auto& [folder, f] : folders)
            if (f.index) indexes_.push_back(std::move(f.index));
        fromFiles_ = std::size_t(std::count(entries_.begin(), entries_.end(), nullptr));
    }
    const IndexedIssue* operator[](std::size_t i) const { return entries_[i]; }
    // How many issues are read from their files.
    std::size_t fromFiles() const { return fromFiles_; }

  private:
    struct Folder {
        // An index that cannot be taken for whatever reason is passed over, as a damaged one.
        Folder(const std::filesystem::path& folder, jet::Env& env) {
            try {
                if (auto read = readCatalogueIndex(folder, env))
                    index = std::make_unique<CatalogueIndex>(std::move(*read));
                if (index) {
                    byName.reserve(index->issues.size());
                    for (const IndexedIssue& issue : index->issues) byName[issue.fileName] = &issue;
                    journalsBeside = folderMayHoldJournals(folder);
                }
            } catch (...) {
                byName.clear();
                index.reset();
            }
        }
        std::unique_ptr<CatalogueIndex> index;
        std::unordered_map<std::string_view, const IndexedIssue*> byName;
        bool journalsBeside = true;  // a name in the folder may be a journal
    };
    std::vector<std::unique_ptr<CatalogueIndex>> indexes_;  // what the entries point into
    std::vector<const IndexedIssue*> entries_;
    std::size_t fromFiles_ = 0;
};

// One issue's names, from its file or, where it stands for the file, from the index.
void readIssueNamesInto(const IssueFile& issue, const IndexedIssue* indexed, NameForm form,
                        IssueNames& out, jet::Env& env) {
    if (indexed) {
        out.names.assign(indexed->names);
        out.lengths.assign(indexed->lengths.begin(), indexed->lengths.end());
    } else {
        readNamesInto(*openIssueTable(issue.path, env), out.names, out.lengths);
    }
    out.folded.clear();
    out.foldedBytes.clear();
    if (form != NameForm::StoredAndFolded) return;
    out.folded.reserve(out.names.size());
    std::size_t at = 0;
    for (std::size_t length : out.lengths) {  // name by name, as each is folded on its own
        appendFolded(std::u16string_view(out.names).substr(at, length), out.folded);
        at += length;
    }
    out.foldedBytes.resize(out.folded.size());
    if (!text::writeCodePage1254(out.folded, out.foldedBytes.data())) out.foldedBytes.clear();
}

// One issue read ahead: its names, or why it could not be read.
struct ReadIssue {
    IssueNames names;
    std::optional<LoadFailure> failure;
    bool ready = false;
};

void readInto(const IssueFile& issue, const IndexedIssue* indexed, NameForm form, ReadIssue& slot,
              jet::Env& env) {
    slot.failure.reset();
    try {
        readIssueNamesInto(issue, indexed, form, slot.names, env);
    } catch (...) {
        slot.failure = currentFailure(issue.path);
    }
}

// The threads that read ahead: a few, as the processor has them; none for a handful of issue
// files, and none on an optical disc, whose drive would seek from file to file between the
// readers.
std::size_t readerThreads(const std::vector<IssueFile>& issues, std::size_t files) {
    if (files < 8 || onOpticalDisc(issues.front().path.parent_path())) return 0;
    const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
    return std::min<std::size_t>(cores, 8);
}

// Issues are read by the reader threads into a ring of slots, at most `window` issues ahead of
// the one the calling thread hands over; an issue's slot is its position modulo the window.
class ReadAhead {
  public:
    ReadAhead(const std::vector<IssueFile>& issues, const IndexedNames& indexed, NameForm form,
              std::size_t threads, jet::Env& env)
        : issues_(issues), indexed_(indexed), form_(form), env_(env), slots_(threads * 4) {
        for (std::size_t t = 0; t < threads; ++t) {
            try {
                readers_.emplace_back([this] { read(); });
            } catch (const std::system_error&) {
                break;  // fewer threads, or none: the calling thread reads what is left
            }
        }
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        slotFreed_.notify_all();
        for (std::thread& t : readers_) t.join();
    }

    // Issue i, read whole; i is one past the issue handed over last.
    ReadIssue& await(std::size_t i) {
        ReadIssue& slot = slots_[i % slots_.size()];
        std::unique_lock lock(mutex_);
        if (readers_.empty() && next_ == i) {  // no reader threads: read it here
            ++next_;
            lock.unlock();
            readInto(issues_[i], indexed_[i], form_, slot, env_);
            return slot;
        }
        slotReady_.wait(lock, [&] { return slot.ready; });
        return slot;
    }
    // Issue i has been handed over: its slot takes the next issue.
    void release(std::size_t i) {
        {
            std::lock_guard lock(mutex_);
            slots_[i % slots_.size()].ready = false;
            handedOver_ = i + 1;
        }
        slotFreed_.notify_one();
    }

  private:
    void read() {
        std::unique_lock lock(mutex_);
        while (true) {
            slotFreed_.wait(lock, [&] {
                return stop_ || next_ >= issues_.size() || next_ < handedOver_ + slots_.size();
            });
            if (stop_ || next_ >= issues_.size()) return;
            const std::size_t i = next_++;
            ReadIssue& slot = slots_[i % slots_.size()];
            lock.unlock();
            readInto(issues_[i], indexed_[i], form_, slot, env_);
            lock.lock();
            slot.ready = true;
            slotReady_.notify_one();  // only the calling thread waits for a slot
        }
    }

    const std::vector<IssueFile>& issues_;
    const IndexedNames& indexed_;
    const NameForm form_;
    jet::Env& env_;
    std::vector<ReadIssue> slots_;
    std::vector<std::thread> readers_;
    std::mutex mutex_;
    std::condition_variable slotReady_;
    std::condition_variable slotFreed_;
    std::size_t next_ = 0;        // the next issue to read
    std::size_t handedOver_ = 0;  // issues handed over so far
    bool stop_ = false;
};

}  // namespace

std::vector<LoadFailure> loadAllIssueNames(const std::vector<IssueFile>& issues, NameForm form,
                                           const IssueNamesSink& sink, Readers readers,
                                           jet::Env* env) {
    jet::Env& through = env ? *env : jet::Env::platform();
    std::vector<LoadFailure> failures;
    const auto handOver = [&](std::size_t i, ReadIssue& read) {
        if (read.failure)
            failures.push_back(std::move(*read.failure));
        else
            sink(i, read.names);
    };
    if (issues.empty()) return failures;
    const IndexedNames indexed(issues, through);
    const std::size_t threads =
        readers == Readers::ByMedium ? readerThreads(issues, indexed.fromFiles()) : 0;
    if (threads == 0) {
        ReadIssue read;
        for (std::size_t i = 0; i < issues.size(); ++i) {
            readInto(issues[i], indexed[i], form, read, through);
            handOver(i, read);
        }
        return failures;
    }
    ReadAhead ahead(issues, indexed, form, threads, through);
    for (std::size_t i = 0; i < issues.size(); ++i) {
        handOver(i, ahead.await(i));
        ahead.release(i);
    }
    return failures;
}

std::vector<LoadFailure> loadAllIssues(const std::vector<IssueFile>& issues,
                                       const EntrySink& sink) {
    ListEntry entry;
    return loadAllIssueNames(
        issues, NameForm::Stored, [&](std::size_t issue, const IssueNames& read) {
            std::size_t at = 0;
            for (std::size_t length : read.lengths) {
                assignCombinedEntry(std::u16string_view(read.names).substr(at, length),
                                    issues[issue].issueName, entry);
                at += length;
                sink(entry, issue);
            }
        });
}

}  // namespace catalogue
