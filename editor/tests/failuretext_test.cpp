// The editor's failure messages (editor/failuretext.h), without a window: what failed, the one
// reason of the record model's message table, and what the user keeps, for each action.
#include "editor/failuretext.h"

#include <QTest>
#include <cerrno>
#include <stdexcept>

#include "catalogue/error.h"

using catalogue::ErrorCode;
using editor::FailedAction;

// Pins the exact Turkish sentences that editor::failureText returns, by a table of cases and by
// two tests that pass exceptions. The table calls the overload taking an action, an optional code
// and a system error number; the others call the overload taking a caught exception and compare it
// with the first or with literal text. The declarations here let both types travel as table
// columns, which Qt Test stores by metatype.
Q_DECLARE_METATYPE(FailedAction)
Q_DECLARE_METATYPE(std::optional<ErrorCode>)

class FailureTextTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before failureText and then calls that once for each row. The values of a
    // row must be streamed in the order of the columns and with exactly their types.
    void failureText_data() {
        QTest::addColumn<FailedAction>("action");
        QTest::addColumn<std::optional<ErrorCode>>("code");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("text");
        // A typed empty optional: a bare std::nullopt has a type of its own and would not match
        // the column.
        const std::optional<ErrorCode> none;
        QTest::newRow("open, damaged")
            << FailedAction::Open << std::optional(ErrorCode::Corrupt) << 0
            << QStringLiteral(
                   "Veritabanı açılamadı. Dosya bozuk ya da bir Jet 4 veritabanı değil.");
        // One code, three reasons: NotFound speaks of the file or its table for Read, of the
        // record for Delete and of the file alone for DeleteFile.
        QTest::newRow("read, not found: the file or its table")
            << FailedAction::Read << std::optional(ErrorCode::NotFound) << 0
            << QStringLiteral(
                   "Kayıtlar okunamadı. Dosya bulunamadı ya da içinde program kayıtlarının "
                   "tablosu (tbldata) ya da alanları yok.");
        QTest::newRow("add keeps what was typed")
            << FailedAction::Add << std::optional(ErrorCode::ReadOnly) << 0
            << QStringLiteral(
                   "Kayıt eklenemedi. Dosya ya da bulunduğu ortam salt okunur. Dosya "
                   "değiştirilmedi; yazdıklarınız alanlarda duruyor.");
        // ENOSPC picks the reason here: the sentence says that the disk is full, which IOError
        // alone does not tell.
        QTest::newRow("change, the system's reason first")
            << FailedAction::Change << std::optional(ErrorCode::IOError) << ENOSPC
            << QStringLiteral(
                   "Değişiklik kaydedilemedi. Diskte yer kalmadı. Dosya değiştirilmedi; "
                   "yazdıklarınız alanlarda duruyor.");
        QTest::newRow("delete, not found: the record")
            << FailedAction::Delete << std::optional(ErrorCode::NotFound) << 0
            << QStringLiteral(
                   "Kayıt silinemedi. Kayıt artık yok; başka bir program silmiş olabilir. "
                   "Hiçbir şey silinmedi.");
        // With neither a code nor a system error, the general reason is expected: the file system
        // refused.
        QTest::newRow("create, not from the record model")
            << FailedAction::Create << none << 0
            << QStringLiteral("Veritabanı yaratılamadı. Dosya sistemi işlemi reddetti.");
        QTest::newRow("delete file, open elsewhere")
            << FailedAction::DeleteFile << std::optional(ErrorCode::Locked) << 0
            << QStringLiteral(
                   "Veritabanı dosyası silinemedi. Dosya başka bir pencerede ya da programda "
                   "açık; önce kapatın. Hiçbir şey silinmedi.");
        QTest::newRow("delete file, gone")
            << FailedAction::DeleteFile << std::optional(ErrorCode::NotFound) << 0
            << QStringLiteral(
                   "Veritabanı dosyası silinemedi. Dosya artık yok; başka bir program silmiş "
                   "olabilir. Hiçbir şey silinmedi.");
    }
    void failureText() {
        QFETCH(FailedAction, action);
        QFETCH(std::optional<ErrorCode>, code);
        QFETCH(int, systemError);
        QFETCH(QString, text);
        // Whole strings are compared, so a changed blank or full stop fails the row too.
        QCOMPARE(editor::failureText(action, code, systemError), text);
    }

    // A caught exception gives its code and system reason; its English detail stays out.
    void aCaughtExceptionGivesTheSameText() {
        const catalogue::Error locked(ErrorCode::Locked, "locked: 12.mdb is open", EBUSY);
        QCOMPARE(editor::failureText(FailedAction::Add, locked),
                 editor::failureText(FailedAction::Add, ErrorCode::Locked, EBUSY));
        // Not a catalogue::Error, so it carries no code: the text must equal that for std::nullopt
        // and 0.
        const std::runtime_error other("disk on fire");
        const QString text = editor::failureText(FailedAction::Open, other);
        QCOMPARE(text, editor::failureText(FailedAction::Open, std::nullopt, 0));
        QVERIFY(!text.contains(QStringLiteral("fire")));
        QVERIFY(!editor::failureText(FailedAction::Add, locked).contains(QStringLiteral("12.mdb")));
    }

    // A refused delete of a record another table refers to names that table, and says that
    // nothing was deleted.
    void aBrokenRuleNamesWhatItIsAbout() {
        // The detail string leaves out the table's name, so 'yorumlar' in the text can only come
        // from about().
        catalogue::Error referenced(ErrorCode::Referenced, "record referenced: 1 rows of table...");
        referenced.about("yorumlar");
        QCOMPARE(
            editor::failureText(FailedAction::Delete, referenced),
            QStringLiteral("Kayıt silinemedi. 'yorumlar' tablosundaki kayıtlar bu kayda bağlı "
                           "(bilgi tutarlılığı zorunlu bir ilişki): kayıt silinemez, anahtarı "
                           "da değiştirilemez; hiçbir şey kaydedilmedi. Hiçbir şey silinmedi."));
        catalogue::Error required(ErrorCode::ValueRequired, "value required: ...");
        required.about("progad");
        // Only the beginning is pinned; the wording after the field's name may change without
        // failing this.
        QVERIFY(
            editor::failureText(FailedAction::Add, required)
                .startsWith(QStringLiteral("Kayıt eklenemedi. 'progad' alanı boş bırakılamaz")));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(FailureTextTest)
#include "failuretext_test.moc"
