// Reading the row slots of a data page.
#pragma once

#include <cstdint>
#include <string>

#include "jet/bytes.h"
#include "jet/format.h"
#include "jet/pagefile.h"

namespace jet {

struct RowSlot {
    std::uint16_t raw = 0;  // offset with its flag bits
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    bool deleted() const { return raw & format::kRowDeletedFlag; }
    bool overflow() const { return raw & format::kRowOverflowFlag; }
    // Scans show every row whose slot lacks the pointer bit: plain rows and the moved halves
    // of overflowed rows. Deleted rows carry both bits.
    bool visible() const { return !overflow(); }
};

[[noreturn]] void tooManySlots(std::uint16_t count, const std::string& where);
[[noreturn]] void impossibleSlot(const RowSlot& slot, std::uint16_t index,
                                 const std::string& where);

// The slot count of a data page, checked against the page's room for slots.
inline std::uint16_t slotCount(const std::uint8_t* page, const std::string& where) {
    const std::uint16_t n = readU16(page + format::kDataRowCountOffset);
    if (n > format::kMaxRowsPerPage) [[unlikely]]
        tooManySlots(n, where);
    return n;
}

// Slot `index` of a data page with its row bounds: a row ends where the previous slot's row
// starts (slot 0 at the page end). Unchecked: see slotPossible.
inline RowSlot slotAt(const std::uint8_t* page, std::uint16_t index) {
    RowSlot s;
    s.raw = readU16(page + format::kDataRowTableOffset + 2 * index);
    s.start = s.raw & format::kRowOffsetMask;
    s.end = index == 0
                ? std::uint16_t(format::kPageSize)
                : std::uint16_t(readU16(page + format::kDataRowTableOffset + 2 * (index - 1)) &
                                format::kRowOffsetMask);
    return s;
}

// Whether a slot's bounds are possible: within the page, not reversed, and clear of the slot
// table (rows with the pointer bit may be zero-length).
inline bool slotPossible(const RowSlot& s, std::uint16_t slotsEnd) {
    return !(s.start > format::kPageSize || s.end > format::kPageSize || s.start > s.end ||
             (s.start < slotsEnd && s.start != s.end));
}
// Where the slot table of a page ends.
inline std::uint16_t slotsEnd(const std::uint8_t* page) {
    return std::uint16_t(format::kDataRowTableOffset +
                         2 * readU16(page + format::kDataRowCountOffset));
}
inline bool slotPossible(const std::uint8_t* page, const RowSlot& s) {
    return slotPossible(s, slotsEnd(page));
}

// slotAt, checked. Throws Corrupt when the bounds are impossible.
inline RowSlot readSlot(const std::uint8_t* page, std::uint16_t index, const std::string& where) {
    const RowSlot s = slotAt(page, index);
    if (!slotPossible(page, s)) [[unlikely]]
        impossibleSlot(s, index, where);
    return s;
}

}  // namespace jet
