/*
 * Loads Qt's own Turkish texts and installs them in the application, returning false if either
 * step fails.
 */
#include "ui/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

bool installQtTurkish() {
    // Static because installTranslator takes no ownership; the translator must outlive this call.
    static QTranslator translator;
    static const bool loaded =
        translator.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return loaded && QCoreApplication::installTranslator(&translator);
}

}  // namespace ui
