// The browser's own messages, in Turkish, and the translation of engine errors for the
// run-time error report.
#pragma once

#include <QString>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "catalogue/catalogueload.h"
#include "ui/errorreport.h"
#include "ui/program.h"

class QWidget;

namespace browser {

// The browser's title, as its title bar and its message boxes show it.
QString browserTitle();

// What the user was doing when issue databases could not be read; the message says what is
// missing because of it.
enum class ReadingAction { ListAll, ListIssue, Details };

// The message for issue databases that could not be read: at most kUnreadableShown files by
// their names in the catalogue folder, each with its reason in Turkish, then how many more;
// the details hold every file's full path and the engine's English detail.
inline constexpr std::size_t kUnreadableShown = 10;
struct UnreadableMessage {
    QString text;
    QString details;
};
UnreadableMessage unreadableIssuesMessage(const std::vector<catalogue::LoadFailure>& failures,
                                          ReadingAction action);
// Shows that message (OK, exclamation icon); nothing when there are no failures.
void showUnreadableIssues(QWidget* parent, const std::vector<catalogue::LoadFailure>& failures,
                          ReadingAction action);
// The same for the failures of one list-all, telling only of the files not told of before in
// this run of the program (`told` keeps them); when it tells, its details hold every file that
// could not be read this time, those told of before among them.
void showNewlyUnreadableIssues(QWidget* parent, const std::vector<catalogue::LoadFailure>& failures,
                               std::set<std::filesystem::path>& told);

// Tells, in one message (OK, exclamation icon), of the journals the engine set aside and the
// issues it opened for reading only because of their journals, since the last call: each file
// once a run of the program (catalogue/journalnotice.h). Nothing when there is none.
void showJournalNotices(QWidget* parent);

// The message for a copier that is missing or cannot be started: it names the path. The
// system's own (English) words, result.error, go into the message's details.
QString copierFailureText(const QString& path, const ui::TaskResult& result);

// Why a folder cannot be the browser's catalogue although it can be read: it holds no issue
// database (a Turkish sentence); nothing when it holds one.
std::optional<QString> catalogueProblem(const QString& folder);

// The run-time error report's translation of an escaped exception: an error of the record
// model by its code.
ui::RunTimeError translateError(std::exception_ptr error);

}  // namespace browser
