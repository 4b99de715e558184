#include "jet/datapage.h"

#include "jet/bytes.h"
#include "jet/error.h"

namespace jet {

std::uint16_t slotCount(const std::uint8_t* page, const std::string& where) {
    std::uint16_t n = readU16(page + format::kDataRowCountOffset);
    if (n > format::kMaxRowsPerPage)
        fail(ErrorCode::Corrupt, where + " claims " + std::to_string(n) + " row slots");
    return n;
}

RowSlot readSlot(const std::uint8_t* page, std::uint16_t index, const std::string& where) {
    RowSlot s;
    s.raw = readU16(page + format::kDataRowTableOffset + 2 * index);
    s.start = s.raw & format::kRowOffsetMask;
    s.end = index == 0
                ? std::uint16_t(format::kPageSize)
                : std::uint16_t(readU16(page + format::kDataRowTableOffset + 2 * (index - 1)) &
                                format::kRowOffsetMask);
    std::uint16_t slotsEnd = std::uint16_t(format::kDataRowTableOffset +
                                           2 * readU16(page + format::kDataRowCountOffset));
    if (s.start > format::kPageSize || s.end > format::kPageSize || s.start > s.end ||
        (s.start < slotsEnd && s.start != s.end))
        fail(ErrorCode::Corrupt, where + ": row " + std::to_string(index) +
                                     " has impossible bounds " + std::to_string(s.start) + ".." +
                                     std::to_string(s.end));
    return s;
}

}  // namespace jet
