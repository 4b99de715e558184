/*
 * Throws the Corrupt errors for bad slot counts and bounds; the inline readers of the header call
 * in here only once a check has failed.
 */
#include "jet/datapage.h"

#include "jet/bytes.h"
#include "jet/error.h"

namespace jet {

void tooManySlots(std::uint16_t count, const std::string& where) {
    fail(ErrorCode::Corrupt, where + " claims " + std::to_string(count) + " row slots");
}

void impossibleSlot(const RowSlot& s, std::uint16_t index, const std::string& where) {
    fail(ErrorCode::Corrupt, where + ": row " + std::to_string(index) + " has impossible bounds " +
                                 std::to_string(s.start) + ".." + std::to_string(s.end));
}

}  // namespace jet
