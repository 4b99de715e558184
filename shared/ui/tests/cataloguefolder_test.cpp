// Which catalogue folder a program starts on: its argument, its own folder when the cover CD's
// catalogue is there, the folder kept in the settings, or the one the chooser gives, with a
// Turkish message for a folder that does not exist or cannot be read.
#include "ui/cataloguefolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ui/messagebox.h"

namespace {

class CatalogueFolderTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The path is the same for every test; init() deletes the file, so each test begins with
    // nothing kept.
    QString settingsFile_;
    QString app_;      // the program's own folder, no catalogue there
    QString catalog_;  // a catalogue folder elsewhere

    // No catalogue file is needed on the disk: the callback says yes for app_ alone, and only when
    // appHoldsCatalogue is true.
    ui::StartInfo start(const QStringList& arguments, bool appHoldsCatalogue = false) const {
        ui::StartInfo s;
        s.program = QStringLiteral("dergigez");
        s.arguments = arguments;
        s.applicationFolder = app_;
        // Holds this and reads app_ when called, so a StartInfo must not outlive the test object.
        s.holdsCatalogue = [appHoldsCatalogue, this](const QString& folder) {
            return appHoldsCatalogue && folder == app_;
        };
        return s;
    }
    // QSettings cannot be copied; the returned object is built directly in the caller's variable.
    // An INI file at a given path keeps the tests away from the user's own settings.
    QSettings settings() const { return QSettings(settingsFile_, QSettings::IniFormat); }
    // A missing key reads as an empty string, so nothing kept and an empty folder kept look alike
    // here.
    QString kept() const {
        return settings().value(QLatin1String(ui::kCatalogueFolderKey)).toString();
    }
    // The local QSettings writes its change to the file when it is destroyed at the end of the
    // call, before a following choose() opens the same file.
    void keep(const QString& folder) {
        QSettings s = settings();
        s.setValue(QLatin1String(ui::kCatalogueFolderKey), folder);
    }
    // The local kept hides the method of that name. It is destroyed on return, so what the chooser
    // code stored is in the file by the time a test calls kept().
    ui::CatalogueFolder choose(const ui::StartInfo& s) {
        QSettings kept = settings();
        return ui::chooseCatalogueFolder(s, kept);
    }

  private slots:
    // Qt Test calls this before each test function and again before each data row, so the calls
    // counted in one row do not include those of the row before.
    void init() {
        ui::MessageBox::reset();
        ui::FolderChooser::reset();
        // No message box is ever shown; each is recorded.
        ui::MessageBox::setResponder([](const ui::MessageBoxCall&) { return int(ui::AnswerOk); });
        // An empty list queues no answer at all, unlike the list holding one empty string that
        // stands for a cancel in cancellingEndsQuietly().
        ui::FolderChooser::answer({});
        settingsFile_ = dir_.filePath(QStringLiteral("ayarlar.conf"));
        QFile::remove(settingsFile_);
        app_ = dir_.filePath(QStringLiteral("bin"));
        catalog_ = dir_.filePath(QStringLiteral("Katalog Ağı"));
        QDir().mkpath(app_);
        QDir().mkpath(catalog_);
    }

    // The argument wins although the program's own folder holds a catalogue. Its trailing "/./" is
    // cleaned away, and the cleaned path is what gets kept.
    void theArgumentIsUsedAndKept() {
        const auto chosen = choose(start({catalog_ + QStringLiteral("/./")}, true));
        QCOMPARE(chosen.folder, catalog_);
        QCOMPARE(int(chosen.source), int(ui::FolderSource::Argument));
        QCOMPARE(kept(), catalog_);
        QVERIFY(ui::MessageBox::calls().empty());
        QVERIFY(ui::FolderChooser::calls().isEmpty());
    }

    void aRelativeArgumentIsMadeAbsolute() {
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        const auto chosen = choose(start({QStringLiteral("Katalog Ağı")}));
        // The current folder belongs to the whole process. It is put back before the comparison
        // because a failing QCOMPARE returns from the function at once.
        QDir::setCurrent(before);
        QCOMPARE(chosen.folder, catalog_);
    }

