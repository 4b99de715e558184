#include "ui/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

QStringList qtTranslationFolders() {
    // The program's own folder first: on the cover CD the translation lies in the folder
    // "translations" beside the programs, wherever the disc is, and Qt's configured folder is
    // the build machine's prefix there.
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return folders;
}

bool installQtTurkish() {
    static QTranslator translator;
    static const bool loaded = [] {
        for (const QString& folder : qtTranslationFolders())
            if (translator.load(QLocale(QLocale::Turkish, QLocale::Turkey),
                                QStringLiteral("qtbase"), QStringLiteral("_"), folder))
                return true;
        return false;
    }();
    return loaded && QCoreApplication::installTranslator(&translator);
}

}  // namespace ui
