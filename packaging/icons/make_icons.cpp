// Draws the desktop icons of both programs into a folder, in the hicolor theme's layout:
//   make_icons FOLDER
// gives FOLDER/{48x48,128x128,256x256}/apps/ID.png and FOLDER/scalable/apps/ID.svg for the
// browser's and the editor's desktop IDs.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "programicon.h"

namespace {

// Stops at the first folder or file that cannot be written; icons already saved stay in place.
bool writeIcons(const QString& folder, const QString& id, packaging::Program program) {
    for (int size : {48, 128, 256}) {
        // One arg() fills both places of %2: size 48 gives FOLDER/48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir) ||
            !packaging::programIcon(size, program).save(dir + QLatin1Char('/') + id + ".png"))
            return false;
    }
    const QString dir = folder + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(dir)) return false;
    QSvgGenerator svg;
    svg.setFileName(dir + QLatin1Char('/') + id + ".svg");
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(id);
    // The view box is as large as the icon drawn into it, so one unit of the drawing is one unit
    // of the SVG.
    QPainter p(&svg);
    packaging::paintProgramIcon(p, 256, program);
    // Ended here for its result: if the file could not be opened the painter never became active,
    // and end() returns false.
    return p.end();
}

}  // namespace

int main(int argc, char** argv) {
    // Takes Qt's own options out of argc before the arguments are counted.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!writeIcons(folder, QStringLiteral(DERGI_BROWSER_ID), packaging::Program::Browser) ||
        !writeIcons(folder, QStringLiteral(DERGI_EDITOR_ID), packaging::Program::Editor)) {
        std::fprintf(stderr, "make_icons: cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
