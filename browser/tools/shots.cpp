// Takes screenshots of the browser's windows on a catalogue folder, driving them as a user
// does: the splash, the main window after a search with an entry's details, and the about
// window. Each window is grabbed as the window system shows it, cut to its region.
// Usage: dergigez_shots CATALOGUE_FOLDER OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "browser/form1.h"
#include "browser/form2.h"
#include "browser/frmsekil.h"
#include "browser/messages.h"
#include "ui/label.h"
#include "ui/listbox.h"
#include "ui/program.h"
#include "ui/textbox.h"

namespace {

QString outputFolder;
int failures = 0;

void save(QWidget* window, const QString& name) {
    QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!window->mask().isEmpty()) {  // outside the window's region nothing is shown
        QImage cut(shot.size(), QImage::Format_ARGB32);
        cut.fill(Qt::transparent);
        QPainter p(&cut);
        p.setClipRegion(window->mask());
        p.drawImage(0, 0, shot);
        p.end();
        shot = cut;
    }
    const QString path = QDir(outputFolder).filePath(name);
    if (!shot.save(path)) {
        std::fprintf(stderr, "dergigez_shots: cannot write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

template <typename T>
T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dergigez_shots CATALOGUE_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outputFolder);
    ui::setApplicationTitle(browser::browserTitle());
    browser::form1 window(QString::fromLocal8Bit(argv[1]), [](int) { QCoreApplication::exit(1); });

    // The splash waits for a click: take its picture, then click it away.
    QTimer::singleShot(0, [&window] {
        browser::Form2* splash = window.splash();
        if (!QTest::qWaitForWindowExposed(splash)) std::fprintf(stderr, "dergigez_shots: the splash did not show\n");
        QTest::qWait(300);
        save(splash, QStringLiteral("splash.png"));
        QTest::mouseClick(child<ui::Image>(splash, "Image1"), Qt::LeftButton);
    });
    window.showModeless();
    if (!window.isVisible()) return 1;
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "dergigez_shots: the main window did not show\n");

    auto* search = child<ui::TextBox>(&window, "txtSearch");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("oyun"));
    QTest::keyClick(search, Qt::Key_Return);
    child<ui::ListBox>(&window, "lstdata")->setSelectedIndex(0);
    QTest::qWait(300);
    save(&window, QStringLiteral("main.png"));

    QTest::mouseClick(child<ui::Image>(&window, "imgTitleHelp"), Qt::LeftButton);
    if (!QTest::qWaitForWindowExposed(window.about())) std::fprintf(stderr, "dergigez_shots: the about window did not show\n");
    QTest::qWait(6000);  // the credits scroll into view
    save(window.about(), QStringLiteral("about.png"));
    return failures == 0 ? 0 : 1;
}
