// Inside the engine: where a change passes a write or sync point (see jet/testhooks.h), and the
// size at which a change spills its appended pages, which the engine's tests make small.
#pragma once

#include <cstddef>

#include "jet/testhooks.h"

namespace jet {

// Calls the hook set by setSyncPointHook, if any, with the point's name.
void syncPoint(const char* point);

// The pages a change holds before it writes those it appended past the file's old end (see
// Transaction::append); 0 gives back the default. For tests of large changes on small files.
void setSpillPages(std::size_t pages);

}  // namespace jet
