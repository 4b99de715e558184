#include "jet/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "jet/bytes.h"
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

void writeAll(int fd, const std::uint8_t* data, std::size_t n, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, data + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
                 "cannot write the journal " + path.string() + ": " + std::strerror(err));
        }
        done += std::size_t(w);
    }
}

}  // namespace

void syncFolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::filesystem::path journalPath(const std::filesystem::path& database) {
    return std::filesystem::path(database.string() + "-journal");
}

bool journalExists(const std::filesystem::path& database) {
    struct stat st {};
    return ::stat(journalPath(database).c_str(), &st) == 0;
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
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        fail(err == EROFS || err == EACCES ? ErrorCode::ReadOnly : ErrorCode::IOError,
             "cannot create the journal " + path.string() + ": " + std::strerror(err));
    }
    syncPoint("journal-open");
    // Written in two halves so that crash tests can stop between them.
    std::size_t half = bytes.size() / 2;
    writeAll(fd, bytes.data(), half, path);
    syncPoint("journal-half");
    writeAll(fd, bytes.data() + half, bytes.size() - half, path);
    syncPoint("journal-written");
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        fail(ErrorCode::IOError, "cannot sync the journal " + path.string() + ": " + std::strerror(err));
    }
    ::close(fd);
    syncFolderOf(path);
    syncPoint("journal-synced");
}

void removeJournal(const std::filesystem::path& database) {
    const std::filesystem::path path = journalPath(database);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail(ErrorCode::IOError, "cannot remove the journal " + path.string() + ": " + std::strerror(errno));
    syncPoint("journal-removed");
    syncFolderOf(path);
}

bool rollBackJournal(PageFile& file) {
    const std::filesystem::path path = journalPath(file.path());
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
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
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail(ErrorCode::IOError, "cannot remove the journal " + path.string() + ": " + std::strerror(errno));
    syncFolderOf(path);
    file.refresh();
    return whole;
}

}  // namespace jet
