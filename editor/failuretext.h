// What failed, in Turkish, with why (catalogue/failurereason.h) and what the user keeps, and the
// message box that shows it with the technical detail in its details section. The windows catch
// every failure of the engine and the file system and show it this way; none ends the editor.
#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "catalogue/error.h"

class QWidget;

namespace editor {

enum class FailedAction {
    Open,        // opening an issue database
    Read,        // reading its records
    Add,         // storing a new record
    Change,      // storing a changed record
    Delete,      // deleting a record
    Create,      // creating an issue database
    DeleteFile,  // deleting an issue database file
};

// "<what failed>. <why>[ <what the user keeps>]". code is empty for a failure that did not come
// from the record model; systemError is the operating system's reason (0: none); about the table
// or field a broken rule is about (catalogue::Error::subject).
QString failureText(FailedAction action, std::optional<catalogue::ErrorCode> code,
                    int systemError = 0, const std::string& about = {});
// The same for a caught exception.
QString failureText(FailedAction action, const std::exception& error);

// Shows failureText() in a message box titled "Hata" with the OK button and the stop icon, the
// exception's English detail in the details section.
void showFailure(QWidget* parent, FailedAction action, const std::exception& error);

// Tells, in one message (OK, exclamation icon, the editor's title), of the journals the engine
// set aside and the issues it opened for reading only because of their journals, since the last
// call: each file once a run of the program (catalogue/journalnotice.h). Nothing when there is
// none. Windows that open issues call catalogue::collectJournalNotices() before their first.
// True when it told something.
bool showJournalNotices(QWidget* parent);

// What cannot be written, told when a window opens: an issue database whose records cannot be
// added, changed or deleted, or the application folder, where no issue database can be
// created or deleted.
enum class ReadOnlyPlace { Issue, Folder };

// The short line the window keeps showing while it is so.
QString readOnlyLine(ReadOnlyPlace place);
// "<what cannot be done>. <why>" for the reason the record model gave (IssueDatabase::
// whyReadOnly, folderReadOnly).
QString readOnlyText(ReadOnlyPlace place, const catalogue::Error& why);
// Shows readOnlyText() once, in a message box with the exclamation icon and the reason's English
// detail in the details section.
void showReadOnly(QWidget* parent, ReadOnlyPlace place, const catalogue::Error& why);

}  // namespace editor
