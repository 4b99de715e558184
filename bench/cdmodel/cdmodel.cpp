/*
 * Turns reads into seconds by arithmetic on disc offsets. Disc fixes where each file starts; Drive
 * carries its head and buffer range from one read to the next, so the order of reads decides their
 * cost. SectorCache stands in front of a Drive and passes on only runs of sectors it lacks, while
 * leastTime sorts and merges reads and charges them to a fresh Drive.
 */
#include "cdmodel.h"

#include <algorithm>
#include <cstdlib>

namespace cdmodel {

namespace {

// The whole text must parse: "90" is taken, while "90ms", a negative number or NaN gives the
// fallback.
double number(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end && *end == '\0' && value >= 0 ? value : fallback;
}

std::uint64_t roundUp(std::uint64_t n, std::uint64_t unit) {
    return (n + unit - 1) / unit * unit;
}

}  // namespace

DriveSettings settingsFromEnvironment() {
    DriveSettings s;
    s.seekSeconds = number("DERGI_CD_SEEK_MS", s.seekSeconds * 1000) / 1000;
    s.readAheadBytes = static_cast<std::uint64_t>(
        number("DERGI_CD_READ_AHEAD_KIB", s.readAheadBytes / 1024.0) * 1024);
    s.bytesPerSecond = number("DERGI_CD_RATE_MBPS", s.bytesPerSecond / 1e6) * 1e6;
    // Zero passes number(), but Drive::read divides by the rate, so the default replaces it.
    if (s.bytesPerSecond <= 0) s.bytesPerSecond = DriveSettings{}.bytesPerSecond;
    return s;
}

Disc::Disc(std::vector<DiscFile> files) : files_(std::move(files)) {
    // find() does a binary search, so this order must hold for as long as the Disc lives.
    std::sort(files_.begin(), files_.end(),
              [](const DiscFile& a, const DiscFile& b) { return a.path < b.path; });
    std::uint64_t records = 0;
    for (const DiscFile& f : files_) records += roundUp(33 + f.path.size(), 2);
    directoryBytes_ = roundUp(std::max<std::uint64_t>(records, 1), kSectorBytes);
    std::uint64_t at = directoryBytes_;
    for (DiscFile& f : files_) {
        f.start = at;
        // An empty file still takes one sector, so no two files share a start.
        at += roundUp(std::max<std::uint64_t>(f.size, 1), kSectorBytes);
    }
    totalBytes_ = at;
}

const DiscFile* Disc::find(const std::string& path) const {
    auto it = std::lower_bound(files_.begin(), files_.end(), path,
                               [](const DiscFile& f, const std::string& p) { return f.path < p; });
    return it != files_.end() && it->path == path ? &*it : nullptr;
}

void Drive::placeHead(std::uint64_t offset) {
    started_ = true;
    // The empty range makes a read starting here take the read-ahead branch, without the seek that
    // a first read otherwise costs.
    bufferStart_ = bufferEnd_ = offset;
}

double Drive::read(DiscRead r) {
    if (r.length == 0) return 0;
    const std::uint64_t end = r.offset + r.length;
    double cost = 0;
    if (started_ && r.offset >= bufferStart_ && end <= bufferEnd_) {
        return 0;  // in the drive's buffer
    } else if (started_ && r.offset >= bufferStart_ &&
               r.offset <= bufferEnd_ + settings_.readAheadBytes) {
        // Read on from the head: the bytes between are passed over at the transfer rate.
        const std::uint64_t passed = end - bufferEnd_;
        cost = passed / settings_.bytesPerSecond;
        bytes_ += passed;
        // A read that touches the old range extends it. After a gap the range starts at the new
        // read, so the bytes passed over are charged but not held: with the head at 1,150,000, a
        // read at 1,160,000 starts the range there.
        bufferStart_ = r.offset <= bufferEnd_ ? bufferStart_ : r.offset;
    } else {
        cost = settings_.seekSeconds + r.length / settings_.bytesPerSecond;
        ++seeks_;
        bytes_ += r.length;
        bufferStart_ = r.offset;
    }
    bufferEnd_ = end;
    started_ = true;
    elapsed_ += cost;
    return cost;
}

double SectorCache::read(Drive& drive, DiscRead r) {
    if (r.length == 0) return 0;
    const std::uint64_t first = r.offset / kSectorBytes;
    // The clamp to the last sector keeps the inner loop below within kept_; for an empty cache the
    // outer loop's size test stops it at once.
    const std::uint64_t last = std::min<std::uint64_t>((r.offset + r.length - 1) / kSectorBytes,
                                                       kept_.empty() ? 0 : kept_.size() - 1);
    double cost = 0;
    std::uint64_t s = first;
    while (s <= last && s < kept_.size()) {
        if (kept_[s]) {
            ++s;
            continue;
        }
        std::uint64_t e = s;
        while (e <= last && !kept_[e]) kept_[e++] = true;
        cost += drive.read({s * kSectorBytes, (e - s) * kSectorBytes});
        s = e;
    }
    return cost;
}

double leastTime(std::vector<DiscRead> reads, DriveSettings settings,
                 std::optional<std::uint64_t> head) {
    for (DiscRead& r : reads) {
        if (r.length == 0) continue;
        const std::uint64_t end = roundUp(r.offset + r.length, kSectorBytes);
        r.offset = r.offset / kSectorBytes * kSectorBytes;
        r.length = end - r.offset;
    }
    // Merging needs ascending offsets, since each read is compared with the last merged range
    // alone. Sectors 10-13, 11 and 18 become 10-13 and 18.
    std::sort(reads.begin(), reads.end(),
              [](const DiscRead& a, const DiscRead& b) { return a.offset < b.offset; });
    std::vector<DiscRead> merged;
    for (const DiscRead& r : reads) {
        if (r.length == 0) continue;
        if (!merged.empty() && r.offset <= merged.back().offset + merged.back().length) {
            DiscRead& last = merged.back();
            // The maximum keeps the longer end when a read lies wholly inside the range.
            last.length = std::max(last.offset + last.length, r.offset + r.length) - last.offset;
        } else {
            merged.push_back(r);
        }
    }
    Drive drive(settings);
    if (head) drive.placeHead(*head);
    for (const DiscRead& r : merged) drive.read(r);
    return drive.elapsed();
}

}  // namespace cdmodel
