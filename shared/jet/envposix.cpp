// The platform layer on POSIX systems (Linux): descriptors, pread/pwrite, fdatasync, and
// open-file-description locks.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/openat2.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "jet/env.h"
#include "jet/localtime.h"

namespace jet {

namespace {

// Shared by info, pathInfo and entryInfo, so they fill the same fields. It leaves the link field
// alone, which entryInfo sets afterwards.
Env::Info infoOf(const struct stat& st) {
    Env::Info info;
    info.kind = S_ISREG(st.st_mode)   ? Env::Kind::Regular
                : S_ISDIR(st.st_mode) ? Env::Kind::Directory
                                      : Env::Kind::Other;
    info.size = std::uint64_t(st.st_size);
    info.device = std::uint64_t(st.st_dev);
    info.node = std::uint64_t(st.st_ino);
    info.links = std::uint64_t(st.st_nlink);
    // Seconds and nanoseconds are joined into one count: 2 s and 5 ns become 2000000005. The
    // widening to 64 bits comes before the multiplication, which would overflow a 32-bit time.
    info.modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.changed = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return info;
}

// Sets or clears a lock owned by the open file description, not the process: two separate opens in
// one process conflict with each other, and closing one does not drop the other's locks. A length
// of 0 would reach to the end of the file, however far it grows.
int lockCommand(int fd, short type, std::uint64_t offset, std::uint64_t length, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    // Open-file-description locks require a zero pid; the kernel answers EINVAL otherwise.
    fl.l_pid = 0;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR) continue;
        // A conflict may be reported as EACCES or EAGAIN, so callers that do not wait get the
        // single answer EAGAIN.
        return (errno == EACCES && !wait) ? EAGAIN : errno;
    }
    return 0;
}

// A Handle here is the descriptor number itself, with nothing allocated behind it. Methods
// returning int give 0 on success or an errno number, and results go out through reference
// parameters.
class PosixEnv final : public Env {
  public:
    int open(const std::filesystem::path& path, Open how, Handle& out) override {
        // O_NONBLOCK keeps a FIFO or device from stalling the open; callers check that they
        // opened a regular file, and regular files ignore the flag.
        int flags = O_CLOEXEC;
        switch (how) {
            case Open::Read:
                flags |= O_RDONLY | O_NONBLOCK;
                break;
            case Open::ReadWrite:
                flags |= O_RDWR | O_NONBLOCK;
                break;
            case Open::CreateNew:
                // O_EXCL fails on a name taken by a link too; O_NOFOLLOW says so twice.
                flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
                break;
            // O_NOFOLLOW refuses a link only in the last part of the path; links among the folders
            // before it are still followed. openWithoutLinks refuses both.
            case Open::ReadNoLink:
                flags |= O_RDONLY | O_NONBLOCK | O_NOFOLLOW;
                break;
            case Open::CreateOrTruncate:
                flags |= O_WRONLY | O_CREAT | O_TRUNC;
                break;
        }
        // The mode counts only when a file is created, and the process's umask can take bits away
        // from it. On failure `out` keeps its old value.
        int fd = ::open(path.c_str(), flags, 0644);
        if (fd < 0) return errno;
        out = fd;
        return 0;
    }

    void close(Handle file) override {
        if (file >= 0) ::close(int(file));
    }

    int info(Handle file, Info& out) override {
        struct stat st {};
        if (::fstat(int(file), &st) != 0) return errno;
        out = infoOf(st);
        return 0;
    }

