#include "jet/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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
constexpr Field kVersion{8, 4};       // kVersion (or kFnvVersion, read only)
constexpr Field kPageSize{12, 4};     // format::kPageSize
constexpr Field kPagesBefore{16, 4};  // the file's page count before the change
constexpr Field kEntries{20, 4};      // the page records that follow
constexpr Field kPagesAfter{24, 4};   // the file's page count after the change
constexpr Field kReserved{28, 4};     // 0
constexpr Field kId{32, 16};          // the change's identity, as the mark gives it
constexpr Field kDevice{48, 8};       // the file's device when the journal was written
constexpr Field kNode{56, 8};         // and its inode
constexpr Field kChecksum{64, 8};     // checksumOf(version) of every byte before it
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
// The version this engine writes: the layout of version 3 with the lane checksum.
constexpr std::uint32_t kVersion = 4;
// The same layout with FNV-1a checksums, which earlier programs wrote: still read and applied.
constexpr std::uint32_t kFnvVersion = 3;
constexpr std::uint32_t kOldVersion = 2;  // the layout before: proven by its end checksum alone
constexpr std::size_t kHeaderSize = headerField::kSize;
// A page record, field by field: the page's number, then the page as the file held it. The
// records follow the header; the end checksum (of every byte before it) follows them.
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

// The checksum of version 4 (docs/journal-format.md): the FNV-1a step taken over 64-bit
// little-endian words rather than bytes, in four lanes that take the words in turn, so that
// four multiplies run at once, with a shift that folds each product's high bits back down
// (a multiply alone carries a bit only upwards). Each step is one-to-one in the word and in
// the lane, so a change confined to one aligned word always changes the sum.
constexpr std::uint64_t kLaneStart = 1469598103934665603ull;  // as the FNV-1a above
constexpr std::uint64_t kLaneFactor = 0x9E3779B97F4A7C15ull;  // odd: a multiply undoes
inline std::uint64_t laneStep(std::uint64_t lane, std::uint64_t word) {
    lane = (lane ^ word) * kLaneFactor;
    return lane ^ (lane >> 29);
}
std::uint64_t laneSum(const std::uint8_t* data, std::size_t n) {
    std::uint64_t lane[4] = {kLaneStart, kLaneStart + 1, kLaneStart + 2, kLaneStart + 3};
    std::size_t at = 0;
    for (; at + 32 <= n; at += 32)
        for (int k = 0; k < 4; ++k) lane[k] = laneStep(lane[k], readU64(data + at + 8 * k));
    std::size_t next = 0;  // the lane of the next word
    for (; at + 8 <= n; at += 8) lane[next] = laneStep(lane[next], readU64(data + at)), ++next;
    if (at < n) {  // the last bytes, as a word with zeros after them
        std::uint8_t last[8] = {};
        std::memcpy(last, data + at, n - at);
        lane[next] = laneStep(lane[next], readU64(last));
    }
    std::uint64_t h = laneStep(kLaneStart, std::uint64_t(n));
    for (std::uint64_t l : lane) h = laneStep(h, l);
    return h;
}

// The checksum a journal of `version` carries (one this engine reads: kVersion, kFnvVersion).
std::uint64_t checksumOf(std::uint32_t version, const std::uint8_t* data, std::size_t n) {
    return version == kFnvVersion ? fnv1a(data, n) : laneSum(data, n);
}
bool readableVersion(std::uint32_t version) {
    return version == kVersion || version == kFnvVersion;
}

std::string failure(Env& env, const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + text::pathText(path) + ": " + env.describe(err);
}

// A bare file name has an empty parent, which stands for the current folder.
std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

WarningSink& sink() {
    // Through stdio, not iostreams: a program that links the engine does not carry them for this.
    static WarningSink s = [](const Warning& w) {
        const std::string line = "warning: " + w.text + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    };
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
    bool link = false;        // the name is a symbolic link (not followed)
    bool regular = false;     // a regular file, read whole
    bool proven = false;      // the header proves a journal of a version read here (3 or 4)
    bool oldVersion = false;  // a journal's magic, of a version not read here
    std::uint32_t version = 0;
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
             laneSum(b.data(), headerField::kChecksum.offset));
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

