// The browser's message texts (browser/messages.h), without a window: the message for issue
// databases that could not be read, the copier's failure and the run-time error report's
// translation of an escaped error.
#include "browser/messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <stdexcept>

#include "catalogue/error.h"
#include "catalogue/failurereason.h"
#include "catalogue/issuefolder.h"

using browser::ReadingAction;
using catalogue::ErrorCode;
using catalogue::LoadFailure;

namespace {

QString reason(std::optional<ErrorCode> code, int systemError = 0) {
    return QString::fromStdString(catalogue::failureReason(code, systemError));
}

std::vector<LoadFailure> unreadable(int count) {
    std::vector<LoadFailure> failures;
    for (int i = 1; i <= count; ++i)
        failures.push_back(
            {catalogue::toPath(u"/k/b" + QString::number(i).toStdU16String() + u".mdb"),
             ErrorCode::Corrupt, "corrupt: page 3", 0});
    return failures;
}

}  // namespace

class MessagesTest : public QObject {
    Q_OBJECT
  private slots:
    // The browser takes only a folder that holds an issue database: a file whose name ends in
    // ".mdb" in any case; "abcmdb" or a folder named so is none.
    void aCatalogueFolderHoldsAnIssueDatabase() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto touch = [&](const char* name) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        const std::optional<QString> empty = browser::catalogueProblem(dir.path());
        QVERIFY(empty);
        QVERIFY(empty->contains(QDir::toNativeSeparators(dir.path())));
        QVERIFY(empty->contains(QStringLiteral("sayı veritabanı")));
        touch("abcmdb");
        touch("notlar.txt");
        QDir(dir.path()).mkdir(QStringLiteral("eski.mdb"));
        QVERIFY(browser::catalogueProblem(dir.path()));
        touch("Sayı 9.MDB");
        QVERIFY(!browser::catalogueProblem(dir.path()));
    }

    // The message says what the failure took away: the list, one issue's list, the details.
    void theUnreadableMessageFitsTheAction() {
        const std::vector<LoadFailure> one = {
            {catalogue::toPath(u"/k/12.mdb"), ErrorCode::Corrupt, "corrupt: page 3", 0}};
        const QString all = browser::unreadableIssuesMessage(one, ReadingAction::ListAll).text;
        const QString issue = browser::unreadableIssuesMessage(one, ReadingAction::ListIssue).text;
        const QString details = browser::unreadableIssuesMessage(one, ReadingAction::Details).text;
        QVERIFY(all != issue && issue != details && all != details);
        for (const QString& t : {all, issue, details}) {
            QVERIFY(t.contains("12.mdb: "));
            QVERIFY(!t.contains("corrupt"));
        }
        QVERIFY(!issue.contains("listede yok") && !details.contains("listede yok"));
        // One file or several: the sentence says which.
        QCOMPARE(all.section('\n', 0, 0),
                 QStringLiteral("Bu dergi veritabanı okunamadı; programları listede yok:"));
        QCOMPARE(browser::unreadableIssuesMessage(unreadable(2), ReadingAction::ListAll)
                     .text.section('\n', 0, 0),
                 QStringLiteral("Bu dergi veritabanları okunamadı; programları listede yok:"));
    }

    // A line a file, by its name, with the reason of the record model's message table (the
    // system's reason first); the details hold the English detail, with the path where the detail
    // does not name the file.
    void eachFileHasItsReasonAndItsDetail() {
        const std::vector<LoadFailure> failures = {
            {catalogue::toPath(u"/k/12.mdb"), ErrorCode::Corrupt, "corrupt: page 3", 0},
            {catalogue::toPath(u"/k/Özel.mdb"), ErrorCode::IOError,
             "/k/Özel.mdb: cannot read page 0", EACCES},
            {catalogue::toPath(u"/k/14.mdb"), std::nullopt, "no such thing", 0},
        };
        const browser::UnreadableMessage m =
            browser::unreadableIssuesMessage(failures, ReadingAction::ListIssue);
        const QStringList lines = m.text.split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[1], "12.mdb: " + reason(ErrorCode::Corrupt));
        QCOMPARE(lines[2], "Özel.mdb: " + reason(ErrorCode::IOError, EACCES));
        QCOMPARE(reason(ErrorCode::IOError, EACCES), reason(std::nullopt, EACCES));
        QCOMPARE(lines[3], "14.mdb: " + reason(std::nullopt));
        QCOMPARE(m.details.split('\n'),
                 (QStringList{QDir::toNativeSeparators("/k/12.mdb") + ": corrupt: page 3",
                              "/k/Özel.mdb: cannot read page 0",
                              QDir::toNativeSeparators("/k/14.mdb") + ": no such thing"}));
    }

    // At most kUnreadableShown files by name, then how many more; every file in the details.
    void manyFilesNameTheFirstTenAndCountTheRest_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        QTest::newRow("ten") << 10 << QStringLiteral("b10.mdb: ") + reason(ErrorCode::Corrupt);
        QTest::newRow("eleven") << 11 << QStringLiteral("ve 1 dosya daha (hepsi ayrıntılarda).");
        QTest::newRow("sixty") << 60 << QStringLiteral("ve 50 dosya daha (hepsi ayrıntılarda).");
    }
    void manyFilesNameTheFirstTenAndCountTheRest() {
        QFETCH(int, count);
        QFETCH(QString, last);
        const browser::UnreadableMessage m =
            browser::unreadableIssuesMessage(unreadable(count), ReadingAction::ListAll);
        const QStringList lines = m.text.split('\n');
        QCOMPARE(lines.size(), 1 + std::min(count, int(browser::kUnreadableShown)) + (count > 10));
        QVERIFY(lines[10].startsWith("b10.mdb: "));
        QCOMPARE(lines.last(), last);
        QCOMPARE(m.details.count('\n'), count - 1);
        QVERIFY(m.details.endsWith(QStringLiteral("b%1.mdb: corrupt: page 3").arg(count)));
    }

    void theCopiersFailureNamesItsPath() {
        const QString path = QStringLiteral("/cd/diskaktar.exe");
        const QString start =
            "Disk aktarma programı başlatılamadı:\n" + QDir::toNativeSeparators(path) + "\n\n";
        QCOMPARE(browser::copierFailureText(path, {0, 53, "No such file"}),
                 start + "Dosya bulunamadı.");
        QCOMPARE(browser::copierFailureText(path, {0, 5, "Permission denied"}),
                 start + "Program çalıştırılamadı.");
    }

    // An escaped error of the record model gets its reason from the message table, another one
    // the general sentence; the English text goes to the details.
    void anEscapedErrorIsReportedWithItsReason() {
        const catalogue::Error locked(ErrorCode::Locked, "12.mdb is open elsewhere", EBUSY);
        ui::RunTimeError e = browser::translateError(std::make_exception_ptr(locked));
        QCOMPARE(e.sentence, reason(ErrorCode::Locked, EBUSY));
        QCOMPARE(e.detail, QStringLiteral("12.mdb is open elsewhere"));
        e = browser::translateError(std::make_exception_ptr(std::runtime_error("bad alloc")));
        QCOMPARE(e.sentence, QStringLiteral("Beklenmeyen bir hata oluştu; program kapanacak."));
        QCOMPARE(e.detail, QStringLiteral("bad alloc"));
    }
};

QTEST_GUILESS_MAIN(MessagesTest)
#include "messages_test.moc"
