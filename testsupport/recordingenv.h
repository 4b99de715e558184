// A platform layer that notes every read the engine makes through it, with the file it was
// made on (absolute and normal) and in the order made, for tests and benchmarks that look at
// what a piece of code reads. Reads of no bytes are not noted. Safe on several threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "jet/env.h"

namespace testsupport {

class RecordingEnv : public jet::EnvWrapper {
  public:
    struct Read {
        std::filesystem::path file;
        std::uint64_t offset;
        std::uint64_t length;
    };
    using jet::EnvWrapper::EnvWrapper;

    int open(const std::filesystem::path& p, Open how, Handle& out) override {
        const int error = target().open(p, how, out);
        return remember(error, p, out);
    }
    int openWithoutLinks(const std::filesystem::path& p, Open how, Handle& out) override {
        const int error = target().openWithoutLinks(p, how, out);
        return remember(error, p, out);
    }
    void close(Handle h) override {
        {
            std::lock_guard lock(mutex_);
            names_.erase(h);
        }
        target().close(h);
    }
    int readAt(Handle h, std::uint64_t o, void* b, std::size_t n, std::size_t& d) override {
        const int error = target().readAt(h, o, b, n, d);
        if (error == 0 && d > 0) {
            std::lock_guard lock(mutex_);
            reads_.push_back({names_[h], o, d});
        }
        return error;
    }

    // Every read noted so far, in the order made.
    std::vector<Read> reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    // Every file opened so far, whether read or not.
    std::vector<std::filesystem::path> opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }

  private:
    int remember(int error, const std::filesystem::path& p, Handle h) {
        if (error == 0) {
            std::lock_guard lock(mutex_);
            names_[h] = std::filesystem::absolute(p).lexically_normal();
            opened_.push_back(names_[h]);
        }
        return error;
    }
    mutable std::mutex mutex_;
    std::map<Handle, std::filesystem::path> names_;
    std::vector<Read> reads_;
    std::vector<std::filesystem::path> opened_;
};

}  // namespace testsupport
