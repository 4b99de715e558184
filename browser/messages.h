// The browser's own messages, in Turkish, and the translation of engine errors for the
// run-time error report.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <vector>

#include "catalogue/catalogueload.h"
#include "jet/error.h"
#include "ui/errorreport.h"
#include "ui/program.h"

class QWidget;

namespace browser {

// The browser's title, as its title bar and its message boxes show it.
QString browserTitle();

// Why an issue database could not be read, in one Turkish sentence.
QString unreadableReason(std::optional<jet::ErrorCode> code);

// One message that names each issue database that could not be read and why, with the
// engine's detail below each.
QString unreadableIssuesText(const std::vector<catalogue::LoadFailure>& failures);
// Shows that message (OK, exclamation icon); nothing when there are no failures.
void showUnreadableIssues(QWidget* parent, const std::vector<catalogue::LoadFailure>& failures);

// The message for a copier that is missing or cannot be started: it names the path.
QString copierFailureText(const QString& path, const ui::TaskResult& result);

// The run-time error report's translation of an escaped exception: jet::Error by its code.
ui::RunTimeError translateError(std::exception_ptr error);

}  // namespace browser
