// Starting a program: failures name the path; a started program runs in its own folder and can
// be activated while it runs.
#include "ui/program.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#ifdef _WIN32
namespace {
constexpr char kChildRole[] = "DERGI_PROGRAM_TEST_CHILD";
}
#endif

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
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
#ifdef _WIN32
        // Windows runs no shell script: the program is this test, copied, in its child role
        // (which it takes from the environment the started program inherits).
        const QString script = dir.filePath("diskaktar.exe");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), script));
        qputenv(kChildRole, "1");
        const ui::TaskResult started = ui::startProgram(script);
        qunsetenv(kChildRole);
#else
        const QString script = dir.filePath("diskaktar.sh");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\npwd -P > started.txt\nexec sleep 30\n");
            QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        }
        const ui::TaskResult started = ui::startProgram(script);
#endif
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
#ifdef _WIN32
        if (HANDLE child = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(started.taskId))) {
            TerminateProcess(child, 0);
            WaitForSingleObject(child, 10000);
            CloseHandle(child);
        }
#else
        ::kill(static_cast<pid_t>(started.taskId), SIGTERM);
#endif

        QVERIFY(!ui::activateProgram(0).ok());
    }
};

#ifdef _WIN32
// The started program's part: it writes its working folder into started.txt there, shows a
// window to be activated, and waits to be ended.
int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QFile marker(QStringLiteral("started.txt"));
    if (!marker.open(QIODevice::WriteOnly)) return 1;
    marker.write(QFileInfo(QStringLiteral(".")).canonicalFilePath().toLocal8Bit() + "\n");
    marker.close();
    QWidget window;
    window.setWindowTitle(QStringLiteral("diskaktar"));
    window.show();
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    return app.exec();
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    if (qEnvironmentVariableIsSet(kChildRole)) return runChild(argc, argv);
#endif
    QApplication app(argc, argv);
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "program_test.moc"
