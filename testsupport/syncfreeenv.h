// A platform layer that answers every sync at once and makes nothing durable, for tests and
// benchmarks that measure or repeat a change's own work: pass it where a database is opened or
// created. Never in the programs.
#pragma once

#include <filesystem>

#include "jet/env.h"

namespace testsupport {

class SyncFreeEnv : public jet::EnvWrapper {
  public:
    using jet::EnvWrapper::EnvWrapper;
    int sync(Handle, Sync) override { return 0; }
    int syncFolder(const std::filesystem::path&) override { return 0; }
};

}  // namespace testsupport
