// Locks that never starve a writer and never wait forever.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "jet/database.h"
#include "jet/error.h"
#include "jet/filelock.h"
#include "jet/pagefile.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"
#include "testsupport/writetest.h"

namespace {

namespace fs = std::filesystem;
using jet::ErrorCode;
using writetest::addRow;
using writetest::makeIssue;
using writetest::names;

struct TimeoutFor {
    std::chrono::milliseconds before = jet::lockTimeout();
    explicit TimeoutFor(std::chrono::milliseconds t) { jet::setLockTimeout(t); }
    ~TimeoutFor() { jet::setLockTimeout(before); }
};

// A peer process that holds the file's lock in `mode` until it is killed. Returns its pid
// once the lock is held.
pid_t peerHolding(const fs::path& path, jet::FileLock::Mode mode) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        jet::PageFile file(path, jet::PageFile::Mode::ReadWrite);
        jet::FileLock lock(file, mode);
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    if (read(ready[0], &c, 1) != 1) ADD_FAILURE() << "the peer did not take the lock";
    close(ready[0]);
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(Locking, APeerHoldingTheFileMakesWaitsEndInTheLockedErrorAndNothingChanges) {
    testsupport::TempDir dir;
    const fs::path path = dir / "a.mdb";
    makeIssue(path, 5);
    const auto bytes = testsupport::readFile(path);
    TimeoutFor timeout(std::chrono::milliseconds(300));

    // A stopped writer (holding the file exclusive): readers and writers give up.
    pid_t writer = peerHolding(path, jet::FileLock::Mode::Exclusive);
    EXPECT_EQ(testsupport::errorCodeOf([&] { names(path); }), ErrorCode::Locked);
    EXPECT_EQ(testsupport::errorCodeOf([&] { jet::Database db(path); }), ErrorCode::Locked);
    stop(writer);

    // A reader that does not let go (piping to a consumer that never reads): a writer gives
    // up, other readers go on.
    pid_t reader = peerHolding(path, jet::FileLock::Mode::Shared);
    EXPECT_EQ(testsupport::errorCodeOf([&] { addRow(path, u"never"); }), ErrorCode::Locked);
    EXPECT_EQ(names(path).size(), 5u);
    stop(reader);

    EXPECT_EQ(testsupport::readFile(path), bytes);
    addRow(path, u"now");  // and once the peers are gone, the change goes through
    EXPECT_EQ(names(path).size(), 6u);
}

TEST(Locking, AWriterGetsInWhileManyReadersLoop) {
    testsupport::TempDir dir;
    const fs::path path = dir / "a.mdb";
    makeIssue(path, 200);
    const fs::path stopFile = dir / "stop";
    const int readers = 12, adds = 20;
    std::vector<pid_t> pids;
    for (int r = 0; r < readers; ++r) {
        pid_t pid = fork();
        if (pid == 0) {
            // Back-to-back reads, as a browser scanning every issue in a loop does.
            try {
                while (!fs::exists(stopFile)) names(path);
            } catch (...) {
                _exit(3);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int gotIn = 0, locked = 0;
    for (int i = 0; i < adds; ++i) {
        try {
            addRow(path, u"writer " + std::u16string(std::size_t(i + 1), u'+'));
            ++gotIn;
        } catch (const jet::Error& e) {
            if (e.code() != ErrorCode::Locked) throw;
            ++locked;
        }
    }
    testsupport::writeFile(stopFile, {});
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a reader failed, status " << status;
    }
    EXPECT_EQ(gotIn, adds) << locked << " adds timed out behind the readers";
    EXPECT_EQ(names(path).size(), std::size_t(200 + adds));
}

}  // namespace
