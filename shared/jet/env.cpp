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

std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace jet
