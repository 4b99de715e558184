// Locks that never starve a writer and never wait forever.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "jet/database.h"
#include "jet/error.h"
#include "jet/filelock.h"
#include "jet/pagefile.h"
#include "jet/tests/support/writetest.h"
#include "testsupport/child.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"
#include "text/path.h"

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

// A peer process that holds the file's lock (args: file, "shared" or "exclusive", a file it
// makes once the lock is held) until it is killed.
TEST_CHILD(lockHolder) {
    jet::PageFile file(text::utf8Path(args.at(0)), jet::PageFile::Mode::ReadWrite,
                       jet::Env::platform());
    jet::FileLock lock(file, args.at(1) == "shared" ? jet::FileLock::Mode::Shared
                                                    : jet::FileLock::Mode::Exclusive);
    testsupport::writeFile(text::utf8Path(args.at(2)), {});
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Starts a lockHolder and returns once it holds the lock.
std::unique_ptr<testsupport::ChildProcess> peerHolding(const fs::path& path,
                                                       jet::FileLock::Mode mode) {
    fs::path ready = path;
    ready += ".held";
    fs::remove(ready);
    auto peer = std::make_unique<testsupport::ChildProcess>(
        "lockHolder",
        std::vector<std::string>{text::pathText(path),
                                 mode == jet::FileLock::Mode::Shared ? "shared" : "exclusive",
                                 text::pathText(ready)});
    for (int i = 0; i < 3000 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(ready)) ADD_FAILURE() << "the peer did not take the lock";
    return peer;
}

void stop(std::unique_ptr<testsupport::ChildProcess>& peer) {
    peer->kill();
}

// Back-to-back reads until a stop file appears, as a browser scanning every issue in a loop does.
TEST_CHILD(loopingReader) {
    try {
        while (!fs::exists(text::utf8Path(args.at(1)))) names(text::utf8Path(args.at(0)));
    } catch (const std::exception& e) {
        std::cerr << "reader: " << e.what() << "\n";
        return 3;
    }
    return 0;
}

TEST(Locking, APeerHoldingTheFileMakesWaitsEndInTheLockedErrorAndNothingChanges) {
    testsupport::TempDir dir;
    const fs::path path = dir / "a.mdb";
    makeIssue(path, 5);
    const auto bytes = testsupport::readFile(path);
    TimeoutFor timeout(std::chrono::milliseconds(300));

    // A stopped writer (holding the file exclusive): readers and writers give up.
    auto writer = peerHolding(path, jet::FileLock::Mode::Exclusive);
    EXPECT_EQ(testsupport::errorCodeOf([&] { names(path); }), ErrorCode::Locked);
    EXPECT_EQ(testsupport::errorCodeOf([&] { jet::Database db(path); }), ErrorCode::Locked);
    stop(writer);

    // A reader that does not let go (piping to a consumer that never reads): a writer gives
    // up, other readers go on.
    auto reader = peerHolding(path, jet::FileLock::Mode::Shared);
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
    std::vector<std::unique_ptr<testsupport::ChildProcess>> children;
    for (int r = 0; r < readers; ++r)
        children.push_back(std::make_unique<testsupport::ChildProcess>(
            "loopingReader",
            std::vector<std::string>{text::pathText(path), text::pathText(stopFile)}));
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
    for (auto& child : children) {
        const testsupport::ChildExit exit = child->wait();
        EXPECT_TRUE(exit.ok()) << "a reader failed, exit status " << exit.code;
    }
    EXPECT_EQ(gotIn, adds) << locked << " adds timed out behind the readers";
    EXPECT_EQ(names(path).size(), std::size_t(200 + adds));
}

}  // namespace
