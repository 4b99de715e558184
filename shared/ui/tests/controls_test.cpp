// Text boxes' Change event, entries by index, the sorted combo box, the file list box and fonts.
#ifdef _WIN32
#include <windows.h>
#endif

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ui/appearance.h"
#include "ui/combobox.h"
#include "ui/filelistbox.h"
#include "ui/listbox.h"
#include "ui/textbox.h"

namespace {

// Records each Change event together with the text the box held while its handler ran.
template <typename Box>
struct ChangeLog {
    explicit ChangeLog(Box* box) {
        QObject::connect(box, &Box::changed, &context,
                         [this, box](const QString&) { seen << box->text(); });
    }
    QObject context;  // the connection ends with the log
    QStringList seen;
};

template <typename Box>
void checkSynchronousChange(Box& box) {
    ChangeLog<Box> log(&box);
    box.setText("abc");
    QCOMPARE(log.seen, QStringList{"abc"});  // raised inside setText, with the new text in place
    box.setText("abc");
    QCOMPARE(log.seen.size(), 1);  // same text: no event
    box.setText("ab");
    box.setText("");
    QCOMPARE(log.seen, (QStringList{"abc", "ab", ""}));
    QTest::keyClicks(&box, "xy");  // typing raises it per keystroke
    QCOMPARE(log.seen, (QStringList{"abc", "ab", "", "x", "xy"}));
}

void touch(const QString& path) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT
  private slots:
    void textBoxChangeIsSynchronous() {
        ui::TextBox box("txtSearch");
        checkSynchronousChange(box);
    }

    void multiLineTextBoxChangeIsSynchronous() {
        ui::MultiLineTextBox box("txtaciklama");
        checkSynchronousChange(box);
        ChangeLog<ui::MultiLineTextBox> log(&box);
        box.setText("satır 1\r\nsatır 2\rsatır 3");
        QCOMPARE(box.text(), QString("satır 1\nsatır 2\nsatır 3"));
        box.setText("satır 1\r\nsatır 2\rsatır 3");  // the same text after line-end conversion
        QCOMPARE(log.seen.size(), 1);
    }

    // The multi-line box's maximum length, as a single-line box's: typing and pasting stop at
    // it (a selection typed over or pasted over makes room), line ends count one each, and
    // text set by the program shows whole.
    void multiLineTextBoxMaxLength() {
        // Pasting and dropping both come in through insertFromMimeData.
        struct Box : ui::MultiLineTextBox {
            using MultiLineTextBox::insertFromMimeData;
            using MultiLineTextBox::MultiLineTextBox;
        } box("txtaciklama");
        box.setMaxLength(5);
        QCOMPARE(box.maxLength(), qsizetype(5));
        box.setText("çok uzun bir metin");
        QCOMPARE(box.text(), QString("çok uzun bir metin"));
        box.setText("");
        QTest::keyClicks(&box, "abcdefg");
        QCOMPARE(box.text(), QString("abcde"));
        box.selectAll();
        QTest::keyClicks(&box, "x");  // typed over the selection
        QCOMPARE(box.text(), QString("x"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.text(), QString("x\n"));
        QMimeData pasted;
        pasted.setText(QString::fromUtf16(u"ab\r\n\U0001F600z"));
        box.insertFromMimeData(&pasted);  // room for 3: "ab", a line end
        QCOMPARE(box.text(), QString("x\nab\n"));
        box.setText("abcd");
        box.moveCursor(QTextCursor::End);
        pasted.setText(QString::fromUtf16(u"\U0001F600"));  // two units, room for one
        box.insertFromMimeData(&pasted);
        QCOMPARE(box.text(), QString("abcd"));
        box.selectAll();
        pasted.setText("12345678");
        box.insertFromMimeData(&pasted);
        QCOMPARE(box.text(), QString("12345"));
    }

    void entryPastTheEndIsEmpty() {
        ui::ListBox list("lstdata");
        ui::ComboBox combo("Combo1", true, false);
        QCOMPARE(list.entry(0), QString());
        QCOMPARE(combo.entry(0), QString());
        for (const char* e : {"Winamp-Sayı 1", "Nero-Sayı 2"}) {
            list.append(e);
            combo.append(e);
        }
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.entry(1), QString("Nero-Sayı 2"));
        QCOMPARE(combo.entry(1), QString("Nero-Sayı 2"));
        for (int past : {2, 100, -1}) {
            QCOMPARE(list.entry(past), QString());
            QCOMPARE(combo.entry(past), QString());
        }
        list.clear();
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.entry(0), QString());
        QCOMPARE(list.selectedIndex(), -1);
    }

    void sortedComboKeepsOrderAndHint() {
        ui::ComboBox combo("Combo1", true, true);
        combo.setText("Tekil Listeleme için...");
        for (const char* e : {"d", "Sayı 2", "ç", "", "Sayı 10", "C", "ı", "i"}) combo.append(e);
        QStringList order;
        for (int i = 0; i < combo.count(); ++i) order << combo.entry(i);
        QCOMPARE(order, (QStringList{"", "C", "ç", "d", "ı", "i", "Sayı 2", "Sayı 10"}));
        QCOMPARE(combo.selectedIndex(), -1);
        QCOMPARE(combo.text(), QString("Tekil Listeleme için..."));
    }

    // In the open list letters jump by the search rule; in the edit field the first entry that
    // begins with what was typed completes it, the rest selected; a deletion completes nothing.
    void comboFindsEntriesByTheSearchRule() {
        ui::ComboBox combo("Combo1", true, true);
        for (const char* e : {"Işık 9", "İnternet 10", "Kâğıt 2", "Çizim 1", "Cami 3"})
            combo.append(e);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QLineEdit* edit = combo.lineEdit();
        edit->setFocus();
        const auto typed = [&](const char* keys) {
            edit->clear();
            QTest::keyClicks(edit, keys);
            return edit->text();
        };
        QCOMPARE(typed("kag"), QString("kag"));   // ğ is no g
        QCOMPARE(typed("I"), QString("Işık 9"));  // ı sorts before i
        QCOMPARE(typed("c"), QString("cami 3"));
        QCOMPARE(typed("ka"), QString("kağıt 2"));
        QCOMPARE(edit->selectedText(), QString("ğıt 2"));
        QTest::keyClick(edit, Qt::Key_Backspace);  // the selection goes, nothing comes back
        QCOMPARE(edit->text(), QString("ka"));
        QAbstractItemView* list = combo.view();
        list->setCurrentIndex(list->model()->index(0, 0));
        list->keyboardSearch("i");
        QCOMPARE(list->currentIndex().data().toString(), QString("Işık 9"));
        list->keyboardSearch("ı");  // the same letter again: the next entry with it
        QCOMPARE(list->currentIndex().data().toString(), QString("İnternet 10"));
    }

    // Click is the user's choice of an entry, and nothing else.
    void listClickEvent() {
        QWidget window;
        auto* before = new QPushButton("x", &window);
        auto* list = new ui::ListBox("lstdata", &window);
        list->setGeometry(0, 30, 200, 170);
        window.resize(200, 200);
        for (const char* e : {"a", "b", "c"}) list->append(e);
        list->redraw();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(list, &ui::ListBox::clicked);

        // Not by the program, the focus, a refill or another button than the left.
        list->setSelectedIndex(1);
        before->setFocus();
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        const QPoint row0 = list->visualRect(list->model()->index(0, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, row0);
        QTest::mouseClick(list->viewport(), Qt::MiddleButton, {}, row0);
        list->clear();
        for (const char* e : {"a", "b", "c"}) list->append(e);
        list->redraw();
        QCoreApplication::processEvents();
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(list->selectedIndex(), -1);

        // By a left press, also on the selected entry again, and by keys moving inside the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_End);  // no move: no Click
        QCOMPARE(clicks.size(), 4);
        const QList<int> rows{clicks.at(0).at(0).toInt(), clicks.at(1).at(0).toInt(),
                              clicks.at(2).at(0).toInt(), clicks.at(3).at(0).toInt()};
        QCOMPARE(rows, (QList<int>{0, 0, 1, 2}));
        QCOMPARE(list->selectedIndex(), 2);
    }

    void fileListBoxPatternAndRefresh() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"b.mdb", "A.MDB", "notes.txt", ".hidden.mdb", "ç.mdb", "mdb"}) {
            touch(dir.filePath(name));
        }
        QVERIFY(QDir(dir.path()).mkdir("folder.mdb"));
