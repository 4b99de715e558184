/*
 * Lets the program be started, observed and ended without a user, if an environment variable names
 * an output file. A timer checks the windows ten times a second, clicks away modal windows of the
 * program's own Form type, and waits until a named window has been up for a few ticks. It then
 * writes names, titles and values of the visible windows' widgets to the file and ends the
 * process. A time limit does the same with another exit status.
 */
#include "ui/probe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include "ui/form.h"
#include "ui/program.h"

namespace ui {

namespace {

// Lists report their number of entries, not the texts; a widget of a type not handled here gives
// an empty value.
QString valueOf(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return QStringLiteral("count=%1").arg(combo->count());
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
        return QStringLiteral("count=%1").arg(view->model() ? view->model()->rowCount() : 0);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return text->toPlainText();
    return {};
}

QString escaped(QString s) {
    // Backslashes must be doubled first, or the one added for a line break would be doubled too.
    // Each widget thus stays on one line of the output.
    return s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QByteArray stateOfWindows() {
    QString out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->objectName().isEmpty()) continue;
        out +=
            top->objectName() + QLatin1Char('\t') + escaped(top->windowTitle()) + QLatin1Char('\n');
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // Skips widgets without a name and those whose names start with Qt's internal prefix.
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            out += top->objectName() + QLatin1Char('.') + w->objectName() + QLatin1Char('\t') +
                   escaped(valueOf(w)) + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

void clickCentre(QWidget* window) {
    const QPoint centre(window->width() / 2, window->height() / 2);
    // Mouse events go to the innermost child under the centre, as a real click would; the window
    // itself takes them if no child is there.
    QWidget* target = window->childAt(centre);
    if (!target) target = window;
    const QPointF local = target->mapFrom(window, centre);
    const QPointF global = window->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (QPointer<QWidget> alive = target) QCoreApplication::sendEvent(target, &release);
}

// The window that holds the program modally now, if any.
QWidget* modalWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && (top->isModal() || top->windowModality() != Qt::NonModal))
            return top;
    return nullptr;
}

bool shownWindowIsSettled() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !top->objectName().isEmpty()) return true;
    return false;
}

}  // namespace

void startProbeFromEnvironment() {
    const QString path = qEnvironmentVariable("DERGI_UI_PROBE");
    if (path.isEmpty()) return;
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("DERGI_UI_PROBE_SECONDS", &given);
    // An unset, unreadable, zero or negative value means 30 seconds. A value of 5 gives 5000
    // milliseconds, multiplied in 64 bits so that large values do not overflow.
    const qint64 limit = 1000 * qint64(given && seconds > 0 ? seconds : 30);
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    // The lambda captures by value, so the counter lives behind a shared pointer to persist from
    // tick to tick.
    auto settledTicks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        const auto write = [&] {
            // QSaveFile replaces the target only on commit, so a reader does not find a
            // half-written file.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(stateOfWindows());
                file.commit();
            }
        };
        if (QWidget* modal = modalWindow()) {
            // Our own windows that wait for a click (the splash) get it; a dialog that asks
            // something (a message, the folder chooser) is left for the time limit.
            *settledTicks = 0;
            if (qobject_cast<Form*>(modal)) clickCentre(modal);
        } else if (shownWindowIsSettled()) {
            // The third settled tick ends the wait. A modal window sets the count back to zero, so
            // settling starts over once it has closed.
            if (++*settledTicks >= 3) {  // a few quiet ticks: loading is done
                write();
                endProgram(0);  // at once, from whichever event loop runs now
            }
        }
        // Checked on each tick, also while a modal window is up, so a dialog waiting for an answer
        // cannot hold the run forever. Status 3 tells this end from the normal 0.
        if (clock->elapsed() > limit) {
            write();
            endProgram(3);
        }
    });
    timer->start(100);
}

}  // namespace ui
