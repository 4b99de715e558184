// Starting a program: failures name the path; a started program runs in its own folder and can
// be activated while it runs.
#include "ui/program.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ProgramTest : public QObject {
    Q_OBJECT
  private slots:
    void startFailuresNameThePath_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("missing file") << "diskaktar.exe" << 53;
        QTest::newRow("a folder") << "folder" << 53;
        QTest::newRow("not executable") << "readme.txt" << 5;
    }
    void startFailuresNameThePath() {
        QFETCH(QString, name);
        QFETCH(int, number);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QFile text(dir.filePath("readme.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        const QString path = dir.filePath(name);
        const ui::TaskResult result = ui::startProgram(path);
        QVERIFY(!result.ok());
        QCOMPARE(result.taskId, qint64{0});
        QCOMPARE(result.errorNumber, number);
        QVERIFY2(result.error.contains(QDir::toNativeSeparators(path)), qPrintable(result.error));
    }

    void startedProgramRunsInItsFolderAndCanBeActivated() {
#ifdef _WIN32
        QSKIP("the started program is a shell script, which Windows does not run");
#endif
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString script = dir.filePath("diskaktar.sh");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\npwd -P > started.txt\nexec sleep 30\n");
            QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        }
        const ui::TaskResult started = ui::startProgram(script);
        QVERIFY2(started.ok(), qPrintable(started.error));
        QVERIFY(started.taskId > 0);
        // The script writes its working folder in one line once it runs.
        QTRY_VERIFY(QFileInfo(dir.filePath("started.txt")).size() > 0);
        QFile marker(dir.filePath("started.txt"));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(marker.readAll()).trimmed(),
                 QFileInfo(dir.path()).canonicalFilePath());
        const ui::TaskResult activated = ui::activateProgram(started.taskId);
        QVERIFY2(activated.ok(), qPrintable(activated.error));
#ifndef _WIN32
        ::kill(static_cast<pid_t>(started.taskId), SIGTERM);
#endif

        QVERIFY(!ui::activateProgram(0).ok());
    }
};

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
