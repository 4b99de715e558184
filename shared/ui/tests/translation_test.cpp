// Qt's own texts in Turkish: the translation is found (beside the program on the cover CD,
// else in Qt's folder) and the folder chooser shows no English column, place or filter.
#include "ui/translation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ui/cataloguefolder.h"

namespace {

// Every text the dialog shows: labels, buttons and their tips, the columns, the places, the
// combo boxes' entries.
QStringList textsOf(QWidget* dialog) {
    QStringList texts;
    // findChildren() searches the whole tree below the dialog, so widgets nested in its inner
    // frames are found too.
    for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text();
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (auto* combo : dialog->findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
        // A view without a model has neither columns nor rows to read. Columns are counted at the
        // view's root index, the folder it shows.
        const QAbstractItemModel* model = view->model();
        if (!model) continue;
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
            texts << model->headerData(c, Qt::Horizontal).toString();
        // Rows are read from the sidebar only, since its entries are place names. The rows of the
        // other views can be the user's own files, whose names say nothing about the translation.
        if (view->objectName() == QLatin1String("sidebar"))
            for (int r = 0; r < model->rowCount(); ++r)
                texts << model->index(r, 0).data().toString();
    }
    // Buttons with only an icon and widgets without a tip give empty strings; without them, an
    // empty list means that nothing was read.
    texts.removeAll(QString());
    return texts;
}

class TranslationTest : public QObject {
    Q_OBJECT

  private slots:
    void theTranslationIsFound() {
        QVERIFY2(ui::installQtTurkish(),
                 qPrintable("no qtbase_tr.qm in " + ui::qtTranslationFolders().join(", ")));
        // The first folder searched must lie at or below the program's own, so a translation
        // shipped beside it comes before Qt's.
        QVERIFY(ui::qtTranslationFolders().constFirst().startsWith(
            QCoreApplication::applicationDirPath()));
    }

    void theFolderChooserIsTurkish() {
        QVERIFY(ui::installQtTurkish());
        ui::FolderChooser::reset();  // the real dialog
        QStringList texts;
        QString name;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        // choose() does not return while its dialog is open, so the dialog is read from a timer
        // that fires inside the dialog's own event loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Tried again every 50 ms until a file dialog is the active modal window, for up to 20
            // seconds.
            if (!dialog && waited.elapsed() < 20000) return;
            // Stopped before qWait() below, which runs events: a running timer would enter this
            // handler again in the middle of its work.
            poll.stop();
            if (!dialog) {
                // Time is up: any file dialog still open is closed so that choose() can return.
                // The name stays empty and the comparison below fails instead of the test hanging.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w)) d->reject();
                return;
            }
            // The columns and places fill in as the folder is read.
            QTest::qWait(500);
            // Name and texts are copied out while the dialog is open, as the checks come after
            // choose() has returned.
            name = dialog->objectName();
            texts = textsOf(dialog);
            if (!qEnvironmentVariableIsEmpty("DERGI_UI_SHOTS"))
                dialog->grab().save(qEnvironmentVariable("DERGI_UI_SHOTS") +
                                    QStringLiteral("/folder-chooser.png"));
            dialog->reject();
        });
        poll.start(50);
        const auto chosen =
            ui::FolderChooser::choose(nullptr, QStringLiteral("Katalog klasörü"), QDir::homePath());
        // A rejected dialog must give no folder, although a start folder was passed in.
        QVERIFY(!chosen);
        QCOMPARE(name, QStringLiteral("klasorSecici"));
        QVERIFY(!texts.isEmpty());
        const QStringList english = {"Name",
                                     "Size",
                                     "Type",
                                     "Kind",
                                     "Date Modified",
                                     "My Computer",
                                     "Computer",
                                     "All Files (*)",
                                     "Directories",
                                     "Directory",
                                     "Back",
                                     "Forward",
                                     "Parent Directory",
                                     "Create New Folder",
                                     "List View",
                                     "Detail View",
                                     "Look in:",
                                     "File name:",
                                     "Files of type:",
                                     "Open",
                                     "Cancel",
                                     "Choose"};
        // contains() compares whole strings, so "Name" is found but a longer text with that word
        // in it is not.
        for (const QString& text : texts)
            QVERIFY2(!english.contains(text), qPrintable("English on the chooser: '" + text +
                                                         "' among " + texts.join(" | ")));
        // The columns are Qt's own, translated.
        const QString column = QCoreApplication::translate("QFileSystemModel", "Name");
        // translate() gives back its source text when no translation is loaded. Without this
        // check, an untranslated "Name" would be looked for as if it were the Turkish heading.
        QVERIFY(column != QStringLiteral("Name"));
        QVERIFY2(texts.contains(column), qPrintable(texts.join(" | ")));
    }
};

}  // namespace

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
