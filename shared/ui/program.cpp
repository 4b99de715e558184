#include "ui/program.h"

#include <signal.h>
#include <sys/types.h>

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
    // Signal 0 only checks that the process exists (EPERM: it exists but belongs to another user).
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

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
    return TaskResult{taskId, 0, {}};
}

void endProgram(int exitStatus) {
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

}  // namespace ui
