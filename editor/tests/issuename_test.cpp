// The checks on names that the editor turns into paths (editor/issuename.h), without a window:
// which typed issue names are refused and why, the wizard's texts for them, the file name of an
// issue, the folder look-up in any letter case and the plain-file-name check of the windows.
#include "editor/issuename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <set>

using editor::IssueNameProblem;

Q_DECLARE_METATYPE(IssueNameProblem)

class IssueNameTest : public QObject {
    Q_OBJECT

  private slots:
    void checkIssueName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<IssueNameProblem>("problem");
        const auto rows = [](std::initializer_list<const char*> names, IssueNameProblem problem) {
            for (const char* name : names)
                QTest::newRow(name) << QString::fromUtf8(name) << problem;
        };
        // Used exactly as typed, blanks included.
        rows({"12", " 12 ", "Ağustos Özel", "12.", "a.b", "con-kit", "console", "COM0", "COM10",
              "lpt", "12 con"},
             IssueNameProblem::None);
        rows({"", "   "}, IssueNameProblem::Blank);
        QTest::newRow("blanks of other kinds")
            << QStringLiteral("\u00A0\u2003") << IssueNameProblem::Blank;
        rows({"a/b", "../12", "a\\b", "C:12", "1*", "1?", "\"12\"", "<12>", "1|2", "12\t"},
             IssueNameProblem::ForbiddenCharacter);
        QTest::newRow("control character")
            << QStringLiteral("12\x01") << IssueNameProblem::ForbiddenCharacter;
        QTest::newRow("line end") << QStringLiteral("12\n") << IssueNameProblem::ForbiddenCharacter;
        rows({".", ".."}, IssueNameProblem::DotName);
        rows({".12", "..12", ". "}, IssueNameProblem::LeadingDot);
        // Windows keeps these names for its devices, alone or before a dot, in any letter case.
        rows({"con", "CON", "nul", "Nul", "aux", "prn", "COM1", "com9", "lpt1", "LPT9", "con.txt",
              "NUL.tar", "con .x", "con ", "con."},
             IssueNameProblem::DeviceName);
    }
    void checkIssueName() {
        QFETCH(QString, name);
        QFETCH(IssueNameProblem, problem);
        QCOMPARE(editor::checkIssueName(name), problem);
    }

    // No text for an acceptable name; each problem its own sentence.
    void everyProblemHasItsOwnText() {
        QVERIFY(editor::issueNameProblemText(IssueNameProblem::None).isEmpty());
        std::set<QString> texts;
        for (IssueNameProblem p : {IssueNameProblem::Blank, IssueNameProblem::ForbiddenCharacter,
                                   IssueNameProblem::DotName, IssueNameProblem::LeadingDot,
                                   IssueNameProblem::DeviceName}) {
            const QString text = editor::issueNameProblemText(p);
            QVERIFY2(text.endsWith(QLatin1Char('.')), qPrintable(text));
            texts.insert(text);
        }
        QCOMPARE(texts.size(), std::size_t(5));
        QCOMPARE(editor::issueNameProblemText(IssueNameProblem::Blank),
                 QStringLiteral("Derginin sayısını yazmalısınız."));
    }

    void theFileNameIsTheNameAndMdb() {
        QCOMPARE(editor::issueFileName(QStringLiteral("12")), QStringLiteral("12.mdb"));
        QCOMPARE(editor::issueFileName(QStringLiteral(" Ağustos ")),
                 QStringLiteral(" Ağustos .mdb"));
    }

    // Any entry of the name counts, in any letter case: files, hidden files, folders and links,
    // also a link whose target is gone.
    void aFolderHoldsANameInAnyLetterCase() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto make = [&](const QString& name) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        make(QStringLiteral("Ağustos.mdb"));
        make(QStringLiteral(".gizli.mdb"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Klasör.mdb")));
#ifndef _WIN32
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("yok")),
                            dir.filePath(QStringLiteral("Bağ.mdb"))));
        QVERIFY(editor::folderHoldsName(dir.path(), QStringLiteral("bağ.MDB")));
#endif
        for (const char* held :
             {"Ağustos.mdb", "AĞUSTOS.MDB", "ağustos.mdb", ".GIZLI.mdb", "klasör.mdb"})
            QVERIFY2(editor::folderHoldsName(dir.path(), QString::fromUtf8(held)), held);
        for (const char* free : {"Eylül.mdb", "Ağustos", "Ağustos.mdb.bak", "gizli.mdb"})
            QVERIFY2(!editor::folderHoldsName(dir.path(), QString::fromUtf8(free)), free);
        QVERIFY(!editor::folderHoldsName(dir.filePath(QStringLiteral("gone")),
                                         QStringLiteral("Ağustos.mdb")));
    }

    void isPlainFileName_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("plain");
        for (const char* name : {"12.mdb", " 12 .mdb", ".gizli.mdb", "..mdb", "Ağustos Özel.mdb"})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
        for (const char* name : {"", ".", "..", "a/b.mdb", "../12.mdb", "a\\b.mdb", "/12.mdb"})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
        QTest::newRow("control character") << QStringLiteral("12\x01.mdb") << false;
        QTest::newRow("line end") << QStringLiteral("12.mdb\n") << false;
    }
    void isPlainFileName() {
        QFETCH(QString, fileName);
        QFETCH(bool, plain);
        QCOMPARE(editor::isPlainFileName(fileName), plain);
    }
};

QTEST_GUILESS_MAIN(IssueNameTest)
#include "issuename_test.moc"
