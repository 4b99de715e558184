/*
 * Gives page-wise access to a database file through Env and keeps what has been read in memory. A
 * page request looks first in the uncommitted changes, then in the cache, and only then reads the
 * file, decoding the page if a key is set. Edits go to copies held in changed_, which reach the
 * file through writePage; that also puts the written page in the cache. Values computed from a
 * page are tied to the exact buffer they came from, so replacing the buffer retires them. A stamp
 * of the file's details and its page 0 lets revalidate decide whether the cache still matches the
 * file.
 */
#include "jet/pagefile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "jet/env.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/rc4.h"
#include "text/path.h"

namespace jet {

namespace {

std::string systemError(Env& env, const std::string& what, const std::filesystem::path& path,
                        int err) {
    return what + " " + text::pathText(path) + ": " + env.describe(err);
}

// An absolute path already in normal form (no "." or ".." part, no doubled separator), as
// lexically_normal would leave it.
bool isPlainAbsolute(const std::filesystem::path& path) {
    if (!path.is_absolute()) return false;
    const auto& text = path.native();
    using Char = std::filesystem::path::value_type;
    const Char sep = std::filesystem::path::preferred_separator;
    // Where the preferred separator is not '/', a '/' still separates names but is not the normal
    // form, so such a path is left to the slower route.
    if constexpr (std::filesystem::path::preferred_separator != '/') {
        if (text.find(Char('/')) != text.npos) return false;
    }
    std::size_t part = text.find(sep);  // the start of the first name after the root
    if (part == text.npos) return false;
    ++part;
    // The <= lets a trailing separator show up as one last empty name. "/a/" is refused that way,
    // and so is the bare root "/"; "/a/..b" passes because only the exact names "." and ".."
    // count.
    while (part <= text.size()) {
        std::size_t end = text.find(sep, part);
        if (end == text.npos) end = text.size();
        const std::size_t length = end - part;
        if (length == 0) return false;  // a doubled or trailing separator
        if (text[part] == Char('.') &&
            (length == 1 || (length == 2 && text[part + 1] == Char('.'))))
            return false;
        part = end + 1;
    }
    return true;
}

#ifndef ETXTBSY
// Where the platform has no such error code, the test in the constructor merely repeats the one
// for EACCES.
#define ETXTBSY EACCES
#endif

}  // namespace

// Opens the file, accepts only a regular one and settles the journal path. The destructor does not
// run when a constructor throws, so each failure after the open closes the handle itself first.
PageFile::PageFile(const std::filesystem::path& path, Mode mode, Env& env)
    : path_(path), name_(text::pathText(path)), mode_(mode), env_(env) {
    const Env::Open how = mode == Mode::ReadWrite ? Env::Open::ReadWrite : Env::Open::Read;
    // Opened without a symbolic link on the way, the path as given is the resolved one; any
    // refusal (a link, no such call) is answered by the plain open, whose error counts.
    const bool noLinks = env.openWithoutLinks(path, how, file_) == 0;
    if (int err = noLinks ? 0 : env.open(path, how, file_)) {
        const std::string text = text::pathText(path);
        if (err == ENOENT || err == ENOTDIR) fail(ErrorCode::NotFound, "no such file: " + text);
        if (err == EISDIR)
            fail(ErrorCode::InvalidArgument, text + " is a directory, not a database file");
        // A refusal to open for writing gets its own error code, so a caller can tell it from a
        // file that cannot be opened at all. The same refusal in read mode is an IOError.
        if (mode == Mode::ReadWrite &&
            (err == EACCES || err == EROFS || err == EPERM || err == ETXTBSY))
            fail(ErrorCode::ReadOnly, systemError(env, "cannot open for writing", path, err), err);
        if (err == EACCES || err == EPERM)
            fail(ErrorCode::IOError, systemError(env, "no permission to read", path, err), err);
        fail(ErrorCode::IOError, systemError(env, "cannot open", path, err), err);
    }
    Env::Info info;
    if (env.info(file_, info) != 0 || info.kind != Env::Kind::Regular) {
        bool dir = info.kind == Env::Kind::Directory;
        env.close(file_);
        file_ = Env::kNoHandle;
        fail(ErrorCode::InvalidArgument,
             text::pathText(path) +
                 (dir ? " is a directory, not a database file" : " is not a regular file"));
    }
    // Only writing is refused; a file with several names can still be opened for reading.
    if (mode == Mode::ReadWrite && info.links > 1) {
        env.close(file_);
        file_ = Env::kNoHandle;
        fail(ErrorCode::ReadOnly, text::pathText(path) + " has " + std::to_string(info.links) +
                                      " names (hard links), so a change could not be rolled back "
                                      "from each of them; it is "
                                      "not written");
    }
    fileSize_ = info.size;
    // Only whole pages count: 10000 bytes are 2 pages of 4096, and the 1808 bytes left over are
    // ignored. The limit is applied before narrowing to 32 bits, which could otherwise wrap for a
    // huge file.
    std::uint64_t pages = fileSize_ / format::kPageSize;
    pageCount_ = pages > format::kMaxPages ? format::kMaxPages : std::uint32_t(pages);
    // A path that is plain and was opened without links can be used as it stands, with no further
    // work.
    if (noLinks && isPlainAbsolute(path)) {
        journalPath_ = jet::journalPathOfResolved(env, path);
    } else {
        std::error_code ec;
        // Removing ".." by text alone is right only where no part of the path is a symbolic link,
        // hence the noLinks condition. If links may be involved, or no absolute path can be made,
        // the journal path is worked out from the open handle instead.
        const std::filesystem::path absolute = noLinks ? std::filesystem::absolute(path, ec) : path;
        journalPath_ = noLinks && !ec ? jet::journalPathOfResolved(env, absolute.lexically_normal())
                                      : jet::journalPathOfOpen(env, path, file_);
    }
}

// The kept journal is closed first, while the database handle it is given through this object is
// still open.
PageFile::~PageFile() {
    if (keptJournal_) closeKeptJournal(*this);
    if (file_ != Env::kNoHandle) env_.close(file_);
}

// Created on first use; the destructor takes an empty pointer to mean that there is no journal to
// close.
KeptJournal& PageFile::keptJournal() {
    if (!keptJournal_) keptJournal_ = std::make_unique<KeptJournal>();
    return *keptJournal_;
}

// Starts over from the file as it is now, without comparing anything. Uncommitted changes are lost
// along with the cache, and with the stamp invalid the next revalidate cannot return true.
void PageFile::refresh() {
    Env::Info info;
    if (int err = env_.info(file_, info))
        fail(ErrorCode::IOError, systemError(env_, "cannot examine", path_, err), err);
    fileSize_ = info.size;
    std::uint64_t pages = fileSize_ / format::kPageSize;
    pageCount_ = pages > format::kMaxPages ? format::kMaxPages : std::uint32_t(pages);
    clearCache();
    dropChanges();
    derivedOfChange_.clear();
    stampValid_ = false;
}

// Returns true when the cache may be kept, false when it was emptied and the page count taken
// anew. `known` saves a second query if the caller already has the file's details, and `page0`
// receives the page 0 read here. Uncommitted changes are dropped in both cases.
bool PageFile::revalidate(const Env::Info* known, std::uint8_t* page0, bool* page0Whole) {
    Env::Info info;
    if (known) {
        info = *known;
    } else if (int err = env_.info(file_, info)) {
        fail(ErrorCode::IOError, systemError(env_, "cannot examine", path_, err), err);
    }
    if (!stampPage0_)
        stampPage0_ = std::make_unique_for_overwrite<std::uint8_t[]>(format::kPageSize);
    std::uint8_t own[format::kPageSize];
    std::uint8_t* now = page0 ? page0 : own;
    // A file shorter than one page gives a short read, which is no error here but never matches
    // the stamp.
    const bool whole = readRaw(0, now, format::kPageSize) == format::kPageSize;
    if (page0Whole) *page0Whole = whole;
    dropChanges();
    derivedOfChange_.clear();
    // Size, times and identity must all agree, and so must the bytes of page 0, which can show a
    // change that the file's details do not.
    if (stampValid_ && whole && info.size == stamp_.size && info.modified == stamp_.modified &&
        info.changed == stamp_.changed && info.device == stamp_.device &&
        info.node == stamp_.node && std::memcmp(now, stampPage0_.get(), format::kPageSize) == 0)
        return true;
    fileSize_ = info.size;
    std::uint64_t pages = fileSize_ / format::kPageSize;
    pageCount_ = pages > format::kMaxPages ? format::kMaxPages : std::uint32_t(pages);
    clearCache();
    // Page 0 read only in part cannot vouch for anything later, so the stamp is then left invalid.
    stampValid_ = whole;
    stamp_ = info;
    std::memcpy(stampPage0_.get(), now, format::kPageSize);
    // Page 0 has just been read and is stored unencoded, so caching it spares page() a second
    // read. This has to follow clearCache, which would throw it away again.
    if (whole && pageCount_ > 0) {
        auto copy = std::make_shared_for_overwrite<std::uint8_t[]>(format::kPageSize);
        std::memcpy(copy.get(), now, format::kPageSize);
        cachePage(0, std::move(copy));
    }
    return false;
}

// Takes a new stamp after this object's own writes, so that the next revalidate does not mistake
// them for someone else's and empty the cache. `page0` must be page 0 as it now stands in the
// file.
void PageFile::markCurrent(const std::uint8_t* page0) {
    Env::Info info;
    // Cleared first, so that the early return leaves no stamp behind. A size other than the one
    // tracked here means the file is not as this object knows it, and the next revalidate then
    // starts afresh.
    stampValid_ = false;
    if (env_.info(file_, info) != 0 || info.size != fileSize_) return;
    if (!stampPage0_)
        stampPage0_ = std::make_unique_for_overwrite<std::uint8_t[]>(format::kPageSize);
    std::memcpy(stampPage0_.get(), page0, format::kPageSize);
    stamp_ = info;
    stampValid_ = true;
    // Page 0 is never encoded: as stored is as read. The next change journals it from here.
    auto copy = std::make_shared_for_overwrite<std::uint8_t[]>(format::kPageSize);
    std::memcpy(copy.get(), page0, format::kPageSize);
    cachePage(0, std::move(copy));
}

// An open handle goes on working after its file is deleted or another is renamed over it, and
// writes would then land in a file the path no longer leads to. Device and node together identify
// the file, so both are compared between handle and path.
Env::Info PageFile::requireStillNamed() const {
    Env::Info opened, named;
    if (int err = env_.info(file_, opened))
        fail(ErrorCode::IOError, systemError(env_, "cannot examine", path_, err), err);
    const int err = env_.pathInfo(path_, named);
    if (err == ENOENT || err == ENOTDIR)
        fail(ErrorCode::Replaced, name() + " was deleted since it was opened; nothing is written");
    if (err) fail(ErrorCode::IOError, systemError(env_, "cannot examine", path_, err), err);
    if (named.device != opened.device || named.node != opened.node)
        fail(ErrorCode::Replaced,
             name() + " now names another file than the one opened; nothing is written");
    return opened;
}

// Bypasses cache and decoding and returns the bytes as stored. Reaching the end of the file is not
// an error: the count returned is just smaller, and callers must check it.
std::size_t PageFile::readRaw(std::uint64_t offset, std::uint8_t* buffer,
                              std::size_t length) const {
    std::size_t done = 0;
    if (int err = env_.readAt(file_, offset, buffer, length, done))
        fail(ErrorCode::IOError, systemError(env_, "cannot read", path_, err), err);
    return done;
}

namespace {

// RC4 combines the data with a key stream by XOR, so this one function both encodes and decodes.
// The key is the page key XOR the page number, low byte first: 0x11223344 with page 1 gives 45 33
// 22 11. Every page starts its own key stream and can be read without the others.
void applyPageKey(std::uint32_t pageKey, std::uint32_t number, std::uint8_t* data) {
    std::uint32_t k = pageKey ^ number;
    std::uint8_t key[4] = {std::uint8_t(k), std::uint8_t(k >> 8), std::uint8_t(k >> 16),
                           std::uint8_t(k >> 24)};
    rc4Apply(key, 4, data, format::kPageSize);
}

}  // namespace

// Takes the page in plain form and encodes it on the way out if needed. The cache gets its own
// plain copy, because the caller's buffer may change later.
void PageFile::writePage(std::uint32_t number, const std::uint8_t* data) {
    std::shared_ptr<std::uint8_t[]> plain(new std::uint8_t[format::kPageSize]);
    std::memcpy(plain.get(), data, format::kPageSize);
    if (pageKey_ != 0 && number != 0) {
        std::unique_ptr<std::uint8_t[]> encoded(new std::uint8_t[format::kPageSize]);
        // Encoding works in place, so it runs on a separate copy; otherwise the caller's data or
        // the cached page would end up encoded.
        std::memcpy(encoded.get(), data, format::kPageSize);
        applyPageKey(pageKey_, number, encoded.get());
        writeRawPage(number, encoded.get());
    } else {
        writeRawPage(number, data);
    }
    // Has to come after the write, which removes the page from the cache. If the write throws, no
    // buffer is cached for the page and the next read goes to the file.
    cachePage(number, plain);
    // A value computed from the changed page now moves over to the cached buffer with the same
    // content. keepDerived accepts it only if the page is no longer in changed_; otherwise the
    // value is simply let go.
    if (!derivedOfChange_.empty()) {
        auto it = derivedOfChange_.find(number);
        if (it != derivedOfChange_.end()) {
            auto [kind, value] = std::move(it->second);
            derivedOfChange_.erase(it);
            keepDerived(number, kind, std::move(plain), std::move(value));
        }
    }
}

// Writes the bytes exactly as given, so an encoded page must come in already encoded. The page
// number may be at most pageCount_, which adds one page at the end.
void PageFile::writeRawPage(std::uint32_t number, const std::uint8_t* out) {
    if (mode_ != Mode::ReadWrite) fail(ErrorCode::ReadOnly, name() + " is open for reading only");
    if (number > pageCount_)
        fail(ErrorCode::InvalidArgument,
             name() + ": page " + std::to_string(number) + " would leave a gap");
    // Done before the write, since a failed write may leave the page partly changed and the old
    // buffer would no longer match the file.
    uncache(number);
    if (int err = env_.writeAt(file_, std::uint64_t(number) * format::kPageSize, out,
                               format::kPageSize)) {
        if (err == EROFS || err == EBADF)
            fail(ErrorCode::ReadOnly, systemError(env_, "cannot write", path_, err), err);
        fail(ErrorCode::IOError, systemError(env_, "cannot write", path_, err), err);
    }
    // The new page also covers any partial page that stood at the end, so the size becomes a whole
    // number of pages.
    if (number == pageCount_) {
        ++pageCount_;
        fileSize_ = std::uint64_t(pageCount_) * format::kPageSize;
    }
}

void PageFile::truncatePages(std::uint32_t pages) {
    if (int err = env_.truncate(file_, std::uint64_t(pages) * format::kPageSize))
        fail(ErrorCode::IOError, systemError(env_, "cannot truncate", path_, err), err);
    // Cached pages past the new end must not be served any more; the refresh also discards
    // uncommitted changes.
    refresh();
}

void PageFile::sync() {
    if (int err = env_.sync(file_, Env::Sync::Data))
        fail(ErrorCode::IOError, systemError(env_, "cannot sync", path_, err), err);
}

// Returns a writable copy of the page, made on the first call and shared by later ones. The cached
// buffer stays untouched, so references taken before the first change keep the old content, while
// those taken from page() afterwards see each edit. The pointer is good only as long as changed_
// holds the page.
std::uint8_t* PageFile::changePage(std::uint32_t number) {
    // The caller may change the bytes: nothing made of them before stands.
    if (!derivedOfChange_.empty()) derivedOfChange_.erase(number);
    auto it = changed_.find(number);
    if (it != changed_.end()) return it->second.get();
    PageRef current = page(number);
    std::shared_ptr<std::uint8_t[]> copy(new std::uint8_t[format::kPageSize]);
    std::memcpy(copy.get(), current.get(), format::kPageSize);
    changed_.emplace(number, copy);
    return copy.get();
}

// The page exists only in memory, filled with zeros, until it is written. Its number must follow
// on from the pages in the file, as spillAppended looks for it exactly there.
std::uint32_t PageFile::appendPage() {
    if (pageCount() >= format::kMaxPages)
        fail(ErrorCode::FileFull, name() + " has reached the 2 GB limit of Jet files");
    std::uint32_t number = pageCount();
    std::shared_ptr<std::uint8_t[]> page(new std::uint8_t[format::kPageSize]());
    changed_.emplace(number, page);
    ++appended_;
    return number;
}

// Writes the appended pages out early and frees their buffers in changed_; edits to pages already
// in the file stay in memory. The first spill notes in spillBase_ how many pages the file had
// before it.
void PageFile::spillAppended() {
    if (appended_ == 0) return;
    if (spillBase_ == 0) spillBase_ = pageCount_;
    // In order, each page the one just past the end: the file grows without a gap.
    while (appended_ > 0) {
        const std::uint32_t number = pageCount_;
        auto it = changed_.find(number);
        if (it == changed_.end())
            fail(ErrorCode::InvalidArgument,
                 name() + ": appended page " + std::to_string(number) + " is not held");
        // writePage raises pageCount_ by one, which makes the next round look for the following
        // page. The entry is erased only afterwards, so a page whose write fails is still held.
        writePage(number, it->second.get());
        changed_.erase(it);
        --appended_;
    }
}

void PageFile::dropChanges() {
    // What was made of the changed pages stays until they are written (the commit drops the
    // change first, then writes its pages) or the cache goes (refresh, revalidate).
    changed_.clear();
    // Must go to 0 together with changed_, or spillAppended would look for pages that are gone.
    appended_ = 0;
}

// Returns the page in plain form, uncommitted edits included. While recording_ is set, each page
// handed out is also noted there with its buffer, whichever of the three sources it came from.
PageRef PageFile::page(std::uint32_t number) {
    if (!changed_.empty()) {
        auto c = changed_.find(number);
        if (c != changed_.end()) {
            if (recording_) [[unlikely]]
                recording_->emplace_back(number, c->second);
            return c->second;
        }
    }
    if (const PageRef* hit = cached(number)) {
        if (recording_) [[unlikely]]
            recording_->emplace_back(number, *hit);
        return *hit;
    }
    // Checked only after changed_ has been searched, because appended pages that are not yet
    // written lie past pageCount_.
    if (number >= pageCount_)
        fail(ErrorCode::Corrupt, name() + ": page " + std::to_string(number) +
                                     " lies past the end of the file (" +
                                     std::to_string(pageCount_) + " pages)");
    // Pages read one at a time take their places in a shared block of a few pages, as the
    // pages of a run share theirs: one allocation for several. A place is taken only once its
    // page has been read whole.
    if (!slab_ || slabUsed_ == kSlabPages) {
        slab_ = std::make_shared_for_overwrite<std::uint8_t[]>(kSlabPages * format::kPageSize);
        slabUsed_ = 0;
    }
    std::uint8_t* data = slab_.get() + slabUsed_ * format::kPageSize;
    std::size_t n = readRaw(std::uint64_t(number) * format::kPageSize, data, format::kPageSize);
    if (n != format::kPageSize)
        fail(ErrorCode::Corrupt, name() + ": page " + std::to_string(number) + " is cut short");
    ++slabUsed_;
    if (pageKey_ != 0 && number != 0) applyPageKey(pageKey_, number, data);
    // Points at one page but shares ownership of the whole block, so the block stays in memory as
    // long as any of its pages is referenced.
    PageRef buffer(slab_, data);
    cachePage(number, buffer);
    if (recording_) [[unlikely]]
        recording_->emplace_back(number, buffer);
    return buffer;
}

void PageFile::cachePage(std::uint32_t number, PageRef page) {
    // A bounded cache: a table scan touches each page once, so dropping everything when the
    // cache is full costs little and keeps memory flat on large files.
    if (cachedCount_ >= kCachePages) clearCache();
    // Low page numbers are found by indexing a vector, the others through a map. The vector is
    // sized at once for the pages of the file, up to the limit, instead of growing page by page.
    if (number < kDirectPages) {
        if (number >= direct_.size())
            direct_.resize(std::max<std::size_t>(number + 1, std::min(pageCount_, kDirectPages)));
        // Replacing a buffer must not raise the count, which stands for pages held and not for
        // insertions.
        if (!direct_[number]) ++cachedCount_;
        direct_[number] = std::move(page);
        return;
    }
    if (cache_.insert_or_assign(number, std::move(page)).second) ++cachedCount_;
}

// The pointer returned leads into the cache's own storage, so it must not be used after a call
// that adds or removes cached pages.
const PageRef* PageFile::cached(std::uint32_t number) const {
    if (number < kDirectPages) {
        if (number < direct_.size() && direct_[number]) return &direct_[number];
        return nullptr;
    }
    auto it = cache_.find(number);
    return it == cache_.end() ? nullptr : &it->second;
}

// Derived values of the page are not removed here; derived() rejects them because the buffer they
// came from is no longer the cached one.
void PageFile::uncache(std::uint32_t number) {
    if (number < kDirectPages) {
        if (number < direct_.size() && direct_[number]) {
            direct_[number].reset();
            --cachedCount_;
        }
    } else if (cache_.erase(number)) {
        --cachedCount_;
    }
}

void PageFile::clearCache() {
    for (PageRef& p : direct_) p.reset();
    cache_.clear();
    cachedCount_ = 0;
    derived_.clear();
    kept_.clear();
}

// These values are tied to no single page: they last until the cache is cleared or keep() makes
// room. Null means that nothing is held under the key.
std::shared_ptr<const void> PageFile::kept(std::uint64_t key) const {
    auto it = kept_.find(key);
    return it == kept_.end() ? nullptr : it->second;
}

void PageFile::keep(std::uint64_t key, std::shared_ptr<const void> value) {
    // At the limit everything is dropped, unless the key is already present and the call only
    // replaces its value.
    if (kept_.size() >= kKeptValues && !kept_.count(key)) kept_.clear();
    kept_.insert_or_assign(key, std::move(value));
}

// Holds a value computed from a page with uncommitted edits until writePage can attach it to the
// written buffer. There is one value per page, so a second kind replaces the first, and a page
// without changes is ignored. changePage drops the value again, as the bytes may change after it.
void PageFile::keepDerivedOfChange(std::uint32_t number, int kind,
                                   std::shared_ptr<const void> value) {
    if (changed_.count(number)) derivedOfChange_.insert_or_assign(number, std::pair(kind, value));
}

// The key holds the kind in the upper 32 bits and the page number in the lower: kind 2 of page 5
// is 0x200000005. A value is returned only if the page has no uncommitted edits and the cache
// still holds the very buffer it was made from.
std::shared_ptr<const void> PageFile::derived(std::uint32_t number, int kind) const {
    auto it = derived_.find(std::uint64_t(std::uint32_t(kind)) << 32 | number);
    if (it == derived_.end()) return nullptr;
    if (!changed_.empty() && changed_.count(number)) return nullptr;
    const PageRef* now = cached(number);
    // Comparing addresses is enough: the entry shares ownership of its buffer, so no new buffer
    // can take the same address in the meantime.
    if (!now || now->get() != it->second.from.get()) return nullptr;
    return it->second.value;
}

// Applies the same conditions as derived(), so a value made from an outdated buffer or from an
// uncommitted page is silently not stored.
void PageFile::keepDerived(std::uint32_t number, int kind, PageRef from,
                           std::shared_ptr<const void> value) {
    if (!changed_.empty() && changed_.count(number)) return;
    const PageRef* now = cached(number);
    if (!now || now->get() != from.get()) return;
    if (derived_.size() >= kDerivedPages) {
        // What was made of buffers the cache no longer holds goes first.
        std::erase_if(derived_, [&](const auto& entry) {
            // The cast keeps the low 32 bits of the key, which are the page number.
            const std::uint32_t page = std::uint32_t(entry.first);
            const PageRef* held = cached(page);
            return !held || held->get() != entry.second.from.get();
        });
        // If every entry is still current, the sweep frees nothing, and dropping them all is what
        // keeps the size bounded.
        if (derived_.size() >= kDerivedPages) derived_.clear();
    }
    derived_.insert_or_assign(std::uint64_t(std::uint32_t(kind)) << 32 | number,
                              Derived{std::move(from), std::move(value)});
}

// Reads neighbouring pages with one call before they are asked for. Runs are found only where the
// list itself ascends by one: 5, 6, 7, 9 gives one read of three pages and leaves 9 to page().
// Pages that are changed, cached or past the end break a run.
void PageFile::prefetch(const std::vector<std::uint32_t>& numbers) {
    auto wanted = [&](std::uint32_t n) {
        return n < pageCount_ && (changed_.empty() || !changed_.count(n)) && !cached(n);
    };
    std::size_t i = 0;
    while (i < numbers.size()) {
        const std::uint32_t first = numbers[i];
        if (!wanted(first)) {
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < numbers.size() && run < kMaxRunPages && numbers[i + run] == first + run &&
               wanted(numbers[i + run]))
            ++run;
        i += run;
        if (run == 1) continue;  // a lone page gains nothing: page() reads it when asked
        // One buffer for the run; each cached page shares its ownership.
        auto buffer = std::make_shared_for_overwrite<std::uint8_t[]>(run * format::kPageSize);
        // The division drops a page read only in part. It is not cached, so page() will report it
        // if it is really asked for.
        const std::size_t got = readRaw(std::uint64_t(first) * format::kPageSize, buffer.get(),
                                        run * format::kPageSize) /
                                format::kPageSize;
        for (std::size_t k = 0; k < got; ++k) {
            const std::uint32_t number = first + std::uint32_t(k);
            std::uint8_t* data = buffer.get() + k * format::kPageSize;
            // Decoded before caching, since page() returns cached buffers as they are.
            if (pageKey_ != 0 && number != 0) applyPageKey(pageKey_, number, data);
            cachePage(number, PageRef(buffer, data));
        }
    }
}

}  // namespace jet
