/*
 * Decides whether a name may become a file of the application folder, and whether the folder
 * already has an entry of that name. For a new issue the order is checkIssueName, issueFileName,
 * then folderHoldsName; the last two do not check the name themselves. isPlainFileName is a looser
 * test for names of existing files.
 */
#include "editor/issuename.h"

#include <QDir>

namespace editor {
namespace {

bool isForbidden(QChar c) {
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    // Other_Control is the Unicode category of control characters, so tab and line feed are
    // refused along with the listed signs.
    return reserved.contains(c) || c.category() == QChar::Other_Control;
}

// An empty name never enters the loop and so counts as blank.
bool isBlank(const QString& name) {
    for (QChar c : name)
        if (!c.isSpace()) return false;
    return true;
}

// Windows takes these names, alone or before a first dot and in any letter case, as devices: a
// file of such a name cannot be opened there once the folder is on a CD. Blanks before the dot
// are dropped as Windows drops them.
bool isDeviceName(const QString& name) {
    // Takes the part before the first dot, or the whole name when it has none. "con .2024" gives
    // "con ", loses its blank, becomes "CON" and is refused, while "CONTROL" passes.
    QString base = name.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' '))) base.chop(1);
    base = base.toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") ||
        base == QLatin1String("AUX") || base == QLatin1String("NUL"))
        return true;
    // The length test comes first, so base[3] exists when it is read. "lpt1" is refused; "COM0"
    // and "COM10" pass.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

}  // namespace

IssueNameProblem checkIssueName(const QString& name) {
    // The first problem found is the one reported, so the order matters: a name made of a single
    // tab is Blank here, not ForbiddenCharacter.
    if (isBlank(name)) return IssueNameProblem::Blank;
    for (QChar c : name)
        if (isForbidden(c)) return IssueNameProblem::ForbiddenCharacter;
    // Must precede the leading dot test, which would also match both of these names.
    if (name == QLatin1String(".") || name == QLatin1String("..")) return IssueNameProblem::DotName;
    if (name.startsWith(QLatin1Char('.'))) return IssueNameProblem::LeadingDot;
    // The name is tested without its extension. The result would be the same with it, as "NUL" and
    // "NUL.mdb" have the same part before the first dot.
    if (isDeviceName(name)) return IssueNameProblem::DeviceName;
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
        case IssueNameProblem::DeviceName:
            return QStringLiteral(
                "CON, PRN, AUX, NUL, COM1-COM9 ve LPT1-LPT9 adları (tek başına ya da noktadan "
                "önce) Windows'ta aygıt adıdır; böyle bir dosya açılamaz. Başka bir sayı yazın.");
    }
    // Reached only by a value outside the enumeration. With no default in the switch, a compiler
    // can warn when a new problem has no message.
    return {};
}

QString issueFileName(const QString& issueName) {
    // The extension is added even when the name already ends in it: "12.mdb" becomes "12.mdb.mdb".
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
    // Both separators are refused on every platform, so a name gets the same answer wherever the
    // editor runs.
    for (QChar c : fileName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

}  // namespace editor
