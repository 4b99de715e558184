// A model of an optical drive reading a cover CD, for the benchmarks: how long a sequence of
// reads takes on a disc laid out as a mastering program lays out a folder. The time is computed
// from the reads, never slept, so a figure is the same on every machine.
//
// The disc: the directory first (one record a file, as ISO 9660 writes them), then every file
// contiguous, in the order of their sorted paths, each starting on a 2,048-byte sector.
//
// The drive: the head rests where the last read ended. A read that lies inside the range just
// read costs nothing (the drive's buffer holds it); one that starts at or after the head and no
// further ahead than the read-ahead costs the bytes from the head to its end, passed over at
// the transfer rate; any other read costs a seek and then its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cdmodel {

struct DriveSettings {
    double seekSeconds = 0.090;                 // one seek, a 48x drive's average access time
    std::uint64_t readAheadBytes = 256 * 1024;  // forward gap read through instead of a seek
    double bytesPerSecond = 7.2e6;              // a 48x drive's rate (48 x 150 KiB/s, rounded)
};

// The settings, each overridable by an environment variable: DERGI_CD_SEEK_MS,
// DERGI_CD_READ_AHEAD_KIB and DERGI_CD_RATE_MBPS (megabytes of 10^6 bytes a second).
DriveSettings settingsFromEnvironment();

constexpr std::uint64_t kSectorBytes = 2048;

struct DiscFile {
    std::string path;  // relative to the disc's root, '/' between folders
    std::uint64_t size = 0;
    std::uint64_t start = 0;  // byte offset of its first byte on the disc, set by layOut
};

class Disc {
  public:
    // Lays the files out in the order of their sorted paths, after a directory of one record
    // each (33 bytes and the name, padded to an even length).
    explicit Disc(std::vector<DiscFile> files);

    const std::vector<DiscFile>& files() const { return files_; }
    // The file with this path; nullptr when the disc has none.
    const DiscFile* find(const std::string& path) const;
    std::uint64_t directoryBytes() const { return directoryBytes_; }
    std::uint64_t totalBytes() const { return totalBytes_; }

  private:
    std::vector<DiscFile> files_;
    std::uint64_t directoryBytes_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// A read of `length` bytes at `offset` of the disc (not of a file).
struct DiscRead {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

class Drive {
  public:
    explicit Drive(DriveSettings settings) : settings_(settings) {}

    // Puts the head at `offset` as if a read had just ended there, at no cost.
    void placeHead(std::uint64_t offset);
    // Charges one read and returns its cost in seconds.
    double read(DiscRead r);
    double elapsed() const { return elapsed_; }
    // Where the head rests: the end of the last read.
    std::uint64_t head() const { return bufferEnd_; }
    int seeks() const { return seeks_; }
    std::uint64_t bytesTransferred() const { return bytes_; }

  private:
    DriveSettings settings_;
    bool started_ = false;
    std::uint64_t bufferStart_ = 0, bufferEnd_ = 0;  // the range just read; the head is at its end
    double elapsed_ = 0;
    int seeks_ = 0;
    std::uint64_t bytes_ = 0;
};

// What the operating system keeps of the disc: every sector it has read once. A read asks the
// drive only for the runs of sectors not yet kept, each run rounded out to whole sectors.
class SectorCache {
  public:
    explicit SectorCache(std::uint64_t discBytes)
        : kept_((discBytes + kSectorBytes - 1) / kSectorBytes) {}
    // Charges `r` to `drive` less what is kept, keeps it, and returns the cost in seconds.
    double read(Drive& drive, DiscRead r);

  private:
    std::vector<bool> kept_;
};

// The least time these reads can take in any order on this drive: the bytes they need, merged
// rounded out to sectors, merged and taken in the disc's order by a drive that starts with a
// seek, or, given `head`, that starts with its head there.
double leastTime(std::vector<DiscRead> reads, DriveSettings settings,
                 std::optional<std::uint64_t> head = std::nullopt);

}  // namespace cdmodel
