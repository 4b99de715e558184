// The platform layer's contract, which both implementations must keep: the engine's
// atomicity and locking rest on exactly these behaviours.
#include "jet/env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "jet/error.h"
#include "jet/tests/support/writetest.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"
#include "text/path.h"

namespace {

using jet::Env;

struct Opened {
    Env::Handle handle = Env::kNoHandle;
    ~Opened() {
        if (handle != Env::kNoHandle) Env::platform().close(handle);
    }
};

std::filesystem::path u8path(const char8_t* text) {
    return std::filesystem::path(std::u8string(text));
}

TEST(Env, CreateNewRefusesAnExistingNameAndPositionalIoRoundTrips) {
    testsupport::TempDir dir;
    Env& env = Env::platform();
    const auto path = dir.path() / u8path(u8"Özel Sayı.mdb");  // a Turkish name survives as such
    Opened created;
    ASSERT_EQ(env.open(path, Env::Open::CreateNew, created.handle), 0);
    ASSERT_EQ(env.writeAt(created.handle, 4096, "abc", 3), 0);  // leaves a zero-filled gap
    ASSERT_EQ(env.sync(created.handle, Env::Sync::All), 0);
    Opened again;
    EXPECT_EQ(env.open(path, Env::Open::CreateNew, again.handle), EEXIST);

    Opened reader;
    ASSERT_EQ(env.open(path, Env::Open::Read, reader.handle), 0);
    Env::Info info;
    ASSERT_EQ(env.info(reader.handle, info), 0);
    EXPECT_EQ(info.kind, Env::Kind::Regular);
    EXPECT_EQ(info.size, 4099u);
    char buffer[8] = {};
    std::size_t done = 0;
    ASSERT_EQ(env.readAt(reader.handle, 4097, buffer, sizeof buffer, done), 0);
    EXPECT_EQ(done, 2u);  // stops short at the end of the file
    EXPECT_EQ(std::string(buffer, done), "bc");
    ASSERT_EQ(env.readAt(reader.handle, 10, buffer, 1, done), 0);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(buffer[0], 0);

    // A write through a read-only open fails; truncation takes effect on every open.
    EXPECT_NE(env.writeAt(reader.handle, 0, "x", 1), 0);
    ASSERT_EQ(env.truncate(created.handle, 4096), 0);
    ASSERT_EQ(env.info(reader.handle, info), 0);
    EXPECT_EQ(info.size, 4096u);

    Env::Info byName;
    ASSERT_EQ(env.pathInfo(path, byName), 0);
    EXPECT_EQ(byName.device, info.device);
    EXPECT_EQ(byName.node, info.node);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(text::pathText(path).substr(text::pathText(dir.path()).size() + 1), "Özel Sayı.mdb");
}

TEST(Env, MissingNamesAndFolders) {
    testsupport::TempDir dir;
    Env& env = Env::platform();
    Opened h;
    EXPECT_EQ(env.open(dir / "none.mdb", Env::Open::Read, h.handle), ENOENT);
    EXPECT_EQ(env.open(dir.path(), Env::Open::ReadWrite, h.handle), EISDIR);
    Env::Info info;
    EXPECT_EQ(env.pathInfo(dir / "none.mdb", info), ENOENT);
    ASSERT_EQ(env.pathInfo(dir.path(), info), 0);
    EXPECT_EQ(info.kind, Env::Kind::Directory);
    EXPECT_EQ(env.remove(dir / "none.mdb"), ENOENT);
    EXPECT_EQ(env.syncFolder(dir.path()), 0);
}

TEST(Env, LinkNewNeverReplacesAndRenameDoes) {
    testsupport::TempDir dir;
    Env& env = Env::platform();
    testsupport::writeFile(dir / "a", {'A'});
    testsupport::writeFile(dir / "b", {'B'});
    EXPECT_EQ(env.linkNew(dir / "a", dir / "b"), EEXIST);
    EXPECT_EQ(testsupport::readFile(dir / "b"), std::vector<unsigned char>{'B'});
    ASSERT_EQ(env.linkNew(dir / "a", dir / "c"), 0);
    EXPECT_EQ(testsupport::readFile(dir / "c"), std::vector<unsigned char>{'A'});
    int removed = env.remove(dir / "a");
    EXPECT_TRUE(removed == 0 || removed == ENOENT);
    ASSERT_EQ(env.rename(dir / "c", dir / "b"), 0);
    EXPECT_EQ(testsupport::readFile(dir / "b"), std::vector<unsigned char>{'A'});
    EXPECT_FALSE(std::filesystem::exists(dir / "c"));
}

TEST(Env, LocksBelongToOneOpenOfTheFile) {
    testsupport::TempDir dir;
    Env& env = Env::platform();
    const auto path = dir / "locked.mdb";
    testsupport::writeFile(path, std::vector<unsigned char>(4096, 0));
    const std::uint64_t at = 0x7FFFFF00;
    Opened a, b, ro;
    ASSERT_EQ(env.open(path, Env::Open::ReadWrite, a.handle), 0);
    ASSERT_EQ(env.open(path, Env::Open::ReadWrite, b.handle), 0);
    ASSERT_EQ(env.open(path, Env::Open::Read, ro.handle), 0);

    // Shared locks of two opens coexist; an exclusive one waits for both to go.
    ASSERT_EQ(env.lock(a.handle, at, 1, Env::LockMode::Shared, false), 0);
    ASSERT_EQ(env.lock(ro.handle, at, 1, Env::LockMode::Shared, false), 0);
    EXPECT_EQ(env.lock(b.handle, at, 1, Env::LockMode::Exclusive, false), EAGAIN);
    ASSERT_EQ(env.unlock(a.handle, at, 1), 0);
    EXPECT_EQ(env.lock(b.handle, at, 1, Env::LockMode::Exclusive, false), EAGAIN);
    ASSERT_EQ(env.unlock(ro.handle, at, 1), 0);
    ASSERT_EQ(env.lock(b.handle, at, 1, Env::LockMode::Exclusive, false), 0);
    EXPECT_EQ(env.lock(a.handle, at, 1, Env::LockMode::Shared, false), EAGAIN);
    // A neighbouring byte is a lock of its own.
    EXPECT_EQ(env.lock(a.handle, at + 1, 1, Env::LockMode::Exclusive, false), 0);
    ASSERT_EQ(env.unlock(b.handle, at, 1), 0);
    EXPECT_EQ(env.lock(a.handle, at, 1, Env::LockMode::Shared, true), 0);

    // Closing another open of the file drops none of this open's locks.
    env.close(ro.handle);
    ro.handle = Env::kNoHandle;
    EXPECT_EQ(env.lock(b.handle, at, 1, Env::LockMode::Exclusive, false), EAGAIN);

    // An exclusive lock needs an open for writing.
    Opened reader;
    ASSERT_EQ(env.open(path, Env::Open::Read, reader.handle), 0);
    EXPECT_EQ(env.lock(reader.handle, at + 8, 1, Env::LockMode::Exclusive, false), EBADF);
}

// A database reaches the system only through the layer it was opened with, and a wrapper
// forwards every call but those it overrides: here one that fails every sync. The platform's
// own layer, the default, is untouched by it.
TEST(Env, ADatabaseGoesThroughTheLayerItWasOpenedWith) {
    struct FailingSync : jet::EnvWrapper {
        int syncs = 0;
        int sync(Handle, Sync) override {
            ++syncs;
            return EIO;
        }
    } failing;
    testsupport::TempDir dir;
    {
        Opened f;
        ASSERT_EQ(failing.open(dir / "f", Env::Open::CreateNew, f.handle), 0);
        EXPECT_EQ(failing.writeAt(f.handle, 0, "x", 1), 0);
        EXPECT_EQ(failing.sync(f.handle, Env::Sync::Data), EIO);
        EXPECT_EQ(Env::platform().sync(f.handle, Env::Sync::Data), 0);
    }
    const std::filesystem::path path = dir / "a.mdb";
    EXPECT_EQ(testsupport::errorCodeOf([&] { writetest::makeIssue(path, 0, failing); }),
              jet::ErrorCode::IOError);
    EXPECT_FALSE(std::filesystem::exists(path));
    writetest::makeIssue(path, 1);
    const int syncsBefore = failing.syncs;
    EXPECT_EQ(testsupport::errorCodeOf([&] { writetest::addRow(path, u"b", u"x", failing); }),
              jet::ErrorCode::IOError);
    EXPECT_GT(failing.syncs, syncsBefore);
    EXPECT_EQ(writetest::names(path).size(), 1u);
    writetest::addRow(path, u"b");
    EXPECT_EQ(writetest::names(path, failing).size(), 2u);  // reading needs no sync
}

}  // namespace
