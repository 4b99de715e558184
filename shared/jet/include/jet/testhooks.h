// The engine's one hook for tests: a function called at every write and sync point of a
// change. Unset (the default) in the programs.
#pragma once

#include <functional>

namespace jet {

// Called with the point's name ("journal-open", "pages-half", ...) at every write and sync point
// of a change, so that a crash test can kill the process there, or a fault test throw an Error
// there as a failing disk would make the change fail. An empty function unsets it.
using SyncPointHook = std::function<void(const char* point)>;
void setSyncPointHook(SyncPointHook hook);

}  // namespace jet
