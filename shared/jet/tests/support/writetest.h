// The harnesses of the engine's proofs: an issue-shaped database and its rows through the DAO
// API, a writer killed at its n-th write or sync point (and at every one in turn), a platform
// layer that fails the n-th read, write, sync or truncate, and damage to a page of a file.
// They reach the engine's platform layer, so only the engine's own tests link them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "jet/env.h"
#include "jet/format.h"
#include "jet/value.h"

namespace writetest {

// The platform layer with one kind of call made to fail: the `nth` call of that kind made
// through it (and that one only) gives `error` (EIO, ENOSPC, ...) without reaching the system.
// `calls` counts the calls of that kind.
struct FailingEnv : jet::EnvWrapper {
    enum class Op { Read, Write, Sync, Truncate };
    FailingEnv(Op op, int nth, int error) : op(op), nth(nth), error(error) {}
    Op op;
    int nth;
    int error;
    int calls = 0;
    bool fired() const { return calls >= nth; }
    int readAt(Handle h, std::uint64_t o, void* b, std::size_t n, std::size_t& d) override {
        return failHere(Op::Read) ? error : target().readAt(h, o, b, n, d);
    }
    int writeAt(Handle h, std::uint64_t o, const void* b, std::size_t n) override {
        return failHere(Op::Write) ? error : target().writeAt(h, o, b, n);
    }
    int truncate(Handle h, std::uint64_t s) override {
        return failHere(Op::Truncate) ? error : target().truncate(h, s);
    }
    int sync(Handle h, Sync what) override {
        return failHere(Op::Sync) ? error : target().sync(h, what);
    }

  private:
    bool failHere(Op kind) { return kind == op && ++calls == nth; }
};

// A Text value that is not null.
inline jet::Value textValue(std::u16string text) {
    jet::Value v;
    v.type = jet::format::kTypeText;
    v.isNull = false;
    v.text = std::move(text);
    return v;
}

// Creates a database holding tbldata (progad, aciklama) and adds `rows` records. These
// helpers reach the files through `env`.
void makeIssue(const std::filesystem::path& path, int rows = 0,
               jet::Env& env = jet::Env::platform());
void addRow(const std::filesystem::path& path, const std::u16string& name,
            const std::u16string& description = u"x", jet::Env& env = jet::Env::platform());
// Changes, or removes, the first record named `name`.
void changeRow(const std::filesystem::path& path, const std::u16string& name,
               const std::u16string& newName, const std::u16string& newDescription,
               jet::Env& env = jet::Env::platform());
void removeRow(const std::filesystem::path& path, const std::u16string& name,
               jet::Env& env = jet::Env::platform());
std::vector<std::u16string> names(const std::filesystem::path& path,
                                  jet::Env& env = jet::Env::platform());
// True when the structural check finds no problem.
bool checksClean(const std::filesystem::path& path);

// Runs the child process `child` (a TEST_CHILD, see testsupport/child.h) with `args`, killed
// at its n-th write or sync point: the child's body calls dieAtSyncPoint(args) first, which
// takes the point's number from the arguments. Returns true when the child was killed there,
// false when it finished first.
bool killedAt(int n, const std::string& child, std::vector<std::string> args);
// In such a child: removes the kill point's number from the front of `args` and arms it.
std::vector<std::string> dieAtSyncPoint(const std::vector<std::string>& args);
// Kills the child at its 1st, 2nd, ... write or sync point until a run finishes: `reset()`
// puts the files back before each run, `check(point, killed)` judges what each run left.
// Returns the number of points at which the child was killed.
int killAtEveryPoint(const std::string& child, const std::vector<std::string>& args,
                     const std::function<void()>& reset,
                     const std::function<void(int point, bool killed)>& check);

// Damage: the bytes of page `page` of a file, and `bytes` written over it at `offset`.
std::vector<std::uint8_t> readPage(const std::filesystem::path& file, std::uint32_t page);
void patchPage(const std::filesystem::path& file, std::uint32_t page, std::size_t offset,
               const std::vector<std::uint8_t>& bytes);

}  // namespace writetest