#ifdef _WIN32
        // A hidden file is one with the hidden attribute there, whatever its name. (A link
        // there is a shortcut, a file of its own, so there is no broken link to leave out.)
        QVERIFY(
            SetFileAttributesW(reinterpret_cast<const wchar_t*>(
                                   QDir::toNativeSeparators(dir.filePath(".hidden.mdb")).utf16()),
                               FILE_ATTRIBUTE_HIDDEN));
#else
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("broken.mdb")));
#endif

        ui::FileListBox files("File1");
        files.setPattern("*.mdb");
        files.setFolder(dir.path());
        const auto names = [&files] {
            QStringList all;
            for (int i = 0; i < files.count(); ++i) all << files.entry(i);
            return all;
        };
        QCOMPARE(names(), (QStringList{"A.MDB", "b.mdb", "ç.mdb"}));

        touch(dir.filePath("c.mdb"));
        QVERIFY(QFile::remove(dir.filePath("b.mdb")));
        QCOMPARE(names().size(), 3);  // read only on refresh
        files.refresh();
        QCOMPARE(names(), (QStringList{"A.MDB", "c.mdb", "ç.mdb"}));

        files.setPattern("*.txt;*.MDB");
        QCOMPARE(names(), (QStringList{"A.MDB", "c.mdb", "ç.mdb", "notes.txt"}));

        files.resize(200, 200);
        files.show();
        QVERIFY(QTest::qWaitForWindowExposed(&files));
        QSignalSpy doubles(&files, &ui::FileListBox::doubleClicked);
        const QPoint row1 = files.visualRect(files.model()->index(1, 0)).center();
        // A user's double-click: a click, then the second press that the system reports as double.
        QTest::mouseClick(files.viewport(), Qt::LeftButton, {}, row1);
        QTest::mouseDClick(files.viewport(), Qt::LeftButton, {}, row1);
        QCOMPARE(doubles.size(), 1);
        QCOMPARE(doubles.at(0).at(0).toInt(), 1);
        QCOMPARE(files.selectedFileName(), QString("c.mdb"));

        files.setFolder(dir.filePath("no such folder"));
        QCOMPARE(files.count(), 0);
    }

    void designFontsHaveTurkishLetters_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("substitute");
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                       << "Liberation Sans";
        QTest::newRow("Verdana") << "Verdana"
                                 << "DejaVu Sans";
    }
    void designFontsHaveTurkishLetters() {
        QFETCH(QString, face);
        QFETCH(QString, substitute);
        const QFont font = ui::designFont(face, 8.25, true);
        QCOMPARE(font.pointSizeF(), 8.25);
        QVERIFY(font.bold());
        const QString used = QFontInfo(font).family();
        QVERIFY2(used == face || used == substitute, qPrintable(used));
        QVERIFY(ui::fontCoversTurkish(font));
    }

    void designColours() {
        QCOMPARE(ui::designColor(0xC0FFC0), QColor(192, 255, 192));
        QCOMPARE(ui::designColor(0xFFC0C0), QColor(192, 192, 255));
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
