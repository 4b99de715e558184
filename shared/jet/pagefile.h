// The page channel: a Jet file seen as numbered 4096-byte pages, read with positioned reads
// and kept in a per-open cache. Pages of an encoded database are decoded as they are read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jet/env.h"
#include "jet/format.h"

namespace jet {

struct KeptJournal;
using PageRef = std::shared_ptr<const std::uint8_t[]>;

class PageFile {
  public:
    enum class Mode { ReadOnly, ReadWrite };

    // Opens `path`. Throws NotFound for a missing file, InvalidArgument for a directory or
    // other non-regular file, IOError when the system refuses, ReadOnly when ReadWrite was
    // asked of a file that cannot be written, or of a file with more than one name (hard
    // links): its journal could not be found from every name. Every call to the operating
    // system goes through `env`, which must outlive the PageFile.
    PageFile(const std::filesystem::path& path, Mode mode, Env& env);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as UTF-8 text, for messages; made once, since every scanned page names it.
    const std::string& name() const { return name_; }
    Mode mode() const { return mode_; }
    // The open file, for locks (see filelock.h).
    Env::Handle handle() const { return file_; }
    // The journal of this file (see journal.h), from the path resolved when it was opened.
    const std::filesystem::path& journalPath() const { return journalPath_; }
    Env& env() const { return env_; }
    // The journal this open keeps between its changes (jet/journal.h): made on first use,
    // removed when the file closes.
    KeptJournal& keptJournal();
    KeptJournal* keptJournalIfAny() const { return keptJournal_.get(); }

    // Number of whole pages in the file, as of the last refresh, plus the pages a change in
    // progress has appended.
    std::uint32_t pageCount() const { return pageCount_ + std::uint32_t(appended_); }
    std::uint64_t fileSize() const { return fileSize_; }
    // Re-reads the file size and drops every cached page.
    void refresh();
    // The cache kept from one lock to the next. Called with the file's lock held, at the
    // start of every change and of a read that may keep what earlier ones cached: keeps the
    // cached pages when the file is as it was when they were last known to match it, and
    // otherwise drops them as refresh() does (either way a change in progress is dropped).
    // Returns true when the cache was kept.
    //
    // "As it was" is the file's size, its times of last write and last change (Env::Info),
    // and its page 0, which are recorded when the cache was last dropped and after every
    // change committed through this open. Every change this engine commits, from any process,
    // writes a new random identity into page 0 (the change mark, journal.h), so such a change
    // is seen whatever the clock says. A program that writes Jet files without that mark
    // (Access, other libraries) takes none of this engine's locks either; its change is seen
    // by the file's times, which every write moves, unless it leaves the size and page 0 as
    // they were and falls within the same tick of the file system's clock as the last write
    // this open recorded (a few milliseconds on Linux, 2 s on FAT), that is, unless it writes
    // at nearly the same instant as this engine, which without shared locks is unsafe anyway.
    // `known`: the file's Info as just asked of the system under the same lock, if at hand.
    // `page0` (format::kPageSize bytes), if given, receives page 0 as read for the test, and
    // `page0Whole` whether all of it could be read (the caller's lock still held, the caller
    // need not read it again).
    bool revalidate(const Env::Info* known = nullptr, std::uint8_t* page0 = nullptr,
                    bool* page0Whole = nullptr);
    // Records, after a change committed through this open, that the cache matches the file
    // whose page 0 is now `page0` (as stored). Without the file's times, the next
    // revalidate() drops the cache.
    void markCurrent(const std::uint8_t* page0);
    // True when pages are stored as read (no page key): a cached page is then the file's bytes.
    bool storedPlain() const { return pageKey_ == 0; }
    // Throws Replaced when the path it was opened by no longer names this file (same device
    // and inode): the file was deleted, or another file put in its place, since it was opened.
    // Returns the open file's Info, as asked of the system for the test.
    Env::Info requireStillNamed() const;

    // Sets the key that decodes every page but page 0 (0 = pages stored plain).
    void setPageKey(std::uint32_t key) { pageKey_ = key; }

    // The page, decoded. Throws Corrupt for a page past the end of the file. The page stays
    // alive while the caller holds the reference, whatever the cache does meanwhile.
    PageRef page(std::uint32_t number);

    // Reads the listed pages that are neither cached nor changed into the cache, each run of
    // adjacent pages with one read, so that a scan over them costs a few reads rather than one
    // per page. Throws IOError as page() does; a page past the end or cut short is left for page()
    // to report.
    void prefetch(const std::vector<std::uint32_t>& numbers);

    // What a reader made of a page (an index page's entries, say), kept beside the cached page
    // while that stays as it is: derived() gives it back while page(number) would still return
    // the very buffer it was made from, which no change in progress holds (a changed page is
    // written in place, so nothing made of it is kept). `kind` tells apart what different
    // readers make of one page. A bounded number is kept, like the pages themselves.
    std::shared_ptr<const void> derived(std::uint32_t number, int kind) const;
    void keepDerived(std::uint32_t number, int kind, PageRef from,
                     std::shared_ptr<const void> value);
    // The pages page() handed out while a Recording was made, for a reader that keeps what
    // it made of them (pagememo.h). Recordings nest: what an inner one notes, the outer one
    // notes too (noteReads).
    using PageReads = std::vector<std::pair<std::uint32_t, PageRef>>;
    class Recording {
      public:
        Recording(PageFile& file, PageReads& into)
            : file_(file), outer_(std::exchange(file.recording_, &into)) {}
        ~Recording() { file_.recording_ = outer_; }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

