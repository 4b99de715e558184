// Hooks for the engine's crash tests. Empty (the default) in the programs.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace jet {

// Called with a name at every write and sync point of a change, so that a crash test can
// kill the process there.
using SyncPointHook = std::function<void(const char* point)>;
void setSyncPointHook(SyncPointHook hook);
void syncPoint(const char* point);

// The pages a change holds before it writes those it appended past the file's old end (see
// Transaction::append); 0 gives back the default. For tests of large changes on small files.
void setSpillPages(std::size_t pages);

// While it lives, changes are made without waiting for the disk: no file or folder is synced.
// For benchmarks that measure a change's own work; never in the programs.
class SyncsLeftOut {
  public:
    SyncsLeftOut();
    ~SyncsLeftOut();
    SyncsLeftOut(const SyncsLeftOut&) = delete;
    SyncsLeftOut& operator=(const SyncsLeftOut&) = delete;

  private:
    struct Layer;
    std::unique_ptr<Layer> layer_;
};

}  // namespace jet
