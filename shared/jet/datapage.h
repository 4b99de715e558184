// Reading the row slots of a data page.
#pragma once

#include <cstdint>
#include <string>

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

// The slot count of a data page, checked against the page's room for slots.
std::uint16_t slotCount(const std::uint8_t* page, const std::string& where);

// Slot `index` of a data page with its row bounds: a row ends where the previous slot's row
// starts (slot 0 at the page end). Throws Corrupt when the bounds are impossible; rows with
// the pointer bit may be zero-length.
RowSlot readSlot(const std::uint8_t* page, std::uint16_t index, const std::string& where);

}  // namespace jet
