#include "ui/program.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/types.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ui {
namespace {

QString& titleStorage() {
    static QString title;
    return title;
}

TaskResult failure(int number, const QString& detail) {
    return TaskResult{0, number, detail};
}

bool taskExists(qint64 pid) {
    if (pid <= 0) return false;
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;  // it exists, but is not ours to ask
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Signal 0 only checks that the process exists (EPERM: it exists but belongs to another user).
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

#ifdef _WIN32
// Brings the first visible top-level window of process `pid` to the front (restored if it
// was minimized). False when the process shows no window.
bool bringWindowForward(qint64 pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search{DWORD(pid), nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->pid || !IsWindowVisible(window) || GetWindow(window, GW_OWNER))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    SetForegroundWindow(search.found);
    return true;
}
#endif

}  // namespace

QString applicationTitle() {
    return titleStorage();
}
void setApplicationTitle(const QString& title) {
    titleStorage() = title;
}

TaskResult startProgram(const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        return failure(53, QStringLiteral("cannot start program: file not found: %1").arg(shown));
    if (!info.isFile())
        return failure(53, QStringLiteral("cannot start program: not a file: %1").arg(shown));
    if (!info.isExecutable()) {
        return failure(
            5, QStringLiteral("cannot start program: file is not executable: %1").arg(shown));
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath(), &pid) ||
        pid <= 0) {
        return failure(
            5, QStringLiteral("cannot start program: the system refused to run %1").arg(shown));
    }
    return TaskResult{pid, 0, {}};
}

TaskResult activateProgram(qint64 taskId) {
    if (!taskExists(taskId)) {
        return failure(
            5, QStringLiteral("cannot activate task %1: no such task is running").arg(taskId));
    }
#ifdef _WIN32
    // A program that has not shown its window yet is running all the same: that is success.
    bringWindowForward(taskId);
#endif
    return TaskResult{taskId, 0, {}};
}

void endProgram(int exitStatus) {
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

}  // namespace ui
