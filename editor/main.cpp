// dergiduzen: the editor of the catalogue's issue databases, on the catalogue folder given as
// its argument, else its own folder when the CD's catalogue or copier is there, else the folder
// used last or one the user chooses (ui/cataloguefolder.h).
#include <QCoreApplication>

#include "catalogue/coverfolder.h"
#include "catalogue/failurereason.h"
#include "catalogue/issuefolder.h"
#include "editor/failuretext.h"
#include "editor/frmmain.h"
#include "ui/cataloguefolder.h"
#include "ui/errorreport.h"
#include "ui/probe.h"
#include "ui/program.h"
#include "ui/translation.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status =
            ui::answerCommandLine(QStringLiteral("dergiduzen"), argc, argv))
        return *status;
    ui::Application app(argc, argv);
    ui::installQtTurkish();
    ui::startProbeFromEnvironment();
    ui::setApplicationTitle(QStringLiteral("Zarvo CD Gezgini"));
    // The windows catch the engine's failures themselves; whatever still escapes is reported.
    ui::setErrorTranslator([](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            const catalogue::FailureFacts f = catalogue::failureFacts(e);
            if (!f.code) throw;  // not the record model's
            return ui::runTimeError(
                QString::fromStdString(catalogue::failureReason(f.code, f.systemError)), e.what());
        }
        return ui::RunTimeError{};  // not reached: other errors keep the general report
    });
    const ui::CatalogueFolder chosen =
        ui::chooseCatalogueFolderAtStart(QStringLiteral("dergiduzen"), [](const QString& folder) {
            return catalogue::holdsIssuesOrCopier(catalogue::toPath(folder.toStdU16String()));
        });
    if (chosen.folder.isEmpty()) return chosen.exitStatus;
    editor::frmMain window(chosen.folder);
    window.showModeless();
    return app.exec();
}
