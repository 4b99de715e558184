// The copier program that the browser starts: diskaktar.exe in the application folder. Where
// the system runs no .exe of its own, a native program named diskaktar in the same folder
// takes its place when no diskaktar.exe is there.
#pragma once

#include <QString>

#include "ui/program.h"

namespace browser {

// The copier's path in `folder`. Names are compared without regard to letter case, an exact
// match first. When no copier is there, the path of diskaktar.exe, so that the message for a
// missing copier names the file the user is to put there.
QString copierPath(const QString& folder);

// Starts the copier without arguments and activates its window. The result is that of the
// start: a copier that starts and ends before it could be activated has still started.
ui::TaskResult startCopier(const QString& path);

}  // namespace browser
