#include "jet/env.h"

#include <atomic>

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

}  // namespace jet
