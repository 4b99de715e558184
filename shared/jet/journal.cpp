/*
 * Keeps a rollback journal beside a database, so that a change cut short by a crash can be undone
 * at a later open. writeJournal saves the old page images with a hash and syncs them before the
 * database is touched; removeJournal ends a finished change. rollBackJournal checks that a journal
 * found is complete and fits this file, then restores the pages, cuts the file to its old length
 * and deletes the journal. The path functions must give the same name for writing and for
 * recovery. File access goes through the current Env, and warnings through one shared sink.
 */
#include "jet/journal.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

#include "jet/bytes.h"
#include "jet/env.h"
#include "jet/error.h"
#include "jet/filelock.h"
#include "jet/pagefile.h"

namespace jet {

namespace {

constexpr char kMagic[8] = {'D', 'E', 'R', 'G', 'I', 'J', 'N', 'L'};
// magic, version, page size, pages before, entries, pages after, page 0 after present
constexpr std::size_t kHeaderSize = 32;
// A journal with another number is set aside and not applied, so a change of the layout needs a
// new number here.
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kSector = 512;

// The same hash closes each journal and goes into shortened file names. Another start value or
// multiplier would make journals already on disk fail their check or no longer be found under
// their short names.
std::uint64_t fnv1a(const std::uint8_t* data, std::size_t n,
                    std::uint64_t h = 1469598103934665603ull) {
    for (std::size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string failure(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + pathText(path) + ": " + Env::current().describe(err);
}

// A bare file name has an empty parent, which stands for the current folder.
std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s = [](const std::string& text) {
        std::cerr << "warning: " << text << "\n";
    };
    return s;
}

std::string hex64(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[std::size_t(i)] = digits[v & 15];
    return s;
}

// Every 512-byte sector of the file's page 0 is as the journal's database had it before
// or after the change (a torn write of page 0 leaves a mix of the two).
bool samePage0(const PageImage& now, const JournalIdentity& id) {
    // Each sector is judged alone: sectors 0 to 2 new and the rest old pass, but one sector that
    // matches neither image fails the page. Without an after image, only the old bytes count.
    for (std::size_t at = 0; at < format::kPageSize; at += kSector) {
        bool before = std::memcmp(now.data() + at, id.page0Before.data() + at, kSector) == 0;
        bool after =
            id.page0After && std::memcmp(now.data() + at, id.page0After->data() + at, kSector) == 0;
        if (!before && !after) return false;
    }
    return true;
}

// Renames a journal that belongs to no file here out of the way (never over another file),
// keeping it for a look.
std::filesystem::path setAside(const std::filesystem::path& journal) {
    Env& env = Env::current();
    const std::string stamp = std::to_string(std::time(nullptr));
    const std::string hash =
        hex64(fnv1a(reinterpret_cast<const std::uint8_t*>(journal.native().data()),
                    journal.native().size() * sizeof(journal.native()[0])));
    int err = 0;
    for (int n = 0; n < 100; ++n) {
        const std::string suffix = "-set-aside-" + stamp + (n ? "-" + std::to_string(n) : "");
        std::filesystem::path aside = journal;
        aside += suffix;
        // A taken name comes back as EEXIST, where a plain rename could replace the file there,
        // and linking before removing keeps the journal under at least one name. The loop then
        // tries the suffixes -1 to -99. A name too long for the file system falls back to the hash
        // form in the same folder.
        err = env.linkNew(journal, aside);
        if (err == ENAMETOOLONG) {
            aside = folderOf(journal) / (".journal-" + hash + suffix);
            err = env.linkNew(journal, aside);
        }
        if (err == 0) {
            env.remove(journal);
            return aside;
        }
        if (err != EEXIST) break;
    }
    fail(ErrorCode::IOError, failure("cannot set aside the journal", journal, err), err);
}

}  // namespace

// An empty function silences the warnings, as warn tests the sink before calling it.
void setWarningSink(std::function<void(const std::string&)> s) {
    sink() = std::move(s);
}

void warn(const std::string& text) {
    if (sink()) sink()(text);
}

// Syncing a file does not by itself make its name in the folder durable, so creating or removing a
// journal is followed by this.
void syncFolderOf(const std::filesystem::path& file) {
    if (int err = Env::current().syncFolder(folderOf(file)))
        fail(ErrorCode::IOError,
             failure("cannot make the entries durable of the folder", folderOf(file), err));
}

// Belongs before the first write of a change, as its message says that nothing is written. Missing
// rights or a read-only file system give ReadOnly, other failures IOError.
void requireFolderSync(const std::filesystem::path& file) {
    if (int err = Env::current().syncFolder(folderOf(file)))
        fail(err == EACCES || err == EROFS || err == EPERM ? ErrorCode::ReadOnly
                                                           : ErrorCode::IOError,
             "the folder " + pathText(folderOf(file)) +
                 " cannot be opened to make a change there durable (" +
                 Env::current().describe(err) + "), so nothing is written",
             err);
}

// Links are resolved so that different paths to one database lead to the same journal. If that
// fails, the path is used as given.
std::filesystem::path journalPath(const std::filesystem::path& database) {
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(database, ec);
    if (ec || resolved.empty()) resolved = database;
    return journalPathOfResolved(resolved);
}

std::filesystem::path journalPathOfOpen(const std::filesystem::path& database, Env::Handle file) {
    std::filesystem::path resolved;
    if (Env::current().resolvedPath(file, resolved) == 0) return journalPathOfResolved(resolved);
    return journalPath(database);
}

std::filesystem::path journalPathOfResolved(const std::filesystem::path& resolved) {
    // The path's text and the suffix, parsed once (as appending to a copy of the path gives).
    std::filesystem::path::string_type text = resolved.native();
    for (char c : std::string_view("-journal"))
        text.push_back(std::filesystem::path::value_type(c));
    std::filesystem::path plain(std::move(text));
    const long limit = Env::current().nameLimitBeside(resolved);
    if (long(pathText(plain.filename()).size()) <= limit) return plain;
    // Too long: a prefix of the name, and a hash of the whole path to keep it apart.
    const auto& whole = resolved.native();
    const std::string hash = hex64(fnv1a(reinterpret_cast<const std::uint8_t*>(whole.data()),
                                         whole.size() * sizeof(whole[0])));
    // The file name is at most 64 + 1 + 16 + 8 = 89 characters. It is built from the resolved path
    // alone, with no time or counter, so a later open arrives at the same name.
    std::filesystem::path shorter = resolved.parent_path();
    shorter /= resolved.filename().native().substr(0, 64);
    shorter += "-" + hash + "-journal";
    return shorter;
}

bool journalExists(const std::filesystem::path& journal) {
    Env::Info info;
    return Env::current().pathInfo(journal, info) == 0;
}

// Removes whatever lies at the journal's path without reading it, so it may run only when no
// rollback from it is wanted. A missing journal is no error and gives no warning.
void removeStaleJournal(const std::filesystem::path& database) {
    const std::filesystem::path journal = journalPath(database);
    int err = Env::current().remove(journal);
    if (err == 0)
        warn("removed the journal " + pathText(journal) +
             " that a database of the same name left behind");
    else if (err != ENOENT)
        fail(ErrorCode::IOError, failure("cannot remove the stale journal", journal, err), err);
}

// Must return before the first database page is changed, since a rollback needs the old contents
// kept here. The layout is the header, page 0 before, page 0 after if given, the numbered pages in
// ascending order, then an 8-byte hash. With 4096-byte pages, both images of page 0 and three
// entries, that makes 32 + 8192 + 3 * 4100 + 8 = 20532 bytes.
void writeJournal(const std::filesystem::path& path, const JournalIdentity& id,
                  const std::map<std::uint32_t, PageImage>& originals) {
    std::vector<std::uint8_t> bytes(kHeaderSize);
    std::memcpy(bytes.data(), kMagic, 8);
    writeU32(bytes.data() + 8, kVersion);
    writeU32(bytes.data() + 12, std::uint32_t(format::kPageSize));
    writeU32(bytes.data() + 16, id.pagesBefore);
    writeU32(bytes.data() + 20, std::uint32_t(originals.size()));
    writeU32(bytes.data() + 24, id.pagesAfter);
    writeU32(bytes.data() + 28, id.page0After ? 1 : 0);
    bytes.reserve(kHeaderSize + (originals.size() + 2) * (4 + format::kPageSize) + 8);
    bytes.insert(bytes.end(), id.page0Before.begin(), id.page0Before.end());
    if (id.page0After) bytes.insert(bytes.end(), id.page0After->begin(), id.page0After->end());
    for (const auto& [number, image] : originals) {
        std::uint8_t n[4];
        writeU32(n, number);
        bytes.insert(bytes.end(), n, n + 4);
        bytes.insert(bytes.end(), image.begin(), image.end());
    }
    std::uint8_t sum[8];
    // The hash covers all bytes before it, so a journal written only in part is recognised and not
    // applied.
    writeU64(sum, fnv1a(bytes.data(), bytes.size()));
    bytes.insert(bytes.end(), sum, sum + 8);

    Env& env = Env::current();
    Env::Handle file = Env::kNoHandle;
    if (int err = env.open(path, Env::Open::CreateOrTruncate, file))
        fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
             failure("cannot create the journal", path, err), err);
    auto put = [&](std::size_t from, std::size_t length) {
        if (int err = env.writeAt(file, from, bytes.data() + from, length)) {
            env.close(file);
            fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
                 failure("cannot write the journal", path, err), err);
        }
    };
    syncPoint("journal-open");
    // Written in two halves so that crash tests can stop between them.
    std::size_t half = bytes.size() / 2;
    put(0, half);
    syncPoint("journal-half");
    put(half, bytes.size() - half);
    syncPoint("journal-written");
    // First the contents, then the folder entry: the journal is sure to outlast a crash only when
    // both are on disk.
    if (int err = env.sync(file, Env::Sync::All)) {
        env.close(file);
        fail(ErrorCode::IOError, failure("cannot sync the journal", path, err), err);
    }
    env.close(file);
    syncFolderOf(path);
    syncPoint("journal-synced");
}

