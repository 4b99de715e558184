#include "browser/copier.h"

#include <QDir>

namespace browser {
namespace {

// The file of `folder` named `name`: the exact name first, else one equal but for case.
QString findFile(const QDir& dir, const QString& name) {
    if (QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return {};
}

}  // namespace

QString copierPath(const QString& folder) {
    const QDir dir(folder);
    const QString exe = QStringLiteral("diskaktar.exe");
    QString found = findFile(dir, exe);
#ifndef Q_OS_WIN
    if (found.isEmpty()) found = findFile(dir, QStringLiteral("diskaktar"));
#endif
    return found.isEmpty() ? dir.filePath(exe) : found;
}

ui::TaskResult startCopier(const QString& path) {
    const ui::TaskResult started = ui::startProgram(path);
    if (!started.ok()) return started;
    ui::activateProgram(started.taskId);  // the result is not looked at
    return started;
}

}  // namespace browser
