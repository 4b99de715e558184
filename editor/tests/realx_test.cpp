// On a real X display, with real X input (xdotool moves the pointer and clicks as a user does):
// Yeni Kayıt clicked after the list is filled starts from empty fields with Düzenle and Kaydı
// Sil disabled, whatever the focus does, and Kaydet stores exactly one new record, as mdb-export
// reads it; of two records of one name each entry shows and deletes its own; what is typed is
// not lost to a click on the list or the window manager's close. Run by realx.sh on a private Xvfb
// display, once without a window manager and once with one; it skips where there is no X display or
// no xdotool. The fixed-size windows ask the window manager for no maximise (xprop reads what
// they ask for), and under one a double click on the title bar leaves them as they are.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "catalogue/issuefolder.h"
#include "editor/form1.h"
#include "editor/form2.h"
#include "editor/frmmain.h"
#include "editortest.h"
#include "testsupport/fixtures.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"

using namespace editortest;

namespace {

// Clicks the centre of a widget with the X pointer and lets the program handle it.
void xClick(QWidget* w) {
    const QPoint at = w->mapToGlobal(w->rect().center());
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                                           QString::number(at.y()), "click", "1"}),
             0);
    QTest::qWait(300);
}

void xType(const QString& text) {
    QCOMPARE(QProcess::execute("xdotool", {"type", "--delay", "20", text}), 0);
    QTest::qWait(300);
}

void xKey(const QString& key) {
    QCOMPARE(QProcess::execute("xdotool", {"key", key}), 0);
    QTest::qWait(200);
}

// Clicks list entry `row` with the X pointer.
void xClickEntry(ui::ListBox* list, int row) {
    const QPoint at =
        list->viewport()->mapToGlobal(list->visualRect(list->model()->index(row, 0)).center());
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                                           QString::number(at.y()), "click", "1"}),
             0);
    QTest::qWait(300);
}

// The rows of tbldata as mdb-export writes them, less the header.
QStringList exportedRows(const QString& file) {
    QProcess exporter;
    exporter.start("mdb-export", {file, "tbldata"});
    if (!exporter.waitForFinished(30000) || exporter.exitCode() != 0) return {"mdb-export failed"};
    QStringList rows =
        QString::fromUtf8(exporter.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (!rows.isEmpty()) rows.removeFirst();
    return rows;
}

// The record window on a fresh issue, shown and filled.
struct OpenWindow {
    explicit OpenWindow(const Records& records) {
        folder.makeIssue("12.mdb", records);
        form.setIssueFileName("12.mdb");
        form.show();
    }
    bool ready(int count) {
        if (!QTest::qWaitForWindowExposed(&form)) return false;
        QTest::qWait(500);  // placed by the window manager, where there is one
        auto* list = control<ui::ListBox>(&form, "lstdata");
        if (!QTest::qWaitFor([&] { return list->count() == count; }, 5000)) return false;
        QTest::qWait(300);
        return true;
    }
    ui::ListBox* list() { return control<ui::ListBox>(&form, "lstdata"); }
    Folder folder;
    editor::Form1 form{folder.path()};
};

}  // namespace

class RealXTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X display (xcb)");
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("xdotool is not installed");
        if (QStandardPaths::findExecutable("mdb-export").isEmpty())
            QSKIP("mdb-export is not installed");
    }

    void newRecordWithRealInput() {
        Messages messages;
        Folder folder;
        folder.makeIssue("12.mdb",
                         {{"Winamp", "MP3 çalar"}, {"Nero", "CD yazıcı"}, {"WinZip", "arşiv"}});
        editor::Form1 form(folder.path());
        form.setIssueFileName("12.mdb");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(500);  // placed by the window manager, where there is one
        auto* list = control<ui::ListBox>(&form, "lstdata");
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, 5000);  // the timer opened the issue
        QTest::qWait(300);

        xClick(control<QWidget>(&form, "cmdAdd"));
        QVERIFY(!enabled(&form, "cmdAdd"));
        QCOMPARE(text(&form, "txtProgad"), QString());
        QCOMPARE(text(&form, "txtaciklama"), QString());
        QVERIFY(!enabled(&form, "cmdEdit"));
        QVERIFY(!enabled(&form, "cmdDelete"));

        // Tab around, through the list, as a user finding the fields does.
        for (int i = 0; i < 6; ++i) xKey("Tab");
        QCOMPARE(text(&form, "txtProgad"), QString());
        QVERIFY(!enabled(&form, "cmdEdit"));

        xClick(control<QWidget>(&form, "txtProgad"));
        xType("Yeni Program");
        xClick(control<QWidget>(&form, "txtaciklama"));
        xType("yeni aciklama");
        xKey("Tab");  // on into the buttons and the list: nothing typed is replaced
        xKey("Tab");
        QCOMPARE(text(&form, "txtProgad"), QStringLiteral("Yeni Program"));
        QCOMPARE(text(&form, "txtaciklama"), QStringLiteral("yeni aciklama"));
        xClick(control<QWidget>(&form, "cmdsave"));
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(!enabled(&form, "cmdsave"));
        form.close();

        QProcess exporter;
        exporter.start("mdb-export", {folder.file("12.mdb"), "tbldata"});
        QVERIFY(exporter.waitForFinished(30000));
        QCOMPARE(exporter.exitCode(), 0);
        const QStringList rows =
            QString::fromUtf8(exporter.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 1 + 4);  // the header and four records
        QCOMPARE(rows.filter("\"Yeni Program\",\"yeni aciklama\"").size(), 1);
        QCOMPARE(rows.filter("Winamp").size(), 1);
    }

    // An issue whose interrupted change has no journal: the message comes at the open, a key
    // closes it (Enter, Escape), and the keys go back to the record window, where typing
    // searches; the file is not written.
    void journalMessageClosedByAKeyGivesTheKeysBack_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Enter") << "Return";
        QTest::newRow("Escape") << "Escape";
    }
    void journalMessageClosedByAKeyGivesTheKeysBack() {
        QFETCH(QString, key);
        ui::MessageBox::reset();  // real boxes, answered by real keys
        Folder folder;
        const QString path =
            folder.makeIssue("12.mdb", {{"Winamp", "MP3 çalar"}, {"Nero", "CD yazıcı"}});
        testsupport::leaveJournalTrouble(catalogue::toPath(path.toStdU16String()),
                                         testsupport::JournalTrouble::MarkWithoutJournal);
        folder.markDamaged(path);  // holds half a change
        const QByteArray before = fileBytes(path);
        editor::Form1 form(folder.path());
        form.setIssueFileName("12.mdb");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(500);
        QTimer::singleShot(1500, [&] {  // the box is up by then: the open runs its loop
            const QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QVERIFY(box->isVisible());
            xKey(key);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!ui::MessageBox::calls().empty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
        QCOMPARE(ui::MessageBox::calls().size(), std::size_t(1));
        QVERIFY(ui::MessageBox::calls()[0].text.startsWith("'12.mdb' "));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &form, 3000);
        QProcess focus;
        focus.start("xdotool", {"getwindowfocus"});
        QVERIFY(focus.waitForFinished(10000));
        QCOMPARE(focus.readAllStandardOutput().trimmed().toULongLong(), qulonglong(form.winId()));
        auto* list = control<ui::ListBox>(&form, "lstdata");
        QTRY_VERIFY_WITH_TIMEOUT(list->count() >= 2, 5000);
        xClick(control<QWidget>(&form, "txtSearch"));
        xType("Ner");
        QTRY_COMPARE_WITH_TIMEOUT(entries(list), QStringList({"Nero"}), 3000);
        form.close();
        QCOMPARE(fileBytes(path), before);
    }

    // Two records of one name: a click on the second shows the second, and Kaydı Sil on it
    // deletes it, not the first.
    void theSecondOfTwoNamesakesWithRealInput() {
        Messages messages;
        OpenWindow w({{"Winamp", "ilk"}, {"Nero", "CD yazıcı"}, {"Winamp", "ikinci"}});
        QVERIFY(w.ready(3));
        xClickEntry(w.list(), 2);
        QCOMPARE(text(&w.form, "txtaciklama"), QStringLiteral("ikinci"));
        xClickEntry(w.list(), 0);
        QCOMPARE(text(&w.form, "txtaciklama"), QStringLiteral("ilk"));
        xClickEntry(w.list(), 2);
        messages.answerYesNo(ui::AnswerYes);
        xClick(control<QWidget>(&w.form, "cmdDelete"));
        QCOMPARE(messages.texts(), QStringList{"Bu kaydı silmek istediğinize eminmisiniz?"});
        QCOMPARE(w.list()->count(), 2);
        w.form.unload();
        QCOMPARE(exportedRows(w.folder.file("12.mdb")),
                 (QStringList{"\"Winamp\",\"ilk\"", "\"Nero\",\"CD yazıcı\""}));
    }

    // What is typed during Yeni Kayıt is not lost to a click on the list: İptal keeps it, Evet
    // stores it; under a window manager its close box (Alt+F4) asks too.
    void typedTextKeptWithRealInput() {
        Messages messages;
        OpenWindow w({{"Winamp", "MP3 çalar"}, {"Nero", "CD yazıcı"}});
        QVERIFY(w.ready(2));
        xClick(control<QWidget>(&w.form, "cmdAdd"));
        xClick(control<QWidget>(&w.form, "txtProgad"));
        xType("Yeni");
        xClick(control<QWidget>(&w.form, "txtaciklama"));
        xType("yazilan");
        messages.answerYesNoCancel(ui::AnswerCancel);
        xClickEntry(w.list(), 1);
        QCOMPARE(messages.texts(),
                 QStringList{"Yaptığınız değişiklikler kaydedilmedi. Kaydedilsin mi?"});
        QCOMPARE(text(&w.form, "txtProgad"), QStringLiteral("Yeni"));
        QCOMPARE(text(&w.form, "txtaciklama"), QStringLiteral("yazilan"));
        QVERIFY(enabled(&w.form, "cmdsave"));
        const bool windowManager = !qEnvironmentVariableIsEmpty("DERGI_REALX_WM");
        if (windowManager) {
            w.form.activateWindow();
            QTest::qWait(300);
            xKey("alt+F4");  // the window manager's close
            QCOMPARE(messages.texts().size(), 2);
            QVERIFY(w.form.isVisible());  // İptal: still open, the text still there
            QCOMPARE(text(&w.form, "txtProgad"), QStringLiteral("Yeni"));
        }
        messages.answerYesNoCancel(ui::AnswerYes);
        xClickEntry(w.list(), 0);
        QCOMPARE(messages.texts().size(), windowManager ? 3 : 2);
        QVERIFY(!enabled(&w.form, "cmdsave"));
        QCOMPARE(w.list()->count(), 3);
        w.form.unload();
        QCOMPARE(exportedRows(w.folder.file("12.mdb")).filter("\"Yeni\",\"yazilan\"").size(), 1);
    }

    // The manager, the record window, the wizard and a message box are of one size: each asks
    // for no maximise (no maximise in its Motif hints, smallest size = largest size), and under
    // a window manager none is offered one (allowed actions) nor grows on a double click of its
    // title bar, as a maximise would make it.
    void fixedSizeWindowsOfferNoMaximise() {
        if (QStandardPaths::findExecutable("xprop").isEmpty()) QSKIP("xprop is not installed");
        Messages messages;
        Folder folder;
        folder.makeIssue("12.mdb", {{"Winamp", "MP3 çalar"}});
        editor::frmMain manager(folder.path(), [] {});
        manager.showModeless();
        manager.recordWindow()->setIssueFileName("12.mdb");
        manager.recordWindow()->show();
        manager.wizard()->show();
        std::unique_ptr<QMessageBox> box(
            ui::MessageBox::build(&manager, {"Bu kaydı silmek istediğinize eminmisiniz?",
                                             "Kayıt Silme İşlemi",
                                             ui::Buttons::YesNo,
                                             ui::Icon::None,
                                             {}}));
        box->show();
        const bool windowManager = !qEnvironmentVariableIsEmpty("DERGI_REALX_WM");
        const std::pair<const char*, QWidget*> windows[] = {
            {"manager", &manager},
            {"record window", manager.recordWindow()},
            {"wizard", manager.wizard()},
            {"message box", box.get()}};
        for (const auto& [name, window] : windows) {
            QVERIFY2(QTest::qWaitForWindowExposed(window), name);
            QTest::qWait(500);  // placed by the window manager, where there is one
            QProcess xprop;
            xprop.start("xprop", {"-id", QString::number(window->winId()), "_MOTIF_WM_HINTS",
                                  "WM_NORMAL_HINTS", "_NET_WM_ALLOWED_ACTIONS"});
            QVERIFY(xprop.waitForFinished(10000));
            const QString props = QString::fromUtf8(xprop.readAllStandardOutput());
            const QRegularExpressionMatch motif =
                QRegularExpression("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = (\\w+), (\\w+), (\\w+)")
                    .match(props);
            QVERIFY2(motif.hasMatch(), qPrintable(props));
            const uint flags = motif.captured(1).toUInt(nullptr, 16);
            const uint functions = motif.captured(2).toUInt(nullptr, 16);
            const uint decorations = motif.captured(3).toUInt(nullptr, 16);
            // Bit 0 of each says "all"; maximise is 0x10 of the functions, 0x40 of the decorations.
            if (flags & 1) QVERIFY2(!(functions & 0x11), qPrintable(name + (": " + props)));
            if (flags & 2) QVERIFY2(!(decorations & 0x41), qPrintable(name + (": " + props)));
            const QRegularExpression size(
                "program specified (minimum|maximum) size: (\\d+ by \\d+)");
            QStringList sizes;
            for (const auto& m : size.globalMatch(props)) sizes << m.captured(2);
            QCOMPARE(sizes.size(), 2);
            QVERIFY2(sizes[0] == sizes[1], qPrintable(name + (": " + props)));
            if (!windowManager) continue;
            QVERIFY2(props.contains("_NET_WM_ALLOWED_ACTIONS") && !props.contains("MAXIMIZE"),
                     qPrintable(name + (": " + props)));
            const QRect before = window->geometry();
            const QRect frame = window->frameGeometry();
            const int titleY = frame.top() + (before.top() - frame.top()) / 2;
            QVERIFY2(before.top() > frame.top(), name);  // a title bar above the window
            QCOMPARE(QProcess::execute(
                         "xdotool",
                         {"mousemove", "--sync", QString::number(frame.center().x()),
                          QString::number(titleY), "click", "--repeat", "2", "--delay", "80", "1"}),
                     0);
            QTest::qWait(700);
            QCOMPARE(window->size(), before.size());
            QVERIFY2(!(window->windowState() & Qt::WindowMaximized), name);
        }
        box.reset();
        manager.wizard()->unload();
        manager.recordWindow()->unload();
        manager.unload();
        QVERIFY(messages.texts().isEmpty());
    }
};

QTEST_MAIN(RealXTest)
#include "realx_test.moc"
