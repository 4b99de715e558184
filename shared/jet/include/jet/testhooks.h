// Hooks for the engine's crash tests. Empty (the default) in the programs.
#pragma once

#include <functional>

namespace jet {

// Called with a name at every write and sync point of a change, so that a crash test can
// kill the process there.
using SyncPointHook = std::function<void(const char* point)>;
void setSyncPointHook(SyncPointHook hook);
void syncPoint(const char* point);

}  // namespace jet
