// dergiduzen: the editor of the catalogue's issue databases. Its application folder is the folder
// of the running executable; it takes no arguments and reads no settings.
#include <QCoreApplication>

#include "editor/failuretext.h"
#include "editor/frmmain.h"
#include "jet/error.h"
#include "ui/errorreport.h"
#include "ui/program.h"

int main(int argc, char** argv) {
    ui::Application app(argc, argv);
    ui::setApplicationTitle(QStringLiteral("Zarvo CD Gezgini"));
    // The windows catch the engine's failures themselves; whatever still escapes is reported.
    ui::setErrorTranslator([](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const jet::Error& e) {
            return ui::runTimeError(QStringLiteral("Beklenmeyen bir veritabanı hatası oluştu."),
                                    e.what());
        }
        return ui::RunTimeError{};  // not reached: other errors keep the general report
    });
    editor::frmMain window(QCoreApplication::applicationDirPath());
    window.showModeless();
    return app.exec();
}