// This makes a change final, since without a journal there is nothing to roll back; the database
// must be synced before the call. The folder sync keeps the removed journal from reappearing after
// a crash and undoing the finished change.
void removeJournal(const std::filesystem::path& path) {
    int err = Env::current().remove(path);
    if (err != 0 && err != ENOENT)
        fail(ErrorCode::IOError, failure("cannot remove the journal", path, err), err);
    syncPoint("journal-removed");
    syncFolderOf(path);
}

Recovery rollBackJournal(PageFile& file) {
    const std::filesystem::path& path = file.journalPath();
    Env& env = Env::current();
    Env::Handle journal = Env::kNoHandle;
    if (env.open(path, Env::Open::Read, journal) != 0) return Recovery::None;
    std::vector<std::uint8_t> bytes;
    {
        Env::Info info;
        // A journal holds at most every page of a 2 GB file: anything larger is no journal.
        if (env.info(journal, info) == 0 && info.kind == Env::Kind::Regular &&
            info.size <= (std::uint64_t(format::kMaxPages) + 2) * (4 + format::kPageSize) +
                             kHeaderSize + 8) {
            bytes.resize(std::size_t(info.size));
            std::size_t done = 0;
            if (env.readAt(journal, 0, bytes.data(), bytes.size(), done) != 0) done = 0;
            bytes.resize(done);
        }
    }
    env.close(journal);
    const bool ours = bytes.size() >= 12 && std::memcmp(bytes.data(), kMagic, 8) == 0;
    // The least size covers the header, one page and the hash, so the fixed fields are read within
    // bounds. The entry count is then accepted only if it accounts for the exact length of the
    // file.
    bool whole = ours && bytes.size() >= kHeaderSize + format::kPageSize + 8 &&
                 readU32(bytes.data() + 8) == kVersion &&
                 readU32(bytes.data() + 12) == format::kPageSize;
    std::uint32_t entries = whole ? readU32(bytes.data() + 20) : 0;
    const bool hasAfter = whole && readU32(bytes.data() + 28) == 1;
    const std::size_t identityPages = hasAfter ? 2 : 1;
    if (whole)
        whole = bytes.size() == kHeaderSize + identityPages * format::kPageSize +
                                    std::size_t(entries) * (4 + format::kPageSize) + 8;
    if (whole)
        whole = readU64(bytes.data() + bytes.size() - 8) == fnv1a(bytes.data(), bytes.size() - 8);
    if (ours && !whole && bytes.size() >= 12 && readU32(bytes.data() + 8) != kVersion) {
        // Whole or not, a journal of another layout cannot be told to belong here.
        std::filesystem::path aside = setAside(path);
        warn(file.name() + ": a journal of an unknown version was set aside as " + pathText(aside) +
             ", not applied");
        return Recovery::SetAside;
    }
    // writeJournal returns only after the whole journal is synced, so one left half written dates
    // from before the first database write and has nothing to undo.
    if (!whole) {
        int err = env.remove(path);
        if (err != 0 && err != ENOENT)
            fail(ErrorCode::IOError, failure("cannot remove the journal", path, err), err);
        syncFolderOf(path);
        return Recovery::Discarded;
    }
    JournalIdentity id;
    id.pagesBefore = readU32(bytes.data() + 16);
    id.pagesAfter = readU32(bytes.data() + 24);
    const std::uint8_t* p = bytes.data() + kHeaderSize;
    std::memcpy(id.page0Before.data(), p, format::kPageSize);
    p += format::kPageSize;
    if (hasAfter) {
        id.page0After.emplace();
        std::memcpy(id.page0After->data(), p, format::kPageSize);
        p += format::kPageSize;
    }
    // Does it belong to this file? Its page 0 and its length must be what the journal's
    // database had at some instant of the change.
    file.refresh();
    PageImage now{};
    bool belongs = file.readRaw(0, now.data(), now.size()) == now.size() && samePage0(now, id);
    const std::uint64_t size = file.fileSize();
    // A crash can leave the file at any length between the two: a change from 10 to 14 pages of
    // 4096 bytes allows 40960 to 57344 bytes. A shrinking change has the same kind of range, hence
    // min and max.
    const std::uint64_t low =
        std::uint64_t(std::min(id.pagesBefore, id.pagesAfter)) * format::kPageSize;
    const std::uint64_t high =
        std::uint64_t(std::max(id.pagesBefore, id.pagesAfter)) * format::kPageSize;
    belongs = belongs && size >= low && size <= high;
    if (!belongs) {
        std::filesystem::path aside = setAside(path);
        syncFolderOf(path);
        warn(file.name() +
             ": the journal beside it was written for another database of that name; it was set "
             "aside as " +
             pathText(aside) + " and not applied");
        return Recovery::SetAside;
    }
    // Tested only now, so damaged or foreign journals are dealt with in any mode. The throw leaves
    // the journal in place for a later open that can write.
    if (file.mode() != PageFile::Mode::ReadWrite)
        fail(ErrorCode::ReadOnly,
             file.name() + " has an unfinished change to roll back, but cannot be written");
    for (std::uint32_t i = 0; i < entries; ++i, p += 4 + format::kPageSize) {
        // Pages from pagesBefore on were added by the change and go with the truncation below.
        // Letting the number equal the stored count allows a page to be put back right at the end
        // of a file that the change had shortened.
        std::uint32_t number = readU32(p);
        if (number < id.pagesBefore && number <= file.storedPageCount())
            file.writeRawPage(number, p + 4);
    }
    file.truncatePages(id.pagesBefore);
    // The restored pages must be on disk before the journal goes. After a crash earlier than that,
    // the rollback simply runs again and writes the same images.
    file.sync();
    int err = env.remove(path);
    if (err != 0 && err != ENOENT)
        fail(ErrorCode::IOError, failure("cannot remove the journal", path, err), err);
    syncFolderOf(path);
    file.refresh();
    return Recovery::RolledBack;
}

}  // namespace jet
