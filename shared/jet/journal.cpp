#include "jet/journal.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <random>
#include <vector>

#include "jet/bytes.h"
#include "jet/env.h"
#include "jet/error.h"
#include "jet/filelock.h"
#include "jet/format.h"
#include "jet/pagefile.h"
#include "text/path.h"

namespace jet {

namespace {

// One field of a fixed layout: where it starts and how many bytes it takes.
struct Field {
    std::size_t offset;
    std::size_t size;
    constexpr std::size_t end() const { return offset + size; }
};

// The journal's header, field by field (docs/journal-format.md), little-endian: the one layout
// that writeJournal encodes and readJournal decodes.
namespace headerField {
constexpr Field kMagic{0, 8};         // "DERGIJNL"
constexpr Field kVersion{8, 4};       // kVersion
constexpr Field kPageSize{12, 4};     // format::kPageSize
constexpr Field kPagesBefore{16, 4};  // the file's page count before the change
constexpr Field kEntries{20, 4};      // the page records that follow
constexpr Field kPagesAfter{24, 4};   // the file's page count after the change
constexpr Field kReserved{28, 4};     // 0
constexpr Field kId{32, 16};          // the change's identity, as the mark gives it
constexpr Field kDevice{48, 8};       // the file's device when the journal was written
constexpr Field kNode{56, 8};         // and its inode
constexpr Field kChecksum{64, 8};     // fnv1a of every byte before it
constexpr std::size_t kSize = kChecksum.end();
constexpr Field kInOrder[] = {kMagic,    kVersion, kPageSize, kPagesBefore, kEntries, kPagesAfter,
                              kReserved, kId,      kDevice,   kNode,        kChecksum};
constexpr bool contiguous() {
    std::size_t at = 0;
    for (const Field& f : kInOrder) {
        if (f.offset != at) return false;
        at = f.end();
    }
    return at == kSize;
}
static_assert(contiguous() && kSize == 72, "the journal header's fields tile its 72 bytes");
}  // namespace headerField

// The change mark in page 0, field by field, from kChangeMarkOffset.
namespace markField {
constexpr Field kTag{0, 8};         // "DERGIMRK"
constexpr Field kInProgress{8, 4};  // 1 while a change is in progress, else 0
constexpr Field kFlags{12, 4};      // bit 0: the file was created by this engine
constexpr Field kId{16, 16};        // the identity of the latest change
static_assert(kId.end() == 32 && kChangeMarkOffset + kId.end() <= 0xE00,
              "the change mark stays inside one 512-byte sector of page 0");
}  // namespace markField

constexpr char kJournalTag[8] = {'D', 'E', 'R', 'G', 'I', 'J', 'N', 'L'};
constexpr char kMarkTag[8] = {'D', 'E', 'R', 'G', 'I', 'M', 'R', 'K'};
constexpr std::uint32_t kVersion = 3;
constexpr std::uint32_t kOldVersion = 2;  // the layout before: proven by its end checksum alone
constexpr std::size_t kHeaderSize = headerField::kSize;
// A page record, field by field: the page's number, then the page as the file held it. The
// records follow the header; the end checksum (fnv1a of every byte before it) follows them.
namespace recordField {
constexpr Field kNumber{0, 4};
constexpr Field kPage{4, format::kPageSize};
}  // namespace recordField
constexpr std::size_t kEntrySize = recordField::kPage.end();
constexpr std::size_t kEndChecksumSize = 8;

// FNV-1a 64 from the start value the journal's format fixes (docs/journal-format.md): one digit
// short of the published offset basis, and kept so, since journals on disk carry it.
std::uint64_t fnv1a(const std::uint8_t* data, std::size_t n,
                    std::uint64_t h = 1469598103934665603ull) {
    for (std::size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::uint64_t fnv1a(std::string_view text) {
    return fnv1a(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string failure(Env& env, const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + text::pathText(path) + ": " + env.describe(err);
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

WarningSink& sink() {
    static WarningSink s = [](const Warning& w) { std::cerr << "warning: " << w.text << "\n"; };
    return s;
}

std::string hex64(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[std::size_t(i)] = digits[v & 15];
    return s;
}

// Renames what stands at a journal's name out of the way (never over another file; a link
// is renamed itself, not followed), keeping it for a look.
std::filesystem::path setAside(Env& env, const std::filesystem::path& journal) {
    const std::string stamp = std::to_string(std::time(nullptr));
    const std::string hash = hex64(fnv1a(text::pathText(journal.filename())));
    int err = 0;
    for (int n = 0; n < 100; ++n) {
        const std::string suffix = "-set-aside-" + stamp + (n ? "-" + std::to_string(n) : "");
        std::filesystem::path aside = journal;
        aside += suffix;
        err = env.linkNew(journal, aside);
        if (err == ENAMETOOLONG) {
            aside = folderOf(journal) / (".journal-" + hash + suffix);
            err = env.linkNew(journal, aside);
        }
        if (err == 0) {
            env.remove(journal);
            syncFolderOf(env, journal);
            return aside;
        }
        if (err != EEXIST) break;
    }
    fail(ErrorCode::IOError, failure(env, "cannot set aside the journal", journal, err), err);
}

// The journal's bytes as read, and what its header says.
struct Found {
    std::vector<std::uint8_t> bytes;
    bool link = false;     // the name is a symbolic link (not followed)
    bool regular = false;  // a regular file, read whole
    bool proven = false;   // the header proves a journal of this version
    bool oldVersion = false;
    bool whole = false;  // proven, and every byte as written
    JournalHeader header;
    std::uint32_t entries = 0;
};

// The header of a change's journal, as written.
std::array<std::uint8_t, kHeaderSize> encodeHeader(const JournalHeader& h, std::uint32_t entries) {
    std::array<std::uint8_t, kHeaderSize> b{};
    std::memcpy(b.data() + headerField::kMagic.offset, kJournalTag, headerField::kMagic.size);
    writeU32(b.data() + headerField::kVersion.offset, kVersion);
    writeU32(b.data() + headerField::kPageSize.offset, std::uint32_t(format::kPageSize));
    writeU32(b.data() + headerField::kPagesBefore.offset, h.pagesBefore);
    writeU32(b.data() + headerField::kEntries.offset, entries);
    writeU32(b.data() + headerField::kPagesAfter.offset, h.pagesAfter);
    writeU32(b.data() + headerField::kReserved.offset, 0);
    std::memcpy(b.data() + headerField::kId.offset, h.id.data(), headerField::kId.size);
    writeU64(b.data() + headerField::kDevice.offset, h.device);
    writeU64(b.data() + headerField::kNode.offset, h.node);
    writeU64(b.data() + headerField::kChecksum.offset,
             fnv1a(b.data(), headerField::kChecksum.offset));
    return b;
}

// The magic and the version field of whatever starts with them.
bool hasMagic(const std::uint8_t* b, std::size_t n) {
    return n >= headerField::kVersion.end() &&
           std::memcmp(b + headerField::kMagic.offset, kJournalTag, headerField::kMagic.size) == 0;
}
std::uint32_t versionOf(const std::uint8_t* b) {
    return readU32(b + headerField::kVersion.offset);
}

// True for a header that proves a journal of this version (its own checksum passes).
bool headerProves(const std::uint8_t* b, std::size_t n) {
    return n >= kHeaderSize && hasMagic(b, n) && versionOf(b) == kVersion &&
           readU32(b + headerField::kPageSize.offset) == format::kPageSize &&
           readU64(b + headerField::kChecksum.offset) == fnv1a(b, headerField::kChecksum.offset);
}

// What a proven header says: the change and the number of page records.
JournalHeader decodeHeader(const std::uint8_t* b, std::uint32_t& entries) {
    JournalHeader h;
    h.pagesBefore = readU32(b + headerField::kPagesBefore.offset);
    entries = readU32(b + headerField::kEntries.offset);
    h.pagesAfter = readU32(b + headerField::kPagesAfter.offset);
    std::memcpy(h.id.data(), b + headerField::kId.offset, headerField::kId.size);
    h.device = readU64(b + headerField::kDevice.offset);
    h.node = readU64(b + headerField::kNode.offset);
    return h;
}

// A journal of the layout before this one: whole, it proves itself by its checksum.
bool oldJournalProves(const std::vector<std::uint8_t>& b) {
    return b.size() >= 40 && hasMagic(b.data(), b.size()) && versionOf(b.data()) == kOldVersion &&
           readU64(b.data() + b.size() - kEndChecksumSize) ==
               fnv1a(b.data(), b.size() - kEndChecksumSize);
}

int readJournal(Env& env, const std::filesystem::path& path, Found& f) {
    Env::Handle journal = Env::kNoHandle;
    int err = env.open(path, Env::Open::ReadNoLink, journal);
    if (err == ELOOP || err == EMLINK) {
        f.link = true;
        return 0;
    }
    if (err) return err;
    Env::Info info;
    // A journal holds at most every page of a 2 GB file: anything larger is no journal.
    if (env.info(journal, info) == 0 && info.kind == Env::Kind::Regular &&
        info.size <=
            (std::uint64_t(format::kMaxPages) + 1) * kEntrySize + kHeaderSize + kEndChecksumSize) {
        f.regular = true;
        f.bytes.resize(std::size_t(info.size));
        std::size_t done = 0;
        err = env.readAt(journal, 0, f.bytes.data(), f.bytes.size(), done);
        f.bytes.resize(done);
    }
    env.close(journal);
    if (err) return err;
    const std::uint8_t* b = f.bytes.data();
    f.proven = headerProves(b, f.bytes.size());
    f.oldVersion = !f.proven && hasMagic(b, f.bytes.size()) && versionOf(b) != kVersion;
    if (!f.proven) return 0;
    f.header = decodeHeader(b, f.entries);
    f.whole =
        f.entries >= 1 &&
        f.bytes.size() == kHeaderSize + std::size_t(f.entries) * kEntrySize + kEndChecksumSize &&
        readU64(b + f.bytes.size() - kEndChecksumSize) ==
            fnv1a(b, f.bytes.size() - kEndChecksumSize) &&
        readU32(b + kHeaderSize + recordField::kNumber.offset) == 0;
    return 0;
}

void removeOrFail(Env& env, const std::filesystem::path& path) {
    int err = env.remove(path);
    if (err != 0 && err != ENOENT)
        fail(ErrorCode::IOError, failure(env, "cannot remove the journal", path, err), err);
    syncFolderOf(env, path);
}

}  // namespace

ChangeMark readChangeMark(const std::uint8_t* page0) {
    ChangeMark m;
    const std::uint8_t* p = page0 + kChangeMarkOffset;
    if (std::memcmp(p + markField::kTag.offset, kMarkTag, markField::kTag.size) != 0) return m;
    m.present = true;
    m.inProgress = readU32(p + markField::kInProgress.offset) != 0;
    m.createdHere = (readU32(p + markField::kFlags.offset) & 1) != 0;
    std::memcpy(m.id.data(), p + markField::kId.offset, markField::kId.size);
    return m;
}

void putChangeMark(std::uint8_t* page0, bool inProgress, const ChangeId& id, bool created) {
    std::uint8_t* p = page0 + kChangeMarkOffset;
    // A file made here stays so whatever changes it later.
    const bool createdHere = created || readChangeMark(page0).createdHere;
    std::memcpy(p + markField::kTag.offset, kMarkTag, markField::kTag.size);
    writeU32(p + markField::kInProgress.offset, inProgress ? 1 : 0);
    writeU32(p + markField::kFlags.offset, createdHere ? 1 : 0);
    std::memcpy(p + markField::kId.offset, id.data(), markField::kId.size);
}

ChangeId newChangeId() {
    static std::mutex guard;
    static std::random_device device;
    std::lock_guard<std::mutex> hold(guard);
    ChangeId id;
    for (std::size_t i = 0; i < id.size(); i += 4) {
        const std::uint32_t r = device();
        for (std::size_t k = 0; k < 4; ++k) id[i + k] = std::uint8_t(r >> (8 * k));
    }
    return id;
}

WarningSink setWarningSink(WarningSink s) {
    std::swap(sink(), s);
    return s;
}

void warn(const Warning& warning) {
    if (sink()) sink()(warning);
}

void warn(const std::string& text) {
    Warning w;
    w.text = text;
    warn(w);
}

void syncFolderOf(Env& env, const std::filesystem::path& file) {
    if (int err = env.syncFolder(folderOf(file)))
        fail(ErrorCode::IOError,
             failure(env, "cannot make the entries durable of the folder", folderOf(file), err));
}

void requireFolderSync(Env& env, const std::filesystem::path& file) {
    if (int err = env.syncFolder(folderOf(file)))
        fail(err == EACCES || err == EROFS || err == EPERM ? ErrorCode::ReadOnly
                                                           : ErrorCode::IOError,
             "the folder " + text::pathText(folderOf(file)) +
                 " cannot be opened to make a change there durable (" + env.describe(err) +
                 "), so nothing is written",
             err);
}

std::filesystem::path journalPath(const std::filesystem::path& database, Env& env) {
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(database, ec);
    if (ec || resolved.empty()) resolved = database;
    return journalPathOfResolved(env, resolved);
}

std::filesystem::path journalPathOfOpen(Env& env, const std::filesystem::path& database,
                                        Env::Handle file) {
    std::filesystem::path resolved;
    if (env.resolvedPath(file, resolved) == 0) return journalPathOfResolved(env, resolved);
    return journalPath(database, env);
}

std::filesystem::path journalPathOfResolved(Env& env, const std::filesystem::path& resolved) {
    constexpr std::string_view suffix = "-journal";
    constexpr std::size_t kLongest = 255;  // bytes of UTF-8, on every platform
    // The name's text and the suffix, parsed once (as appending to a copy of the path gives).
    std::filesystem::path::string_type text = resolved.native();
    for (char c : suffix) text.push_back(std::filesystem::path::value_type(c));
    std::filesystem::path plain(std::move(text));
    const std::string name = text::pathText(resolved.filename());
    const long limit = env.nameLimitBeside(resolved);
    const std::size_t length = name.size() + suffix.size();
    if (length <= kLongest && long(length) <= limit) return plain;
    // Too long: a prefix of the name (cut where a character starts), and a hash of the whole
    // name to keep it apart from others with that prefix. The name alone, so that every path
    // to the folder gives the same journal.
    std::size_t cut = std::min<std::size_t>(64, name.size());
    while (cut > 0 && (std::uint8_t(name[cut]) & 0xC0) == 0x80) --cut;
    std::filesystem::path shorter = resolved.parent_path();
    shorter /= text::utf8Path(name.substr(0, cut) + "-" + hex64(fnv1a(name)) + std::string(suffix));
    return shorter;
}

std::filesystem::path lastSetAside(const std::filesystem::path& journal) {
    const std::string prefix = text::pathText(journal.filename()) + "-set-aside-";
    std::filesystem::path last;
    std::string lastName;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folderOf(journal), ec)) {
        const std::string name = text::pathText(entry.path().filename());
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // Later stamps are longer or, as long, greater; "-n" counts within one second.
        if (last.empty() || name.size() > lastName.size() ||
            (name.size() == lastName.size() && name > lastName))
            last = entry.path(), lastName = name;
    }
    return last;
}

bool isJournalName(const std::filesystem::path& name) {
    std::string text = text::pathText(name.filename());
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    constexpr std::string_view suffix = "-journal";
    return (text.size() >= suffix.size() &&
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) ||
           text.find("-journal-set-aside-") != std::string::npos ||
           // a journal set aside under the short name that a too long name gets (setAside)
           (text.rfind(".journal-", 0) == 0 && text.find("-set-aside-") != std::string::npos);
}

JournalState journalState(Env& env, const std::filesystem::path& journal) {
    Env::Info info;
    if (env.entryInfo(journal, info) != 0) return JournalState::None;
    return info.kind == Env::Kind::Directory ? JournalState::Folder : JournalState::Present;
}

bool journalExists(Env& env, const std::filesystem::path& journal) {
    return journalState(env, journal) != JournalState::None;
}

std::string unfinishedDetail(const PageFile& file) {
    return file.name() + ": a change to it was interrupted, and the journal that would undo it (" +
           text::pathText(file.journalPath()) +
           ") is missing, damaged or was written for another file; the file is opened for "
           "reading only until that journal is put back or the file is accepted as it is";
}

std::string blockedDetail(const PageFile& file) {
    return file.name() + ": a folder named " + text::pathText(file.journalPath()) +
           " stands where its journal goes, so nobody can change the file until that folder "
           "is removed or renamed";
}

void removeStaleJournal(Env& env, const std::filesystem::path& database) {
    const std::filesystem::path journal = journalPath(database, env);
    if (journalState(env, journal) == JournalState::None) return;
    if (journalState(env, journal) == JournalState::Folder)
        fail(ErrorCode::JournalBlocked, text::pathText(database) + ": a folder named " +
                                            text::pathText(journal) +
                                            " stands where its journal would go");
    Found f;
    if (int err = readJournal(env, journal, f))
        fail(ErrorCode::IOError, failure(env, "cannot read the stale journal", journal, err), err);
    if (f.proven || (f.oldVersion && oldJournalProves(f.bytes)) || (f.regular && f.bytes.empty())) {
        int err = env.remove(journal);
        if (err == 0)
            warn("removed the journal " + text::pathText(journal) +
                 " that a database of the same name left behind");
        else if (err != ENOENT)
            fail(ErrorCode::IOError, failure(env, "cannot remove the stale journal", journal, err),
                 err);
        return;
    }
    Warning w;
    w.kind = Warning::Kind::JournalSetAside;
    w.cause = Warning::Cause::NotJournal;
    w.file = database;
    w.journal = journal;
    w.keptAs = setAside(env, journal);
    w.text = text::pathText(journal) + " is no journal of this engine; it was set aside as " +
             text::pathText(w.keptAs) + " before " + text::pathText(database) + " was made";
    warn(w);
}

void writeJournal(Env& env, const std::filesystem::path& path, const JournalHeader& h,
                  const std::map<std::uint32_t, PageImage>& originals) {
    const std::array<std::uint8_t, kHeaderSize> head =
        encodeHeader(h, std::uint32_t(originals.size()));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderSize + originals.size() * kEntrySize + kEndChecksumSize);
    bytes.insert(bytes.end(), head.begin(), head.end());
    for (const auto& [number, image] : originals) {  // in order: page 0 first
        std::uint8_t n[recordField::kNumber.size];
        writeU32(n, number);
        bytes.insert(bytes.end(), n, n + sizeof n);
        bytes.insert(bytes.end(), image.begin(), image.end());
    }
    std::uint8_t sum[kEndChecksumSize];
    writeU64(sum, fnv1a(bytes.data(), bytes.size()));
    bytes.insert(bytes.end(), sum, sum + sizeof sum);

    Env::Handle file = Env::kNoHandle;
    if (int err = env.open(path, Env::Open::CreateNew, file)) {
        if (err == EEXIST || err == ELOOP || err == EISDIR)
            fail(ErrorCode::JournalBlocked,
                 text::pathText(path) +
                     " already exists (a link, a folder or a file another writer " +
                     "left), so the journal of a change cannot be made there; nothing is written",
                 err);
        fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
             failure(env, "cannot create the journal", path, err), err);
    }
    auto put = [&](std::size_t from, std::size_t length) {
        if (int err = env.writeAt(file, from, bytes.data() + from, length)) {
            env.close(file);
            env.remove(path);  // ours: made by this call, never applied
            fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
                 failure(env, "cannot write the journal", path, err), err);
        }
    };
    syncPoint("journal-open");
    // Written in two halves so that crash tests can stop between them.
    std::size_t half = bytes.size() / 2;
    put(0, half);
    syncPoint("journal-half");
    put(half, bytes.size() - half);
    syncPoint("journal-written");
    if (int err = env.sync(file, Env::Sync::All)) {
        env.close(file);
        env.remove(path);
        fail(ErrorCode::IOError, failure(env, "cannot sync the journal", path, err), err);
    }
    env.close(file);
    syncFolderOf(env, path);
    syncPoint("journal-synced");
}

void removeJournal(Env& env, const std::filesystem::path& path) {
    int err = env.remove(path);
    if (err != 0 && err != ENOENT)
        fail(ErrorCode::IOError, failure(env, "cannot remove the journal", path, err), err);
    syncPoint("journal-removed");
    syncFolderOf(env, path);
}

Recovery rollBackJournal(PageFile& file) {
    const std::filesystem::path& path = file.journalPath();
    Env& env = file.env();
    PageImage now{};
    const bool hasPage0 = file.readRaw(0, now.data(), now.size()) == now.size();
    const ChangeMark mark = hasPage0 ? readChangeMark(now.data()) : ChangeMark{};
    const JournalState state = journalState(env, path);
    if (state == JournalState::Folder) return Recovery::Blocked;
    if (state == JournalState::None) return mark.inProgress ? Recovery::Unfinished : Recovery::None;

    Found f;
    if (int err = readJournal(env, path, f)) {
        if (err == ENOENT) return mark.inProgress ? Recovery::Unfinished : Recovery::None;
        fail(ErrorCode::IOError, failure(env, "cannot read the journal", path, err), err);
    }
    auto asideWith = [&](Warning::Cause cause, const std::string& why) {
        Warning w;
        w.kind = Warning::Kind::JournalSetAside;
        w.cause = cause;
        w.file = file.path();
        w.journal = path;
        w.keptAs = setAside(env, path);
        w.readOnly = mark.inProgress;
        w.text = file.name() + ": " + why + "; it was set aside as " + text::pathText(w.keptAs) +
                 (mark.inProgress ? ", and the file, whose change was interrupted, is opened for "
                                    "reading only"
                                  : ", and not applied");
        warn(w);
        return mark.inProgress ? Recovery::Unfinished : Recovery::SetAside;
    };
    if (!f.proven) {
        if (f.regular && f.bytes.empty()) {  // made and never written: it holds nothing
            removeOrFail(env, path);
            return mark.inProgress ? Recovery::Unfinished : Recovery::Discarded;
        }
        if (f.link)
            return asideWith(Warning::Cause::NotJournal,
                             "the journal's name is a symbolic link, never followed");
        if (f.oldVersion)
            return asideWith(Warning::Cause::NotJournal,
                             "a journal of another version stands beside it");
        return asideWith(Warning::Cause::NotJournal,
                         "a file that is not a journal (its header does not prove one) stands "
                         "at the journal's name");
    }
    const JournalHeader& h = f.header;
    if (mark.present && mark.id == h.id && !mark.inProgress) {
        // The change committed; only the journal's removal was left to do.
        removeOrFail(env, path);
        return Recovery::Discarded;
    }
    if (!(mark.present && mark.id == h.id)) {
        // Its change never wrote to this file. When the journal was written for this very
        // file, it goes; else it belongs to another file, and is kept.
        Env::Info info;
        const bool same =
            env.info(file.handle(), info) == 0 && info.device == h.device && info.node == h.node &&
            file.storedPageCount() == h.pagesBefore &&
            (!f.whole ||
             (hasPage0 &&
              std::memcmp(now.data(), f.bytes.data() + kHeaderSize + recordField::kPage.offset,
                          format::kPageSize) == 0));
        if (same) {
            removeOrFail(env, path);
            return mark.inProgress ? Recovery::Unfinished : Recovery::Discarded;
        }
        return asideWith(Warning::Cause::OtherFile,
                         "the journal beside it was written for another file (another change's "
                         "identity)");
    }
    // The file is in the middle of the journal's very change.
    if (!f.whole)
        return asideWith(Warning::Cause::Damaged,
                         "the journal of its interrupted change is damaged (its checksum "
                         "fails), so it cannot be applied");
    if (file.mode() != PageFile::Mode::ReadWrite)
        fail(ErrorCode::ReadOnly,
             file.name() + " has an unfinished change to roll back, but cannot be written");
    const std::uint8_t* p = f.bytes.data() + kHeaderSize;
    const std::uint8_t* page0 = p + recordField::kPage.offset;
    p += kEntrySize;
    for (std::uint32_t i = 1; i < f.entries; ++i, p += kEntrySize) {
        std::uint32_t number = readU32(p + recordField::kNumber.offset);
        if (number != 0 && number < h.pagesBefore && number <= file.storedPageCount())
            file.writeRawPage(number, p + recordField::kPage.offset);
    }
    file.truncatePages(h.pagesBefore);
    file.sync();
    syncPoint("rollback-pages");
    // Page 0 last: it clears the mark, so it must not reach the disk before the rest.
    file.writeRawPage(0, page0);
    file.sync();
    syncPoint("rollback-page0");
    removeOrFail(env, path);
    file.refresh();
    return Recovery::RolledBack;
}

}  // namespace jet
