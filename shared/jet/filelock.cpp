#include "jet/filelock.h"

#include <cerrno>

#include "jet/error.h"
#include "jet/pagefile.h"

namespace jet {

namespace {

SyncPointHook& hook() {
    static SyncPointHook h;
    return h;
}

}  // namespace

FileLock::FileLock(const PageFile& file, Mode mode) : env_(file.env()), file_(file.handle()), mode_(mode) {
    // A shared lock needs a file open for reading, an exclusive one for writing.
    Env::LockMode how = mode == Mode::Shared ? Env::LockMode::Shared : Env::LockMode::Exclusive;
    if (int err = env_.lock(file_, kLockByteOffset, 1, how, true)) {
        if (err == EBADF && mode == Mode::Exclusive)
            fail(ErrorCode::ReadOnly, file.name() + " is open for reading only");
        if (err == ENOLCK || err == EINVAL) return;  // file systems without locks: go on unlocked
        fail(ErrorCode::IOError, "cannot lock " + file.name() + ": " + env_.describe(err));
    }
    held_ = true;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (held_) env_.unlock(file_, kLockByteOffset, 1);
    held_ = false;
}

void setSyncPointHook(SyncPointHook h) { hook() = std::move(h); }

void syncPoint(const char* point) {
    if (hook()) hook()(point);
}

}  // namespace jet
