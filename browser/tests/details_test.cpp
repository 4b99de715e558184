// The details of a clicked entry: the record found in the issue the entry came from.
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "browsertesting.h"
#include "ui/textbox.h"

using browsertesting::answerEveryMessageOk;
using browsertesting::Browser;
using browsertesting::Catalogue;

namespace {

// The names are chosen to defeat guessing a record from its list text. "Tetris-Plus-12" cannot be
// split at its first dash, nor "Çizim-2003-Ocak" at its last. WinZip is in both issues, İkiz is
// twice in one, and the blanks and the apostrophe must survive the lookup. The extension in
// capitals must be accepted too, with the issue shown as 12.
void makeCatalogue(const Catalogue& c) {
    c.issue(QStringLiteral("12.MDB"), {{"WinZip", "sıkıştırır"},
                                       {"Tetris-Plus", "tireli ad"},
                                       {"  Boşluklu  ", "boşluklu ad"},
                                       {"O'Reilly Kitap", "kesme işaretli"},
                                       {"İkiz", "ilk kayıt"},
                                       {"İkiz", "ikinci kayıt"}});
    c.issue(QStringLiteral("2003-Ocak.mdb"),
            {{"Çizim", "tireli sayı"}, {"WinZip", "ocak sayısındaki"}});
}

}  // namespace

