#include "jet/indexpage.h"

#include <algorithm>
#include <bit>
#include <string>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"

namespace jet {

using namespace format;

namespace {

// Entries must be sorted: whatever bytes the first and last share, the entries between them share
// too, so comparing two is enough. If a 5-byte first entry is wholly the start of the last one,
// the result is 4, not 5.
std::size_t commonPrefix(std::span<const IndexEntry> entries) {
    if (entries.size() < 2) return 0;
    const IndexEntry& a = entries.front();
    const IndexEntry& b = entries.back();
    std::size_t n = 0;
    const std::size_t limit = std::min(a.size(), b.size());
    while (n < limit && a[n] == b[n]) ++n;
    // Every later entry keeps at least one byte of its own.
    if (n >= limit) n = limit - 1;
    return n;
}

}  // namespace

IndexPage readIndexPage(ConstPageSpan page) {
    if (page[0] != kPageIndexLeaf && page[0] != kPageIndexNode)
        fail(ErrorCode::Corrupt,
             "page is not an index page (type " + std::to_string(page[0]) + ")");
    IndexPage out;
    out.leaf = page[0] == kPageIndexLeaf;
    out.owner = readU32(page.data() + kIdxOwnerOffset);
    out.prev = readU32(page.data() + kIdxPrevPageOffset);
    out.next = readU32(page.data() + kIdxNextPageOffset);
    out.tail = readU32(page.data() + kIdxTailPageOffset);
    std::size_t freeSpace = readU16(page.data() + kIdxFreeSpaceOffset);
    if (freeSpace > kIdxMaxEntryBytes)
        fail(ErrorCode::Corrupt, "index page free space " + std::to_string(freeSpace));
    std::size_t used = kIdxMaxEntryBytes - freeSpace;
    // What readers that follow the header rely on: a leaf has no tail page (one that names
    // a page is read as a child), the bitmap's first bit would end an entry of no bytes, and
    // bits past the stored bytes would end entries made of free space.
    if (out.leaf && out.tail != 0)
        fail(ErrorCode::Corrupt, "leaf index page names tail page " + std::to_string(out.tail));
    if (page[kIdxBitmapOffset] & 1u)
        fail(ErrorCode::Corrupt, "index page bitmap marks an entry of no bytes");
    // Taken a byte at a time: the first bit set past `used`, if any.
    for (std::size_t b = (used + 1) / 8; b < kIdxEntriesOffset - kIdxBitmapOffset; ++b) {
        unsigned bits = page[kIdxBitmapOffset + b];
        if (b == (used + 1) / 8) bits &= ~((1u << ((used + 1) % 8)) - 1u);
        if (bits == 0) continue;
        const std::size_t pos = 8 * b + std::size_t(std::countr_zero(bits));
        fail(ErrorCode::Corrupt, "index page bitmap marks an entry end at byte " +
                                     std::to_string(pos) + ", past the " + std::to_string(used) +
                                     " stored entry bytes");
    }
    std::size_t prefix = readU16(page.data() + kIdxPrefixLengthOffset);
    std::size_t start = 0;
    const std::size_t minimum = out.leaf ? kIdxRowPointerLength : kIdxRowPointerLength + 4;
    // One allocation for the list and one for each entry: the bitmap tells how many there are
    // (no bit lies past `used`, as checked above).
    std::size_t count = 0;
    for (std::size_t i = kIdxBitmapOffset; i < kIdxEntriesOffset; ++i)
        count += std::size_t(std::popcount(unsigned(page[i])));
    out.entries.reserve(count);
    // Every bit set lies in 1..used (checked above): each ends an entry, in ascending order.
    for (std::size_t b = 0; b <= used / 8; ++b)
        for (unsigned bits = page[kIdxBitmapOffset + b]; bits != 0; bits &= bits - 1u) {
            const std::size_t pos = 8 * b + std::size_t(std::countr_zero(bits));
            IndexEntry entry;
            if (!out.entries.empty()) {
                if (out.entries.front().size() < prefix)
                    fail(ErrorCode::Corrupt, "index page prefix longer than its first entry");
                entry.reserve(prefix + (pos - start));
                entry.assign(out.entries.front().begin(),
                             out.entries.front().begin() + std::ptrdiff_t(prefix));
            }
            entry.insert(entry.end(), page.begin() + std::ptrdiff_t(kIdxEntriesOffset + start),
                         page.begin() + std::ptrdiff_t(kIdxEntriesOffset + pos));
            if (entry.size() < minimum)
                fail(ErrorCode::Corrupt,
                     "index page entry of " + std::to_string(entry.size()) + " bytes");
            out.entries.push_back(std::move(entry));
            start = pos;
        }
    if (start != used)
        fail(ErrorCode::Corrupt, "index page bitmap does not end at the stored entry bytes");
    return out;
}

std::size_t indexStoredBytes(std::span<const IndexEntry> entries) {
    std::size_t prefix = commonPrefix(entries);
    std::size_t total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        total += entries[i].size() - (i > 0 ? prefix : 0);
    return total;
}

bool indexPageFits(std::span<const IndexEntry> entries) {
    return indexStoredBytes(entries) <= kIdxMaxEntryBytes;
}

Page buildIndexPage(const IndexPage& in) {
    // Whether the entries fit is found as they are laid out, each held against the room left
    // before it is copied.
    auto tooMany = [] {
        fail(ErrorCode::InvalidArgument, "index entries take more than the " +
                                             std::to_string(kIdxMaxEntryBytes) +
                                             " bytes of an index page");
    };
    Page page{};
    page[0] = in.leaf ? kPageIndexLeaf : kPageIndexNode;
    page[1] = kPageMarker;
    writeU32(page.data() + kIdxOwnerOffset, in.owner);
    writeU32(page.data() + kIdxPrevPageOffset, in.prev);
    writeU32(page.data() + kIdxNextPageOffset, in.next);
    writeU32(page.data() + kIdxTailPageOffset, in.leaf ? 0 : in.tail);
    const std::size_t prefix = commonPrefix(in.entries);
    writeU16(page.data() + kIdxPrefixLengthOffset, std::uint16_t(prefix));
    std::size_t used = 0;
    for (std::size_t i = 0; i < in.entries.size(); ++i) {
        const IndexEntry& e = in.entries[i];
        const std::size_t skip = i > 0 ? prefix : 0;
        if (e.size() - skip > kIdxMaxEntryBytes - used) tooMany();
        std::copy(e.begin() + std::ptrdiff_t(skip), e.end(),
                  page.begin() + std::ptrdiff_t(kIdxEntriesOffset + used));
        used += e.size() - skip;
        page[kIdxBitmapOffset + used / 8] |= std::uint8_t(1u << (used % 8));
    }
    writeU16(page.data() + kIdxFreeSpaceOffset, std::uint16_t(kIdxMaxEntryBytes - used));
    return page;
}

std::uint32_t nodeEntryChild(const IndexEntry& e) {
    const std::size_t n = e.size();
    return (std::uint32_t(e[n - 4]) << 24) | (std::uint32_t(e[n - 3]) << 16) |
           (std::uint32_t(e[n - 2]) << 8) | e[n - 1];
}

IndexEntry nodeEntryBound(const IndexEntry& e) {
    return IndexEntry(e.begin(), e.end() - 4);
}

IndexEntry makeNodeEntry(const IndexEntry& bound, std::uint32_t child) {
    IndexEntry e = bound;
    e.push_back(std::uint8_t(child >> 24));
    e.push_back(std::uint8_t(child >> 16));
    e.push_back(std::uint8_t(child >> 8));
    e.push_back(std::uint8_t(child));
    return e;
}

// Final bytes 00 01 02 05 give page 258 and row 5. A node entry must go through nodeEntryBound
// first, or its child number would be read as a row.
RowPointer entryRow(const IndexEntry& e) {
    const std::size_t n = e.size();
    return {(std::uint32_t(e[n - 4]) << 16) | (std::uint32_t(e[n - 3]) << 8) | e[n - 2], e[n - 1]};
}

}  // namespace jet
