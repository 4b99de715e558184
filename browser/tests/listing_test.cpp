// The list of one issue (Command5) and the search in the list (Command3, Enter).
#include <QLineEdit>
#include <QTest>

#include "browsertesting.h"
#include "ui/combobox.h"
#include "ui/commandbutton.h"
#include "ui/label.h"
#include "ui/listbox.h"
#include "ui/textbox.h"

using browsertesting::answerEveryMessageOk;
using browsertesting::Browser;
using browsertesting::Catalogue;

namespace {

// Three issues: 12 in capitals with three records, 13 with two, 14 without any.
void makeCatalogue(const Catalogue& c) {
    // The records and their order matter to the tests below: the full list shows issue 12 before
    // 13, each in the order given here, five entries in all. The capital extension checks that the
    // issue is still known as 12.
    c.issue(QStringLiteral("12.MDB"),
            {{"WinZip 8.0", "a"}, {"Ses Kaydedici", "b"}, {"Oyun: Kale", "c"}});
    c.issue(QStringLiteral("13.mdb"), {{"winamp", "d"}, {"Sesli Kitap", "e"}});
    c.issue(QStringLiteral("14.mdb"));
}

}  // namespace

// Each test makes its own Catalogue and then a Browser on its path. That order matters, since
// locals are destroyed in reverse and the window goes before its files. The window opens with the
// programs of all issues listed as "name-issue"; Command5 replaces this with the plain names of
// one issue, and Command3 narrows whatever is listed at the moment.
class ListingTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { answerEveryMessageOk(); }

    void listsOneIssueAsPlainEntries() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        b.search(QStringLiteral("ses"));
        b.chooseIssue(QStringLiteral("12"));  // its file is 12.MDB
        b.click("Command5");
        // All three programs appear although the search for "ses" had left only matching entries:
        // listing an issue starts afresh from its file. The names carry no "-12" here.
        QCOMPARE(b.entries(), QStringList({"WinZip 8.0", "Ses Kaydedici", "Oyun: Kale"}));
        QCOMPARE(b.count(), QStringLiteral("3"));
        QCOMPARE(b.get<ui::TextBox>("txtSearch")->text(),
                 QStringLiteral("ses"));  // unchanged, no filter
        b.chooseIssue(QStringLiteral("13"));
        b.click("Command5");
        QCOMPARE(b.entries(), QStringList({"winamp", "Sesli Kitap"}));
        QCOMPARE(b.count(), QStringLiteral("2"));
    }

    void anEmptyIssueEmptiesTheListAndKeepsTheSearchText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("search box empty") << QString();
        QTest::newRow("search box with text") << QStringLiteral("abc");
    }
    void anEmptyIssueEmptiesTheListAndKeepsTheSearchText() {
        QFETCH(QString, text);
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        b.get<ui::TextBox>("txtSearch")->setText(text);
        b.chooseIssue(QStringLiteral("14"));
        b.click("Command5");
        // An issue without records gives a truly empty list and a count of 0. The entry
        // "Bulunamadı." belongs to searches only.
        QCOMPARE(b.entries(), QStringList());
        QCOMPARE(b.count(), QStringLiteral("0"));
        QCOMPARE(b.get<ui::TextBox>("txtSearch")->text(), text);
        QVERIFY(browsertesting::messages().isEmpty());
    }

    void withoutAChosenIssueListeDoesNothing_data() {
        QTest::addColumn<QString>("typed");  // a null text: the hint is left as it is
        QTest::newRow("the hint") << QString();
        QTest::newRow("a typed name of no issue") << QStringLiteral("99");
        // "1" begins the names of all three issues but is none of them, so a partial match must
        // not be taken. This row also chooses issue 13 first, and that earlier choice must not be
        // used once the text has changed.
        QTest::newRow("a text typed over a choice") << QStringLiteral("1");
    }
    // Enter in the issue box lists the issue typed or chosen there, as Listele does, and runs no
    // search; a name that is no issue lists nothing.
    void enterInTheIssueBoxListsTheIssue() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        // The search leaves "ses" in the search box. If Enter in the issue box also ran a search,
        // the list of issue 13 would shrink to "Sesli Kitap" and the comparison below would fail.
        b.search(QStringLiteral("ses"));
        const QStringList searched = b.entries();
        auto* combo = b.get<ui::ComboBox>("Combo1");
        QLineEdit* edit = combo->lineEdit();
        edit->setFocus();
        // keyClicks adds to the text already there, so the hint, and later the 13, must be cleared
        // first.
        edit->clear();
        QTest::keyClicks(edit, "13");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(b.entries(), QStringList({"winamp", "Sesli Kitap"}));
        edit->clear();
        QTest::keyClicks(edit, "99");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(b.entries(), QStringList({"winamp", "Sesli Kitap"}));
        // Shows that the list did change from the search result, so the comparisons above were not
        // met from the start.
        QVERIFY(searched != b.entries());
        QVERIFY(browsertesting::messages().isEmpty());
    }

    void withoutAChosenIssueListeDoesNothing() {
        QFETCH(QString, typed);
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        const QStringList before = b.entries();
        auto* combo = b.get<ui::ComboBox>("Combo1");
        // currentDataTag returns a plain char pointer. Making the other side a QByteArray compares
        // the characters and not the addresses.
        if (QTest::currentDataTag() == QByteArray("a text typed over a choice"))
            b.chooseIssue(QStringLiteral("13"));
        // isNull, not isEmpty, separates the row that leaves the hint alone from a row that would
        // type an empty text.
        if (!typed.isNull()) combo->setEditText(typed);
        b.click("Command5");
        QCOMPARE(b.entries(), before);
        QCOMPARE(b.count(), QString::number(before.size()));
        QVERIFY(browsertesting::messages().isEmpty());
    }

    void anUnreadableIssueLeavesTheListAsItWas() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        const QStringList before = b.entries();
        // The file is spoiled only after the window has opened and read it, so the list still
        // holds the entries of issue 13 and the failure comes from Command5 alone. The removal is
        // checked because the test means nothing if the good file stays.
        QVERIFY(QFile::remove(c.file("13.mdb")));
        c.raw(QStringLiteral("13.mdb"), "damaged");
        b.chooseIssue(QStringLiteral("13"));
        b.click("Command5");
        QCOMPARE(b.entries(), before);
        QCOMPARE(b.count(), QString::number(before.size()));
        QCOMPARE(browsertesting::messages().size(), 1);
        QVERIFY(browsertesting::messages()[0].contains("13.mdb"));
        // An issue that cannot be read costs one message, not the whole program.
        QVERIFY(b.ends().empty());
    }

    // Turkish upper-casing on both sides: each text finds both spellings of its word, and
    // nothing else.
    void turkishSearchPairs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("result");
        // In Turkish the capital of i is İ and the capital of ı is I. So "ış" becomes "IŞ", which
        // is found in both "IŞIK" and "ışık". The -7 comes from the issue's file name.
        const QStringList isik{"IŞIK Yazılım-7", "ışık ölçer-7"};
        const QStringList istanbul{"İstanbul Haritası-7", "istanbul rehberi-7"};
        const QStringList ogrenci{"ÖĞRENCİ Takvimi-7", "öğrenci notları-7"};
        const QStringList cicek{"ÇİÇEK Sepeti-7", "çiçek bahçesi-7"};
        QTest::newRow("ış") << "ış" << isik;
        QTest::newRow("IŞ") << "IŞ" << isik;
        QTest::newRow("istanbul") << "istanbul" << istanbul;
        QTest::newRow("İSTANBUL") << "İSTANBUL" << istanbul;
        QTest::newRow("öğrenci") << "öğrenci" << ogrenci;
        QTest::newRow("ÇİÇEK") << "ÇİÇEK" << cicek;
    }
    void turkishSearchPairs() {
        QFETCH(QString, text);
        QFETCH(QStringList, result);
        Catalogue c;
        c.issue(QStringLiteral("7.mdb"), {{"IŞIK Yazılım", "a"},
                                          {"İstanbul Haritası", "b"},
                                          {"ÖĞRENCİ Takvimi", "c"},
                                          {"ÇİÇEK Sepeti", "d"},
                                          {"ışık ölçer", "e"},
                                          {"istanbul rehberi", "f"},
                                          {"öğrenci notları", "g"},
                                          {"çiçek bahçesi", "h"}});
        Browser b(c.path());
        b.search(text);
        QStringList got = b.entries();
        // Both sides are sorted because only the set of matches matters here; the order of entries
        // is checked in the searches test.
        got.sort();
        result.sort();
        QCOMPARE(got, result);
    }

    void searches_data() {
        QTest::addColumn<QStringList>("texts");  // searched one after the other
        QTest::addColumn<QStringList>("result");
        QTest::newRow("small letters find capitals")
            << QStringList{"winzip"} << QStringList{"WinZip 8.0-12"};
        QTest::newRow("capitals find small letters, İ pairs with i")
            << QStringList{"WİN"} << QStringList{"WinZip 8.0-12", "winamp-13"};
        QTest::newRow("I finds i as İ does")
            << QStringList{"WIN"} << QStringList{"WinZip 8.0-12", "winamp-13"};
        QTest::newRow("the issue part counts")
            << QStringList{"13"} << QStringList{"winamp-13", "Sesli Kitap-13"};
        // None of the names holds a dash, so the matches come from the separator before the issue.
        QTest::newRow("a dash keeps every combined entry")
            << QStringList{"-"}
            << QStringList{"WinZip 8.0-12", "Ses Kaydedici-12", "Oyun: Kale-12", "winamp-13",
                           "Sesli Kitap-13"};
        // With the space trimmed, "Sesli Kitap-13" would match too.
        QTest::newRow("a trailing space counts")
            << QStringList{"ses "} << QStringList{"Ses Kaydedici-12"};
        QTest::newRow("no trimming of a leading space")
            << QStringList{" kale"} << QStringList{"Oyun: Kale-12"};
        // The first search leaves "Ses Kaydedici-12" and "Sesli Kitap-13", and the second looks
        // only among those two.
        QTest::newRow("two searches narrow twice")
            << QStringList{"ses", "kitap"} << QStringList{"Sesli Kitap-13"};
        QTest::newRow("an empty text keeps the list")
            << QStringList{""}
            << QStringList{"WinZip 8.0-12", "Ses Kaydedici-12", "Oyun: Kale-12", "winamp-13",
                           "Sesli Kitap-13"};
        QTest::newRow("no match") << QStringList{"xyz"} << QStringList{"Bulunamadı."};
        // The notice is an ordinary entry once it is in the list, and "ama" occurs in
        // "Bulunamadı.".
        QTest::newRow("Bulunamadı. is searched like any entry")
            << QStringList{"xyz", "AMA"} << QStringList{"Bulunamadı."};
        // "win" would match two programs of the full list, but a search never goes back to it: it
        // sees only the notice, finds nothing and puts the notice in again.
        QTest::newRow("and found again or not")
            << QStringList{"xyz", "win"} << QStringList{"Bulunamadı."};
        QTest::newRow("no wildcards") << QStringList{"win*"} << QStringList{"Bulunamadı."};
    }
    void searches() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, result);
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        for (const QString& t : texts) b.search(t);  // typed, then Enter presses Command3
        QCOMPARE(b.entries(), result);
        // The notice counts as an entry, so a search without a match shows 1, not 0.
        QCOMPARE(b.count(), QString::number(result.size()));
        QCOMPARE(b.get<ui::ListBox>("List3")->count(), 0);
        QVERIFY(!b.get<ui::ListBox>("List3")->isVisible());
    }

    // Long names hold the text, or the text with one unit changed, at every place: the search
    // looks several places at a time and must neither miss one nor take a near miss.
    void findsATextAtEveryPlaceOfALongName() {
        // The lengths are 1, 2, 3 and 11 units, to reach short texts as well as one longer than a
        // small block of places.
        const QStringList texts = {"q", "XQ", "xQ7", "xq7ABCDEFGH"};
        QStringList names;
        for (const QString& text : texts) {
            // The names store the text in small letters while the search uses capitals or a
            // mixture, so every match also depends on case folding.
            const QString stored = text.toLower();
            // The last start is 30 less the length of the text, so the final name ends exactly
            // with it. That makes 30, 29, 28 and 20 places for the four texts.
            for (int at = 0; at + stored.size() <= 30; ++at) {
                QString name(30, QLatin1Char('.'));
                // replace changes the string it is called on, hence the copy here; the near miss
                // below may use up name itself.
                names << QString(name).replace(at, stored.size(), stored);
                QString nearMiss = stored;
                nearMiss[nearMiss.size() / 2] =
                    QLatin1Char('#');  // the middle or, for one unit, the only one
                names << name.replace(at, stored.size(), nearMiss);
            }
            // A near miss just before the text, both within one look.
            QString both = QLatin1Char('.') + stored;
            // The dot in front shifts the changed unit by one. For "xq7" the name starts
            // ".x#7xq7", so a search that gives up after the failed start would miss the true
            // match right behind it.
            both[1 + stored.size() / 2] = QLatin1Char('#');
            names << (both + stored).leftJustified(30, QLatin1Char('.'));
        }
        Catalogue c;
        browsertesting::Records records;
        for (const QString& name : names) records.push_back({name, {}});
        c.issue(QStringLiteral("k.mdb"), records);
        Browser b(c.path());
        QCOMPARE(b.entries().size(), names.size());
        for (const QString& text : texts) {
            QStringList expected;
            // Qt's own search provides the expected result. It agrees with the Turkish rules here
            // because the texts contain no i, the letter on which the two differ.
            for (const QString& name : names)
                if (name.contains(text, Qt::CaseInsensitive)) expected << name + "-k";
            // Makes sure the comparison is not between nearly empty lists. The longest text has
            // the fewest matches: 20 places and the combined name, 21.
            QVERIFY(expected.size() >= 20);
            // Lists everything again; otherwise each search would only narrow the result of the
            // one before.
            b.click("Command4");
            b.search(text);
            QCOMPARE(b.entries(), expected);
        }
    }

    void searchesTheListOfOneIssueAndAnEmptyList() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        b.chooseIssue(QStringLiteral("12"));
        b.click("Command5");
        b.get<ui::TextBox>("txtSearch")->setText(QStringLiteral("e"));
        b.click("Command3");  // the button itself
        QCOMPARE(b.entries(), QStringList({"Ses Kaydedici", "Oyun: Kale"}));
        b.chooseIssue(QStringLiteral("14"));
        b.click("Command5");
        QCOMPARE(b.entries(), QStringList());
        // An empty text keeps a list that has entries, but here there is nothing to keep, so the
        // notice appears. What decides is that no entry is left, not what the text was.
        b.search(QString());
        QCOMPARE(b.entries(), QStringList({"Bulunamadı."}));
        QCOMPARE(b.count(), QStringLiteral("1"));
    }

    void enterOnAnotherCommandButtonPressesThatButton() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        b.search(QStringLiteral("13"));
        QCOMPARE(b.count(), QStringLiteral("2"));
        auto* listAll = b.get<ui::CommandButton>("Command4");
        listAll->setFocus();
        QTest::keyClick(listAll, Qt::Key_Return);  // lists all again, no search
        // Had Enter run the search instead, the "13" still in the box would have kept the count at
        // 2.
        QCOMPARE(b.count(), QStringLiteral("5"));
    }

    void aSearchRepaintsOnce() {
        Catalogue c;
        makeCatalogue(c);
        Browser b(c.path());
        auto* list = b.get<ui::ListBox>("lstdata");
        int inserts = 0;
        int resets = 0;
        // The model's signals show how the list is refilled. Adding the kept entries one by one
        // would raise inserts once per entry and make the views update each time.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [&] { ++inserts; });
        connect(list->model(), &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        b.search(QStringLiteral("e"));
        // "e" occurs in "Ses Kaydedici", "Oyun: Kale" and "Sesli Kitap", and in neither of the
        // other two names.
        QCOMPARE(b.count(), QStringLiteral("3"));
        QCOMPARE(list->model()->rowCount(), 3);  // shown at once
        QCOMPARE(resets, 1);                     // the views hear of the kept entries once
        QCOMPARE(inserts, 0);
        b.search(QStringLiteral("xyz"));  // nothing kept: cleared, then one entry
        // The counters are not set back between the searches, so 2 means one further reset, from
        // clearing the list, and the single insert is the notice.
        QCOMPARE(resets, 2);
        QCOMPARE(inserts, 1);
        QCOMPARE(list->model()->rowCount(), 1);
    }
};

QTEST_MAIN(ListingTest)
#include "listing_test.moc"
