/*
 * Starts this same executable again as a child that runs one registered function, and reports how
 * it ended. The parent puts a flag with the function's name and the hex-coded arguments on the
 * command line; in the child, runChildIfAsked finds the flag, decodes the arguments and calls the
 * function. The function must therefore be registered in the child before runChildIfAsked is
 * called.
 */
#include "testsupport/child.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr char kFlag[] = "--dergi-test-child=";
#ifdef _WIN32
constexpr DWORD kKilledCode = 0xDEAD;  // the exit code of killThisProcess
#endif

std::map<std::string, ChildBody>& bodies() {
    // Created at first use, so registering works even while other static objects are still being
    // set up.
    static std::map<std::string, ChildBody> registered;
    return registered;
}

// Codes bytes as hex so that spaces and quotes never reach the command line: "a b" becomes
// "x612062".
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x";  // never empty, so that an empty argument survives every shell
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string unhex(const std::string& text) {
    std::string out;
    // Starts behind the leading x, so "x" alone gives back the empty string.
    for (std::size_t i = 1; i + 1 < text.size(); i += 2)
        out += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

std::filesystem::path ownExecutable() {
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    buffer.resize(n);
    return buffer;
#else
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

}  // namespace

bool registerChild(const char* name, ChildBody body) {
    // A later registration under the same name replaces the earlier one.
    bodies()[name] = body;
    return true;
}

bool runChildIfAsked(int argc, char** argv, int& status) {
    // False leaves status untouched and means this is an ordinary start. sizeof counts the closing
    // zero, hence the -1.
    if (argc < 2 || std::strncmp(argv[1], kFlag, sizeof kFlag - 1) != 0) return false;
    const std::string name = argv[1] + sizeof kFlag - 1;
    auto it = bodies().find(name);
    if (it == bodies().end()) {
        // An unknown name still counts as handled, so the caller gets a failing status rather than
        // an ordinary start.
        status = 125;
        return true;
    }
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) args.push_back(unhex(argv[i]));
    status = it->second(args);
    return true;
}

ChildProcess::ChildProcess(const std::string& name, const std::vector<std::string>& args) {
    // Only the arguments are hex coded; the name goes in as it is and must be plain ASCII without
    // spaces or quotes.
    std::vector<std::string> words = {std::string(kFlag) + name};
    for (const std::string& a : args) words.push_back(hex(a));
    const std::filesystem::path exe = ownExecutable();
#ifdef _WIN32
    // Every word is plain ASCII without spaces or quotes, so quoting the program is enough.
    std::wstring line = L"\"" + exe.wstring() + L"\"";
    for (const std::string& w : words) line += L" " + std::wstring(w.begin(), w.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Wine answers ERROR_INTERNAL_ERROR when the new process did not come up (seen on a busy
    // two-core machine, before any of the child's own code ran): it is asked again, a few times.
    DWORD error = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // CreateProcessW may write into the command line, so it gets the string's own buffer.
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &info)) {
            error = 0;
            break;
        }
        error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR) break;
        Sleep(200);
    }
    if (error != 0)
        throw std::runtime_error("cannot start a child process (error " + std::to_string(error) +
                                 ")");
    CloseHandle(info.hThread);
    // The process handle stays open until wait() closes it.
    process_ = reinterpret_cast<long long>(info.hProcess);
#else
    std::vector<std::string> all = {exe.string()};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of all, which must not change before the spawn.
    for (std::string& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno.
    int err = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0)
        throw std::runtime_error(std::string("cannot start a child process: ") +
                                 std::strerror(err));
    process_ = pid;
#endif
}

ChildProcess::~ChildProcess() {
    // Destroying the object blocks until the child has ended, so that no process handle or zombie
    // is left behind.
    if (!waited_) wait();
}

ChildExit ChildProcess::wait() {
    if (waited_) return exit_;
    // The handle or pid can be collected only once; later calls return the stored result.
    waited_ = true;
#ifdef _WIN32
    HANDLE process = reinterpret_cast<HANDLE>(process_);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    // Windows has no signal to tell a kill by, so the exit code marks it.
    exit_.killed = code == kKilledCode;
    exit_.code = int(code);
#else
    int status = 0;
    // A signal arriving in this process can interrupt the wait, which is then taken up again.
    while (waitpid(pid_t(process_), &status, 0) < 0 && errno == EINTR) {
    }
    exit_.killed = WIFSIGNALED(status);
    exit_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return exit_;
}

ChildExit ChildProcess::kill() {
    // Once collected, the pid or handle may belong to something else, so nothing is sent to it any
    // more.
    if (!waited_) {
#ifdef _WIN32
        TerminateProcess(reinterpret_cast<HANDLE>(process_), kKilledCode);
#else
        ::kill(pid_t(process_), SIGKILL);
#endif
    }
    return wait();
}

void killThisProcess() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), kKilledCode);
#else
    raise(SIGKILL);
#endif
    for (;;) {
    }
}

bool permissionsBypassed() {
#ifdef _WIN32
    // Windows honours the read-only attribute; Wine run by root does not (root writes any
    // file), so ask the system itself: can a read-only file be opened for writing?
    static const bool bypassed = [] {
        // The probe runs once per process and its answer is kept; a failure to set it up counts as
        // not bypassed.
        wchar_t folder[MAX_PATH + 1];
        if (!GetTempPathW(MAX_PATH + 1, folder)) return false;
        std::wstring probe = std::wstring(folder) + L"dergi-readonly-probe-" +
                             std::to_wstring(GetCurrentProcessId());
        // The read-only attribute does not limit the handle that creates the file, only later
        // opens, so the file is closed and opened again.
        HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_READONLY, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool writable = h != INVALID_HANDLE_VALUE;
        if (writable) CloseHandle(h);
        // DeleteFileW refuses a read-only file, so the attribute has to go first.
        SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(probe.c_str());
        return writable;
    }();
    return bypassed;
#else
    // Root is not held back by the permission bits of files.
    return geteuid() == 0;
#endif
}

}  // namespace testsupport
