#include "jet/filelock.h"

#include <atomic>
#include <cerrno>
#include <thread>

#include "jet/error.h"
#include "jet/pagefile.h"

namespace jet {

namespace {

std::atomic<long long> timeoutMs{5000};

using Clock = std::chrono::steady_clock;

bool noLocks(int err) {
    return err == ENOLCK || err == EINVAL;
}

// Takes a lock on one byte, waiting until `deadline` at most. Returns 0 or an error number
// (EAGAIN when the time ran out).
int acquire(Env& env, Env::Handle file, std::int64_t offset, Env::LockMode mode,
            Clock::time_point deadline, std::uint64_t length = 1) {
    auto pause = std::chrono::microseconds(100);
    while (true) {
        int err = env.lock(file, std::uint64_t(offset), length, mode, false);
        if (err != EAGAIN) return err;
        if (Clock::now() >= deadline) return EAGAIN;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
}

[[noreturn]] void lockFailed(Env& env, int err, FileLock::Mode mode, const std::string& fileName) {
    if (err == EAGAIN)
        fail(ErrorCode::Locked, fileName + " is in use by another program: the lock for " +
                                    (mode == FileLock::Mode::Shared ? "reading" : "writing") +
                                    " was not granted within " +
                                    std::to_string(lockTimeout().count()) + " ms");
    if (err == EBADF && mode == FileLock::Mode::Exclusive)
        fail(ErrorCode::ReadOnly, fileName + " is open for reading only");
    if (noLocks(err))
        fail(ErrorCode::ReadOnly,
             fileName + ": the file system offers no locks, so the file cannot be written safely");
    fail(ErrorCode::IOError, "cannot lock " + fileName + ": " + env.describe(err), err);
}

SyncPointHook& hook() {
    static SyncPointHook h;
    return h;
}

}  // namespace

std::chrono::milliseconds lockTimeout() {
    return std::chrono::milliseconds(timeoutMs.load());
}
void setLockTimeout(std::chrono::milliseconds timeout) {
    timeoutMs = timeout.count() < 0 ? 0 : timeout.count();
}

bool locksAvailable(const PageFile& file) {
    // A momentary shared lock on the PENDING byte, as every reader takes: EAGAIN (a writer
    // waits) shows locks as well as success does.
    Env& env = file.env();
    int err = env.lock(file.handle(), kPendingByteOffset, 1, Env::LockMode::Shared, false);
    if (err == 0) env.unlock(file.handle(), kPendingByteOffset, 1);
    return !noLocks(err);
}

OpenLock::OpenLock(const PageFile& file, Mode mode) : env_(file.env()), file_(file.handle()) {
    int err = mode == Mode::Shared
                  ? acquire(env_, file_, kOpenByteOffset, Env::LockMode::Shared,
                            Clock::now() + lockTimeout())
                  : env_.lock(file_, kOpenByteOffset, 1, Env::LockMode::Exclusive, false);
    if (noLocks(err)) return;
    if (err == EAGAIN)
        fail(ErrorCode::Locked,
             file.name() + (mode == Mode::Shared ? " is being deleted by another program"
                                                 : " is open in another window or program"));
    if (err)
        fail(ErrorCode::IOError, "cannot lock " + file.name() + ": " + env_.describe(err), err);
    held_ = true;
}

OpenLock::OpenLock(const PageFile& file, Adopt) : env_(file.env()), file_(file.handle()) {
    held_ = true;
}

FileLock::FileLock(const PageFile& file, Adopt)
    : env_(file.env()), file_(file.handle()), mode_(Mode::Shared) {
    held_ = true;
}

OpenAndRead OpenAndRead::tryAtOnce(const PageFile& file) {
    OpenAndRead both;
    Env& env = file.env();
    if (!env.locksSplitAndEndWithClose()) return both;
    static_assert(kPendingByteOffset == kLockByteOffset + 1 &&
                  kOpenByteOffset == kLockByteOffset + 2);
    if (env.lock(file.handle(), std::uint64_t(kLockByteOffset), 3, Env::LockMode::Shared, false))
        return both;
    env.unlock(file.handle(), std::uint64_t(kPendingByteOffset), 1);
    both.open.reset(new OpenLock(file, OpenLock::Adopt{}));
    both.read.reset(new FileLock(file, FileLock::Adopt{}));
    return both;
}

OpenLock::~OpenLock() {
    // Where closing the file drops its locks, the close that follows lets go of the byte.
    if (held_ && !env_.locksSplitAndEndWithClose()) env_.unlock(file_, kOpenByteOffset, 1);
}

FileLock::FileLock(const PageFile& file, Mode mode)
    : env_(file.env()), file_(file.handle()), mode_(mode) {
    const Clock::time_point deadline = Clock::now() + lockTimeout();
    if (mode == Mode::Shared) {
        // Past a waiting writer's PENDING byte first, then the SHARED byte; PENDING goes
        // right after.
        if (env_.locksSplitAndEndWithClose()) {
            // Both bytes in one call, which is granted whole or not at all: it waits exactly
            // while a writer holds either (a writer holds SHARED only while it holds PENDING).
            static_assert(kPendingByteOffset == kLockByteOffset + 1);
            int err = acquire(env_, file_, kLockByteOffset, Env::LockMode::Shared, deadline, 2);
            if (noLocks(err)) return;  // nothing writes such a file: it is read unlocked
            if (err) lockFailed(env_, err, mode, file.name());
            env_.unlock(file_, kPendingByteOffset, 1);
        } else {
            int err = acquire(env_, file_, kPendingByteOffset, Env::LockMode::Shared, deadline);
            if (noLocks(err)) return;  // nothing writes such a file: it is read unlocked
            if (err) lockFailed(env_, err, mode, file.name());
            err = acquire(env_, file_, kLockByteOffset, Env::LockMode::Shared, deadline);
            env_.unlock(file_, kPendingByteOffset, 1);
            if (err) lockFailed(env_, err, mode, file.name());
        }
    } else {
        // Where a range may be let go of one byte at a time, both bytes are asked for in one
        // request first, granted whole or not at all: it is granted exactly when the two
        // requests below would be at once. When it is not, PENDING is taken alone and held
        // while the readers inside drain, as always.
        static_assert(kPendingByteOffset == kLockByteOffset + 1);
        if (env_.locksSplitAndEndWithClose() && env_.lock(file_, std::uint64_t(kLockByteOffset), 2,
                                                          Env::LockMode::Exclusive, false) == 0) {
            held_ = pending_ = true;
            return;
        }
        int err = acquire(env_, file_, kPendingByteOffset, Env::LockMode::Exclusive, deadline);
        if (err) lockFailed(env_, err, mode, file.name());
        pending_ = true;
        err = acquire(env_, file_, kLockByteOffset, Env::LockMode::Exclusive, deadline);
        if (err) {
            env_.unlock(file_, kPendingByteOffset, 1);
            pending_ = false;
            lockFailed(env_, err, mode, file.name());
        }
    }
    held_ = true;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    // Both bytes at once where that is one request (see above); they are let go of together
    // either way, as nothing happens between the two unlocks.
    if (held_ && pending_ && env_.locksSplitAndEndWithClose()) {
        env_.unlock(file_, kLockByteOffset, 2);
        held_ = pending_ = false;
        return;
    }
    if (held_) env_.unlock(file_, kLockByteOffset, 1);
    if (pending_) env_.unlock(file_, kPendingByteOffset, 1);
    held_ = pending_ = false;
}

void setSyncPointHook(SyncPointHook h) {
    hook() = std::move(h);
}

void syncPoint(const char* point) {
    if (hook()) hook()(point);
}

}  // namespace jet