// True for a header that proves a journal of a version read here (its own checksum, of that
// version, passes).
bool headerProves(const std::uint8_t* b, std::size_t n) {
    return n >= kHeaderSize && hasMagic(b, n) && readableVersion(versionOf(b)) &&
           readU32(b + headerField::kPageSize.offset) == format::kPageSize &&
           readU64(b + headerField::kChecksum.offset) ==
               checksumOf(versionOf(b), b, headerField::kChecksum.offset);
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
    f.oldVersion = !f.proven && hasMagic(b, f.bytes.size()) && !readableVersion(versionOf(b));
    if (!f.proven) return 0;
    f.version = versionOf(b);
    f.header = decodeHeader(b, f.entries);
    f.whole =
        f.entries >= 1 &&
        f.bytes.size() == kHeaderSize + std::size_t(f.entries) * kEntrySize + kEndChecksumSize &&
        readU64(b + f.bytes.size() - kEndChecksumSize) ==
            checksumOf(f.version, b, f.bytes.size() - kEndChecksumSize) &&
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
    // 16 random bytes from the system's source, drawn once by each process (and again by a
    // forked child, which would otherwise give its parent's identities), with the count of
    // identities the process has given added to the first 8: no two identities of one process
    // are alike, and one of another process meets one of these only with the odds of two
    // random 64-bit halves meeting. A draw from the system's source costs from one to tens of
    // microseconds (a processor instruction that other processes share), and every change
    // paid for four.
    static std::mutex guard;
    static long owner = -1;
    static std::uint64_t first = 0, second = 0, given = 0;
    std::lock_guard<std::mutex> hold(guard);
    const long process = Env::platform().processId();
    if (process != owner) {
        std::random_device device;
        auto draw = [&] { return std::uint64_t(device()) << 32 | device(); };
        first = draw();
        second = draw();
        given = 0;
        owner = process;
    }
    ChangeId id;
    writeU64(id.data(), first + ++given);
    writeU64(id.data() + 8, second);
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
    if (info.kind == Env::Kind::Directory) return JournalState::Folder;
    return !info.link && info.kind == Env::Kind::Regular && info.size == 0 ? JournalState::Empty
                                                                           : JournalState::Present;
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

namespace {

// Lays out the journal of a change in `bytes` (its capacity reused from change to change):
// the header, the page records in page order, the end checksum.
void layOut(std::vector<std::uint8_t>& bytes, const JournalHeader& h,
            const std::map<std::uint32_t, PageImage>& originals) {
    const std::size_t size = kHeaderSize + originals.size() * kEntrySize + kEndChecksumSize;
    bytes.resize(size);
    const std::array<std::uint8_t, kHeaderSize> head =
        encodeHeader(h, std::uint32_t(originals.size()));
    std::memcpy(bytes.data(), head.data(), head.size());
    std::uint8_t* p = bytes.data() + kHeaderSize;
    for (const auto& [number, image] : originals) {  // in order: page 0 first
        writeU32(p + recordField::kNumber.offset, number);
        std::memcpy(p + recordField::kPage.offset, image.data(), image.size());
        p += kEntrySize;
    }
    writeU64(p, laneSum(bytes.data(), size - kEndChecksumSize));
}

void forgetKept(Env& env, KeptJournal& kept) {
    if (kept.handle != Env::kNoHandle) env.close(kept.handle);
    kept.handle = Env::kNoHandle;
}

}  // namespace

bool isKeptJournal(const KeptJournal& kept, const Env::Info& info) {
    return kept.handle != Env::kNoHandle && !info.link && info.kind == Env::Kind::Regular &&
           info.links == 1 && info.size == 0 && info.device == kept.device &&
           info.node == kept.node;
}

void writeJournal(Env& env, const std::filesystem::path& path, const JournalHeader& h,
                  const std::map<std::uint32_t, PageImage>& originals, KeptJournal* kept) {
    KeptJournal once;
    KeptJournal& k = kept ? *kept : once;
    layOut(k.bytes, h, originals);
    const std::vector<std::uint8_t>& bytes = k.bytes;

    // The journal kept from the change before is written into only while the name still
    // holds that very file, empty, with no other name (checked under the exclusive lock, which
    // every opener that removes or makes a journal holds): anything else there was put by
    // someone else, and is dealt with as a new journal's name is.
    bool reused = false;
    if (k.handle != Env::kNoHandle) {
        Env::Info info;
        reused = k.found || (env.entryInfo(path, info) == 0 && isKeptJournal(k, info));
        if (!reused) forgetKept(env, k);
    }
    k.found = false;
    Env::Handle file = k.handle;
    if (!reused) {
        if (int err = env.open(path, Env::Open::CreateNew, file)) {
            if (err == EEXIST || err == ELOOP || err == EISDIR)
                fail(ErrorCode::JournalBlocked,
                     text::pathText(path) +
                         " already exists (a link, a folder or a file another writer " +
                         "left), so the journal of a change cannot be made there; nothing is "
                         "written",
                     err);
            fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
                 failure(env, "cannot create the journal", path, err), err);
        }
    }
    // Ours either way (made by this call, or kept by this open and checked above), and never
    // applied: a failure removes it.
    auto drop = [&](const char* what, int err, bool readOnly) {
        env.close(file);
        if (reused) k.handle = Env::kNoHandle;
        env.remove(path);
        fail(readOnly && (err == EROFS || err == EACCES) ? ErrorCode::ReadOnly : ErrorCode::IOError,
             failure(env, what, path, err), err);
    };
    auto put = [&](std::size_t from, std::size_t length) {
        if (int err = env.writeAt(file, from, bytes.data() + from, length))
            drop("cannot write the journal", err, true);
    };
    syncPoint(reused ? "journal-reused" : "journal-open");
    // Written in two halves so that crash tests can stop between them.
    std::size_t half = bytes.size() / 2;
    put(0, half);
    syncPoint("journal-half");
    put(half, bytes.size() - half);
    syncPoint("journal-written");
    // A kept journal was empty when this change found it, under the exclusive lock it holds
    // since: written from its start, it has exactly the journal's length. (A cut to that
    // length would guard only against a program that writes there without the locks, which
    // could as well write after the cut; it cost a fifth of a small change on ext4.)
    if (int err = env.sync(file, reused ? Env::Sync::Data : Env::Sync::All))
        drop("cannot sync the journal", err, false);
    if (!reused) {
        // Kept only where another process may still remove the name while it is held open.
        Env::Info info;
        if (kept && env.namesOfOpenFilesFree() && env.info(file, info) == 0) {
            k.handle = file;
            k.device = info.device;
            k.node = info.node;
        } else {
            env.close(file);
        }
        // The name is new: its folder makes it durable (ReadOnly where the folder cannot be
        // opened for that, as at the start of a change). A reused name was made so before.
        requireFolderSync(env, path);
    }
    syncPoint("journal-synced");
}

