// Start-up: the splash, the scan of the folder, the list of all issues or the copier, the
// messages for unreadable issue databases, list all again, and the two ways to end.
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <map>
#include <memory>

#include "browser/form2.h"
#include "browser/messages.h"
#include "browsertesting.h"
#include "catalogue/issuefolder.h"
#include "testsupport/fixtures.h"
#include "ui/combobox.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/textbox.h"

using browsertesting::answerEveryMessageOk;
using browsertesting::Browser;
using browsertesting::Catalogue;
using browsertesting::Records;

namespace {

// The copier as the system names it: Windows starts only "diskaktar.exe"; Linux also takes the
// native "diskaktar".
#ifdef _WIN32
const QString kNativeCopier = QStringLiteral("diskaktar.exe");
#else
const QString kNativeCopier = QStringLiteral("diskaktar");
#endif

// A path as messages show it (the system's separators).
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

// Each test first fills a Catalogue folder and then constructs a Browser on it, in that order,
// because the folder is scanned at start-up. The Browser's ends() records the exit statuses, so a
// test can go on after the program would have ended.
class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    // Set before each test, so no message box waits for a person, and a test that installed its
    // own responder does not leave it to the next one.
    void init() { answerEveryMessageOk(); }

    void listsEveryIssueAfterTheSplash() {
        Catalogue c;
        // The issues are made out of order, with one ending in upper case, so the expected order
        // can only come from the browser's own sorting and the ending must match in any case.
        c.issue(QStringLiteral("13.mdb"), {{"Çizim Stüdyosu", "resim"}, {"Ağ İzleyici", "ağ"}});
        c.issue(QStringLiteral("12.MDB"), {{"WinZip", "sıkıştırma"}, {"WinZip", "ikinci"}});
        c.issue(QStringLiteral("Özel.mdb"), {{"Sözlük", "çeviri"}});
        Browser b(c.path());
        QVERIFY(b.splashClicked());
        QVERIFY(b.window().isVisible());
        QVERIFY(!b.window().splash()->isVisible());
        QVERIFY(b.ends().empty());
        // Issue after issue in folder order, rows in engine order, duplicates kept.
        QCOMPARE(b.entries(), QStringList({"WinZip-12", "WinZip-12", "Çizim Stüdyosu-13",
                                           "Ağ İzleyici-13", "Sözlük-Özel"}));
        // Two entries from each of issues 12 and 13 and one from Özel; the repeated WinZip counts
        // twice.
        QCOMPARE(b.count(), QStringLiteral("5"));
        auto* combo = b.get<ui::ComboBox>("Combo1");
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->entry(0), QStringLiteral("12"));
        QCOMPARE(combo->entry(2), QStringLiteral("Özel"));
        // No issue is chosen yet: the text in the box is only a prompt and not one of its three
        // entries.
        QCOMPARE(combo->selectedIndex(), -1);
        QCOMPARE(combo->text(), QStringLiteral("Tekil Listeleme için..."));
        auto* list2 = b.get<ui::ListBox>("List2");
        // The hidden list keeps the file names as they are on disk, ending included, in step with
        // the issue box: entry 0 is "12" there and "12.MDB" here.
        QVERIFY(!list2->isVisible());
        QCOMPARE(list2->entry(0), QStringLiteral("12.MDB"));
        QCOMPARE(list2->count(), 3);
        QVERIFY(browsertesting::messages().isEmpty());
    }

    // The full list takes the issues in the issue box's Turkish order, not the folder's.
    void theFullListFollowsTheIssueBox() {
        // By character code the order would be Zeki, Özel, İzmir, ılık, Şubat. The Turkish
        // alphabet puts ı before i, ö after o and ş after s, which gives the order expected below.
        Catalogue c;
        for (const char* name : {"Zeki", "Şubat", "Özel", "ılık", "İzmir"})
            c.issue(QString::fromUtf8(name) + ".mdb", {{"P", "x"}});
        Browser b(c.path());
        auto* combo = b.get<ui::ComboBox>("Combo1");
        QStringList boxOrder, listOrder;
        for (int i = 0; i < combo->count(); ++i) boxOrder << "P-" + combo->entry(i);
        QCOMPARE(boxOrder, QStringList({"P-ılık", "P-İzmir", "P-Özel", "P-Şubat", "P-Zeki"}));
        QCOMPARE(b.entries(), boxOrder);
        b.click("Command4");
        QCOMPARE(b.entries(), boxOrder);
    }

    // The copier is started in place of the browser only when the folder holds no issue. The
    // status is 0 when a copier was started and 1 when none could be; the -1 of the row that opens
    // the browser is not compared.
    void takesTheCopierPathOnlyWithoutAnyIssue_data() {
        QTest::addColumn<QStringList>("files");  // "name" makes an empty issue, "name!" a copier
        QTest::addColumn<bool>("copier");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<int>("status");
        const QString native = kNativeCopier;
        QTest::newRow("empty folder, native copier")
            << QStringList{native + "!"} << true << QStringList{native} << 0;
        // With both names present only the .exe may be started, so the expected list also shows
        // that the second name is not tried after a success.
        QTest::newRow("the .exe first") << QStringList{"diskaktar!", "diskaktar.exe!"} << true
                                        << QStringList{"diskaktar.exe"} << 0;
        // Neither the text file counts as an issue nor does the upper-case name keep the copier
        // from being found.
        QTest::newRow("other files only") << QStringList{"notlar.txt", "DISKAKTAR.EXE!"} << true
                                          << QStringList{"DISKAKTAR.EXE"} << 0;
        QTest::newRow("no copier at all") << QStringList{} << true << QStringList{} << 1;
        // A file whose whole name is ".mdb" has no issue name in front of the ending. It is
        // skipped, but the scan must go on to 12.mdb, which is enough to open the browser.
        QTest::newRow("a file named .mdb does not hide the others")
            << QStringList{".mdb", "12.mdb", "diskaktar!"} << false << QStringList{} << -1;
        QTest::newRow("a file named .mdb is no issue")
            << QStringList{".mdb", native + "!"} << true << QStringList{native} << 0;
    }
    void takesTheCopierPathOnlyWithoutAnyIssue() {
        QFETCH(QStringList, files);
        QFETCH(bool, copier);
        QFETCH(QStringList, started);
        QFETCH(int, status);
        Catalogue c;
        for (const QString& f : files) {
            // The second argument of program() is the word the copier reports when it runs; using
            // the file's own name lets started() tell which of two copiers was taken.
            if (f.endsWith('!'))
                c.program(f.chopped(1), f.chopped(1));
            else if (f.endsWith(".mdb"))
                c.issue(f);
            else
                c.raw(f, "x");
        }
        Browser b(c.path());
        QVERIFY(b.splashClicked());
        QCOMPARE(b.window().isVisible(), !copier);
        if (copier) {
            QCOMPARE(b.ends(), std::vector<int>{status});
            // The copier is a process of its own and reports a little later, so this comparison
            // retries, while the exit status is there at once.
            QTRY_COMPARE(c.started(), started);
        } else {
            QVERIFY(b.ends().empty());
        }
        if (copier && started.isEmpty()) {  // a missing copier is named in one message
            QCOMPARE(browsertesting::messages().size(), 1);
            // The message names the .exe path on Linux too, although the native name is also
            // accepted there.
            QVERIFY(browsertesting::messages()[0].contains(shown(c.file("diskaktar.exe"))));
        } else {
            QVERIFY(browsertesting::messages().isEmpty());
        }
    }

    void aCopierThatCannotStartIsNamed() {
        Catalogue c;
        c.program(QStringLiteral("diskaktar.exe"), QStringLiteral("exe"), false);  // not executable
        Browser b(QDir(c.path()).filePath(QStringLiteral("no such folder")));
        // This start leaves the first message, so the one about the copier that is present but
        // cannot run is at index 1 below.
        QCOMPARE(b.ends(), std::vector<int>{1});  // a folder that does not exist has no issue
        Browser b2(c.path());
        QCOMPARE(b2.ends(), std::vector<int>{1});
        QCOMPARE(browsertesting::messages().size(), 2);
        QVERIFY(browsertesting::messages()[1].contains(shown(c.file("diskaktar.exe"))));
        QVERIFY(c.started().isEmpty());
    }

    void theCopierButtonStartsOneCopierPerClickAndStaysOpen() {
        Catalogue c;
        c.issue(QStringLiteral("1.mdb"), {{"a", "b"}});
        Browser b(c.path());
        b.click("Command2");  // no copier yet: a message naming its path, the browser stays
        QCOMPARE(browsertesting::messages().size(), 1);
        QVERIFY(browsertesting::messages()[0].contains(shown(c.file("diskaktar.exe"))));
        // The copier is added while the browser is open, and the next click finds it, so its
        // presence is looked up at the click and not remembered from start-up.
        c.program(kNativeCopier, QStringLiteral("kopya"));
        b.click("Command2");
        b.click("Command2");
        QTRY_COMPARE(c.started(), QStringList({"kopya", "kopya"}));
        QVERIFY(b.ends().empty());
        QVERIFY(b.window().isVisible());
        // Still only the message of the first click: a copier that starts is not announced.
        QCOMPARE(browsertesting::messages().size(), 1);
    }

    // Five files fail in different ways: text instead of a database, an empty file, a wrong table
    // name, a wrong column name and a database the engine refuses. Each must be reported without
    // stopping the issues after it, which 6.mdb shows by being listed.
    void unreadableIssuesGiveOneMessageAndTheOthersAreListed() {
        Catalogue c;
        c.issue(QStringLiteral("1.mdb"), {{"Birinci", "x"}});
        c.raw(QStringLiteral("2.mdb"),
              QByteArray("no Jet file here, only some text bytes").repeated(20));
        c.raw(QStringLiteral("3.mdb"), {});
        // The columns are right here and the table name is wrong; 5.mdb is the reverse, with the
        // right table but "ad" where "progad" is needed.
        c.table(QStringLiteral("4.mdb"), QStringLiteral("baska"), {"progad", "aciklama"});
        c.table(QStringLiteral("5.mdb"), QStringLiteral("tbldata"), {"ad", "aciklama"});
        c.issue(QStringLiteral("6.mdb"), {{"Altıncı", "y"}});
        c.issue(QStringLiteral("7.mdb"));
        QFile jet(c.file("7.mdb"));  // a database password: the engine refuses it
        QVERIFY(jet.open(QIODevice::ReadWrite));
        jet.seek(0x42);
        // peek() leaves the position where it is, so the write below replaces the very byte that
        // was read. An exclusive or with a value other than zero always changes it.
        const char flipped = char(jet.peek(1).at(0) ^ 0x55);
        jet.write(&flipped, 1);
        // Closing writes out the changed byte before the browser opens the file.
        jet.close();
        Browser b(c.path());
        QCOMPARE(b.entries(), QStringList({"Birinci-1", "Altıncı-6"}));
        QCOMPARE(b.count(), QStringLiteral("2"));
        QVERIFY(b.ends().empty());
        const QStringList shown = browsertesting::messages();
        QCOMPARE(shown.size(), 1);
        for (const char* name : {"2.mdb", "3.mdb", "4.mdb", "5.mdb", "7.mdb"})
            QVERIFY2(shown[0].contains(name), name);
        // The two readable issues must not be named, or the message would send the user after
        // files that are fine.
        QVERIFY(!shown[0].contains("1.mdb") && !shown[0].contains("6.mdb"));

        // A list-all again tells of no file told of before.
        b.click("Command4");
        QCOMPARE(b.entries(), QStringList({"Birinci-1", "Altıncı-6"}));
        QCOMPARE(browsertesting::messages().size(), 1);

        // Removed since start-up: list all lists the rest and names it alone; the details
        // keep the files told of before.
        QVERIFY(QFile::remove(c.file("6.mdb")));
        // 6.mdb is still among the issues found at start-up, so list all tries it, fails and
        // reports it as new.
        b.click("Command4");
        QCOMPARE(b.entries(), QStringList({"Birinci-1"}));
        QCOMPARE(b.count(), QStringLiteral("1"));
        QCOMPARE(browsertesting::messages().size(), 2);
        const ui::MessageBoxCall second = ui::MessageBox::calls().back();
        QVERIFY(second.text.contains("6.mdb"));
        // The text holds only what is new, while the details below gather the failures of the
        // whole run: the five from start-up and 6.mdb.
        QVERIFY(!second.text.contains("2.mdb"));
        for (const char* name : {"2.mdb", "3.mdb", "4.mdb", "5.mdb", "6.mdb", "7.mdb"})
            QVERIFY2(second.details.contains(name), name);
    }

    // Sixty unreadable files: ten named, by file name, with Turkish reasons, then how many more;
    // every path and English detail in the details; and the box fits on the screen.
    void manyUnreadableIssuesGiveAMessageThatFitsTheScreen() {
        Catalogue c;
        c.issue(QStringLiteral("0.mdb"), {{"Birinci", "x"}});
        // The numbers are padded to two digits, so the order by name is the order by number and
        // the ten files named are b01 to b10.
        for (int i = 1; i <= 60; ++i)
            c.raw(QStringLiteral("b%1.mdb").arg(i, 2, 10, QChar('0')), QByteArray("no Jet"));
        // This variable hides the helper shown() inside the test, which is why the separators are
        // converted by a direct QDir call below.
        ui::MessageBoxCall shown;
        // The responder keeps the last call, so its text can be examined and a real box built from
        // it afterwards. It refers to the local variable above and must not be called after this
        // test.
        ui::MessageBox::setResponder([&](const ui::MessageBoxCall& call) {
            shown = call;
            return int(ui::AnswerOk);
        });
        Browser b(c.path());
        QCOMPARE(b.entries(), QStringList({"Birinci-0"}));
        const QStringList lines = shown.text.split('\n');
        // A heading, ten named files and the line that counts the other 50.
        QCOMPARE(lines.size(), 1 + 10 + 1);
        QVERIFY(lines[1].startsWith("b01.mdb: "));
        QVERIFY(lines[10].startsWith("b10.mdb: "));
        QVERIFY(lines[11].startsWith("ve 50 dosya daha"));
        QVERIFY(!shown.text.contains(c.path()));  // names only
        // The details are not cut short: 59 line breaks separate 60 lines.
        QCOMPARE(shown.details.count('\n'), 59);  // one line per file, with its path
        QVERIFY(shown.details.contains(QDir::toNativeSeparators(c.file("b60.mdb"))));
        std::unique_ptr<QMessageBox> box(ui::MessageBox::build(nullptr, shown));
        box->show();
        // The box's height with its frame is reliable only once the window system has shown it, so
        // the measurement waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY(box->frameGeometry().height() <= box->screen()->availableGeometry().height());
    }

    void emptyIssuesAddNothingAndNeverChangeTheSearchText() {
        Catalogue c;
        c.issue(QStringLiteral("1.mdb"));
        c.issue(QStringLiteral("2.mdb"), {{"Oyun", "x"}});
        c.issue(QStringLiteral("3.mdb"));
        Browser b(c.path());
        QCOMPARE(b.entries(), QStringList({"Oyun-2"}));
        QCOMPARE(b.count(), QStringLiteral("1"));
        auto* search = b.get<ui::TextBox>("txtSearch");
        b.search(QStringLiteral("abc"));
        // A search without a match puts this one line into the list; an empty full list, further
        // down, has no such line.
        QCOMPARE(b.entries(), QStringList({"Bulunamadı."}));
        b.click("Command4");  // list all: the text stays and does not filter
        QCOMPARE(search->text(), QStringLiteral("abc"));
        QCOMPARE(b.entries(), QStringList({"Oyun-2"}));
        QCOMPARE(b.count(), QStringLiteral("1"));
        c.removeRecord(QStringLiteral("2.mdb"), QStringLiteral("Oyun"));
        b.click("Command4");  // every issue empty: the count shows the empty list
        // All three issues are still known but hold no rows. The list stays empty without the line
        // a failed search shows, and the count is "0" and not blank.
        QCOMPARE(b.entries(), QStringList());
        QCOMPARE(b.count(), QStringLiteral("0"));
        QCOMPARE(search->text(), QStringLiteral("abc"));
        // 3.mdb was empty at start-up but stayed among the issues, so its first record appears
        // without a restart.
        c.addRecord(QStringLiteral("3.mdb"), QStringLiteral("Yeni"), QStringLiteral("z"));
        b.click("Command4");  // changed rows are seen by the next list all
        QCOMPARE(b.entries(), QStringList({"Yeni-3"}));
    }

    void everyIssueEmptyAtStartUpShowsZero() {
        Catalogue c;
        c.issue(QStringLiteral("1.mdb"));
        Browser b(c.path());
        // An issue without rows is still an issue: the browser opens and the copier is not taken.
        QVERIFY(b.window().isVisible());
        QCOMPARE(b.entries(), QStringList());
        QCOMPARE(b.count(), QStringLiteral("0"));
    }

    // 32767 is the largest signed 16-bit number; 30 issues of 1100 rows give 33000 entries, so a
    // count or index kept in 16 bits would overflow here.
    void listsMoreThan32767Entries() {
        Catalogue c;
        Records records;
        for (int i = 0; i < 1100; ++i)
            records.push_back({QStringLiteral("Program %1").arg(i), QStringLiteral("d")});
        c.issue(QStringLiteral("1.mdb"), records);
        // Only the first issue is written row by row; the other 29 are copies of its file.
        for (int i = 2; i <= 30; ++i)
            c.copy(QStringLiteral("1.mdb"), QStringLiteral("%1.mdb").arg(i));
        Browser b(c.path());
        QCOMPARE(b.count(), QStringLiteral("33000"));
        auto* list = b.get<ui::ListBox>("lstdata");
        QCOMPARE(list->count(), 33000);
        // Index 32999 is the last row of the last issue. A plain text order would end with 9.mdb,
        // so this entry also shows that the numbers in the names are compared as numbers.
        QCOMPARE(list->entry(32999), QStringLiteral("Program 1099-30"));  // 30.mdb sorts last
        QCOMPARE(list->model()->rowCount(), 33000);
        b.search(QStringLiteral("program 10"));  // a search keeps them all where they match
        // In each issue the text matches Program 10, then 100 to 109, then 1000 to 1099: 111 rows,
        // and 3330 over 30 issues. The lower-case "program" matches as well.
        QCOMPARE(b.count(), QString::number(30 * (1 + 10 + 100)));
        // With 111 matches an issue, the first 27 issues take entries 0 to 2996, so this click
        // must find its record in the 28th.
        b.clickEntry(3000);
        QCOMPARE(b.details()[1], QStringLiteral("d"));
    }

    // Issues whose journals cannot be rolled back: read as they are, and told of once a file
    // and run, in one message naming each issue, the journal's kept name and who decides.
    void journalTroubleIsToldOnceAFileAndRun() {
        using testsupport::JournalTrouble;
        Catalogue c;
        const struct {
            const char* file;
            JournalTrouble trouble;
            bool accepted, keptAside;  // a person decides (dergi accept); the journal kept
        } troubles[] = {
            {"2.mdb", JournalTrouble::ForeignJournal, false, true},
            {"3.mdb", JournalTrouble::DamagedJournal, true, true},
            {"4.mdb", JournalTrouble::MarkWithoutJournal, true, false},
            {"5.mdb", JournalTrouble::FolderAtJournal, false, false},
        };
        c.issue(QStringLiteral("1.mdb"), {{"Birinci", "x"}});
        std::map<QString, QByteArray> before;
        for (const auto& t : troubles) {
            const QString file = QString::fromLatin1(t.file);
            c.issue(file, {{QStringLiteral("Kayıt ") + file, "y"}});
            // The trouble is left before the bytes are read below, so the copy kept for comparison
            // already includes whatever it did to the database file.
            testsupport::leaveJournalTrouble(catalogue::toPath(c.file(file).toStdU16String()),
                                             t.trouble);
            QFile f(c.file(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            before[file] = f.readAll();
        }
        Browser b(c.path());
        // One row from 1.mdb and one from each of the four troubled issues: the trouble is
        // reported, but it does not keep an issue out of the list.
        QCOMPARE(b.count(), QStringLiteral("5"));  // every issue is read as it is
        QCOMPARE(ui::MessageBox::calls().size(), std::size_t(1));
        const ui::MessageBoxCall told = ui::MessageBox::calls()[0];
        QCOMPARE(told.icon, ui::Icon::Exclamation);
        QVERIFY(!told.text.contains("1.mdb"));
        const QStringList aside = QDir(c.path()).entryList({"*-set-aside-*"}, QDir::Files);
        // Only the two issues marked keptAside leave a renamed journal, and the filter takes files
        // only, so a folder would not be counted.
        QCOMPARE(aside.size(), 2);
        for (const auto& t : troubles) {
            const QString file = QString::fromLatin1(t.file);
            QVERIFY2(told.text.contains("'" + file + "'"), t.file);
            QVERIFY2(told.details.contains(shown(c.file(file))), t.file);
            // Compared with the flag and not merely required, so the command must be offered where
            // a person decides and must be absent for the other issues.
            QCOMPARE(told.text.contains("dergi accept " + file), t.accepted);
            const QStringList kept = aside.filter(file + "-journal-set-aside-");
            QCOMPARE(kept.size(), t.keptAside ? 1 : 0);
            // The size was compared just above, and a failed QCOMPARE leaves the test, so the
            // first element is there when it is read.
            if (t.keptAside) QVERIFY2(told.text.contains("'" + kept[0] + "'"), t.file);
        }
        QVERIFY(told.text.contains(QStringLiteral("yalnızca okunmak üzere")));
        QVERIFY(told.text.contains(QStringLiteral("sessizce")));

        // Read again, the whole list and one issue: nothing more is told.
        b.click("Command4");
        // Choosing an issue and pressing Command5 lists that issue alone, a second way of reading
        // the same file, which must not report its trouble again.
        b.chooseIssue(QStringLiteral("4"));
        b.click("Command5");
        QCOMPARE(b.entries(), QStringList({"Kayıt 4.mdb"}));
        b.chooseIssue(QStringLiteral("3"));
        b.click("Command5");
        QCOMPARE(ui::MessageBox::calls().size(), std::size_t(1));
        // Reading may set a journal aside, but each database file must still hold the bytes it had
        // before the browser started.
        for (const auto& [file, bytes] : before) {
            QFile f(c.file(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll() == bytes, qPrintable(file));  // nothing written
        }
    }

    // Both ways end with status 0 and differ in the window: Command1 ends with the window still
    // loaded and visible, while imgTitleClose unloads it first.
    void closing_data() {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<bool>("staysShown");
        QTest::newRow("Kapat ends at once") << QByteArray("Command1") << true;
        QTest::newRow("the close button unloads, then ends")
            << QByteArray("imgTitleClose") << false;
    }
    void closing() {
        QFETCH(QByteArray, control);
        QFETCH(bool, staysShown);
        Catalogue c;
        c.issue(QStringLiteral("1.mdb"), {{"a", "b"}});
        Browser b(c.path());
        b.click(control.constData());
        // Exactly one end is recorded, so unloading the window on the way out must not end the
        // program a second time.
        QCOMPARE(b.ends(), std::vector<int>{0});
        QCOMPARE(b.window().isVisible(), staysShown);
        QCOMPARE(b.window().isLoaded(), staysShown);
    }
};

// QTEST_MAIN sets up the QApplication that the browser's windows and message boxes need.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
