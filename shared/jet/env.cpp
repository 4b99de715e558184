/*
 * Holds the process-wide choice of system layer in one atomic pointer, where null stands for the
 * platform's own, and defines a layer whose syncs do nothing.
 */
#include "jet/env.h"

#include <atomic>

#include "jet/testhooks.h"

namespace jet {

namespace {

std::atomic<Env*>& installed() {
    static std::atomic<Env*> env{nullptr};
    return env;
}

}  // namespace

Env& Env::current() {
    Env* env = installed().load(std::memory_order_acquire);
    return env ? *env : platform();
}

Env* Env::install(Env* env) {
    Env* before = installed().exchange(env, std::memory_order_acq_rel);
    return before ? before : &platform();
}

// Both syncs report success at once; the other calls are forwarded.
struct SyncsLeftOut::Layer : ForwardingEnv {
    int sync(Handle, Sync) override { return 0; }
    int syncFolder(const std::filesystem::path&) override { return 0; }
};

SyncsLeftOut::SyncsLeftOut() : layer_(std::make_unique<Layer>()) {}
SyncsLeftOut::~SyncsLeftOut() = default;

}  // namespace jet
