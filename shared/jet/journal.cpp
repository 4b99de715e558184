#include "jet/journal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "jet/bytes.h"
#include "jet/env.h"
#include "jet/error.h"
#include "jet/filelock.h"
#include "jet/pagefile.h"

namespace jet {

namespace {

constexpr char kMagic[8] = {'D', 'E', 'R', 'G', 'I', 'J', 'N', 'L'};
constexpr std::size_t kHeaderSize = 24;  // magic, version, page size, page count, entries
constexpr std::uint32_t kVersion = 1;

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
    for (std::size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string failure(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + pathText(path) + ": " + Env::current().describe(err);
}

}  // namespace

void syncFolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    Env::current().syncFolder(folder);
}

std::filesystem::path journalPath(const std::filesystem::path& database) {
    std::filesystem::path path = database;
    path += "-journal";
    return path;
}

bool journalExists(const std::filesystem::path& database) {
    Env::Info info;
    return Env::current().pathInfo(journalPath(database), info) == 0;
}

void writeJournal(const std::filesystem::path& database, std::uint32_t pageCount,
                  const std::map<std::uint32_t, PageImage>& originals) {
    std::vector<std::uint8_t> bytes(kHeaderSize);
    std::memcpy(bytes.data(), kMagic, 8);
    writeU32(bytes.data() + 8, kVersion);
    writeU32(bytes.data() + 12, std::uint32_t(format::kPageSize));
    writeU32(bytes.data() + 16, pageCount);
    writeU32(bytes.data() + 20, std::uint32_t(originals.size()));
    bytes.reserve(kHeaderSize + originals.size() * (4 + format::kPageSize) + 8);
    for (const auto& [number, image] : originals) {
        std::uint8_t n[4];
        writeU32(n, number);
        bytes.insert(bytes.end(), n, n + 4);
        bytes.insert(bytes.end(), image.begin(), image.end());
    }
    std::uint8_t sum[8];
    writeU64(sum, fnv1a(bytes.data(), bytes.size()));
    bytes.insert(bytes.end(), sum, sum + 8);

    const std::filesystem::path path = journalPath(database);
    Env& env = Env::current();
    Env::Handle file = Env::kNoHandle;
    if (int err = env.open(path, Env::Open::CreateOrTruncate, file))
        fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
             failure("cannot create the journal", path, err));
    auto put = [&](std::size_t from, std::size_t length) {
        if (int err = env.writeAt(file, from, bytes.data() + from, length)) {
            env.close(file);
            fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
                 failure("cannot write the journal", path, err));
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
        fail(ErrorCode::IOError, failure("cannot sync the journal", path, err));
    }
    env.close(file);
    syncFolderOf(path);
    syncPoint("journal-synced");
}

void removeJournal(const std::filesystem::path& database) {
    const std::filesystem::path path = journalPath(database);
    int err = Env::current().remove(path);
    if (err != 0 && err != ENOENT) fail(ErrorCode::IOError, failure("cannot remove the journal", path, err));
    syncPoint("journal-removed");
    syncFolderOf(path);
}

bool rollBackJournal(PageFile& file) {
    const std::filesystem::path path = journalPath(file.path());
    Env& env = Env::current();
    Env::Handle journal = Env::kNoHandle;
    if (env.open(path, Env::Open::Read, journal) != 0) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    while (true) {
        std::size_t n = 0;
        if (env.readAt(journal, bytes.size(), buffer, sizeof buffer, n) != 0 || n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    env.close(journal);
    bool whole = bytes.size() >= kHeaderSize + 8 && std::memcmp(bytes.data(), kMagic, 8) == 0 &&
                 readU32(bytes.data() + 8) == kVersion && readU32(bytes.data() + 12) == format::kPageSize;
    std::uint32_t entries = whole ? readU32(bytes.data() + 20) : 0;
    if (whole) whole = bytes.size() == kHeaderSize + std::size_t(entries) * (4 + format::kPageSize) + 8;
    if (whole) whole = readU64(bytes.data() + bytes.size() - 8) == fnv1a(bytes.data(), bytes.size() - 8);
    if (whole) {
        if (file.mode() != PageFile::Mode::ReadWrite)
            fail(ErrorCode::ReadOnly, file.name() + " has an unfinished change to roll back, but cannot be written");
        std::uint32_t pageCount = readU32(bytes.data() + 16);
        const std::uint8_t* p = bytes.data() + kHeaderSize;
        for (std::uint32_t i = 0; i < entries; ++i, p += 4 + format::kPageSize) {
            std::uint32_t number = readU32(p);
            if (number < pageCount && number <= file.storedPageCount()) file.writeRawPage(number, p + 4);
        }
        file.truncatePages(pageCount);
        file.sync();
    }
    int err = env.remove(path);
    if (err != 0 && err != ENOENT) fail(ErrorCode::IOError, failure("cannot remove the journal", path, err));
    syncFolderOf(path);
    file.refresh();
    return whole;
}

}  // namespace jet