void endJournal(Env& env, const std::filesystem::path& path, KeptJournal& kept) {
    if (kept.handle == Env::kNoHandle) return removeJournal(env, path);
    // Cut to nothing, the journal holds no change: every opener treats an empty file at the
    // journal's name so. The cut is not synced: should it not outlast a power cut, the
    // journal comes back whole beside a file whose mark is cleared with its identity, which is
    // stale and removed, as a journal whose removal was lost is.
    if (env.truncate(kept.handle, 0) != 0) {
        forgetKept(env, kept);
        return removeJournal(env, path);
    }
    syncPoint("journal-cut");
}

void closeKeptJournal(PageFile& file) {
    KeptJournal* kept = file.keptJournalIfAny();
    if (!kept || kept->handle == Env::kNoHandle) return;
    Env& env = file.env();
    // Removed only under the SHARED byte held exclusive, so that it is never another writer's
    // journal, made at the name since this open last looked: a writer makes one only under
    // that lock. Taken without waiting: an open that holds the byte now leaves the empty file,
    // which holds nothing, to the next writer.
    if (env.lock(file.handle(), std::uint64_t(kLockByteOffset), 1, Env::LockMode::Exclusive,
                 false) == 0) {
        Env::Info info;
        if (env.entryInfo(file.journalPath(), info) == 0 && isKeptJournal(*kept, info))
            env.remove(file.journalPath());
        env.unlock(file.handle(), std::uint64_t(kLockByteOffset), 1);
        syncPoint("journal-closed");
    }
    forgetKept(env, *kept);
}

void removeJournal(Env& env, const std::filesystem::path& path) {
    int err = env.remove(path);
    if (err != 0 && err != ENOENT)
        fail(ErrorCode::IOError, failure(env, "cannot remove the journal", path, err), err);
    syncPoint("journal-removed");
    syncFolderOf(env, path);
}

Recovery rollBackJournal(PageFile& file, const std::uint8_t* asRead) {
    const std::filesystem::path& path = file.journalPath();
    Env& env = file.env();
    PageImage read{};
    const bool hasPage0 = asRead || file.readRaw(0, read.data(), read.size()) == read.size();
    const std::uint8_t* now = asRead ? asRead : read.data();
    const ChangeMark mark = hasPage0 ? readChangeMark(now) : ChangeMark{};
    if (KeptJournal* kept = file.keptJournalIfAny()) kept->found = false;
    Env::Info entry;
    if (env.entryInfo(path, entry) != 0)
        return mark.inProgress ? Recovery::Unfinished : Recovery::None;
    if (entry.kind == Env::Kind::Directory) return Recovery::Blocked;
    if (!entry.link && entry.kind == Env::Kind::Regular && entry.size == 0) {
        // Made and never written, or kept empty between changes: it holds nothing. This open's
        // own kept journal stays for its next change; any other goes.
        KeptJournal* kept = file.keptJournalIfAny();
        if (kept && isKeptJournal(*kept, entry)) {
            kept->found = true;
        } else {
            removeOrFail(env, path);
            if (!mark.inProgress) return Recovery::Discarded;
        }
        return mark.inProgress ? Recovery::Unfinished : Recovery::None;
    }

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
             (hasPage0 && std::memcmp(now, f.bytes.data() + kHeaderSize + recordField::kPage.offset,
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