    void aBadArgumentGetsAMessageAndEnds_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("missing") << QStringLiteral("yok") << QStringLiteral("bulunamadı");
        QTest::newRow("a file, no issue database")
            << QStringLiteral("dosya.txt") << QStringLiteral("bir klasör değil");
    }
    void aBadArgumentGetsAMessageAndEnds() {
        QFETCH(QString, argument);
        QFETCH(QString, sentence);
        QFile file(dir_.filePath(QStringLiteral("dosya.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        keep(catalog_);
        const auto chosen = choose(start({dir_.filePath(argument)}));
        QVERIFY(chosen.folder.isEmpty());
        QCOMPARE(chosen.exitStatus, 1);
        QCOMPARE(ui::MessageBox::calls().size(), std::size_t(1));
        const ui::MessageBoxCall& call = ui::MessageBox::calls().front();
        QVERIFY2(call.text.contains(sentence), qPrintable(call.text));
        // The message names the folder as the system writes paths (backslashes on Windows).
        QVERIFY2(call.text.contains(QDir::toNativeSeparators(dir_.filePath(argument))),
                 qPrintable(call.text));
        QCOMPARE(int(call.icon), int(ui::Icon::Stop));
        QCOMPARE(kept(), catalog_);  // the kept folder stays
        QVERIFY(ui::FolderChooser::calls().isEmpty());
    }

    void anUnreadableFolderGetsAMessage() {
#ifdef _WIN32
        QSKIP(
            "Qt cannot take read access to a folder away on Windows, and Wine does not enforce "
            "Windows access lists");
#else
        const QString locked = dir_.filePath(QStringLiteral("kilitli"));
        QDir().mkpath(locked);
        QFile::setPermissions(locked, QFileDevice::Permissions());
        // The other values: 1 for no problem or another sentence, 2 for a child that did not exit
        // normally, 77 for a child that could not change its user.
        int verdict = 0;  // 0: the sentence says the folder cannot be read
        if (geteuid() != 0) {
            const auto problem = ui::folderProblem(locked);
            verdict = problem && problem->contains(QStringLiteral("okunamıyor")) ? 0 : 1;
        } else {
            // Root reads every folder: ask as the unprivileged "nobody", from a child.
            QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther);
            // The temporary folder was opened to others just above, since otherwise "nobody" would
            // be stopped there and never get as far as the locked folder.
            const pid_t child = fork();
            if (child == 0) {
                // The group goes first: once the user is no longer root, the process may not
                // change its group.
                if (setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
                const auto problem = ui::folderProblem(locked);
                // _exit ends the child on the spot. Returning would let it carry on with the
                // remaining tests and remove the temporary folder that the parent still uses.
                _exit(problem && problem->contains(QStringLiteral("okunamıyor")) ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            verdict = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
        }
        // Access is given back before the skip and the comparison, as either may leave the
        // function.
        QFile::setPermissions(
            locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The child can only hand back an exit status, so the skip is made here in the parent.
        if (verdict == 77) QSKIP("root could not be given up");
        QCOMPARE(verdict, 0);
#endif
    }

    // A folder is kept and the program's own folder holds a catalogue too: the latter wins, and
    // the settings are left as they were.
    void theCoverCdFolderComesBeforeTheSettings() {
        keep(catalog_);
        const auto chosen = choose(start({}, true));
        QCOMPARE(chosen.folder, app_);
        QCOMPARE(int(chosen.source), int(ui::FolderSource::ApplicationFolder));
        QCOMPARE(kept(), catalog_);  // the CD's folder is not remembered
    }

    void theKeptFolderWithoutACatalogueHere() {
        keep(catalog_);
        const auto chosen = choose(start({}));
        QCOMPARE(chosen.folder, catalog_);
        QCOMPARE(int(chosen.source), int(ui::FolderSource::Settings));
        QVERIFY(ui::FolderChooser::calls().isEmpty());
    }

    void theFirstTimeTheChooserAsksAndTheAnswerIsKept() {
        ui::FolderChooser::answer({catalog_});
        const auto chosen = choose(start({}));
        QCOMPARE(chosen.folder, catalog_);
        QCOMPARE(int(chosen.source), int(ui::FolderSource::Chooser));
        QCOMPARE(ui::FolderChooser::calls(), QStringList{QDir::homePath()});
        QCOMPARE(kept(), catalog_);
        // The next start takes it without asking.
        ui::FolderChooser::reset();
        // With no answer queued and the recorded calls reset, the empty call list below speaks for
        // the second start alone.
        ui::FolderChooser::answer({});
        QCOMPARE(choose(start({})).folder, catalog_);
        QVERIFY(ui::FolderChooser::calls().isEmpty());
    }

    void cancellingEndsQuietly() {
        // One empty string is the cancelled chooser. Cancelling ends with status 0, where a bad
        // argument ends with 1.
        ui::FolderChooser::answer({QString()});
        const auto chosen = choose(start({}));
        QVERIFY(chosen.folder.isEmpty());
        QCOMPARE(chosen.exitStatus, 0);
        QVERIFY(ui::MessageBox::calls().empty());
        QVERIFY(kept().isEmpty());
    }

    void aVanishedKeptFolderIsReportedAndAskedForAgain() {
        // Its parent "CD" does not exist either, so the chooser has to open in the home folder.
        const QString gone = dir_.filePath(QStringLiteral("CD/katalog"));
        keep(gone);
        const QString missing = dir_.filePath(QStringLiteral("yanlış"));
        // The answers are taken in order: the first is refused with a message, and the chooser
        // then opens again for the second.
        ui::FolderChooser::answer({missing, catalog_});
        const auto chosen = choose(start({}));
        QCOMPARE(chosen.folder, catalog_);
        QCOMPARE(kept(), catalog_);
        // One message for the kept folder, one for the wrong choice; the chooser starts beside
        // the folder that was kept where that still exists, else in the home folder, and after
        // a wrong choice at that choice.
        QCOMPARE(ui::MessageBox::calls().size(), std::size_t(2));
        QVERIFY(ui::MessageBox::calls()[0].text.contains(QDir::toNativeSeparators(gone)));
        QVERIFY(ui::MessageBox::calls()[1].text.contains(QDir::toNativeSeparators(missing)));
        // The parentheses around the list keep the macro from splitting it at its comma.
        QCOMPARE(ui::FolderChooser::calls(), (QStringList{QDir::homePath(), missing}));
    }

    // A program that needs issue databases (the browser) takes no folder without one: not as
    // its argument, not kept from an earlier start (the editor may have chosen an empty one),
    // not from the chooser, which then asks again; a folder with one is taken and kept.
    void aFolderWithoutIssuesBringsTheChooserBack_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("kept") << "kept";
        QTest::newRow("argument") << "argument";
        QTest::newRow("chosen") << "chosen";
    }
    void aFolderWithoutIssuesBringsTheChooserBack() {
        QFETCH(QString, how);
        const QString issues = dir_.filePath(QStringLiteral("Sayılar"));
        QDir().mkpath(issues);
        QFile file(issues + QStringLiteral("/12.mdb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        ui::StartInfo s = start(how == "argument" ? QStringList{catalog_} : QStringList{});
        s.catalogueProblem = [](const QString& folder) -> std::optional<QString> {
            if (!QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files).isEmpty())
                return std::nullopt;
            return QStringLiteral("“%1” klasöründe sayı yok").arg(QDir::toNativeSeparators(folder));
        };
        if (how == "kept") keep(catalog_);
        ui::FolderChooser::reset();
        ui::FolderChooser::answer(how == "chosen" ? QStringList{catalog_, issues}
                                                  : QStringList{issues});
        const auto chosen = choose(s);
        QCOMPARE(chosen.folder, issues);
        QCOMPARE(int(chosen.source), int(ui::FolderSource::Chooser));
        QCOMPARE(kept(), issues);
        QCOMPARE(ui::MessageBox::calls().size(), std::size_t(1));
        QVERIFY(ui::MessageBox::calls()[0].text.contains(QDir::toNativeSeparators(catalog_)));
        QCOMPARE(ui::FolderChooser::calls().size(), how == "chosen" ? 2 : 1);
        // The next start takes the kept folder without asking.
        ui::FolderChooser::reset();
        ui::FolderChooser::answer({});
        QCOMPARE(choose(start({})).folder, issues);
        QVERIFY(ui::FolderChooser::calls().isEmpty());
    }

    // A .mdb file given (dropped on the program's icon) stands for its folder; any other file
    // is no folder.
    void aGivenIssueFileStandsForItsFolder() {
        QFile file(catalog_ + QStringLiteral("/Sayı 9.MDB"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const auto chosen = choose(start({file.fileName()}));
        QCOMPARE(chosen.folder, catalog_);
        QCOMPARE(int(chosen.source), int(ui::FolderSource::Argument));
        QFile other(catalog_ + QStringLiteral("/notlar.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        const auto refused = choose(start({other.fileName()}));
        QVERIFY(refused.folder.isEmpty());
        QCOMPARE(refused.exitStatus, 1);
        QVERIFY(ui::MessageBox::calls().back().text.contains(QStringLiteral("bir klasör değil")));
    }

    // Status 0 is for a request that was answered, 2 for wrong use; 1 is left to a folder that
    // cannot be used.
    void wrongUseAndHelpEndAtOnce_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--renk")} << 2;
        QTest::newRow("two folders") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 2;
    }
    void wrongUseAndHelpEndAtOnce() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        // The program's folder holds a catalogue here, so an empty result shows that the arguments
        // were judged before any folder was looked for.
        const auto chosen = choose(start(arguments, true));
        QVERIFY(chosen.folder.isEmpty());
        QCOMPARE(chosen.exitStatus, status);
        QVERIFY(ui::MessageBox::calls().empty());
        QVERIFY(ui::FolderChooser::calls().isEmpty());
    }
};

}  // namespace

// The class is declared in a .cpp file, so the moc output has to be included below for its
// Q_OBJECT parts to be defined.
QTEST_MAIN(CatalogueFolderTest)
#include "cataloguefolder_test.moc"
