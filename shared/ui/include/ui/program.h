// The running program and the programs it starts: its title, starting another program and
// activating its window, and ending at once.
#pragma once

#include <QString>

namespace ui {

// The application title, shown by message boxes that name no title and by the error report.
// Empty until set; each program sets it in main().
QString applicationTitle();
void setApplicationTitle(const QString& title);

// The outcome of starting or activating a program. On failure taskId is 0, errorNumber the
// classic run-time error number (53 file not found, 5 invalid call) and error an English detail
// that names the path or task.
struct TaskResult {
    qint64 taskId = 0;
    int errorNumber = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Starts the program file at path without arguments, detached from this process, with its own
// folder as working folder; its window opens normally and takes the focus as the window manager
// gives it to new windows. The task id is the new process id. A missing path, one that is no
// regular file, is not executable or cannot be started gives an error naming the path.
TaskResult startProgram(const QString& path);

// Brings the window of a started task to the front, as far as the platform lets one program do
// that to another's window. On X11 and Wayland a program cannot raise a foreign window through Qt:
// the started program's new window already takes the focus, so this checks that the task still
// runs and gives an error for one that does not exist.
TaskResult activateProgram(qint64 taskId);

// Ends the program at once with that exit status: no further handler, destructor or event runs.
// Standard output and error are flushed first. Database files need nothing more: every change is
// already durable when the call that made it returned.
[[noreturn]] void endProgram(int exitStatus = 0);

}  // namespace ui