// Each test makes its own Catalogue and then its Browser. Keep that order: locals are destroyed in
// reverse, so the window goes before the temporary folder it reads from.
class DetailsTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before each test function and each data row, so message counts start from
    // zero every time.
    void init() { answerEveryMessageOk(); }

    // How the window meets the keyboard and the window manager: a long name shows its beginning,
    // Enter in the description presses the search and changes nothing there, Tab follows the
    // layout, and the window keeps its one size.
    void keyboardFocusAndSize() {
        Catalogue c;
        // 22 characters eight times and then SON, 179 in all; the cursor at 0 is what shows that
        // the box displays the beginning and not the end.
        const QString longName = QString("Çok Uzun Adlı Program ").repeated(8) + "SON";
        c.issue(QStringLiteral("12.mdb"), {{longName, "bir\r\niki"}, {"WinZip", "x"}});
        Browser b(c.path());
        b.window().activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the Tab loop below
        // dereferences it.
        QVERIFY(QTest::qWaitForWindowActive(&b.window()));
        b.clickEntry(0);
        auto* name = b.get<ui::TextBox>("txtProgad");
        QCOMPARE(name->text(), longName);
        QCOMPARE(name->cursorPosition(), 0);

        auto* description = b.get<QWidget>("txtaciklama");
        // Set without pressing Return, so the list still holds both programs and only Enter in the
        // description can narrow it.
        b.get<ui::TextBox>("txtSearch")->setText("winzip");
        description->setFocus();
        QTest::keyClick(description, Qt::Key_Return);
        QCOMPARE(b.entries(), QStringList({"WinZip-12"}));     // the search ran
        QCOMPARE(b.details()[1], QStringLiteral("bir\niki"));  // and the text is as it was

        QStringList order;
        QWidget* at = b.get<QWidget>("txtSearch");
        at->setFocus();
        // The name is noted before Tab is pressed, so eleven rounds record eleven stops, and the
        // eleventh Tab should bring the focus back to the start.
        for (int i = 0; i < 11; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"txtSearch", "Command3", "lstdata", "Command4", "Command2",
                                     "txtProgad", "txtaciklama", "txtNerede", "Combo1", "Command5",
                                     "Command1"}));
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 QStringLiteral("txtSearch"));  // round again

        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(b.window().minimumSize(), b.window().maximumSize());
    }

    void showsTheRecordOfAnEntry_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("details");  // name, description, issue line
        QTest::newRow("combined") << "WinZip-12"
                                  << QStringList{"WinZip", "sıkıştırır", "Sayı : 12"};
        QTest::newRow("a dash in the program name")
            << "Tetris-Plus-12" << QStringList{"Tetris-Plus", "tireli ad", "Sayı : 12"};
        QTest::newRow("a dash in the issue name")
            << "Çizim-2003-Ocak" << QStringList{"Çizim", "tireli sayı", "Sayı : 2003-Ocak"};
        QTest::newRow("the same name in another issue")
            << "WinZip-2003-Ocak" << QStringList{"WinZip", "ocak sayısındaki", "Sayı : 2003-Ocak"};
        QTest::newRow("blanks around the stored name")
            << "  Boşluklu  -12" << QStringList{"  Boşluklu  ", "boşluklu ad", "Sayı : 12"};
        QTest::newRow("an apostrophe")
            << "O'Reilly Kitap-12" << QStringList{"O'Reilly Kitap", "kesme işaretli", "Sayı : 12"};
        // The list holds the text "İkiz-12" twice; indexOf picks the upper one, and the first
        // stored record must answer.
        QTest::newRow("the first of two equal names")
            << "İkiz-12" << QStringList{"İkiz", "ilk kayıt", "Sayı : 12"};
    }
    // Starts from the list of all issues as the window shows it after loading, so each entry
    // carries its issue name after a dash.
    void showsTheRecordOfAnEntry() {
        QFETCH(QString, entry);
        QFETCH(QStringList, details);
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        const int at = b.entries().indexOf(entry);
        // clickEntry does not check its index, so a missing entry has to stop the test here.
        QVERIFY(at >= 0);
        b.clickEntry(at);
        QCOMPARE(b.details(), details);
        QVERIFY(browsertesting::messages().isEmpty());
    }

    // A Memo description of any length shows whole, from its beginning, and scrolls to its end.
    void aLongDescriptionShowsWholeAndScrolls() {
        const QString corpus =
            QStringLiteral(DERGI_SHARED_DIR "/corpus/issue-shapes/issue-memo.mdb");
        // The sample database lies outside the test's own data, so its absence skips the test
        // instead of failing it.
        if (!QFile::exists(corpus)) QSKIP("the corpus beside the project is absent");
        Catalogue c;
        makeCatalogue(c);
        // Copied before the Browser starts, so the first listing includes it; the new file name
        // gives its entries the ending "-Uzun".
        QVERIFY(QFile::copy(corpus, c.path() + QStringLiteral("/Uzun.mdb")));
        Browser b(c.path());
        b.window().activateWindow();
        const int at = b.entries().indexOf(QStringLiteral("Winamp 2.81-Uzun"));
        QVERIFY(at >= 0);
        b.clickEntry(at);
        const QStringList details = b.details();
        // A length above 20000 shows that the description was not cut short; the message prints
        // the actual length on failure.
        QVERIFY2(details[1].size() > 20000, qPrintable(QString::number(details[1].size())));
        QVERIFY(details[1].startsWith(QStringLiteral("Satır 1: Winamp 2.81")));
        // Line breaks arrive as a bare LF, which the split below relies on to give clean lines.
        QVERIFY(!details[1].contains(QLatin1Char('\r')));
        const QStringList lines = details[1].split(QLatin1Char('\n'));
        QVERIFY(lines.size() > 100);
        auto* description = b.get<ui::MultiLineTextBox>("txtaciklama");
        QScrollBar* bar = description->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0);  // the beginning shows
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // Lets the pending scroll and layout events run before positions are measured.
        QApplication::processEvents();
        // The last line is on screen at the end of the scroll.
        const QTextCursor end(description->document()->lastBlock());
        // cursorRect is in viewport coordinates, so overlapping the viewport's rectangle means
        // that the last block can be seen.
        QVERIFY(description->viewport()->rect().intersects(description->cursorRect(end)));
        // The next record, short, shows from its beginning again.
        b.clickEntry(b.entries().indexOf(QStringLiteral("7-Zip 2.30-Uzun")));
        // The bar was left at its maximum above, so 0 shows that loading the new text moved it
        // back.
        QCOMPARE(description->verticalScrollBar()->value(), 0);
    }

    // A plain entry's text has no issue part, so its issue must come from the listing it was made
    // by. Combo1 is deliberately moved to another issue before the click: reading the combo box
    // then would show the WinZip of 2003-Ocak instead of the one in 12.
    void aPlainEntryBelongsToTheIssueThatWasListed() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        b.clickEntry(b.entries().indexOf("WinZip-12"));
        const QStringList combined = b.details();
        b.chooseIssue(QStringLiteral("12"));
        b.click("Command5");
        QCOMPARE(b.entries().first(), QStringLiteral("WinZip"));
        b.chooseIssue(QStringLiteral("2003-Ocak"));  // picked, not listed
        b.clickEntry(0);
        QCOMPARE(b.details(), combined);     // the same three texts as its combined entry
        b.search(QStringLiteral("tetris"));  // the issue travels with the entry through a search
        b.clickEntry(0);
        // Issue 12 is still named although Combo1 has stood on 2003-Ocak since before the search.
        QCOMPARE(b.details(), QStringList({"Tetris-Plus", "tireli ad", "Sayı : 12"}));
    }

    // Covers two cases: the "not found" note, which never had a record, and an entry whose record
    // was deleted after listing. The boxes are filled before each, since boxes that were empty
    // already would prove nothing.
    void entriesWithoutARecordShowNothing() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        b.clickEntry(0);
        QVERIFY(!b.details()[0].isEmpty());
        b.search(QStringLiteral("yok böyle bir program"));
        b.clickEntry(0);  // "Bulunamadı."
        QCOMPARE(b.details(), QStringList({"", "", ""}));
        // Lists all issues again, as the search left only the note.
        b.click("Command4");
        // Changes the file behind the open window; the list keeps the entry, and only the lookup
        // on the click can notice.
        c.removeRecord(QStringLiteral("2003-Ocak.mdb"),
                       QStringLiteral("Çizim"));  // gone since the listing
        b.clickEntry(b.entries().indexOf("WinZip-12"));
        b.clickEntry(b.entries().indexOf("Çizim-2003-Ocak"));
        QCOMPARE(b.details(), QStringList({"", "", ""}));
        // A record that is gone is not an error: no message appears and the program does not ask
        // to end.
        QVERIFY(browsertesting::messages().isEmpty());
        QVERIFY(b.ends().empty());
    }

    // Unlike a missing record, a database that cannot be read leaves the previous details standing
    // and is reported.
    void anUnreadableIssueLeavesTheBoxesAsTheyWere() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        b.clickEntry(b.entries().indexOf("WinZip-12"));
        const QStringList shown = b.details();
        // Removed after the listing, so its entries can still be clicked.
        QVERIFY(QFile::remove(c.file("2003-Ocak.mdb")));
        b.clickEntry(b.entries().indexOf("Çizim-2003-Ocak"));
        QCOMPARE(b.details(), shown);
        // Exactly one message for one click, and it must name the file so the user knows which
        // issue failed.
        QCOMPARE(browsertesting::messages().size(), 1);
        QVERIFY(browsertesting::messages()[0].contains("2003-Ocak.mdb"));
        // The failure is handled inside the window; no exit status was requested.
        QVERIFY(b.ends().empty());
    }
};

QTEST_MAIN(DetailsTest)
#include "details_test.moc"
