#include "ui/filelistbox.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "ui/collation.h"

namespace ui {
namespace {

QStringList nameFilters(const QString& pattern) {
    QStringList filters;
    for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        // "*.*" matches every name, also one without a dot, as on the desktop it comes from.
        if (!p.isEmpty()) filters.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    return filters;
}

}  // namespace

FileListBox::FileListBox(const QString& name, QWidget* parent) : ListBox(name, parent) {}

void FileListBox::setFolder(const QString& folder) {
    folder_ = folder;
    refresh();
}

void FileListBox::setPattern(const QString& pattern) {
    pattern_ = pattern;
    refresh();
}

void FileListBox::refresh() {
    clear();
    if (folder_.isEmpty()) return;
    // Without QDir::CaseSensitive the name filters ignore case; without Hidden and System only
    // visible regular files (and links to them) are listed.
    QDir dir(folder_);
    const QFileInfoList infos = dir.entryInfoList(
        nameFilters(pattern_), QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList names;
    for (const QFileInfo& info : infos) {
        if (info.isFile()) names.append(info.fileName());
    }
    std::sort(names.begin(), names.end(), textLess);
    for (const QString& n : names) append(n);
    redraw();
}

}  // namespace ui
