// The checks the editor makes on names before it turns them into paths in the application folder:
// the issue name typed into the wizard, and the file name handed to the record window.
#pragma once

#include <QString>

namespace editor {

enum class IssueNameProblem {
    None,
    Blank,               // empty, or blanks only
    ForbiddenCharacter,  // / \ : * ? " < > | or a control character
    DotName,             // "." or ".."
    LeadingDot,          // would make a hidden file, which the manager's list never shows
    DeviceName,          // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9: Windows opens a device
};

// What is wrong with an issue name, if anything. Any other name is used exactly as typed,
// blanks included.
IssueNameProblem checkIssueName(const QString& name);
// The message the wizard shows for a problem (empty for None).
QString issueNameProblemText(IssueNameProblem problem);

// The file name of an issue's database: the name followed by ".mdb".
QString issueFileName(const QString& issueName);

// True when `folder` holds any entry (file, folder, link, hidden or not) whose name equals
// fileName without regard to letter case.
bool folderHoldsName(const QString& folder, const QString& fileName);

// True for a name that stays inside the folder it is joined to: not empty, not "." or "..", and
// without path separators or control characters.
bool isPlainFileName(const QString& fileName);

}  // namespace editor
