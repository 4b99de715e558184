// The record window Form1: its layout, the open on the first tick, the list, the live prefix
// search, the selection, Kapat and the close box, and issues that cannot be opened.
#include <QDir>
#include <QTest>

#include "catalogue/issuefolder.h"
#include "editor/form1.h"
#include "editortest.h"
#include "testsupport/fixtures.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/records.h"
#include "ui/commandbutton.h"
#include "ui/label.h"
#include "ui/listbox.h"
#include "ui/textbox.h"

using namespace editortest;

namespace {

const Records kRecords = {{"Winamp", "müzik çalar"},   {"arşivci", "sıkıştırma"},
                          {"Acrobat", "belge okur"},   {"7-Zip", "arşiv"},
                          {"Word", "kelime işlemci"},  {"zamanlayıcı", "saat"},
                          {"Avast", "virüs tarayıcı"}, {"Paint", "çizim"}};

QStringList names(const Records& records) {
    QStringList out;
    for (const auto& r : records) out << r.first;
    return out;
}

// A record window opened on an issue of a temporary folder, as the manager opens it.
struct Window {
    explicit Window(const Folder& folder, const QString& file = QStringLiteral("12.mdb"))
        : form(folder.path()) {
        form.setIssueFileName(file);
        form.show();
    }
    void open() { tick(&form); }
    // The search box as Kaydet leaves it on a short list: enabled.
    void enableSearch() { control(&form, "txtSearch")->setEnabled(true); }
    QString search() const { return text(&form, "txtSearch"); }
    QStringList list() const { return entries(&form, "lstdata"); }
    editor::Form1 form;
};

}  // namespace

class RecordWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { messages_ = std::make_unique<Messages>(); }
    void cleanup() { messages_.reset(); }

    // The window as a user sees it: its captions; every control inside the window and apart
    // from the others but for the captions touching the box they name, each caption above or
    // left of its box as designed; the buttons in a grid of two columns right of the list
    // and below the description, read row by row; Tab from the name to the description to
    // Kaydet in a new record; the window's size and the list's place as designed.
    void controlsStandWhereAUserLooksForThem() {
        Folder folder;
        folder.makeIssue("12.mdb");
        Window w(folder);
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Zarvo CD Gezgini Database Editörü"));
        const std::pair<const char*, QString> captions[] = {
            {"cmdAdd", "Yeni Kayıt"},
            {"cmdsave", "Kaydet"},
            {"cmdEdit", "Düzenle"},
            {"cmdDelete", "Kaydı Sil"},
            {"cmdcancel", "İptal"},
            {"cmdend", "Kapat"},
            {"Label4", "Aranacak Program Adı"},
            {"Label5", "Aranan Program Listesi"},
            {"Label1", "   Program Adı :"},
            {"Label2", " Açıklama :"},
        };
        for (const auto& [name, caption] : captions) {
            QWidget* widget = control(&w.form, name);
            QVERIFY(widget);
            if (auto* b = qobject_cast<ui::CommandButton*>(widget)) QCOMPARE(b->text(), caption);
            if (auto* l = qobject_cast<ui::Label*>(widget)) QCOMPARE(l->text(), caption);
        }
        QVERIFY(!control(&w.form, "txtDergisayi")->isVisible());

        const auto shown = layoutcheck::shownControls(w.form);
        QCOMPARE(int(shown.size()), 14);
        QCOMPARE(layoutcheck::outside(shown, w.form.rect()), QString());
        QCOMPARE(layoutcheck::overlaps(shown),
                 QStringLiteral("Label1+txtProgad, Label2+txtaciklama, Label4+txtSearch, "
                                "Label5+lstdata"));
        auto at = [&](const char* name) { return control(&w.form, name)->geometry(); };
        QVERIFY(layoutcheck::above(at("Label4"), at("txtSearch")));
        QVERIFY(layoutcheck::above(at("Label5"), at("lstdata")));
        QVERIFY(layoutcheck::leftOf(at("Label1"), at("txtProgad")));
        QVERIFY(layoutcheck::leftOf(at("Label2"), at("txtaciklama")));
        const char* const grid[3][2] = {
            {"cmdAdd", "cmdsave"}, {"cmdEdit", "cmdDelete"}, {"cmdcancel", "cmdend"}};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(at(grid[row][0]).top(), at(grid[row][1]).top());
            QVERIFY(at(grid[row][0]).right() < at(grid[row][1]).left());
            for (int column = 0; column < 2; ++column) {
                QCOMPARE(at(grid[row][column]).left(), at(grid[0][column]).left());
                QVERIFY(at(grid[row][column]).left() > at("lstdata").right());
                if (row > 0)
                    QVERIFY(at(grid[row][column]).top() > at(grid[row - 1][column]).bottom());
            }
        }
        QVERIFY(at("cmdAdd").top() > at("txtaciklama").bottom());

        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        w.open();
        click(&w.form, "cmdAdd");
        QStringList order;
        for (int i = 0; i < 3; ++i) {
            order << w.form.focusWidget()->objectName();
            QTest::keyClick(w.form.focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"txtProgad", "txtaciklama", "cmdsave"}));

        QCOMPARE(w.form.widthTwips(), 7770.0);
        QCOMPARE(w.form.heightTwips(), 5385.0);
        QVERIFY(layoutcheck::near(w.form.controlRect(control(&w.form, "lstdata")),
                                  QRectF(120, 960, 2055, 4320), 15));
        QCOMPARE(control(&w.form, "lstdata")->palette().color(QPalette::Base),
                 QColor(192, 255, 192));
        QCOMPARE(w.form.palette().color(QPalette::Window), QColor(192, 192, 255));
    }

    // Loaded: the list is empty and the search box disabled until the first tick opens the issue;
    // then it works.
    void opensTheIssueOnTheFirstTick() {
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        QCOMPARE(text(&w.form, "txtDergisayi"), QStringLiteral("12.mdb"));
        QVERIFY(!w.form.isIssueOpen());
        QVERIFY(w.list().isEmpty());
        QVERIFY(!enabled(&w.form, "txtSearch"));
        QVERIFY(w.form.findChild<QObject*>("Timer1"));
        w.open();
        QVERIFY(w.form.isIssueOpen());
        QCOMPARE(w.list(), names(kRecords));  // never sorted: storage order
        QVERIFY(enabled(&w.form, "txtSearch"));
        QVERIFY(messages_->calls().empty());
        w.open();  // the timer is off after its first tick: no second open
        QCOMPARE(w.list(), names(kRecords));
    }

    void anIssueWithoutRecordsSaysSoOnce() {
        Folder folder;
        folder.makeIssue("12.mdb");
        Window w(folder);
        w.open();
        QCOMPARE(messages_->texts(), QStringList{"Kayıt Bulunamadı"});
        QCOMPARE(messages_->calls()[0].title, QStringLiteral("Error"));
        QCOMPARE(messages_->calls()[0].buttons, ui::Buttons::Ok);
        QCOMPARE(messages_->calls()[0].icon, ui::Icon::None);
        QVERIFY(w.list().isEmpty());
    }

    // The search lists the names that begin with the text by the search rule; a text that finds
    // nothing loses its last character, one message per miss, until something is found.
    void searchByPrefix_data() {
        QTest::addColumn<bool>("withRecords");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("finalText");
        QTest::addColumn<QStringList>("list");
        const QStringList aNames{"arşivci", "Acrobat", "Avast"};
        QTest::newRow("prefix, either case") << true << false << "a" << 0 << "a" << aNames;
        QTest::newRow("ab shortened to a") << true << false << "ab" << 1 << "a" << aNames;
        QTest::newRow("begins, not contains")
            << true << false << "ar" << 0 << "ar" << QStringList{"arşivci"};
        QTest::newRow("Turkish letters")
            << true << false << "ZAMAN" << 0 << "ZAMAN" << QStringList{"zamanlayıcı"};
        QTest::newRow("pasted miss") << true << true << "qqq" << 3 << "" << names(kRecords);
        QTest::newRow("pasted miss, no records")
            << false << true << "qqq" << 4 << "" << QStringList{};
        QTest::newRow("WİN, English-wise")
            << true << true << "WİN" << 0 << "WİN" << QStringList{"Winamp"};
        QTest::newRow("ZAMANLAYICI, Turkish-wise")
            << true << false << "ZAMANLAYICI" << 0 << "ZAMANLAYICI" << QStringList{"zamanlayıcı"};
        QTest::newRow("â as a") << true << true << "âc" << 0 << "âc" << QStringList{"Acrobat"};
        QTest::newRow("ş no s") << true << true << "ars" << 1 << "ar" << QStringList{"arşivci"};
        QTest::newRow("no wildcards") << true << true << "?a" << 2 << "" << names(kRecords);
        QTest::newRow("[ a character") << true << true << "[" << 1 << "" << names(kRecords);
    }
    void searchByPrefix() {
        QFETCH(bool, withRecords);
        QFETCH(bool, pasted);
        QFETCH(QString, input);
        QFETCH(int, messages);
        QFETCH(QString, finalText);
        QFETCH(QStringList, list);
        Folder folder;
        folder.makeIssue("12.mdb", withRecords ? kRecords : Records{});
        Window w(folder);
        w.open();
        messages_->clear();
        w.enableSearch();
        auto* box = control<ui::TextBox>(&w.form, "txtSearch");
        if (pasted) {
            box->insert(input);  // one change of the whole text
        } else {
            QTest::keyClicks(box, input);
        }
        QCOMPARE(messages_->texts(), QStringList(messages, QStringLiteral("Kayıt Bulunamadı")));
        QCOMPARE(w.search(), finalText);
        QCOMPARE(w.list(), list);
    }

    void clearingTheSearchListsTheWholeTable() {
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.open();
        w.enableSearch();
        auto* box = control<ui::TextBox>(&w.form, "txtSearch");
        QTest::keyClicks(box, "w");
        QCOMPARE(w.list(), (QStringList{"Winamp", "Word"}));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(w.list(), names(kRecords));
    }

    // A selection shows the entry's own record, also among records of one name, and enables
    // Düzenle and Kaydı Sil.
    void selectionShowsTheEntrysOwnRecord_data() {
        QTest::addColumn<Records>("records");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("progad");
        QTest::addColumn<QString>("aciklama");
        const Records dup{{"Nero", "ilk"}, {"Winamp", "x"}, {"nero", "ikinci"}};
        QTest::newRow("plain") << kRecords << 2 << "Acrobat"
                               << "belge okur";
        QTest::newRow("duplicate, first entry") << dup << 0 << "Nero"
                                                << "ilk";
        QTest::newRow("duplicate, second entry") << dup << 2 << "nero"
                                                 << "ikinci";
        QTest::newRow("trailing blanks") << Records{{"Nero  ", "yazıcı"}} << 0 << "Nero  "
                                         << "yazıcı";
        QTest::newRow("leading blanks") << Records{{"  Nero", "yazıcı"}} << 0 << "  Nero"
                                        << "yazıcı";
        QTest::newRow("line ends") << Records{{"Nero", "a\r\nb"}} << 0 << "Nero"
                                   << "a\nb";
    }
    void selectionShowsTheEntrysOwnRecord() {
        QFETCH(Records, records);
        QFETCH(int, entry);
        QFETCH(QString, progad);
        QFETCH(QString, aciklama);
        Folder folder;
        folder.makeIssue("12.mdb", records);
        Window w(folder);
        w.open();
        clickEntry(control<ui::ListBox>(&w.form, "lstdata"), entry);
        QCOMPARE(text(&w.form, "txtProgad"), progad);
        QCOMPARE(text(&w.form, "txtaciklama"), aciklama);
        QVERIFY(enabled(&w.form, "cmdEdit"));
        QVERIFY(enabled(&w.form, "cmdDelete"));
        QVERIFY(!enabled(&w.form, "txtProgad"));  // the fields keep their state
        QVERIFY(!enabled(&w.form, "txtaciklama"));
        QVERIFY(messages_->calls().empty());
    }

    // An entry whose record another program deleted shows a message and changes nothing.
    void selectingARecordDeletedMeanwhile() {
        Folder folder;
        const QString path = folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.open();
        testsupport::removeRecord(
            catalogue::IssueDatabase(catalogue::toPath(path.toStdU16String())), u"Word");
        clickEntry(control<ui::ListBox>(&w.form, "lstdata"), 4);
        QCOMPARE(messages_->calls().size(), size_t(1));
        QCOMPARE(messages_->calls()[0].icon, ui::Icon::Stop);
        QCOMPARE(text(&w.form, "txtProgad"), QString());
        QVERIFY(!enabled(&w.form, "cmdEdit"));
    }

    // Kapat and the close box both unload the window and let the database go.
    void kapatAndTheCloseBoxCloseTheDatabase_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("opened");
        QTest::newRow("Kapat") << false << true;
        QTest::newRow("close box") << true << true;
        QTest::newRow("Kapat in the first second") << false << false;
    }
    void kapatAndTheCloseBoxCloseTheDatabase() {
        QFETCH(bool, closeBox);
        QFETCH(bool, opened);
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        if (opened) w.open();
        QCOMPARE(w.form.isIssueOpen(), opened);
        if (closeBox) {
            w.form.close();
        } else {
            click(&w.form, "cmdend");
        }
        QVERIFY(!w.form.isLoaded());
        QVERIFY(!w.form.isVisible());
        QVERIFY(!w.form.isIssueOpen());
        w.open();  // the timer stopped with the unload
        QVERIFY(!w.form.isIssueOpen());
        // The next opening starts afresh.
        w.form.setIssueFileName("12.mdb");
        QVERIFY(w.list().isEmpty());
        QVERIFY(!enabled(&w.form, "txtSearch"));
        w.open();
        QCOMPARE(w.list(), names(kRecords));
    }

    // A file that cannot be opened as an issue database: one message, back to the manager.
    void issuesThatCannotBeOpened_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("zero length") << "empty";
        QTest::newRow("not Jet") << "text";
        QTest::newRow("cut short") << "cut";
        QTest::newRow("no tbldata") << "notable";
        QTest::newRow("a path, not a name") << "path";
        QTest::newRow("password-protected") << "password";
    }
    void issuesThatCannotBeOpened() {
        QFETCH(QString, kind);
        Folder folder;
        QString name = QStringLiteral("12.mdb");
        const QString path = folder.file(name);
        if (kind == "empty" || kind == "text" || kind == "cut") {
            QByteArray bytes;
            if (kind == "text") bytes = QByteArray("Bu bir veritabanı değil.\n").repeated(400);
            if (kind == "cut") bytes = fileBytes(folder.makeIssue("tam.mdb")).left(5000);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (kind == "notable") {
            testsupport::makeDatabaseWithTable(catalogue::toPath(path.toStdU16String()), u"baska",
                                               {u"ad"}, 50);
        } else if (kind == "path") {
            folder.makeIssue("12.mdb", kRecords);
            name = QStringLiteral("../12.mdb");
        } else if (kind == "password") {
            const QString corpus =
                QStringLiteral(DERGI_SHARED_DIR "/corpus/mdbreader-V2000_with-password.mdb");
            if (!QFile::exists(corpus)) QSKIP("the corpus beside the project is absent");
            QVERIFY(QFile::copy(corpus, path));
        }
        if (kind != "path") folder.markDamaged(path);  // unreadable, or no issue database
        const QByteArray before = fileBytes(path);
        Window w(folder, name);
        w.open();
        QCOMPARE(messages_->calls().size(), size_t(1));
        QVERIFY(messages_->texts()[0].startsWith("Veritabanı açılamadı."));
        QCOMPARE(messages_->calls()[0].title, QStringLiteral("Hata"));
        QCOMPARE(messages_->calls()[0].icon, ui::Icon::Stop);
        QVERIFY(!w.form.isLoaded());
        QVERIFY(!w.form.isIssueOpen());
        QCOMPARE(fileBytes(path), before);
    }

    // An issue whose journal cannot be rolled back opens as it is, and says so at the open,
    // before anything is typed: one message naming the issue, the journal's kept name and
    // whether it is only read; the next open of it in this run says nothing more.
    void anIssueWithJournalTroubleSaysSoAtTheOpen_data() {
        QTest::addColumn<int>("trouble");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("another file's journal")
            << int(testsupport::JournalTrouble::ForeignJournal) << false << true;
        QTest::newRow("a journal byte flipped")
            << int(testsupport::JournalTrouble::DamagedJournal) << true << true;
        QTest::newRow("the mark without a journal")
            << int(testsupport::JournalTrouble::MarkWithoutJournal) << true << false;
        QTest::newRow("a folder at the journal's name")
            << int(testsupport::JournalTrouble::FolderAtJournal) << true << false;
    }
    void anIssueWithJournalTroubleSaysSoAtTheOpen() {
        QFETCH(int, trouble);
        QFETCH(bool, readOnly);
        QFETCH(bool, keptAside);
        Folder folder;
        const QString path = folder.makeIssue("12.mdb", kRecords);
        testsupport::leaveJournalTrouble(catalogue::toPath(path.toStdU16String()),
                                         testsupport::JournalTrouble(trouble));
        if (readOnly) folder.markDamaged(path);  // holds half a change
        const QByteArray before = fileBytes(path);
        for (int open = 0; open < 2; ++open) {
            Window w(folder);
            w.open();
            QVERIFY(w.form.isIssueOpen());
            QVERIFY(w.list().mid(0, int(kRecords.size())) == names(kRecords));
        }
        QCOMPARE(messages_->calls().size(), size_t(1));
        const ui::MessageBoxCall told = messages_->calls()[0];
        QCOMPARE(told.icon, ui::Icon::Exclamation);
        QVERIFY(told.text.startsWith("'12.mdb' "));
        QVERIFY(told.details.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(told.text.contains(QStringLiteral("yalnızca okunmak üzere")), readOnly);
        const QStringList kept =
            QDir(folder.path()).entryList({"12.mdb-journal-set-aside-*"}, QDir::Files);
        QCOMPARE(kept.size(), keptAside ? 1 : 0);
        if (keptAside) QVERIFY(told.text.contains("'" + kept[0] + "'"));
        QCOMPARE(fileBytes(path), before);
    }

  private:
    std::unique_ptr<Messages> messages_;
};

QTEST_MAIN(RecordWindowTest)
#include "recordwindow_test.moc"