      private:
        PageFile& file_;
        PageReads* outer_;
    };
    void noteReads(const PageReads& reads) {
        if (recording_) recording_->insert(recording_->end(), reads.begin(), reads.end());
    }
    // Whether page(number) would hand out this very buffer now, without reading anything.
    bool holds(std::uint32_t number, const PageRef& page) const {
        if (!changed_.empty() && changed_.count(number)) return false;
        const PageRef* now = cached(number);
        return now && now->get() == page.get();
    }
    // What a reader made of bytes that it compares again on every use (a usage map's row,
    // say), by a key of its own: kept until the cache is dropped, a bounded number of them.
    std::shared_ptr<const void> kept(std::uint64_t key) const;
    void keep(std::uint64_t key, std::shared_ptr<const void> value);
    // Drops what was kept of the page under `kind`, for a caller about to change it in place.
    void forgetDerived(std::uint32_t number, int kind) {
        derived_.erase(std::uint64_t(std::uint32_t(kind)) << 32 | number);
    }
    // The same for a page the change in progress holds, made of the bytes just put there: it
    // goes with the next changePage() of that page or when the change is dropped, and is kept
    // beside the page when the commit writes it as it is (writePage).
    void keepDerivedOfChange(std::uint32_t number, int kind, std::shared_ptr<const void> value);

    // Writes a whole page (encoding it for an encoded database) and replaces the cached
    // copy. The page may be the one just past the end, which grows the file.
    void writePage(std::uint32_t number, const std::uint8_t* data);
    // Writes a page's bytes exactly as given, without encoding (journal images are stored
    // as the file held them).
    void writeRawPage(std::uint32_t number, const std::uint8_t* data);
    // Cuts the file to `pages` pages.
    void truncatePages(std::uint32_t pages);
    // Makes every write so far durable (the data, as fdatasync does).
    void sync();

    // A change in progress: pages changed or appended in memory, which page() returns in
    // place of the file's until the change is written or dropped (see Transaction).
    std::uint8_t* changePage(std::uint32_t number);  // copy-on-write of an existing page
    std::uint32_t appendPage();                      // a new zero page past the end
    const std::map<std::uint32_t, std::shared_ptr<std::uint8_t[]>>& changedPages() const {
        return changed_;
    }
    // The file's page count before the change in progress (pages it spilled aside).
    std::uint32_t storedPageCount() const { return spillBase_ ? spillBase_ : pageCount_; }
    void dropChanges();
    // Writes the pages the change in progress has appended to the file, past its end as it
    // was before the change, and drops them from memory, so that a large change holds only the
    // pages it changes of those the file had (reads take the spilled ones from the file, and
    // a spilled page changed again is changed in memory again). No page the file held before
    // the change is written: until the journal is written, the file as it was is intact and
    // what lies past its old end belongs to nothing. Changing code must cut the file back to
    // storedPageCount() when the change is dropped, and call endSpill() when it is over.
    void spillAppended();
    bool spilled() const { return spillBase_ != 0; }
    void endSpill() { spillBase_ = 0; }

    // Reads bytes at an absolute offset without caching (for the header page before the
    // file is known to be Jet). Returns the count read.
    std::size_t readRaw(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) const;

  private:
    static constexpr std::size_t kCachePages = 512;
    static constexpr std::size_t kMaxRunPages = 64;  // 256 KiB: the largest single read
    void cachePage(std::uint32_t number, PageRef page);
    const PageRef* cached(std::uint32_t number) const;
    void uncache(std::uint32_t number);
    void clearCache();
    std::filesystem::path path_;
    std::string name_;
    std::filesystem::path journalPath_;
    Mode mode_;
    Env& env_;  // the platform layer this file was opened through
    Env::Handle file_ = Env::kNoHandle;
    std::unique_ptr<KeptJournal> keptJournal_;
    std::uint64_t fileSize_ = 0;
    std::uint32_t pageCount_ = 0;
    std::uint32_t pageKey_ = 0;
    // The cache: the first pages (where a small file has all of its pages) in a table by
    // number, the others by hash; cachedCount_ counts both.
    static constexpr std::uint32_t kDirectPages = 1024;
    std::vector<PageRef> direct_;
    std::unordered_map<std::uint32_t, PageRef> cache_;
    std::size_t cachedCount_ = 0;
    struct Derived {
        PageRef from;  // held, so that its address names that buffer and no other
        std::shared_ptr<const void> value;
    };
    static constexpr std::size_t kDerivedPages = 256;
    std::unordered_map<std::uint64_t, Derived> derived_;  // by kind << 32 | page number
    std::map<std::uint32_t, std::pair<int, std::shared_ptr<const void>>> derivedOfChange_;
    static constexpr std::size_t kKeptValues = 64;
    std::unordered_map<std::uint64_t, std::shared_ptr<const void>> kept_;
    PageReads* recording_ = nullptr;
    std::map<std::uint32_t, std::shared_ptr<std::uint8_t[]>> changed_;
    std::size_t appended_ = 0;
    std::uint32_t spillBase_ = 0;  // the page count before a change that spilled (0: none)
    // What the file looked like when the cache last matched it (see revalidate()).
    bool stampValid_ = false;
    Env::Info stamp_;
    std::unique_ptr<std::uint8_t[]> stampPage0_;
    // The block that pages read one at a time are placed in (see page()); a block lives while
    // any of its pages is held. Six places: what an open and one table's first read take.
    static constexpr std::size_t kSlabPages = 6;
    std::shared_ptr<std::uint8_t[]> slab_;
    std::size_t slabUsed_ = 0;
};

}  // namespace jet
