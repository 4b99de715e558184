// Usage maps: the bitmaps that tell which pages belong to a table, an index or a long-value
// column, stored as a row (inline map) or as a row pointing at bitmap pages (reference map).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jet/tabledef.h"

namespace jet {

class PageFile;

// What a map marks at or past the end of the file: never a page of a sound file, and the
// page a writer appends next when it is the first.
struct PastEnd {
    std::size_t count = 0;
    std::uint32_t first = 0;  // the lowest such page, when count > 0
};

// The pages a map marks, in ascending order. Pages at or past the end of the file are left
// out (counted in `pastEnd` when it is given); a map row that cannot be read is a Corrupt
// error naming `what`.
std::vector<std::uint32_t> readUsageMap(PageFile& file, RowPointer map, const char* what,
                                        PastEnd* pastEnd = nullptr);
// The same, shared: the list decoded earlier when the map's page (and a reference map's
// bitmap pages) and the file's page count are as they were then.
std::shared_ptr<const std::vector<std::uint32_t>> usageMapPages(PageFile& file, RowPointer map,
                                                                const char* what,
                                                                PastEnd* pastEnd = nullptr);

// The database's page map (page 1, row 0), in which a set bit means the page is free. An
// inline map covers a window of pages from its start page; as a file grows, writers move the
// start forward (Jackcess and Access keep a 69-byte row so): the pages before the start are
// in use for good, as nothing goes back for them until the file is compacted. Pages past
// the map's reach, and the ranges of a reference map that has no bitmap page yet, are free.
class GlobalPageMap {
  public:
    enum class State { Free, InUse, BeforeStart };
    // Reads the map; a row that cannot be read, or of an unknown type, is a Corrupt error.
    explicit GlobalPageMap(PageFile& file);
    State state(std::uint32_t page) const;
    bool isReference() const { return reference_; }
    // The start page of an inline map (0 for a reference map).
    std::uint32_t start() const { return start_; }
    // The bitmap pages a reference map names.
    const std::vector<std::uint32_t>& bitmapPages() const { return bitmapPages_; }

  private:
    bool reference_ = false;
    std::uint32_t start_ = 0;
    // Inline: the bitmap from start_. Reference: one bitmap per entry, empty for none.
    std::vector<std::vector<std::uint8_t>> bitmaps_;
    std::vector<std::uint32_t> bitmapPages_;
};

// The raw bytes of the row a row pointer names, for maps and long values.
std::vector<std::uint8_t> readRowBytes(PageFile& file, RowPointer row, const char* what);

}  // namespace jet
