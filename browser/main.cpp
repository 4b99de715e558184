// dergigez: the browser of the magazine's cover-CD catalogue. Its application folder, the
// folder of the issue databases and of the copier, is the folder of this executable.
#include <QCoreApplication>

#include "browser/form1.h"
#include "browser/messages.h"
#include "ui/errorreport.h"
#include "ui/program.h"

int main(int argc, char** argv) {
    ui::Application app(argc, argv);
    ui::setApplicationTitle(browser::browserTitle());
    ui::setErrorTranslator(browser::translateError);
    int status = 0;
    ui::runReported([&] {
        browser::form1 window(QCoreApplication::applicationDirPath());
        window.showModeless();
        status = QCoreApplication::exec();
    });
    return status;
}
