// The engine's one door to the operating system: opening, reading, writing, syncing, locking,
// renaming and removing files. Nothing else in the engine includes a system header. There is
// one implementation for POSIX systems (envposix.cpp) and one for Windows (envwindows.cpp);
// the build picks the platform's.
//
// Every call reports failure as an errno-style number (0 is success), the same numbers on
// both platforms (the Windows implementation maps its own error codes onto ENOENT, EACCES,
// EROFS, EEXIST, EAGAIN, ...), so that callers decide what a failure means in one place and
// a test can make any call fail with the number it chooses. Nothing here throws.
//
// A database uses the Env it was opened or created with (see jet/database.h, jet/dao.h,
// jet/adox.h), the platform's own (Env::platform()) where none is given. Tests and benchmarks
// pass a substitute: an EnvWrapper (below) that overrides the calls they mean to change.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace jet {

class Env {
  public:
    // An open file: a descriptor on POSIX, a handle (with its access) on Windows.
    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;

    enum class Open {
        Read,              // an existing file, for reading
        ReadWrite,         // an existing file, for reading and writing
        CreateNew,         // a new file for writing; EEXIST when the name is taken, even by a
                           // symbolic link (or other reparse point) that points nowhere
        CreateOrTruncate,  // a file for writing, emptied when it exists
        ReadNoLink,        // an existing file, for reading; ELOOP when the name itself is a
                           // symbolic link (or other reparse point), which is not followed
    };
    enum class Kind { Regular, Directory, Other };
    struct Info {
        Kind kind = Kind::Other;
        std::uint64_t size = 0;
        // Which file this is: the same pair for two names or two opens of one file.
        std::uint64_t device = 0;
        std::uint64_t node = 0;
        // How many names (hard links) the file has.
        std::uint64_t links = 1;
        // The name is a symbolic link (or other reparse point) itself: from entryInfo only.
        bool link = false;
        // When the contents were last written and when the file last changed in any way
        // (contents or attributes), in the platform's own units (nanoseconds on POSIX, 100 ns on
        // Windows), for comparing only; 0 where the platform does not tell (Windows has no
        // change time). Setting the first by hand sets the second
        // to the present.
        std::int64_t modified = 0;
        std::int64_t changed = 0;
    };
    enum class Sync {
        Data,  // the file's contents and what is needed to read them back (fdatasync)
        All,   // contents and every attribute (fsync)
    };
    enum class LockMode { Shared, Exclusive };

    virtual ~Env() = default;

    // The platform's own implementation: the process default, used wherever no Env is given.
    // It lives as long as the process.
    static Env& platform();

    // Opens or creates `path`. Opening a directory gives EISDIR. Files created are private
    // to no one: readable by all, writable by the owner.
    virtual int open(const std::filesystem::path& path, Open how, Handle& out) = 0;
    virtual void close(Handle file) = 0;
    // What an open file is, and its size now.
    virtual int info(Handle file, Info& out) = 0;
    // What a name refers to, following links; ENOENT when nothing does.
    virtual int pathInfo(const std::filesystem::path& path, Info& out) = 0;
    // What the name itself is, without following a link it may be (then `link` is set, and
    // kind says Other); ENOENT when there is no such name.
    virtual int entryInfo(const std::filesystem::path& path, Info& out) = 0;

    // Positional reads and writes; neither moves a shared file position. readAt reads until
    // `length` bytes or the end of the file and sets `done` to the count read; writeAt
    // writes all `length` bytes or fails.
    virtual int readAt(Handle file, std::uint64_t offset, void* buffer, std::size_t length,
                       std::size_t& done) = 0;
    virtual int writeAt(Handle file, std::uint64_t offset, const void* data,
                        std::size_t length) = 0;
    // Cuts or extends the file to `size` bytes.
    virtual int truncate(Handle file, std::uint64_t size) = 0;
    // Makes what was written durable.
    virtual int sync(Handle file, Sync what) = 0;
    // Makes the names created, renamed or removed in `folder` durable, where the platform
    // has such a call (Windows does not: there it does nothing and succeeds).
    virtual int syncFolder(const std::filesystem::path& folder) = 0;

    // Byte-range locks that belong to one open of the file (a second open of the same file,
    // even in the same process, neither shares nor drops them). With `wait` the call blocks
    // until the lock is granted; without, it fails with EAGAIN when another open holds a
    // conflicting lock. An exclusive lock on a file opened for reading gives EBADF. An open
    // holds at most one lock on a range at a time: unlock before taking another mode.
    virtual int lock(Handle file, std::uint64_t offset, std::uint64_t length, LockMode mode,
                     bool wait) = 0;
    virtual int unlock(Handle file, std::uint64_t offset, std::uint64_t length) = 0;
    // True where a lock taken on a range may be let go of one byte at a time, and where
    // closing a file drops every lock it holds at that instant (POSIX open-file-description
    // locks): the lock scheme then takes adjacent bytes in one call and leaves the open's
    // lasting lock to the close. False where each lock must be undone by an unlock of exactly
    // its own range (Windows), and for substitutes that do not say otherwise.
    virtual bool locksSplitAndEndWithClose() { return false; }
    // True where a file that one process holds open leaves its name free for others: another
    // process may remove the name at once and make a new file under it (POSIX). False where a
    // file held open cannot be removed, or stays "delete pending" under its name until its
    // last handle goes (Windows), and for substitutes that do not say otherwise. A writer keeps
    // its journal open between changes only where this is true (see jet/journal.h).
    virtual bool namesOfOpenFilesFree() { return false; }

