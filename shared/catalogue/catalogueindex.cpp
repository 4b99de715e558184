#include "catalogue/catalogueindex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>
#include <thread>

#include "catalogue/issuefolder.h"
#include "jet/database.h"
#include "jet/env.h"
#include "jet/warnings.h"
#include "text/path.h"
#include "text/utf.h"

namespace catalogue {

namespace fs = std::filesystem;

namespace {

// The layout (docs/catalogue-index.md): a header of 32 bytes, the entries, a CRC-32 of
// everything before it. Every number little-endian.
constexpr unsigned char kMagic[8] = {0x89, 'D', 'I', 'Z', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kChecksumBytes = 4;
// An index larger than this is no index of ours (a catalogue of 10,000 issues of 150 records
// takes about 50 MB): it is not read at all.
constexpr std::uint64_t kLargestIndex = std::uint64_t(1) << 30;

// The CRC's tables for eight bytes at a time ("slicing by 8"): table k holds the CRC of a
// byte followed by k zero bytes, so that eight bytes are folded in with eight look-ups.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr CrcTables makeCrcTables() {
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
constexpr CrcTables kCrc = makeCrcTables();

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put64(std::vector<unsigned char>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void set64(std::vector<unsigned char>& out, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint64_t get(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

bool strictUtf8(std::string_view text) {
    std::size_t pos = 0, at = 0;
    char32_t c = 0;
    while (pos < text.size())
        if (text::readStrictUtf8(text, pos, c, at) != text::Utf8Fault::None) return false;
    return true;
}

// A name the index may hold for a file: UTF-8, not empty, naming nothing but a file of the
// folder (no separator, no NUL, not "." or "..").
bool usableFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || !strictUtf8(name)) return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void putText(std::vector<unsigned char>& out, std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        fail(ErrorCode::InvalidArgument, "catalogue index: a text longer than 4 GB");
    put32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads the fields of the entries within [at, end), every length checked against the bytes.
class Reader {
  public:
    Reader(const unsigned char* data, std::size_t end, std::size_t at)
        : data_(data), end_(end), at_(at) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return end_ - at_; }
    std::uint64_t number(int bytes) {
        if (!ok_ || left() < std::size_t(bytes)) return fault();
        const std::uint64_t v = get(data_ + at_, bytes);
        at_ += std::size_t(bytes);
        return v;
    }
    std::string_view text() {
        const std::uint64_t length = number(4);
        if (!ok_ || length > left()) return fault(), std::string_view();
        const std::string_view t(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        if (!strictUtf8(t)) fault();
        return t;
    }
    // A text appended to `out` in UTF-16, checked and converted in one pass; returns its
    // length in code units.
    std::size_t textInto(std::u16string& out) {
        const std::uint64_t length = number(4);
        if (!ok_ || length > left()) return std::size_t(fault());
        const std::string_view t(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        const std::size_t before = out.size();
        std::size_t pos = 0, at = 0;
        char32_t c = 0;
        while (pos < t.size()) {
            if (static_cast<unsigned char>(t[pos]) < 0x80) {
                out.push_back(char16_t(t[pos++]));
            } else if (text::readStrictUtf8(t, pos, c, at) == text::Utf8Fault::None) {
                text::appendCodePoint(c, out);
            } else {
                fault();
                break;
            }
        }
        return out.size() - before;
    }

  private:
    std::uint64_t fault() {
        ok_ = false;
        return 0;
    }
    const unsigned char* data_;
    std::size_t end_;
    std::size_t at_;
    bool ok_ = true;
};

std::int64_t secondsNow() {
    using namespace std::chrono;
    return floor<seconds>(system_clock::now()).time_since_epoch().count();
}

// Whole seconds since 1970 of the platform's last write time (Env::Info::modified), rounded
// down as a disc's directory, which holds whole seconds, gives them.
std::int64_t unixSeconds(std::int64_t modified) {
#ifdef _WIN32
    constexpr std::int64_t kTicksPerSecond = 10'000'000;  // 100 ns since 1601
    constexpr std::int64_t kUnixEpoch = 116'444'736'000'000'000;
    const std::int64_t ticks = modified - kUnixEpoch;
    std::int64_t s = ticks / kTicksPerSecond;
    if (ticks % kTicksPerSecond < 0) --s;
    return s;
#else
    constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
    std::int64_t s = modified / kNanosPerSecond;
    if (modified % kNanosPerSecond < 0) --s;
    return s;
#endif
}

// The index's name for the file `file`, nothing when the name is none the index can hold or
// does not come back as the same name (a lone surrogate of a Windows name).
std::optional<std::string> indexName(const fs::path& file) {
    std::string name = text::pathText(file.filename());
    if (!usableFileName(name) || text::utf8Path(name) != file.filename()) return std::nullopt;
    return name;
}

// Whether anything stands at the journal's name of the issue database `file`, or that cannot
// be told: the engine would have to look at the file then.
bool journalMayStand(const fs::path& file, jet::Env& env) {
    try {
        jet::Env::Info info;
        return env.entryInfo(jet::journalPath(file, env), info) != ENOENT;
    } catch (...) {
        return true;
    }
}

// The engine's notices (a journal set aside, an unfinished change) while it lives: counted,
// and passed on to where they went before.
class NoticeCounter {
  public:
    NoticeCounter() {
        before_ = jet::setWarningSink([this](const jet::Warning& w) {
            if (w.kind != jet::Warning::Kind::Note) ++count_;
            if (before_) before_(w);
        });
    }
    ~NoticeCounter() { jet::setWarningSink(std::move(before_)); }
    NoticeCounter(const NoticeCounter&) = delete;
    NoticeCounter& operator=(const NoticeCounter&) = delete;
    std::size_t count() const { return count_; }

  private:
    jet::WarningSink before_;
    std::atomic<std::size_t> count_{0};
};

// The new index, written whole under a temporary name beside the index and then put in its
// place. Made before any issue is read, so that a folder that cannot be written fails at once.
class NewIndexFile {
  public:
    NewIndexFile(const fs::path& folder, jet::Env& env)
        : env_(env), folder_(folder), target_(folder / kIndexFileName) {
        std::string prefix = ".";
        prefix += kIndexFileName;
        prefix += '-';
        prefix += std::to_string(env.processId());
        prefix += '-';
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            temporary_ = folder / text::utf8Path(prefix + std::to_string(attempt));
            error = env.open(temporary_, jet::Env::Open::CreateNew, handle_);
        }
        if (error != 0) {
            handle_ = jet::Env::kNoHandle;
            failWith("cannot create the new index beside it", error);
        }
    }
    ~NewIndexFile() {
        if (handle_ == jet::Env::kNoHandle) return;
        env_.close(handle_);
        env_.remove(temporary_);
    }
    NewIndexFile(const NewIndexFile&) = delete;
    NewIndexFile& operator=(const NewIndexFile&) = delete;

    void commit(const std::vector<unsigned char>& bytes) {
        int error = env_.writeAt(handle_, 0, bytes.data(), bytes.size());
        if (error == 0) error = env_.sync(handle_, jet::Env::Sync::All);
        if (error != 0) failWith("cannot write the new index", error);
        env_.close(handle_);
        handle_ = jet::Env::kNoHandle;
        error = env_.rename(temporary_, target_);
        if (error != 0) {
            env_.remove(temporary_);
            failWith("cannot put the new index in place", error);
        }
        error = env_.syncFolder(folder_.empty() ? fs::path(".") : folder_);
        if (error != 0) failWith("cannot make the new index durable", error);
    }

  private:
    [[noreturn]] void failWith(const char* what, int error) {
        const bool readOnly = error == EROFS || error == EACCES || error == EPERM;
        fail(readOnly ? ErrorCode::ReadOnly : ErrorCode::IOError,
             text::pathText(target_) + ": " + what + ": " + env_.describe(error), error);
    }
    jet::Env& env_;
    fs::path folder_, target_, temporary_;
    jet::Env::Handle handle_ = jet::Env::kNoHandle;
};

}  // namespace

// Reflected, polynomial 0x04C11DB7.
std::uint32_t indexChecksum(const unsigned char* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint32_t low = c ^ std::uint32_t(get(data + i, 4));
        const std::uint32_t high = std::uint32_t(get(data + i + 4, 4));
        c = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^
            kCrc[4][low >> 24] ^ kCrc[3][high & 0xFF] ^ kCrc[2][(high >> 8) & 0xFF] ^
            kCrc[1][(high >> 16) & 0xFF] ^ kCrc[0][high >> 24];
    }
    for (; i < size; ++i) c = kCrc[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<unsigned char> encodeCatalogueIndex(const CatalogueIndex& index) {
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    put32(out, kVersion);
    if (index.issues.size() > std::numeric_limits<std::uint32_t>::max())
        fail(ErrorCode::InvalidArgument, "catalogue index: too many issues");
    put32(out, static_cast<std::uint32_t>(index.issues.size()));
    put64(out, static_cast<std::uint64_t>(index.written));
    put64(out, 0);  // the file's length, set below
    std::set<std::string_view> names;
    std::string utf8;
    for (const IndexedIssue& issue : index.issues) {
        if (!usableFileName(issue.fileName) || !names.insert(issue.fileName).second)
            fail(ErrorCode::InvalidArgument,
                 "catalogue index: the file name \"" + issue.fileName + "\" cannot be stored");
        putText(out, issue.fileName);
        put64(out, issue.size);
        put64(out, static_cast<std::uint64_t>(issue.modified));
        if (issue.lengths.size() > std::numeric_limits<std::uint32_t>::max())
            fail(ErrorCode::InvalidArgument, "catalogue index: too many records");
        put32(out, static_cast<std::uint32_t>(issue.lengths.size()));
        std::size_t at = 0;
        for (std::size_t length : issue.lengths) {
            if (length > issue.names.size() - at)
                fail(ErrorCode::InvalidArgument,
                     "catalogue index: names shorter than their lengths");
            const std::u16string_view name = std::u16string_view(issue.names).substr(at, length);
            at += length;
            utf8 = text::utf16ToUtf8(name);
            if (text::utf8ToUtf16(utf8) != name)
                fail(ErrorCode::InvalidArgument,
                     "catalogue index: a record name of " + issue.fileName + " is no Unicode text");
            putText(out, utf8);
        }
    }
    set64(out, 24, out.size() + kChecksumBytes);
    put32(out, indexChecksum(out.data(), out.size()));
    return out;
}

std::optional<CatalogueIndex> decodeCatalogueIndex(const unsigned char* data, std::size_t size) {
    if (size < kHeaderBytes + kChecksumBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    if (get(data + 8, 4) != kVersion || get(data + 24, 8) != size) return std::nullopt;
    const std::size_t end = size - kChecksumBytes;
    if (get(data + end, 4) != indexChecksum(data, end)) return std::nullopt;
    CatalogueIndex index;
    const std::uint64_t count = get(data + 12, 4);
    index.written = static_cast<std::int64_t>(get(data + 16, 8));
    Reader r(data, end, kHeaderBytes);
    // An entry takes at least 24 bytes: no count larger than the bytes allow is believed.
    if (count > r.left() / 24) return std::nullopt;
    index.issues.reserve(count);
    std::set<std::string_view> names;
    for (std::uint64_t i = 0; i < count && r.ok(); ++i) {
        IndexedIssue& issue = index.issues.emplace_back();
        const std::string_view fileName = r.text();
        if (!r.ok() || !usableFileName(fileName) || !names.insert(fileName).second)
            return std::nullopt;
        issue.fileName = std::string(fileName);
        issue.size = r.number(8);
        issue.modified = static_cast<std::int64_t>(r.number(8));
        const std::uint64_t records = r.number(4);
        if (!r.ok() || records > r.left() / 4) return std::nullopt;
        issue.lengths.reserve(records);
        for (std::uint64_t k = 0; k < records && r.ok(); ++k)
            issue.lengths.push_back(r.textInto(issue.names));
    }
    if (!r.ok() || r.left() != 0) return std::nullopt;
    return index;
}

std::optional<CatalogueIndex> readCatalogueIndex(const fs::path& folder, jet::Env& env) {
    jet::Env::Handle h = jet::Env::kNoHandle;
    if (env.open(folder / kIndexFileName, jet::Env::Open::Read, h) != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    jet::Env::Info info;
    std::size_t done = 0;
    bool whole = env.info(h, info) == 0 && info.kind == jet::Env::Kind::Regular &&
                 info.size <= kLargestIndex && info.size >= kHeaderBytes + kChecksumBytes;
    if (whole) {
        bytes.resize(static_cast<std::size_t>(info.size));
        whole = env.readAt(h, 0, bytes.data(), bytes.size(), done) == 0 && done == bytes.size();
    }
    env.close(h);
    if (!whole) return std::nullopt;
    return decodeCatalogueIndex(bytes.data(), bytes.size());
}

std::optional<FileStamp> fileStamp(const fs::path& file, jet::Env& env) {
    jet::Env::Info info;
    if (env.pathInfo(file, info) != 0 || info.kind != jet::Env::Kind::Regular) return std::nullopt;
    return FileStamp{info.size, unixSeconds(info.modified)};
}

bool folderMayHoldJournals(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = text::pathText(it->path().filename());
        if (name.size() < 8) continue;
        name.erase(0, name.size() - 8);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (name == "-journal") return true;
    }
    return bool(ec);  // a folder that cannot be listed may hold anything
}

bool indexEntryMatches(const CatalogueIndex& index, const IndexedIssue& entry, const fs::path& file,
                       jet::Env& env, bool journalsBeside) {
    // An entry is older than the index by the racy margin (an index time so small that the
    // margin cannot be taken from it has no older entry).
    if (index.written < std::numeric_limits<std::int64_t>::min() + kIndexRacySeconds ||
        entry.modified > index.written - kIndexRacySeconds)
        return false;
    const std::optional<std::string> name = indexName(file);
    if (!name || *name != entry.fileName) return false;
    const std::optional<FileStamp> now = fileStamp(file, env);
    if (!now || *now != FileStamp{entry.size, entry.modified}) return false;
    if (!journalsBeside) {
        // No journal in the folder: only a link's journal may stand elsewhere, beside its target.
        jet::Env::Info name;
        if (env.entryInfo(file, name) == 0 && !name.link) return true;
    }
    return !journalMayStand(file, env);
}

IndexWriteResult writeCatalogueIndex(const fs::path& folder, const IndexProgress& progress) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        fail(ErrorCode::NotFound, "no such catalogue folder: " + text::pathText(folder));
    jet::Env& env = jet::Env::platform();
    const std::vector<IssueFile> issues = findIssueDatabases(folder);
    IndexWriteResult result;
    result.file = folder / kIndexFileName;
    result.issues = issues.size();
    NewIndexFile file(folder, env);

    // A file written in the last seconds would make a racy entry, which no reader trusts: the
    // indexing begins once the newest is old enough (a time ahead of the clock is not waited
    // for).
    std::int64_t newest = std::numeric_limits<std::int64_t>::min();
    for (const IssueFile& issue : issues)
        if (const auto stamp = fileStamp(issue.path, env))
            newest = std::max(newest, stamp->modified);
    const std::int64_t start = secondsNow();
    if (newest > start - kIndexRacySeconds && newest <= start + 1)
        while (secondsNow() < newest + kIndexRacySeconds)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));

    CatalogueIndex index;
    index.written = secondsNow();
    NoticeCounter notices;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        if (progress) progress(i, issues.size());
        const IssueFile& issue = issues[i];
        const std::optional<FileStamp> before = fileStamp(issue.path, env);
        const std::size_t noticesBefore = notices.count();
        std::vector<std::u16string> names;
        try {
            names = readIssueNames(issue.path);
        } catch (...) {
            result.failures.push_back(currentFailure(issue.path));
            continue;
        }
        IndexedIssue entry;
        bool storable = true;  // a name of no Unicode text (a lone surrogate) is no UTF-8
        for (const std::u16string& n : names) {
            storable = storable && text::utf8ToUtf16(text::utf16ToUtf8(n)) == n;
            entry.names += n;
            entry.lengths.push_back(n.size());
        }
        const std::optional<std::string> name = indexName(issue.path);
        const char* why = nullptr;
        if (!name)
            why = "its file name cannot be stored in the index";
        else if (notices.count() != noticesBefore)
            why = "the engine had a notice about its journal";
        else if (!before || fileStamp(issue.path, env) != before)
            why = "the file changed while it was read";
        else if (journalMayStand(issue.path, env))
            why = "a journal stands beside it";
        else if (!storable)
            why = "a record name is no Unicode text";
        if (why) {
            result.leftOut.push_back({issue.path, why});
            continue;
        }
        entry.fileName = *name;
        entry.size = before->size;
        entry.modified = before->modified;
        index.issues.push_back(std::move(entry));
    }
    result.indexed = index.issues.size();
    file.commit(encodeCatalogueIndex(index));
    return result;
}

}  // namespace catalogue
