// Which catalogue folder a program works on, decided once at start-up:
//   1. the one argument, when the program was given one (dergigez KATALOG);
//   2. else the application folder, when it holds an issue database or the copier (the
//      program runs from the cover CD or from a copy of it, as it always did);
//   3. else the folder used last, kept in the user's settings;
//   4. else a folder chooser asks for it (cancelling ends the program quietly).
// A folder that does not exist or cannot be read gets a Turkish message: for the argument the
// program then ends, for the remembered folder and the chooser the chooser asks (again). A
// program may ask more of its folder (the browser: at least one issue database); a folder that
// has not that gets the program's own Turkish message and the chooser, whether it was the
// argument, the remembered folder or a choice. An argument that names an issue database file
// (a .mdb file dropped on the program) stands for the folder that holds it.
// The folder given or chosen is remembered for the next start; the application folder is not,
// so a cover CD that is later taken out leaves nothing behind.
//
// --help and --version print on standard output; any other option or a second argument is
// wrong use (exit status 2).
//
// Tests answer the chooser in advance, as the message boxes are: while answers are queued no
// dialog is ever shown.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QSettings;
class QWidget;

namespace ui {

// The settings of both programs: one file of our own (on Linux
// ~/.config/zarvo/dergi-katalog.conf), key kCatalogueFolderKey.
inline constexpr char kSettingsOrganization[] = "zarvo";
inline constexpr char kSettingsApplication[] = "dergi-katalog";
inline constexpr char kCatalogueFolderKey[] = "katalog/klasor";

enum class FolderSource { Argument, ApplicationFolder, Settings, Chooser };

struct CatalogueFolder {
    QString folder;  // empty when the program is to end with exitStatus
    FolderSource source = FolderSource::Argument;
    int exitStatus = 0;
};

struct StartInfo {
    QString program;        // the program's name ("dergigez"), for its usage
    QStringList arguments;  // the command line without the program's name
    QString applicationFolder;
    // True when a folder is the cover-CD kind: holds an issue database or the copier.
    std::function<bool(const QString& folder)> holdsCatalogue;
    // Why a readable folder cannot serve this program (a Turkish sentence), or nothing when it
    // can; none given: every readable folder can.
    std::function<std::optional<QString>(const QString& folder)> catalogueProblem;
};

// Answers --help, --version and wrong use on standard output / error and returns the exit
// status then; nothing when the command line names at most a folder. Needs no display, so
// main() calls it before the application object is made (argv as main() got it).
std::optional<int> answerCommandLine(const QString& program, int argc, char** argv);
std::optional<int> answerCommandLine(const QString& program, const QStringList& arguments,
                                     QStringList* words);

// Decides the folder as above. Messages and the chooser appear above `parent`; --help,
// --version and wrong use are answered as by answerCommandLine.
CatalogueFolder chooseCatalogueFolder(const StartInfo& start, QSettings& settings,
                                      QWidget* parent = nullptr);

// As chooseCatalogueFolder for the running program: its command line and folder, the version
// of this build and the settings file above.
CatalogueFolder chooseCatalogueFolderAtStart(
    const QString& program, std::function<bool(const QString& folder)> holdsCatalogue,
    std::function<std::optional<QString>(const QString& folder)> catalogueProblem = {});

// Why a folder cannot be the catalogue: a Turkish sentence, or nothing when it can.
std::optional<QString> folderProblem(const QString& folder);

// The folder chooser: a modal dialog with Turkish texts that returns the chosen folder, or
// nothing when the user cancels.
class FolderChooser {
  public:
    static std::optional<QString> choose(QWidget* parent, const QString& title,
                                         const QString& startFolder);

    // --- for tests ---
    // Queues answers: a folder, or an empty text for Cancel. A call when the queue is dry
    // answers Cancel and warns.
    static void answer(const QStringList& answers);
    // The start folders the calls were given, in order, since the last reset.
    static const QStringList& calls();
    static void reset();
};

}  // namespace ui