    // Opens an existing file (Read or ReadWrite) like open(), but only where no part of
    // `path` is a symbolic link (ELOOP where one is): the path then names the file as the
    // system resolved it, once made absolute and normal. EOPNOTSUPP where the platform cannot
    // tell in the same call; callers then open() and ask resolvedPath().
    virtual int openWithoutLinks(const std::filesystem::path& path, Open how, Handle& out) {
        (void)path;
        (void)how;
        (void)out;
        return EOPNOTSUPP;
    }

    // The path the system resolved for an open file (symbolic links followed, absolute), in
    // one call where the platform can tell it (Linux: /proc/self/fd); EOPNOTSUPP where it
    // cannot, ENOENT when the file has no name any more.
    virtual int resolvedPath(Handle file, std::filesystem::path& out) {
        (void)file;
        (void)out;
        return EOPNOTSUPP;
    }

    // Gives the file `from` the name `to`, atomically, failing with EEXIST when `to` exists
    // (never replacing it). Afterwards `from` may still name the file too (POSIX keeps both
    // names: a hard link) or not (Windows moves it); the caller removes `from` either way.
    virtual int linkNew(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames `from` to `to`, atomically replacing what `to` named.
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Removes a name; ENOENT when there was none.
    virtual int remove(const std::filesystem::path& path) = 0;

    // A new file without a name in `folder` (Linux O_TMPFILE), open for writing, that
    // linkAnonymous later gives its name: a process killed before that leaves nothing
    // behind. EOPNOTSUPP where the platform or the file system has no such files.
    virtual int createAnonymous(const std::filesystem::path& folder, Handle& out) {
        (void)folder;
        (void)out;
        return EOPNOTSUPP;
    }
    // Gives a file made by createAnonymous the name `to`; EEXIST when `to` exists.
    virtual int linkAnonymous(Handle file, const std::filesystem::path& to) {
        (void)file;
        (void)to;
        return EOPNOTSUPP;
    }
    // The longest file name, in bytes, that the file system of the folder holding `file`
    // takes (a name beside the file).
    virtual long nameLimitBeside(const std::filesystem::path& file) {
        (void)file;
        return 255;
    }
    // False only when no process `pid` is running (true when that cannot be told).
    virtual bool processAlive(long pid) {
        (void)pid;
        return true;
    }

    virtual long processId() = 0;
    // The system's text for an error number.
    virtual std::string describe(int error) = 0;
};

// An Env that forwards every call to another one, `target`: a test or a benchmark derives from
// it and overrides only the calls it means to change. The target must outlive the wrapper.
class EnvWrapper : public Env {
  public:
    explicit EnvWrapper(Env& target = Env::platform()) : target_(target) {}
    Env& target() const { return target_; }

    int open(const std::filesystem::path& p, Open how, Handle& out) override {
        return target_.open(p, how, out);
    }
    void close(Handle h) override { target_.close(h); }
    int info(Handle h, Info& out) override { return target_.info(h, out); }
    int pathInfo(const std::filesystem::path& p, Info& out) override {
        return target_.pathInfo(p, out);
    }
    int entryInfo(const std::filesystem::path& p, Info& out) override {
        return target_.entryInfo(p, out);
    }
    int readAt(Handle h, std::uint64_t o, void* b, std::size_t n, std::size_t& d) override {
        return target_.readAt(h, o, b, n, d);
    }
    int writeAt(Handle h, std::uint64_t o, const void* b, std::size_t n) override {
        return target_.writeAt(h, o, b, n);
    }
    int truncate(Handle h, std::uint64_t s) override { return target_.truncate(h, s); }
    int sync(Handle h, Sync what) override { return target_.sync(h, what); }
    int syncFolder(const std::filesystem::path& p) override { return target_.syncFolder(p); }
    int lock(Handle h, std::uint64_t o, std::uint64_t n, LockMode m, bool w) override {
        return target_.lock(h, o, n, m, w);
    }
    int unlock(Handle h, std::uint64_t o, std::uint64_t n) override {
        return target_.unlock(h, o, n);
    }
    bool locksSplitAndEndWithClose() override { return target_.locksSplitAndEndWithClose(); }
    bool namesOfOpenFilesFree() override { return target_.namesOfOpenFilesFree(); }
    int openWithoutLinks(const std::filesystem::path& p, Open how, Handle& out) override {
        return target_.openWithoutLinks(p, how, out);
    }
    int resolvedPath(Handle h, std::filesystem::path& out) override {
        return target_.resolvedPath(h, out);
    }
    int linkNew(const std::filesystem::path& a, const std::filesystem::path& b) override {
        return target_.linkNew(a, b);
    }
    int rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
        return target_.rename(a, b);
    }
    int remove(const std::filesystem::path& p) override { return target_.remove(p); }
    int createAnonymous(const std::filesystem::path& f, Handle& out) override {
        return target_.createAnonymous(f, out);
    }
    int linkAnonymous(Handle h, const std::filesystem::path& to) override {
        return target_.linkAnonymous(h, to);
    }
    long nameLimitBeside(const std::filesystem::path& f) override {
        return target_.nameLimitBeside(f);
    }
    bool processAlive(long pid) override { return target_.processAlive(pid); }
    long processId() override { return target_.processId(); }
    std::string describe(int e) override { return target_.describe(e); }

  private:
    Env& target_;
};

}  // namespace jet
