// The entry list beside the program list (browser/entrylist.h), on a list box of its own without
// the window: what each entry stands for, kept in step with the box through appending, keeping
// and clearing, and the search over the entries' folded texts.
#include "browser/entrylist.h"

#include <QTest>
#include <random>

#include "catalogue/entrysearch.h"
#include "matchingcases.h"
#include "text/utf.h"
#include "ui/listbox.h"

using browser::EntryList;
using browser::EntryOrigin;

namespace {

// An issue's names as the catalogue reads them with their folded forms.
catalogue::IssueNames issueNames(const std::vector<std::u16string>& names) {
    catalogue::IssueNames n;
    for (const std::u16string& name : names) {
        n.names += name;
        n.lengths.push_back(name.size());
        n.folded += catalogue::foldText(name);
    }
    return n;
}

QStringList texts(const EntryList& list) {
    QStringList t;
    for (int i = 0; i < list.count(); ++i) t << list.text(i);
    return t;
}

}  // namespace

class EntryListTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        box_ = std::make_unique<ui::ListBox>(QStringLiteral("lstdata"));
        list_ = std::make_unique<EntryList>(box_.get());
    }

    // Each entry knows its record's stored name and its issue; the box shows the same texts.
    void entriesKnowWhatTheyStandFor() {
        list_->appendIssue(issueNames({u"Ağ İzleyici", u"WinZip", u"WinZip"}), u"13", 0);
        catalogue::ListEntry plain;
        catalogue::assignPlainEntry(u"Sözlük", u"Özel", plain);
        list_->append(plain, 2);
        list_->append({u"  Nero-12", u"12", u"  Nero "}, 1);  // a text that does not start with it
        list_->appendNote(QStringLiteral("Bulunamadı."));
        QCOMPARE(texts(*list_), (QStringList{"Ağ İzleyici-13", "WinZip-13", "WinZip-13", "Sözlük",
                                             "  Nero-12", "Bulunamadı."}));
        QCOMPARE(box_->count(), 6);
        QCOMPARE(box_->entry(3), QStringLiteral("Sözlük"));
        const std::vector<std::pair<std::u16string, std::size_t>> origins = {
            {u"Ağ İzleyici", 0}, {u"WinZip", 0}, {u"WinZip", 0}, {u"Sözlük", 2}, {u"  Nero ", 1}};
        for (std::size_t i = 0; i < origins.size(); ++i) {
            const EntryOrigin o = list_->origin(int(i));
            QVERIFY(o.hasRecord());
            QVERIFY(o.progad == origins[i].first);
            QCOMPARE(o.issue, origins[i].second);
        }
        for (int index : {5, -1, 6, 1000}) QVERIFY(!list_->origin(index).hasRecord());
    }

    // Keeping entries keeps what each stands for; clearing empties box and list alike.
    void keepingAndClearingStayInStepWithTheBox() {
        list_->appendIssue(issueNames({u"a", u"b", u"c", u"d"}), u"1", 0);
        list_->append({u"e", u"2", u"E"}, 1);
        list_->keep({1, 3, 4});
        QCOMPARE(texts(*list_), (QStringList{"b-1", "d-1", "e"}));
        QCOMPARE(box_->count(), 3);
        QVERIFY(list_->origin(1).progad == u"d");
        QVERIFY(list_->origin(2).progad == u"E");
        QCOMPARE(list_->origin(2).issue, std::size_t(1));
        QCOMPARE(list_->matching(QStringLiteral("e")), std::vector<std::size_t>{2});
        list_->keep({});
        QCOMPARE(list_->count(), 0);
        list_->append({u"f", u"3", u"f"}, 2);
        list_->clear();
        QCOMPARE(list_->count(), 0);
        QCOMPARE(box_->count(), 0);
        QVERIFY(!list_->origin(0).hasRecord());
        QVERIFY(list_->matching(QString()).empty());
    }

    // Case disregarded by the search rule (i, ı, I and İ one letter), the issue part and a note
    // searched like any entry, positions ascending.
    void matching_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<std::size_t>>("positions");
        QTest::newRow("every entry") << QString() << std::vector<std::size_t>{0, 1, 2, 3, 4};
        QTest::newRow("dotted i") << QStringLiteral("İZLEY") << std::vector<std::size_t>{0};
        QTest::newRow("small i") << QStringLiteral("winzip") << std::vector<std::size_t>{1};
        QTest::newRow("capital I, the same letter")
            << QStringLiteral("WINZIP") << std::vector<std::size_t>{1};
        QTest::newRow("small dotless ı") << QStringLiteral("ışık") << std::vector<std::size_t>{2};
        QTest::newRow("the issue part") << QStringLiteral("-13") << std::vector<std::size_t>{0, 1};
        QTest::newRow("a note") << QStringLiteral("ama") << std::vector<std::size_t>{4};
        QTest::newRow("no wildcards") << QStringLiteral("w*") << std::vector<std::size_t>{};
    }
    void matching() {
        QFETCH(QString, text);
        QFETCH(std::vector<std::size_t>, positions);
        list_->appendIssue(issueNames({u"Ağ İzleyici", u"WinZip"}), u"13", 0);
        list_->appendIssue(issueNames({u"IŞIK", u"Sözlük"}), u"12", 1);
        list_->appendNote(QStringLiteral("Bulunamadı."));
        QCOMPARE(list_->matching(text), positions);
    }

    // A long list is searched in parts at once: the same positions, in order, as one by one.
    void aLongListGivesEveryMatchInOrder() {
        std::vector<std::u16string> names;
        for (int i = 0; i < 70000; ++i)
            names.push_back(u"Program " + QString::number(i).toStdU16String());
        list_->appendIssue(issueNames(names), u"9", 0);
        for (const QString& text :
             {QStringLiteral("7"), QStringLiteral("m 6999"), QStringLiteral("69999-9")}) {
            std::vector<std::size_t> expected;
            for (int i = 0; i < list_->count(); ++i)
                if (list_->text(i).contains(text, Qt::CaseInsensitive))
                    expected.push_back(std::size_t(i));
            QVERIFY(!expected.empty());
            QCOMPARE(list_->matching(text), expected);
        }
    }

    // Entries kept one byte a character and entries kept in UTF-16 (with a character outside
    // the Turkish code page, in the name or the issue) are searched alike, by the search rule: in
    // the name, in the issue part, across both, and for letters whose capitals lie outside the
    // code page (µ and Greek μ both upper-case to Μ).
    void searching_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<std::size_t>>("positions");
        const auto row = [](const char* name, const QString& text, std::vector<std::size_t> p) {
            QTest::newRow(name) << text << p;
        };
        row("dotless ı", QStringLiteral("ışık"), {0});
        row("capitals", QStringLiteral("IŞI"), {0});
        row("ÿ by its capital in the code page", QStringLiteral("Ÿ"), {0});
        row("capital outside the code page", QStringLiteral("μ"), {1, 2});
        row("from the name into the issue", QStringLiteral("k ÿ-1"), {0});
        row("the issue part", QStringLiteral("-12"), {0, 1, 2});
        row("into a wide issue part", QStringLiteral("n-ж"), {3});
        row("a narrow name into a wide issue part", QStringLiteral("l-ж"), {5});
        row("dotted İ, long name", QStringLiteral("İstanbul"), {4, 5});
        row("capital I, the same letter", QStringLiteral("ISTANBUL"), {4, 5});
        row("a letter only a wide entry has", QStringLiteral("ž"), {3});
        row("far into a long name", QStringLiteral("çevresi"), {4});
        row("from a long name into the issue", QStringLiteral("uzun bir ad-"), {4});
        row("every entry", QString(), {0, 1, 2, 3, 4, 5});
    }
    void searching() {
        QFETCH(QString, text);
        QFETCH(std::vector<std::size_t>, positions);
        list_->appendIssue(issueNames({u"ışık ÿ", u"µ-Wert", u"ΜΕΓΑ"}), u"12", 0);
        list_->appendIssue(
            issueNames({u"Ž Oyun", u"İstanbul Haritası ve çevresi, uzun bir ad", u"istanbul"}),
            u"Ж", 1);
        QCOMPARE(list_->matching(text), positions);
        QCOMPARE(list_->keepMatching(text), !positions.empty());
        QCOMPARE(list_->count(), positions.empty() ? 6 : int(positions.size()));
    }

    // Many random names of the letters the rules treat apart, narrow and wide, of every length
    // about the sixteen bytes looked at together: the search finds exactly the entries whose
    // shown text, folded whole, contains the folded text.
    void searchingRandomNamesFindsWhatTheFoldedTextsContain() {
        const std::u16string letters = u"aAıIiİşŞÿŸµμŽ -1";
        std::mt19937 random(13);
        const auto pick = [&](std::size_t length) {
            std::u16string text;
            for (std::size_t k = 0; k < length; ++k)
                text += letters[random() % (letters.size() - (k % 3 == 0 ? 0 : 2))];
            return text;
        };
        for (std::size_t issue = 0; issue < 4; ++issue) {
            std::vector<std::u16string> names;
            for (int i = 0; i < 300; ++i) names.push_back(pick(random() % 40));
            list_->appendIssue(issueNames(names), issue % 2 ? u"1" : u"Ž1", issue);
        }
        for (int round = 0; round < 200; ++round) {
            // Half of them random texts, half of them parts of an entry: found at least there.
            const QString entry = list_->text(int(random() % std::size_t(list_->count())));
            const qsizetype from = qsizetype(random() % std::size_t(entry.size() + 1));
            const QString text = round % 2 ? QString::fromStdU16String(pick(1 + random() % 4))
                                           : entry.mid(from, qsizetype(1 + random() % 6));
            const std::u16string folded = catalogue::foldText(browser::toU16(text));
            std::vector<std::size_t> expected;
            for (int i = 0; i < list_->count(); ++i)
                if (catalogue::entryMatches(catalogue::foldText(browser::toU16(list_->text(i))),
                                            folded))
                    expected.push_back(std::size_t(i));
            QCOMPARE(list_->matching(text), expected);
        }
    }

    // The search finds what the search rule's table says, in entries kept one byte a character
    // and in UTF-16 alike (an entry with a character beyond the code page is kept so).
    void searchAnswersTheMatchingTable() {
        int run = 0;
        for (const text::testing::MatchCase& c : text::testing::matchingCases()) {
            if (c.prefix || c.haystack.empty()) continue;  // the search finds texts anywhere
            const std::u16string haystack = text::utf8ToUtf16(c.haystack);
            for (const std::u16string& entry : {haystack, u"☃" + haystack}) {
                list_->clear();
                list_->appendNote(browser::fromU16(entry));
                const QString needle = browser::fromU16(text::utf8ToUtf16(c.needle));
                const std::vector<std::size_t> expected =
                    c.expected ? std::vector<std::size_t>{0} : std::vector<std::size_t>{};
                if (list_->matching(needle) != expected)
                    QFAIL(qPrintable(QStringLiteral("line %1: \"%2\" in \"%3\"")
                                         .arg(c.line)
                                         .arg(needle, browser::fromU16(entry))));
                ++run;
            }
        }
        QVERIFY(run > 100);
    }

    void textsConvertBothWays() {
        const QString text = QStringLiteral("Ağ İzleyici \U0001F600");
        const std::u16string u = browser::toU16(text);
        QCOMPARE(u.size(), std::size_t(text.size()));
        QCOMPARE(browser::fromU16(u), text);
    }

  private:
    std::unique_ptr<ui::ListBox> box_;
    std::unique_ptr<EntryList> list_;
};

QTEST_MAIN(EntryListTest)
#include "entrylist_test.moc"
