#include "editor/issuename.h"

#include <QDir>

namespace editor {
namespace {

bool isForbidden(QChar c) {
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    return reserved.contains(c) || c.category() == QChar::Other_Control;
}

bool isBlank(const QString& name) {
    for (QChar c : name)
        if (!c.isSpace()) return false;
    return true;
}

}  // namespace

IssueNameProblem checkIssueName(const QString& name) {
    if (isBlank(name)) return IssueNameProblem::Blank;
    for (QChar c : name)
        if (isForbidden(c)) return IssueNameProblem::ForbiddenCharacter;
    if (name == QLatin1String(".") || name == QLatin1String("..")) return IssueNameProblem::DotName;
    if (name.startsWith(QLatin1Char('.'))) return IssueNameProblem::LeadingDot;
    return IssueNameProblem::None;
}

QString issueNameProblemText(IssueNameProblem problem) {
    switch (problem) {
        case IssueNameProblem::None:
            return {};
        case IssueNameProblem::Blank:
            return QStringLiteral("Derginin sayısını yazmalısınız.");
        case IssueNameProblem::ForbiddenCharacter:
            return QStringLiteral(
                "Dergi sayısında / \\ : * ? \" < > | işaretleri ve denetim karakterleri "
                "bulunamaz.");
        case IssueNameProblem::DotName:
            return QStringLiteral("\".\" ve \"..\" dergi sayısı olarak kullanılamaz.");
        case IssueNameProblem::LeadingDot:
            return QStringLiteral(
                "Dergi sayısı nokta ile başlayamaz: böyle bir dosya gizli olur ve listede "
                "görünmez.");
    }
    return {};
}

QString issueFileName(const QString& issueName) {
    return issueName + QStringLiteral(".mdb");
}

bool folderHoldsName(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : names)
        if (n.compare(fileName, Qt::CaseInsensitive) == 0) return true;
    // A link whose target is gone is not listed by every platform; look the name up directly too.
    return QFileInfo(dir.filePath(fileName)).isSymLink() ||
           QFileInfo::exists(dir.filePath(fileName));
}

bool isPlainFileName(const QString& fileName) {
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return false;
    for (QChar c : fileName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

}  // namespace editor
