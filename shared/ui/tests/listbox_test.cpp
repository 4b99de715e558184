// A list that receives many entries, each followed by a redraw, repaints once, not once per entry.
#include "ui/listbox.h"

#include <QTest>

namespace {

class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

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

    void appendsShowWithoutRedraw() {
        ui::ListBox list("List3");
        for (const char* e : {"a", "b"}) list.append(e);
        QCOMPARE(list.count(), 2);                  // counted at once
        QTRY_COMPARE(list.model()->rowCount(), 2);  // shown once the handler has returned
    }
};

QTEST_MAIN(ListBoxTest)
#include "listbox_test.moc"
