// dergigez: the browser of the magazine's cover-CD catalogue, on the catalogue folder given as
// its argument, else its own folder when the CD's catalogue or copier is there, else the folder
// used last or one the user chooses (ui/cataloguefolder.h). That folder is the browser's
// application folder: the folder of the issue databases and of the copier.
#include <QCoreApplication>

#include "browser/form1.h"
#include "browser/messages.h"
#include "catalogue/coverfolder.h"
#include "catalogue/issuefolder.h"
#include "ui/cataloguefolder.h"
#include "ui/errorreport.h"
#include "ui/probe.h"
#include "ui/program.h"
#include "ui/translation.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status =
            ui::answerCommandLine(QStringLiteral("dergigez"), argc, argv))
        return *status;
    ui::Application app(argc, argv);
    ui::installQtTurkish();
    ui::startProbeFromEnvironment();
    ui::setApplicationTitle(browser::browserTitle());
    ui::setErrorTranslator(browser::translateError);
    const ui::CatalogueFolder chosen = ui::chooseCatalogueFolderAtStart(
        QStringLiteral("dergigez"),
        [](const QString& folder) {
            return catalogue::holdsIssuesOrCopier(catalogue::toPath(folder.toStdU16String()));
        },
        browser::catalogueProblem);
    if (chosen.folder.isEmpty()) return chosen.exitStatus;
    int status = 0;
    ui::runReported([&] {
        browser::form1 window(chosen.folder);
        window.showModeless();
        status = QCoreApplication::exec();
    });
    return status;
}
