// The engine's hooks for tests: a function called at every write and sync point of a change,
// and how long a lock is waited for. Unset (the defaults) in the programs.
#pragma once

#include <chrono>
#include <functional>

namespace jet {

// Called with the point's name ("journal-open", "pages-half", ...) at every write and sync point
// of a change, so that a crash test can kill the process there, or a fault test throw an Error
// there as a failing disk would make the change fail. An empty function unsets it.
using SyncPointHook = std::function<void(const char* point)>;
void setSyncPointHook(SyncPointHook hook);

// How long an operation waits for a lock before it fails with ErrorCode::Locked (a test or a
// fuzzer sets 0, so that nothing waits).
void setLockTimeout(std::chrono::milliseconds timeout);

}  // namespace jet
