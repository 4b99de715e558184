// One clear Turkish sentence for an operation that failed, with the technical detail below it,
// and the message box that shows it. The windows catch every failure of the engine and the file
// system and show it this way; none ends the editor.
#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "jet/error.h"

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

// "<what failed>. <why>[ <what the user keeps>]\n\n<detail>". code is empty for a failure that
// did not come from the engine.
QString failureText(FailedAction action, std::optional<jet::ErrorCode> code, const QString& detail);
// The same for a caught exception (a jet::Error gives its code and detail, another its what()).
QString failureText(FailedAction action, const std::exception& error);

// Shows failureText() in a message box titled "Hata" with the OK button and the stop icon.
void showFailure(QWidget* parent, FailedAction action, const std::exception& error);

}  // namespace editor