    int pathInfo(const std::filesystem::path& path, Info& out) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return errno;
        out = infoOf(st);
        return 0;
    }

    // Uses lstat, so a link is described itself, even one that names nothing, where pathInfo would
    // follow it.
    int entryInfo(const std::filesystem::path& path, Info& out) override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return errno;
        out = infoOf(st);
        out.link = S_ISLNK(st.st_mode);
        return 0;
    }

    // Reaching the end of the file is not an error: asking for 4096 bytes at offset 8192 of a
    // 10000-byte file returns 0 with `done` at 1808. Callers must compare `done` with the length
    // they asked for.
    int readAt(Handle file, std::uint64_t offset, void* buffer, std::size_t length,
               std::size_t& done) override {
        done = 0;
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        while (done < length) {
            ssize_t n = ::pread(int(file), bytes + done, length - done, off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) break;
            done += std::size_t(n);
        }
        return 0;
    }

    // A short write is continued from where it stopped. After an error, some leading bytes may
    // already be in the file, and the caller is not told how many.
    int writeAt(Handle file, std::uint64_t offset, const void* data, std::size_t length) override {
        std::size_t done = 0;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (done < length) {
            ssize_t n = ::pwrite(int(file), bytes + done, length - done, off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += std::size_t(n);
        }
        return 0;
    }

    int truncate(Handle file, std::uint64_t size) override {
        return ::ftruncate(int(file), off_t(size)) == 0 ? 0 : errno;
    }

    int sync(Handle file, Sync what) override {
        // fdatasync may leave out metadata such as timestamps but still writes a changed file
        // size, which is needed to read the data back.
        int r = what == Sync::Data ? ::fdatasync(int(file)) : ::fsync(int(file));
        return r == 0 ? 0 : errno;
    }

    // Syncing a file does not make its folder entry durable. The folder itself must be synced
    // after a create, rename or remove for the name to survive a crash.
    int syncFolder(const std::filesystem::path& folder) override {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        // The error is taken before close, which could overwrite errno.
        int r = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        return r;
    }

    int lock(Handle file, std::uint64_t offset, std::uint64_t length, LockMode mode,
             bool wait) override {
        // A shared lock needs a descriptor open for reading and an exclusive one a descriptor open
        // for writing; otherwise fcntl gives EBADF.
        return lockCommand(int(file), mode == LockMode::Shared ? F_RDLCK : F_WRLCK, offset, length,
                           wait);
    }

    int unlock(Handle file, std::uint64_t offset, std::uint64_t length) override {
        return lockCommand(int(file), F_UNLCK, offset, length, false);
    }

    bool locksSplitAndEndWithClose() override { return true; }
    bool namesOfOpenFilesFree() override { return true; }

    int openWithoutLinks(const std::filesystem::path& path, Open how, Handle& out) override {
#if defined(__linux__) && defined(SYS_openat2)
        if (how != Open::Read && how != Open::ReadWrite) return EOPNOTSUPP;
        // Zeroed because openat2 rejects a nonzero mode when no file is being created.
        struct open_how request {};
        request.flags =
            std::uint64_t(O_CLOEXEC | O_NONBLOCK | (how == Open::Read ? O_RDONLY : O_RDWR));
        // Refuses a symbolic link in any part of the path, folders included, with ELOOP.
        request.resolve = RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &request, sizeof request);
        if (fd < 0) return errno;  // ENOSYS on kernels before 5.6 or where it is filtered
        out = Handle(fd);
        return 0;
#else
        (void)path;
        (void)how;
        (void)out;
        return EOPNOTSUPP;
#endif
    }

    int resolvedPath(Handle file, std::filesystem::path& out) override {
#ifdef __linux__
        // Large enough: 14 characters of prefix, at most 11 for an int and the terminator make 26.
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", int(file));
        char target[PATH_MAX];
        const ssize_t n = ::readlink(self, target, sizeof target);
        if (n < 0) return errno == ENOENT ? EOPNOTSUPP : errno;  // no /proc mounted
        // readlink cuts a long target silently and adds no terminator, so a full buffer is taken
        // as too long and the view below is built from the count.
        if (std::size_t(n) >= sizeof target) return ENAMETOOLONG;
        std::string_view text(target, std::size_t(n));
        // Not a path: a file without a name in a folder (sockets, pipes, anonymous files).
        if (text.empty() || text.front() != '/') return EOPNOTSUPP;
        // The system appends this to the path of a file whose name has been removed.
        constexpr std::string_view deleted = " (deleted)";
        if (text.size() >= deleted.size() && text.substr(text.size() - deleted.size()) == deleted)
            return ENOENT;
        out = std::filesystem::path(std::string(text));
        return 0;
#else
        (void)file;
        (void)out;
        return EOPNOTSUPP;
#endif
    }

    // Fails with EEXIST when `to` exists, so nothing is replaced. On success the file has both
    // names until `from` is removed.
    int linkNew(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    int remove(const std::filesystem::path& path) override {
        return ::unlink(path.c_str()) == 0 ? 0 : errno;
    }

    int createAnonymous(const std::filesystem::path& folder, Handle& out) override {
#ifdef O_TMPFILE
        // The file has no name and vanishes at close unless linkAnonymous names it first. O_EXCL
        // must stay out of these flags, since it would forbid that later link.
        int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            out = fd;
            return 0;
        }
        // Kernels and file systems without anonymous files answer in several ways.
        if (errno == EISDIR || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOENT)
            return EOPNOTSUPP;
        return errno;
#else
        (void)folder;
        (void)out;
        return EOPNOTSUPP;
#endif
    }

    int linkAnonymous(Handle file, const std::filesystem::path& to) override {
        const std::string self = "/proc/self/fd/" + std::to_string(file);
        // AT_SYMLINK_FOLLOW makes linkat go through the /proc entry to the open file; without it
        // the call would try to link the entry itself. An existing `to` gives EEXIST.
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0
                   ? 0
                   : errno;
    }

    long nameLimitBeside(const std::filesystem::path& file) override {
        // The folder named by the path's text up to its last separator: the same folder as
        // parent_path names, without parsing the path into its parts.
        const std::string& text = file.native();
        const std::size_t slash = text.find_last_of('/');
        // "data.mdb" gives ".", "/data.mdb" gives "/", and "/srv/db/data.mdb" gives "/srv/db".
        const std::string folder = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : text.substr(0, slash);
        long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
        // pathconf returns -1 both on failure and when there is no fixed limit; either way 255 is
        // used.
        return limit > 0 ? limit : 255;
    }

    bool processAlive(long pid) override {
        // Signal 0 delivers nothing and only tests that the process exists. Just ESRCH means it is
        // gone; EPERM means it runs under another user and counts as alive.
        return !(::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
    }

    long processId() override {
        return long(::getpid());
    }

    std::string describe(int error) override {
        return std::strerror(error);
    }
};

}  // namespace

std::tm localTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

Env& Env::platform() {
    // Built on the first call, once even when threads race, and shared by all callers.
    static PosixEnv env;
    return env;
}

}  // namespace jet
