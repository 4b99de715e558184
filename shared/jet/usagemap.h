// Usage maps: the bitmaps that tell which pages belong to a table, an index or a long-value
// column, stored as a row (inline map) or as a row pointing at bitmap pages (reference map).
#pragma once

#include <cstdint>
#include <vector>

#include "jet/tabledef.h"

namespace jet {

class PageFile;

// The pages a map marks, in ascending order. Pages at or past the end of the file are left
// out; a map row that cannot be read is a Corrupt error naming `what`.
std::vector<std::uint32_t> readUsageMap(PageFile& file, RowPointer map, const char* what);

// The raw bytes of the row a row pointer names, for maps and long values.
std::vector<std::uint8_t> readRowBytes(PageFile& file, RowPointer row, const char* what);

}  // namespace jet
