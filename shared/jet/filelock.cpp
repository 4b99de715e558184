#include "jet/filelock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "jet/error.h"

namespace jet {

namespace {

int lockCommand(int fd, short type, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockByteOffset;
    fl.l_len = 1;
    fl.l_pid = 0;
    int r;
    do {
        r = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (r != 0 && errno == EINTR);
    return r;
}

SyncPointHook& hook() {
    static SyncPointHook h;
    return h;
}

}  // namespace

FileLock::FileLock(int fd, Mode mode, const std::string& fileName) : fd_(fd), mode_(mode) {
    // A shared lock needs a descriptor open for reading, an exclusive one for writing.
    if (lockCommand(fd, mode == Mode::Shared ? F_RDLCK : F_WRLCK, true) != 0) {
        int err = errno;
        if (err == EBADF && mode == Mode::Exclusive)
            fail(ErrorCode::ReadOnly, fileName + " is open for reading only");
        if (err == ENOLCK || err == EINVAL) return;  // file systems without locks: go on unlocked
        fail(ErrorCode::IOError, "cannot lock " + fileName + ": " + std::strerror(err));
    }
    held_ = true;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (held_) lockCommand(fd_, F_UNLCK, false);
    held_ = false;
}

void setSyncPointHook(SyncPointHook h) { hook() = std::move(h); }

void syncPoint(const char* point) {
    if (hook()) hook()(point);
}

}  // namespace jet
