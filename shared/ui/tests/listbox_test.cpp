// A list that receives many entries, each followed by a redraw, repaints once, not once per entry;
// the last entry of a long list is reached and picked as a user reaches it; a refill while the list
// is scrolled shows the new entries from the first.
#include "ui/listbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QString programName(int i) {
    return QStringLiteral("Program %1-Sayı 7").arg(i);
}

// A shown list of `count` entries, laid out and painted.
void fill(ui::ListBox& list, int count) {
    for (int i = 0; i < count; ++i) list.append(programName(i));
    list.redraw();
    QCoreApplication::processEvents();
}

void clickRow(ui::ListBox& list, int row) {
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    QVERIFY2(list.viewport()->rect().contains(rect.center()), "the row is not on the screen");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class ListBoxTest : public QObject {
    Q_OBJECT
  private slots:
    void manyAppendsRepaintOnce() {
        ui::ListBox list("lstdata");
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        PaintCounter counter;
        list.viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();
        counter.paints = 0;

        constexpr int kEntries = 150000;
        for (int i = 0; i < kEntries; ++i) {
            list.append(QStringLiteral("Program %1-Sayı 7").arg(i));
            list.redraw();
        }
        QCOMPARE(counter.paints, 0);  // nothing painted inside the handler
        QCOMPARE(list.model()->rowCount(), kEntries);
        QTRY_VERIFY(counter.paints >= 1);
        QCoreApplication::processEvents();
        QVERIFY2(counter.paints <= 2, qPrintable(QString::number(counter.paints)));
        QCOMPARE(list.count(), kEntries);
        QCOMPARE(list.entry(kEntries - 1), QStringLiteral("Program %1-Sayı 7").arg(kEntries - 1));
        QCOMPARE(list.indexAt(QPoint(5, 5)).data().toString(), QString("Program 0-Sayı 7"));
    }

    void lastEntryOfALongListIsReachedAndPicked() {
        constexpr int kEntries = 100000;
        ui::ListBox list("lstdata");
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        fill(list, kEntries);
        QSignalSpy clicks(&list, &ui::ListBox::clicked);

        // Dragging the scroll bar to its end brings the last entry into view, whole.
        QScrollBar* bar = list.verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QRect last = list.visualRect(list.model()->index(kEntries - 1, 0));
        QVERIFY(list.viewport()->rect().contains(last));
        QCOMPARE(list.indexAt(last.center()).data().toString(), programName(kEntries - 1));
        QCOMPARE(clicks.count(), 0);  // scrolling picks nothing
        clickRow(list, kEntries - 1);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), kEntries - 1);
        QCOMPARE(list.selectedIndex(), kEntries - 1);

        // Home and End walk the whole list too.
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(clicks.count(), 3);
        QCOMPARE(clicks.at(1).at(0).toInt(), 0);
        QCOMPARE(clicks.at(2).at(0).toInt(), kEntries - 1);
        QVERIFY(list.viewport()->rect().contains(
            list.visualRect(list.model()->index(kEntries - 1, 0))));
    }

    // A list that has just got the focus shows its caret on the first entry, unpicked: Home and
    // Up pick that entry (one Click), as Down picks the next; a key on the entry already picked
    // raises no further Click.
    void theFirstEntryIsPickedByKeysOnceTheListHasTheFocus() {
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Up, Qt::Key_PageUp}) {
            ui::ListBox list("lstdata");
            list.resize(300, 200);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            fill(list, 3);
            QSignalSpy clicks(&list, &ui::ListBox::clicked);
            list.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&list));
            list.clearFocus();  // the focus comes by Tab once the list is filled
            list.setFocus(Qt::TabFocusReason);
            QCOMPARE(list.currentIndex().row(), 0);  // the caret, on the first entry
            QCOMPARE(list.selectedIndex(), -1);
            QTest::keyClick(&list, key);
            QCOMPARE(list.selectedIndex(), 0);
            QCOMPARE(clicks.count(), 1);
            QCOMPARE(clicks.at(0).at(0).toInt(), 0);
            QTest::keyClick(&list, key);
            QCOMPARE(clicks.count(), 1);
            QTest::keyClick(&list, Qt::Key_Down);
            QCOMPARE(list.selectedIndex(), 1);
            QCOMPARE(clicks.count(), 2);
        }
    }

    // Letters typed pick the next entry that begins with them by the search rule (i ı I İ one
    // letter, â as a, ç no c), one letter again and again stepping through the entries with it,
    // letters typed quickly one text; each pick by a key is a Click.
    void typedLettersPickEntriesByTheSearchRule() {
        ui::ListBox list("lstdata");
        list.resize(300, 200);
        for (const char* e : {"Işık Oyunu", "Cami", "İnternet Kafe", "Kâğıt Şablonu", "icq",
                              "ICQ 2003b", "Çizim", "Kale"})
            list.append(e);
        list.redraw();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setFocus();
        QSignalSpy clicks(&list, &ui::ListBox::clicked);
        const auto typed = [&](const char* keys) {
            QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new text
            list.keyboardSearch(QString::fromUtf8(keys));
            return list.entry(list.selectedIndex());
        };
        QCOMPARE(typed("i"), QString("Işık Oyunu"));  // nothing picked: from the first entry
        list.keyboardSearch("i");
        QCOMPARE(list.entry(list.selectedIndex()), QString("İnternet Kafe"));
        list.keyboardSearch("i");
        QCOMPARE(list.entry(list.selectedIndex()), QString("icq"));
        QCOMPARE(typed("ı"), QString("ICQ 2003b"));
        QCOMPARE(typed("ı"), QString("Işık Oyunu"));  // round past the end
        QCOMPARE(typed("ICQ "), QString("ICQ 2003b"));
        QCOMPARE(typed("kağ"), QString("Kâğıt Şablonu"));
        QCOMPARE(typed("kal"), QString("Kale"));
        QCOMPARE(typed("c"), QString("Cami"));
        QCOMPARE(typed("ç"), QString("Çizim"));
        QCOMPARE(typed("x"), QString("Çizim"));  // nothing begins so: the pick stays
        QCOMPARE(clicks.count(), 0);             // picked by the program, not by a key
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(&list, "ic");  // typed quickly: one text
        QCOMPARE(list.entry(list.selectedIndex()), QString("icq"));
        QCOMPARE(clicks.count(), 2);  // the I of Işık, then icq
    }

    // The view places rows by their number alone: keys by the page, a drag over the rows, the
    // wheel and a press below the last entry behave as in any list box.
    void pagesDragAndTheSpaceBelowTheEntries() {
        ui::ListBox list("lstdata");
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        fill(list, 1000);
        QSignalSpy clicks(&list, &ui::ListBox::clicked);
        const int page =
            list.viewport()->height() / list.visualRect(list.model()->index(0, 0)).height();
        QVERIFY(page >= 2);
        QCOMPARE(list.verticalScrollBar()->maximum(), 1000 - page);  // the last page ends whole

        clickRow(list, 0);
        QTest::keyClick(&list, Qt::Key_PageDown);  // to the last row of the page
        QCOMPARE(list.selectedIndex(), page - 1);
        QVERIFY(
            list.viewport()->rect().contains(list.visualRect(list.model()->index(page - 1, 0))));
        QTest::keyClick(&list, Qt::Key_PageUp);
        QTest::keyClick(&list, Qt::Key_Up);  // at the first entry: no move, no Click
        QCOMPARE(list.selectedIndex(), 0);
        QCOMPARE(clicks.count(), 3);

        // Dragging the pressed mouse from row 1 onto row 3 picks 1, then 3.
        const QPoint at1 = list.visualRect(list.model()->index(1, 0)).center();
        const QPoint at3 = list.visualRect(list.model()->index(3, 0)).center();
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at1);
        QMouseEvent move(QEvent::MouseMove, at3, list.viewport()->mapToGlobal(at3), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &move);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at3);
        QCOMPARE(list.selectedIndex(), 3);
        QCOMPARE(clicks.count(), 5);
        QCOMPARE(clicks.at(4).at(0).toInt(), 3);

        // The wheel scrolls by whole entries and picks nothing.
        QWheelEvent wheel(QPointF(at3), list.viewport()->mapToGlobal(QPointF(at3)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list.viewport(), &wheel);
        QVERIFY(list.verticalScrollBar()->value() > 0);
        QCOMPARE(list.indexAt(QPoint(5, 1)).row(), list.verticalScrollBar()->value());
        QCOMPARE(clicks.count(), 5);

        // Below the last entry of a short list there is nothing to pick.
        ui::ListBox shortList("List3");
        shortList.resize(300, 200);
        shortList.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shortList));
        fill(shortList, 3);
        QSignalSpy shortClicks(&shortList, &ui::ListBox::clicked);
        clickRow(shortList, 2);
        const QPoint below(5, shortList.visualRect(shortList.model()->index(2, 0)).bottom() + 20);
        QVERIFY(!shortList.indexAt(below).isValid());
        QTest::mouseClick(shortList.viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(shortClicks.count(), 1);
        QCOMPARE(shortList.selectedIndex(), 2);  // the entry picked stays picked
        // A drag that begins below the entries picks none on its way up over them.
        const QPoint onFirst = shortList.visualRect(shortList.model()->index(0, 0)).center();
        QTest::mousePress(shortList.viewport(), Qt::LeftButton, {}, below);
        QMouseEvent up(QEvent::MouseMove, onFirst, shortList.viewport()->mapToGlobal(onFirst),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shortList.viewport(), &up);
        QTest::mouseRelease(shortList.viewport(), Qt::LeftButton, {}, onFirst);
        QCOMPARE(shortList.selectedIndex(), 2);
        QCOMPARE(shortClicks.count(), 1);
        clickRow(shortList, 0);  // and the next press on an entry picks it as ever
        QCOMPARE(shortList.selectedIndex(), 0);
        QCOMPARE(shortClicks.count(), 2);
        QCOMPARE(shortList.verticalScrollBar()->maximum(), 0);
    }

    // A refill while the list stands scrolled to its end, as a search or listing leaves it: by a
    // clear and appends (the editor, a listing) and by keeping some entries (the browser's search).
    void refillWhileScrolledShowsTheNewEntriesFromTheFirst() {
        for (const bool keeping : {false, true}) {
            const QString way =
                keeping ? QStringLiteral("keep") : QStringLiteral("clear and append");
            ui::ListBox list("lstdata");
            list.resize(300, 200);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            fill(list, 50000);
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            clickRow(list, 49999);
            QSignalSpy clicks(&list, &ui::ListBox::clicked);

            QStringList now;
            if (keeping) {
                list.keep({3, 17, 40000, 49999});
                now = {programName(3), programName(17), programName(40000), programName(49999)};
            } else {
                list.clear();
                for (int i = 0; i < 4; ++i) list.append(QStringLiteral("yeni %1").arg(i));
                list.redraw();
                now = {"yeni 0", "yeni 1", "yeni 2", "yeni 3"};
            }
            QCoreApplication::processEvents();
            qInfo() << "refilled by" << way;
            QCOMPARE(list.count(), 4);
            QCOMPARE(list.selectedIndex(), -1);
            QCOMPARE(clicks.count(), 0);  // a refill is no Click
            QCOMPARE(list.verticalScrollBar()->value(), 0);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(list.entry(i), now[i]);
                QCOMPARE(list.indexAt(list.visualRect(list.model()->index(i, 0)).center())
                             .data()
                             .toString(),
                         now[i]);
            }
            QCOMPARE(list.indexAt(QPoint(5, 5)).row(), 0);
            clickRow(list, 3);
            QCOMPARE(clicks.count(), 1);
            QCOMPARE(clicks.at(0).at(0).toInt(), 3);
            QCOMPARE(list.entry(list.selectedIndex()), now[3]);
        }
    }

    // Texts kept one byte a character (every character in the Turkish Windows code page) and
    // texts kept in UTF-16 side by side, with and without a shared ending, come back as given:
    // also after keeping some, and a text longer than a chunk of the list's storage.
    void everyTextComesBackAsGiven() {
        const QString longNarrow = QString(70000, QChar(u'ş')) + QStringLiteral("son");
        const QString longWide = QString(40000, QChar(u'Ж')) + QStringLiteral("son");
        ui::ListBox list("List4");
        const int dash = list.addEnding(u"-Sayı 7");
        const int wideDash = list.addEnding(u"-Ж");
        const struct {
            QString head;
            int ending;
            QString entry;
        } cases[] = {
            {QString(), -1, QString()},
            {QStringLiteral("Ağ İzleyici ışık ŞĞÜÖÇ"), -1,
             QStringLiteral("Ağ İzleyici ışık ŞĞÜÖÇ")},
            {QStringLiteral("€ „alıntı“ – Ÿ š œ ™ \u0081"), -1,  // the code page's upper half
             QStringLiteral("€ „alıntı“ – Ÿ š œ ™ \u0081")},
            {QStringLiteral("µ ÿ ß ÷ Ý ý Þ þ Ð ð"), -1,  // Latin-1 beside Ğ İ Ş
             QStringLiteral("µ ÿ ß ÷ Ý ý Þ þ Ð ð")},
            {QStringLiteral("Ž ž \u0080 Ω"), -1, QStringLiteral("Ž ž \u0080 Ω")},  // not in it
            {QStringLiteral("gülen \U0001F600 yüz"), -1, QStringLiteral("gülen \U0001F600 yüz")},
            {longNarrow, -1, longNarrow},
            {longWide, -1, longWide},
            {QStringLiteral("Oyun"), dash, QStringLiteral("Oyun-Sayı 7")},
            {QStringLiteral("Ω"), dash, QStringLiteral("Ω-Sayı 7")},
            {QStringLiteral("Oyun"), wideDash, QStringLiteral("Oyun-Ж")},
            {QString(), dash, QStringLiteral("-Sayı 7")},
        };
        for (const auto& c : cases) list.appendWithEnding(c.head.toStdU16String(), c.ending);
        QCOMPARE(list.count(), int(std::size(cases)));
        for (int i = 0; i < list.count(); ++i) {
            QCOMPARE(list.entry(i), cases[i].entry);
            QCOMPARE(list.endingOf(i), cases[i].ending);
        }
        QCOMPARE(list.entry(list.count()), QString());
        QCOMPARE(list.endingOf(list.count()), -1);
        list.keepMarked({(std::uint64_t(1) << 6) | (std::uint64_t(1) << 7) | (1 << 9)});
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.entry(0), longNarrow);
        QCOMPARE(list.entry(1), longWide);
        QCOMPARE(list.entry(2), QStringLiteral("Ω-Sayı 7"));
        QCOMPARE(list.endingOf(2), dash);
        list.clear();
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.addEnding(u"-1"), 0);  // numbered anew after a clear
    }

    // Keeping some entries of a long list (over many chunks of its storage, narrow and wide
    // texts mixed), keeping again, and appending after: every entry is the one expected.
    void keepingAgainAndAppendingAfterKeepEveryEntryInItsPlace() {
        ui::ListBox list("List5");
        QStringList expected;
        for (int i = 0; i < 9000; ++i) {
            const QString text =
                (i % 7 ? QStringLiteral("Program %1") : QStringLiteral("Ж %1")).arg(i);
            list.append(text);
            expected << text;
        }
        std::vector<std::size_t> third;
        for (std::size_t i = 0; i < 9000; i += 3) third.push_back(i);
        list.keep(third);
        QStringList kept;
        for (std::size_t i : third) kept << expected[qsizetype(i)];
        std::vector<std::uint64_t> marks((kept.size() + 63) / 64);
        QStringList again;
        for (qsizetype i = 0; i < kept.size(); ++i)
            if (i % 5 == 1 || i % 64 == 63) {
                marks[std::size_t(i / 64)] |= std::uint64_t(1) << (i % 64);
                again << kept[i];
            }
        list.keepMarked(marks);
        list.append(QStringLiteral("son"));
        again << QStringLiteral("son");
        QCOMPARE(list.count(), int(again.size()));
        for (int i = 0; i < list.count(); ++i) QCOMPARE(list.entry(i), again[i]);
    }

    void appendsShowWithoutRedraw() {
        ui::ListBox list("List3");
        for (const char* e : {"a", "b"}) list.append(e);
        QCOMPARE(list.count(), 2);                  // counted at once
        QTRY_COMPARE(list.model()->rowCount(), 2);  // shown once the handler has returned
    }
};

QTEST_MAIN(ListBoxTest)
#include "listbox_test.moc"
