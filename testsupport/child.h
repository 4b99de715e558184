// Child processes for tests, the same on POSIX and Windows: a test starts its own executable
// again with a flag that names a child body registered with TEST_CHILD, and waits for it.
// (There is no fork on Windows; this form runs there and under Wine too.) Test executables
// that start children link testsupport_main, whose main() runs the child when asked.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

using ChildBody = int (*)(const std::vector<std::string>& args);

// Registers `body` under `name`; TEST_CHILD does this at start-up.
bool registerChild(const char* name, ChildBody body);
// When this process was started as a child, runs its body, sets `status` to what the body
// returned and returns true.
bool runChildIfAsked(int argc, char** argv, int& status);

struct ChildExit {
    bool killed = false;  // ended by killThisProcess() or a signal
    int code = 0;         // the exit status otherwise
    bool ok() const { return !killed && code == 0; }
};

// A running child: the body registered as `name`, given `args` (any bytes: they are passed
// encoded, so neither quoting nor code pages touch them).
class ChildProcess {
  public:
    ChildProcess(const std::string& name, const std::vector<std::string>& args);
    ~ChildProcess();  // waits for the child if wait() was not called
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildExit wait();
    // Ends the child at once, as a kill would, and waits for it.
    ChildExit kill();

  private:
    long long process_ = -1;  // pid, or the process handle on Windows
    bool waited_ = false;
    ChildExit exit_;
};

// Ends this process at once, as a kill would: no destructor, no flush, no exit handler.
[[noreturn]] void killThisProcess();

// True where file permissions do not bind this process (root on POSIX; on Windows, where a
// read-only file can be opened for writing, as under Wine run by root).
bool permissionsBypassed();

}  // namespace testsupport

#define TEST_CHILD(name)                                                   \
    static int testChildBody_##name(const std::vector<std::string>& args); \
    [[maybe_unused]] static const bool testChildRegistered_##name =        \
        ::testsupport::registerChild(#name, testChildBody_##name);         \
    static int testChildBody_##name(const std::vector<std::string>& args)
