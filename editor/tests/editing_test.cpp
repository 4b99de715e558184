// The record window's editing: Yeni Kayıt, Düzenle, Kaydet, İptal and Kaydı Sil, the states of
// the controls after each, the list after each, and writes that are refused or fail.
#include <QDir>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <memory>

#include "catalogue/issuefolder.h"
#include "editor/form1.h"
#include "editortest.h"
#include "testsupport/fixtures.h"
#include "testsupport/records.h"
#include "ui/listbox.h"
#include "ui/textbox.h"

using namespace editortest;

namespace {

const Records kRecords = {{"Nero", "CD yazıcı"},
                          {"Winamp", "müzik çalar"},
                          {"Acrobat", "belge okur"},
                          {"nero", "ikinci Nero"},
                          {"Word", "kelime işlemci"}};

QStringList names(const Records& records) {
    QStringList out;
    for (const auto& r : records) out << r.first;
    return out;
}

struct Window {
    explicit Window(const Folder& folder, const QString& file = QStringLiteral("12.mdb"))
        : form(folder.path()), path(folder.file(file)) {
        form.setIssueFileName(file);
        form.show();
    }
    void open() { tick(&form); }
    void select(int entry) { clickEntry(control<ui::ListBox>(&form, "lstdata"), entry); }
    void type(const QString& progad, const QString& aciklama) {
        setText(&form, "txtProgad", progad);
        setText(&form, "txtaciklama", aciklama);
    }
    void press(const char* button) { click(&form, button); }
    QStringList list() const { return entries(&form, "lstdata"); }
    Records stored() const { return readRecords(path); }
    // What the user sees of the controls, in one line.
    QString state() const {
        auto flag = [&](const char* name) { return enabled(&form, name) ? '1' : '0'; };
        return QStringLiteral("'%1' '%2' fields %3%4 buttons %5%6%7%8%9%10 search '%11' %12")
            .arg(text(&form, "txtProgad"), text(&form, "txtaciklama"))
            .arg(flag("txtProgad"))
            .arg(flag("txtaciklama"))
            .arg(flag("cmdAdd"))
            .arg(flag("cmdEdit"))
            .arg(flag("cmdDelete"))
            .arg(flag("cmdsave"))
            .arg(flag("cmdcancel"))
            .arg(flag("cmdend"))
            .arg(text(&form, "txtSearch"))
            .arg(flag("txtSearch"));
    }
    editor::Form1 form;
    QString path;
};

// The expected state: field texts, the fields' enabled flags, then the buttons Yeni Kayıt,
// Düzenle, Kaydı Sil, Kaydet, İptal and Kapat as 1 (enabled) or 0, and the search box.
QString state(const QString& progad, const QString& aciklama, const char* fields,
              const char* buttons, const QString& search = {}, char searchOn = '0') {
    return QStringLiteral("'%1' '%2' fields %3 buttons %4 search '%5' %6")
        .arg(progad, aciklama, QLatin1String(fields), QLatin1String(buttons), search)
        .arg(QLatin1Char(searchOn));
}

// A folder on a file system mounted read-only (needs root; the test skips otherwise).
struct ReadOnlyMedium {
    explicit ReadOnlyMedium(const QString& at) : mountPoint(at) {
        QDir().mkpath(at);
        mounted = std::system(
                      qPrintable("mount -t tmpfs -o size=4m tmpfs '" + at + "' 2>/dev/null")) == 0;
    }
    bool makeReadOnly() {
        return mounted &&
               std::system(qPrintable("mount -o remount,ro '" + mountPoint + "' 2>/dev/null")) == 0;
    }
    ~ReadOnlyMedium() {
        if (mounted && std::system(qPrintable("umount '" + mountPoint + "'")) != 0)
            qWarning("could not unmount %s", qPrintable(mountPoint));
    }
    QString mountPoint;
    bool mounted = false;
};

}  // namespace

class EditingTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { messages_ = std::make_unique<Messages>(); }
    void cleanup() { messages_.reset(); }

    // The enabled states, row by row, along one session. Every refill of the list disables
    // Düzenle and Kaydı Sil: after it no record is shown until the next selection. The search
    // works whenever the list is shown, not while a record is added or changed.
    void enabledStatesRowByRow() {
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        const struct {
            const char* step;
            std::function<void()> act;
            QString expected;
        } rows[] = {
            {"window loaded", [] {}, state("", "", "00", "100001")},
            {"issue opened", [&] { w.open(); }, state("", "", "00", "100001", {}, '1')},
            {"selection", [&] { w.select(1); },
             state("Winamp", "müzik çalar", "00", "111001", {}, '1')},
            {"Yeni Kayıt", [&] { w.press("cmdAdd"); }, state("", "", "11", "000110")},
            {"Kaydet, a field empty",
             [&] {
                 w.type("Nero", "");
                 w.press("cmdsave");
             },
             state("Nero", "", "11", "000110")},
            {"Kaydet, stored",
             [&] {
                 w.type("Nero", "yeni");
                 w.press("cmdsave");
             },
             state("", "", "00", "100001", {}, '1')},
            // The add went through the selection's row set: the list shows Winamp, then Nero.
            {"selection again", [&] { w.select(0); },
             state("Winamp", "müzik çalar", "00", "111001", {}, '1')},
            {"Düzenle", [&] { w.press("cmdEdit"); },
             state("Winamp", "müzik çalar", "11", "000110")},
            {"İptal", [&] { w.press("cmdcancel"); }, state("", "", "00", "100001", {}, '1')},
            {"selection for Kaydı Sil", [&] { w.select(2); },
             state("Acrobat", "belge okur", "00", "111001", {}, '1')},
            {"Kaydı Sil, answer No",
             [&] {
                 messages_->answerYesNo(ui::AnswerNo);
                 w.press("cmdDelete");
             },
             state("Acrobat", "belge okur", "00", "111001", {}, '1')},
            {"Kaydı Sil, answer Yes",
             [&] {
                 messages_->answerYesNo(ui::AnswerYes);
                 w.press("cmdDelete");
             },
             state("", "", "00", "100001", {}, '1')},
            {"Yeni Kayıt, then a selection",
             [&] {
                 w.press("cmdAdd");
                 w.select(0);
             },
             state("Nero", "CD yazıcı", "11", "011110")},
            {"Kaydı Sil while adding leaves Kapat disabled", [&] { w.press("cmdDelete"); },
             state("", "", "00", "100000", {}, '1')},
            {"Yeni Kayıt, İptal",
             [&] {
                 w.press("cmdAdd");
                 w.press("cmdcancel");
             },
             state("", "", "00", "100001", {}, '1')},
        };
        for (const auto& row : rows) {
            row.act();
            QVERIFY2(
                w.state() == row.expected,
                qPrintable(
                    QStringLiteral("%1: %2 instead of %3").arg(row.step, w.state(), row.expected)));
        }
        QCOMPARE(w.stored(), (Records{{"Winamp", "müzik çalar"},
                                      {"nero", "ikinci Nero"},
                                      {"Word", "kelime işlemci"},
                                      {"Nero", "yeni"}}));
    }

    void emptyFieldsAreRefused_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("progad");
        QTest::addColumn<QString>("aciklama");
        QTest::addColumn<QString>("message");
        const QString add = QStringLiteral("Tüm alanların doldurulması gerekiyor.");
        const QString edit = QStringLiteral("Tüm alanları doldurmalısınız.");
        QTest::newRow("adding, no name") << true << ""
                                         << "açıklama" << add;
        QTest::newRow("adding, no description") << true << "ad"
                                                << "" << add;
        QTest::newRow("adding, both empty") << true << ""
                                            << "" << add;
        QTest::newRow("editing, no name") << false << ""
                                          << "açıklama" << edit;
        QTest::newRow("editing, no description") << false << "ad"
                                                 << "" << edit;
    }
    void emptyFieldsAreRefused() {
        QFETCH(bool, adding);
        QFETCH(QString, progad);
        QFETCH(QString, aciklama);
        QFETCH(QString, message);
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.open();
        w.select(1);
        w.press(adding ? "cmdAdd" : "cmdEdit");
        w.type(progad, aciklama);
        const QString before = w.state();
        w.press("cmdsave");
        QCOMPARE(messages_->texts(), QStringList{message});
        QCOMPARE(messages_->calls()[0].title, QStringLiteral("Hata"));
        QCOMPARE(messages_->calls()[0].icon, ui::Icon::Stop);
        QCOMPARE(w.state(), before);
        QCOMPARE(w.stored(), kRecords);
    }

    // Texts are stored exactly as typed; blanks count as text; line ends are stored as CR LF.
    // The name box takes no more than its column's 255 characters; a description longer than
    // 255 characters as stored is refused before anything is written.
    void fieldTextsAsStored_data() {
        QTest::addColumn<QString>("progad");
        QTest::addColumn<QString>("aciklama");
        QTest::addColumn<QString>("storedProgad");
        QTest::addColumn<QString>("storedAciklama");  // empty: refused
        QTest::newRow("blanks only") << " "
                                     << "  "
                                     << " "
                                     << "  ";
        QTest::newRow("blanks around") << "  Nero "
                                       << " yazıcı "
                                       << "  Nero "
                                       << " yazıcı ";
        QTest::newRow("two lines") << "Nero"
                                   << "bir\niki"
                                   << "Nero"
                                   << "bir\r\niki";
        QTest::newRow("255 characters") << QString(255, 'n') << QString(255, QChar(u'ş'))
                                        << QString(255, 'n') << QString(255, QChar(u'ş'));
        QTest::newRow("name of 256 typed: the box takes 255")
            << QString(256, 'n') << "kısa" << QString(255, 'n') << "kısa";
        QTest::newRow("description of 256") << "Nero" << QString(256, 'a') << "Nero"
                                            << "";
        QTest::newRow("line ends make it 256")
            << "Nero" << QString("x\n").repeated(86).chopped(1) << "Nero"
            << "";
    }
    void fieldTextsAsStored() {
        QFETCH(QString, progad);
        QFETCH(QString, aciklama);
        QFETCH(QString, storedProgad);
        QFETCH(QString, storedAciklama);
        for (const bool adding : {true, false}) {
            Folder folder;
            folder.makeIssue("12.mdb", kRecords);
            Window w(folder);
            w.open();
            messages_->clear();
            w.select(1);
            w.press(adding ? "cmdAdd" : "cmdEdit");
            w.type(progad, aciklama);
            const QString typed = w.state();
            w.press("cmdsave");
            Records expected = kRecords;
            if (storedAciklama.isEmpty()) {
                QCOMPARE(messages_->calls().size(), size_t(1));
                QVERIFY(messages_->texts()[0].contains("255"));
                // A length counted with CR LF says why it is more than the box shows.
                QCOMPARE(messages_->texts()[0].contains("satır sonu iki karakter"),
                         aciklama.contains('\n'));
                QCOMPARE(w.state(), typed);  // fields kept, still in the mode
            } else {
                QVERIFY(messages_->calls().empty());
                if (adding) {
                    expected.emplace_back(storedProgad, storedAciklama);
                } else {
                    expected[1] = {storedProgad, storedAciklama};
                }
            }
            QCOMPARE(w.stored(), expected);
        }
    }

    // The boxes hold what the issue's own columns hold: Text(40) columns take 40 characters,
    // and a Memo description any length, so that every record of an issue made in Access with
    // a Memo description is renamed with its long description kept whole.
    void fieldsAsLongAsTheirColumns() {
        {
            Folder folder;
            testsupport::makeDatabaseWithTable(folder.file("12.mdb").toStdU16String(), u"tbldata",
                                               {u"progad", u"aciklama"}, 40);
            Window w(folder);
            w.open();
            QCOMPARE(control<ui::TextBox>(&w.form, "txtProgad")->maxLength(), 40);
            QCOMPARE(control<ui::MultiLineTextBox>(&w.form, "txtaciklama")->maxLength(), 40);
            messages_->clear();
            w.press("cmdAdd");
            auto* description = control<ui::MultiLineTextBox>(&w.form, "txtaciklama");
            description->setFocus();
            QTest::keyClicks(description, QString(41, 'g'));  // the 41st is not taken
            QCOMPARE(description->text(), QString(40, 'g'));
            QTest::keyClick(description, Qt::Key_Return);  // nor a line end
            QCOMPARE(description->text(), QString(40, 'g'));
            w.type(QString(41, 'n'), QString(41, 'a'));
            QCOMPARE(text(&w.form, "txtProgad"), QString(40, 'n'));
            w.press("cmdsave");
            QCOMPARE(messages_->calls().size(), size_t(1));  // set whole, refused at Kaydet
            QVERIFY2(messages_->texts()[0].contains("en fazla 40 karakter"),
                     qPrintable(messages_->texts()[0]));
            w.type(QString(40, 'n'), QString(40, 'a'));
            w.press("cmdsave");
            QCOMPARE(w.stored(), (Records{{QString(40, 'n'), QString(40, 'a')}}));
        }
        const QString corpus =
            QStringLiteral(DERGI_SHARED_DIR "/corpus/issue-shapes/issue-memo.mdb");
        if (!QFile::exists(corpus)) QSKIP("the corpus beside the project is absent");
        messages_->clear();
        Folder folder;
        QVERIFY(QFile::copy(corpus, folder.file("12.mdb")));
        QFile::setPermissions(folder.file("12.mdb"), QFile::ReadOwner | QFile::WriteOwner);
        Window w(folder);
        w.open();
        QCOMPARE(control<ui::TextBox>(&w.form, "txtProgad")->maxLength(), 255);
        QCOMPARE(control<ui::MultiLineTextBox>(&w.form, "txtaciklama")->maxLength(),
                 qsizetype(catalogue::kMaxMemoChars));
        Records expected = w.stored();
        int longOnes = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const QString name = expected[i].first;
            w.select(int(w.list().indexOf(name)));
            QCOMPARE(text(&w.form, "txtaciklama"),
                     QString(expected[i].second).replace("\r\n", "\n"));
            longOnes += expected[i].second.size() > 255;
            w.press("cmdEdit");
            setText(&w.form, "txtProgad", "Yeni " + name);
            w.press("cmdsave");
            QVERIFY2(messages_->texts().isEmpty(), qPrintable(messages_->texts().value(0)));
            expected[i].first = "Yeni " + name;
        }
        QVERIFY(longOnes >= 9);
        const QString huge = QStringLiteral("Satır: ığüşöç çok uzun bir açıklama\n").repeated(3000);
        w.press("cmdAdd");
        w.type("Uzun Açıklamalı", huge);
        w.press("cmdsave");
        QVERIFY2(messages_->texts().isEmpty(), qPrintable(messages_->texts().value(0)));
        expected.emplace_back("Uzun Açıklamalı", QString(huge).replace("\n", "\r\n"));
        QCOMPARE(w.stored(), expected);
    }

    void listAfterEachAction_data() {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("stored");
        const QStringList all = names(kRecords);
        // a: add X; s: select entry 0 (Nero); f: search "w"; e: edit the selected record to Y;
        // c: İptal; d: delete the selected record
        QTest::newRow("add, no selection")
            << "a" << all + QStringList{"X"} << all + QStringList{"X"};
        QTest::newRow("add after a selection")
            << "sa" << QStringList{"Nero", "nero", "X"} << all + QStringList{"X"};
        QTest::newRow("two adds after a selection")
            << "saa" << QStringList{"Nero", "nero", "X", "X"} << all + QStringList{"X", "X"};
        QTest::newRow("add while searching")
            << "fa" << all + QStringList{"X"} << all + QStringList{"X"};
        QTest::newRow("edit") << "se" << QStringList{"Y", "Winamp", "Acrobat", "nero", "Word"}
                              << QStringList{"Y", "Winamp", "Acrobat", "nero", "Word"};
        QTest::newRow("cancel while searching") << "fsc" << all << all;
        QTest::newRow("delete") << "sd" << QStringList{"Winamp", "Acrobat", "nero", "Word"}
                                << QStringList{"Winamp", "Acrobat", "nero", "Word"};
    }
    void listAfterEachAction() {
        QFETCH(QString, actions);
        QFETCH(QStringList, list);
        QFETCH(QStringList, stored);
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.open();
        messages_->answerYesNo(ui::AnswerYes);
        for (const QChar a : actions) {
            switch (a.toLatin1()) {
                case 'a':
                    w.press("cmdAdd");
                    w.type("X", "yeni");
                    w.press("cmdsave");
                    break;
                case 's':
                    w.select(0);
                    break;
                case 'f':
                    control(&w.form, "txtSearch")->setEnabled(true);  // as a Kaydet on a short list
                    setText(&w.form, "txtSearch", "w");
                    break;
                case 'e':
                    w.press("cmdEdit");
                    w.type("Y", "değişti");
                    w.press("cmdsave");
                    break;
                case 'c':
                    w.press("cmdAdd");
                    w.press("cmdcancel");
                    break;
                case 'd':
                    w.press("cmdDelete");
                    break;
            }
        }
        QCOMPARE(w.list(), list);
        QStringList storedNames;
        for (const auto& r : w.stored()) storedNames << r.first;
        QCOMPARE(storedNames, stored);
        QCOMPARE(text(&w.form, "txtSearch"), QString());
    }

    void theDeleteQuestion() {
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.open();
        w.select(2);
        const QByteArray before = fileBytes(w.path);
        w.press("cmdDelete");  // answered No
        QCOMPARE(messages_->calls().size(), size_t(1));
        const ui::MessageBoxCall call = messages_->calls()[0];
        QCOMPARE(call.text, QStringLiteral("Bu kaydı silmek istediğinize eminmisiniz?"));
        QCOMPARE(call.title, QStringLiteral("Kayıt Silme İşlemi"));
        QCOMPARE(call.buttons, ui::Buttons::YesNo);
        QCOMPARE(call.icon, ui::Icon::None);
        QCOMPARE(fileBytes(w.path), before);
        QCOMPARE(w.list(), names(kRecords));
        QCOMPARE(text(&w.form, "txtProgad"), QStringLiteral("Acrobat"));
    }

    // The list is emptied when the last record goes: no deleted record stays listed.
    void deletingTheOnlyRecord() {
        Folder folder;
        folder.makeIssue("12.mdb", {{"Nero", "yazıcı"}});
        Window w(folder);
        w.open();
        w.select(0);
        messages_->answerYesNo(ui::AnswerYes);
        w.press("cmdDelete");
        QCOMPARE(messages_->texts(),
                 (QStringList{"Bu kaydı silmek istediğinize eminmisiniz?", "Kayıt Bulunamadı"}));
        QVERIFY(w.list().isEmpty());
        QVERIFY(w.stored().empty());
        QVERIFY(!enabled(&w.form, "cmdDelete"));
        QVERIFY(!enabled(&w.form, "cmdEdit"));
    }

    // A second record of an existing name is stored; each entry shows, changes and deletes its
    // own record.
    void duplicateNames() {
        Folder folder;
        folder.makeIssue("12.mdb", {{"Nero", "ilk"}, {"Winamp", "x"}});
        Window w(folder);
        w.open();
        w.press("cmdAdd");
        w.type("NERO", "ikinci");
        w.press("cmdsave");
        QCOMPARE(w.list(), (QStringList{"Nero", "Winamp", "NERO"}));
        w.select(2);
        QCOMPARE(text(&w.form, "txtaciklama"), QStringLiteral("ikinci"));
        w.press("cmdEdit");
        w.type("Nero", "değişti");
        w.press("cmdsave");
        QCOMPARE(w.stored(), (Records{{"Nero", "ilk"}, {"Winamp", "x"}, {"Nero", "değişti"}}));
        w.select(2);
        QCOMPARE(text(&w.form, "txtaciklama"), QStringLiteral("değişti"));
        messages_->answerYesNo(ui::AnswerYes);
        w.press("cmdDelete");
        QCOMPARE(w.stored(), (Records{{"Nero", "ilk"}, {"Winamp", "x"}}));
        w.select(0);
        QCOMPARE(text(&w.form, "txtaciklama"), QStringLiteral("ilk"));
    }

    // The search box works whenever the list is shown, whatever the list holds, and not while
    // a record is added or changed.
    void theSearchWorksWheneverTheListShows_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("fieldsFilled");
        QTest::newRow("none, check fails") << 0 << false;
        QTest::newRow("one, stored") << 1 << true;
        QTest::newRow("two, check fails") << 2 << false;
        QTest::newRow("five, stored") << 5 << true;
    }
    void theSearchWorksWheneverTheListShows() {
        QFETCH(int, records);
        QFETCH(bool, fieldsFilled);
        Folder folder;
        folder.makeIssue("12.mdb", Records(kRecords.begin(), kRecords.begin() + records));
        Window w(folder);
        w.open();
        QVERIFY(enabled(&w.form, "txtSearch"));
        w.press("cmdAdd");
        QVERIFY(!enabled(&w.form, "txtSearch"));
        w.type("Yeni", fieldsFilled ? "açıklama" : "");
        w.press("cmdsave");
        QCOMPARE(enabled(&w.form, "txtSearch"), fieldsFilled);
        if (!fieldsFilled) w.press("cmdcancel");
        QVERIFY(enabled(&w.form, "txtSearch"));
        QTest::keyClicks(control<QWidget>(&w.form, "txtSearch"), "y");
        // A miss falls back to the whole table.
        QCOMPARE(w.list(), fieldsFilled
                               ? QStringList{"Yeni"}
                               : names(Records(kRecords.begin(), kRecords.begin() + records)));
    }

    // Kaydet in the first second brings the open forward and stores; the tick opens nothing more.
    void kaydetBeforeTheIssueIsOpen_data() {
        QTest::addColumn<int>("records");
        QTest::newRow("issue with records") << 2;
        QTest::newRow("issue without records") << 0;
    }
    void kaydetBeforeTheIssueIsOpen() {
        QFETCH(int, records);
        Folder folder;
        const Records initial(kRecords.begin(), kRecords.begin() + records);
        folder.makeIssue("12.mdb", initial);
        Window w(folder);
        w.press("cmdAdd");
        w.type("Yeni", "açıklama");
        w.press("cmdsave");
        QVERIFY(w.form.isIssueOpen());
        Records expected = initial;
        expected.emplace_back("Yeni", "açıklama");
        QCOMPARE(w.stored(), expected);
        QCOMPARE(w.list(), names(expected));
        QCOMPARE(messages_->texts(), records ? QStringList{} : QStringList{"Kayıt Bulunamadı"});
        w.open();
        QCOMPARE(w.list(), names(expected));
        QCOMPARE(w.stored(), expected);
    }

    // After a refill Düzenle and Kaydı Sil are off; an edit under way still stores into the
    // record it began on, never into another.
    void editsActOnlyOnTheRecordShown() {
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.open();
        w.select(1);  // Winamp
        setText(&w.form, "txtSearch", "w");
        QCOMPARE(w.list(), (QStringList{"Winamp", "Word"}));
        QVERIFY(!enabled(&w.form, "cmdEdit"));
        QVERIFY(!enabled(&w.form, "cmdDelete"));
        w.select(1);  // Word
        w.press("cmdEdit");
        // A refill while editing (the search box itself is off meanwhile).
        control(&w.form, "txtSearch")->setEnabled(true);
        setText(&w.form, "txtSearch", "a");
        QCOMPARE(w.list(), (QStringList{"Acrobat"}));
        w.type("Word 2000", "kelime işlemci");
        w.press("cmdsave");
        Records expected = kRecords;
        expected[4].first = "Word 2000";
        QCOMPARE(w.stored(), expected);
    }

    // A write or delete that fails shows one message, leaves the file as it was and keeps the
    // fields and the mode.
    // Yeni Kayıt starts from empty fields whatever was shown, and only the user's own choice of
    // an entry fills them: not the list taking the focus when the buttons go disabled, nor Tab.
    void newRecordStartsEmpty() {
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        w.open();  // as the timer does, once the window is shown and active
        auto* list = control<QWidget>(&w.form, "lstdata");
        for (bool shownFirst : {false, true}) {
            if (shownFirst) w.select(1);  // Winamp shown
            control<QWidget>(&w.form, "cmdAdd")->setFocus();
            w.press("cmdAdd");
            QCOMPARE(w.state(), state("", "", "11", "000110"));
            // Tab around every control, the list included, and into the list again.
            for (int i = 0; i < 12; ++i) QTest::keyClick(w.form.focusWidget(), Qt::Key_Tab);
            list->clearFocus();
            list->setFocus(Qt::TabFocusReason);
            QCOMPARE(w.state(), state("", "", "11", "000110"));
            if (!shownFirst) w.press("cmdcancel");
        }
        w.type("Yeni Program", "yeni açıklama");
        list->setFocus(Qt::TabFocusReason);
        QCOMPARE(text(&w.form, "txtProgad"), QStringLiteral("Yeni Program"));
        w.press("cmdsave");
        Records expected = kRecords;
        expected.push_back({"Yeni Program", "yeni açıklama"});
        QCOMPARE(w.stored(), expected);
        QVERIFY(messages_->texts().isEmpty());
    }

    // Düzenle pressed from the keyboard leaves the focus in the name field, so what is typed next
    // changes the record: not the search box (which would search) nor the list (which would pick
    // another record), where the focus passes when the pressed button is disabled.
    void editingGoesOnInTheNameField() {
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        w.open();
        for (int searchOn : {0, 1}) {
            // Off while editing, whatever it was before.
            control<QWidget>(&w.form, "txtSearch")->setEnabled(searchOn == 1);
            w.select(1);  // Winamp
            QWidget* edit = control<QWidget>(&w.form, "cmdEdit");
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClick(edit, Qt::Key_Space);
            QCOMPARE(w.form.focusWidget(), control<QWidget>(&w.form, "txtProgad"));
            QTest::keyClick(w.form.focusWidget(), Qt::Key_End);
            QTest::keyClicks(w.form.focusWidget(), QStringLiteral(" 5"));
            QCOMPARE(w.state(), state("Winamp 5", "müzik çalar", "11", "000110"));
            QCOMPARE(w.list(), names(kRecords));
            w.press("cmdcancel");
        }
        w.select(1);
        w.press("cmdEdit");
        QCOMPARE(w.form.focusWidget(), control<QWidget>(&w.form, "txtProgad"));
        QTest::keyClicks(w.form.focusWidget(), QStringLiteral(" 5"));
        w.press("cmdsave");
        Records expected = kRecords;
        expected[1].first = "Winamp 5";
        QCOMPARE(w.stored(), expected);
    }

    // What was typed during Yeni Kayıt or Düzenle is not thrown away by a click on the list or
    // the close box without the question; Evet stores it (and stays when Kaydet refuses), Hayır
    // drops it and goes on, İptal keeps the fields and the mode. Nothing typed, nothing asked.
    void typedTextIsNotLostWithoutAQuestion_data() {
        QTest::addColumn<QString>("mode");    // a: Yeni Kayıt; e: Düzenle on entry 1 (Winamp)
        QTest::addColumn<QString>("progad");  // typed into the fields
        QTest::addColumn<QString>("aciklama");
        QTest::addColumn<bool>("closeBox");  // else a click on entry 2 (Acrobat)
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("after");  // the state afterwards ('closed' for none)
        QTest::addColumn<Records>("stored");
        Records added = kRecords;
        added.emplace_back("Yeni", "yeni açıklama");
        Records changed = kRecords;
        changed[1] = {"Winamp 5", "müzik çalar"};
        const QString acrobat = state("Acrobat", "belge okur", "00", "111001", {}, '1');
        const QString rest = state("", "", "00", "100001", {}, '1');
        const int yes = ui::AnswerYes, no = ui::AnswerNo, cancel = ui::AnswerCancel;
        QTest::newRow("add, click, Evet")
            << "a"
            << "Yeni"
            << "yeni açıklama" << false << yes << true << rest << added;
        QTest::newRow("add, click, Hayır")
            << "a"
            << "Yeni"
            << "yeni açıklama" << false << no << true << acrobat << kRecords;
        QTest::newRow("add, click, İptal")
            << "a"
            << "Yeni"
            << "yeni açıklama" << false << cancel << true
            << state("Yeni", "yeni açıklama", "11", "000110") << kRecords;
        QTest::newRow("add, click, Evet refused")
            << "a"
            << "Yeni"
            << "" << false << yes << true << state("Yeni", "", "11", "000110") << kRecords;
        QTest::newRow("add, nothing typed, click")
            << "a"
            << ""
            << "" << false << cancel << false << state("Acrobat", "belge okur", "11", "011110")
            << kRecords;
        QTest::newRow("edit, click, Evet")
            << "e"
            << "Winamp 5"
            << "müzik çalar" << false << yes << true << rest << changed;
        QTest::newRow("edit, click, Hayır")
            << "e"
            << "Winamp 5"
            << "müzik çalar" << false << no << true << acrobat << kRecords;
        QTest::newRow("edit, nothing changed, click")
            << "e"
            << "Winamp"
            << "müzik çalar" << false << cancel << false
            << state("Acrobat", "belge okur", "11", "011110") << kRecords;
        QTest::newRow("add, close box, Evet")
            << "a"
            << "Yeni"
            << "yeni açıklama" << true << yes << true << "closed" << added;
        QTest::newRow("add, close box, Hayır")
            << "a"
            << "Yeni"
            << "yeni açıklama" << true << no << true << "closed" << kRecords;
        QTest::newRow("edit, close box, İptal")
            << "e"
            << "Winamp 5"
            << "müzik çalar" << true << cancel << true
            << state("Winamp 5", "müzik çalar", "11", "000110") << kRecords;
        QTest::newRow("edit, close box, Evet refused")
            << "e"
            << ""
            << "müzik çalar" << true << yes << true << state("", "müzik çalar", "11", "000110")
            << kRecords;
        QTest::newRow("edit, nothing changed, close box")
            << "e"
            << "Winamp"
            << "müzik çalar" << true << cancel << false << "closed" << kRecords;
    }
    void typedTextIsNotLostWithoutAQuestion() {
        QFETCH(QString, mode);
        QFETCH(QString, progad);
        QFETCH(QString, aciklama);
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, after);
        QFETCH(Records, stored);
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.open();
        if (mode == "a") {
            w.press("cmdAdd");
        } else {
            w.select(1);
            w.press("cmdEdit");
        }
        w.type(progad, aciklama);
        messages_->clear();
        messages_->answerYesNoCancel(answer);
        if (closeBox) {
            w.form.windowHandle()->close();  // as the window manager closes it
            QCoreApplication::processEvents();
        } else {
            w.select(2);
        }
        const QString question =
            QStringLiteral("Yaptığınız değişiklikler kaydedilmedi. Kaydedilsin mi?");
        const std::vector<ui::MessageBoxCall> calls = messages_->calls();
        QCOMPARE(!calls.empty() && calls[0].text == question, asked);
        if (asked) {
            QCOMPARE(calls[0].buttons, ui::Buttons::YesNoCancel);
            QCOMPARE(calls[0].icon, ui::Icon::Question);
        }
        if (after == "closed") {
            QVERIFY(!w.form.isLoaded());
        } else {
            QVERIFY(w.form.isLoaded());
            QCOMPARE(w.state(), after);
            // The entry shown is the entry marked: after Hayır the list is filled anew.
            if (!closeBox && answer == ui::AnswerNo)
                QCOMPARE(control<ui::ListBox>(&w.form, "lstdata")->selectedIndex(), 2);
        }
        QCOMPARE(w.stored(), stored);
    }

    // A picked entry whose record another program deleted leaves no record shown: the fields
    // empty, Düzenle and Kaydı Sil disabled, and nothing else is deleted or changed.
    void aVanishedRecordLeavesNoneShown() {
        Folder folder;
        folder.makeIssue("12.mdb", kRecords);
        Window w(folder);
        w.open();
        w.select(1);  // Winamp shown
        {
            catalogue::IssueDatabase other(catalogue::toPath(w.path.toStdU16String()));
            testsupport::removeRecord(other, u"Acrobat");
        }
        w.select(2);  // Acrobat, gone
        QCOMPARE(messages_->texts().size(), 1);
        QCOMPARE(w.state(), state("", "", "00", "100001", {}, '1'));
        messages_->answerYesNo(ui::AnswerYes);
        w.press("cmdDelete");
        w.press("cmdEdit");
        w.press("cmdsave");
        Records expected = kRecords;
        expected.erase(expected.begin() + 2);
        QCOMPARE(w.stored(), expected);
        QCOMPARE(messages_->texts().size(), 1);
    }

    // Issues whose tbldata has what Access gives it (an AutoNumber primary key, a unique or a
    // plain index on progad, two indexes at once) are edited through the window like any
    // other: records added, changed and deleted with their index entries kept. A name that a
    // unique index already holds is refused with its reason, and nothing is written.
    void anIndexedIssueIsEditedWithItsIndexes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("unique");
        QTest::addRow("plain index") << "issue-index-progad.mdb" << false;
        QTest::addRow("AutoNumber primary key") << "issue-autonumber-pk.mdb" << false;
        QTest::addRow("unique name") << "issue-unique-progad.mdb" << true;
        QTest::addRow("two indexes") << "issue-two-indexes.mdb" << false;
    }
    void anIndexedIssueIsEditedWithItsIndexes() {
        QFETCH(QString, file);
        QFETCH(bool, unique);
        const QString corpus = QStringLiteral(DERGI_SHARED_DIR "/corpus/issue-shapes/") + file;
        if (!QFile::exists(corpus)) QSKIP("the corpus beside the project is absent");
        Folder folder;
        QVERIFY(QFile::copy(corpus, folder.file("12.mdb")));
        QFile::setPermissions(folder.file("12.mdb"), QFile::ReadOwner | QFile::WriteOwner);
        Window w(folder);
        w.open();
        const QStringList all = w.list();
        QVERIFY(all.size() >= 20);
        w.press("cmdAdd");
        w.type("Yeni Program", "eklendi");
        w.press("cmdsave");
        QVERIFY2(messages_->texts().isEmpty(), qPrintable(messages_->texts().value(0)));
        QCOMPARE(w.list().size(), all.size() + 1);
        w.select(int(w.list().indexOf("Yeni Program")));
        w.press("cmdEdit");
        w.type("Yeni Program Şimdi", "değişti");
        w.press("cmdsave");
        QVERIFY2(messages_->texts().isEmpty(), qPrintable(messages_->texts().value(0)));
        w.select(int(w.list().indexOf(all[3])));
        messages_->answerYesNo(ui::AnswerYes);
        w.press("cmdDelete");
        QStringList now = w.list();
        QCOMPARE(now.size(), all.size());
        QVERIFY(now.contains("Yeni Program Şimdi"));
        QVERIFY(!now.contains("Yeni Program"));
        const int shown = int(messages_->texts().size());
        if (unique) {
            // The same name in other letters' case is the same key.
            const QByteArray before = fileBytes(folder.file("12.mdb"));
            w.press("cmdAdd");
            w.type(all[0].toUpper(), "ikinci");
            w.press("cmdsave");
            QCOMPARE(int(messages_->texts().size()), shown + 1);
            QVERIFY2(messages_->texts().last().startsWith("Kayıt eklenemedi.") &&
                         messages_->texts().last().contains("zaten var"),
                     qPrintable(messages_->texts().last()));
            QCOMPARE(fileBytes(folder.file("12.mdb")), before);
            QCOMPARE(text(&w.form, "txtProgad"), all[0].toUpper());
        }
    }

    // A name whose index key the engine cannot build exactly (the index's column sorts by
    // the Turkish order, whose keys it does not build) is refused before anything changes,
    // naming the index as the reason.
    void aKeyTheEngineCannotBuildIsRefused() {
        const QString corpus =
            QStringLiteral(DERGI_SHARED_DIR "/corpus/issue-shapes/issue-index-progad.mdb");
        if (!QFile::exists(corpus)) QSKIP("the corpus beside the project is absent");
        Folder folder;
        QVERIFY(QFile::copy(corpus, folder.file("12.mdb")));
        QFile::setPermissions(folder.file("12.mdb"), QFile::ReadOwner | QFile::WriteOwner);
        testsupport::setTextSortOrder(catalogue::toPath(folder.file("12.mdb").toStdU16String()),
                                      u"tbldata", u"progad", 1055);
        const QByteArray before = fileBytes(folder.file("12.mdb"));
        Window w(folder);
        w.open();
        w.press("cmdAdd");
        w.type(QStringLiteral("\u0416ivago"), "kayıt");
        w.press("cmdsave");
        QCOMPARE(messages_->texts().size(), 1);
        QVERIFY2(messages_->texts()[0].startsWith("Kayıt eklenemedi.") &&
                     messages_->texts()[0].contains("dizin") &&
                     !messages_->texts()[0].contains("Jet 3"),
                 qPrintable(messages_->texts()[0]));
        QCOMPARE(fileBytes(folder.file("12.mdb")), before);
    }

    void failedWritesLoseNothing_data() {
        QTest::addColumn<QChar>("action");  // a add, e edit, d delete
        QTest::addColumn<QString>("cause");
        for (const char* cause : {"write fails", "read-only medium"})
            for (const char a : {'a', 'e', 'd'})
                QTest::addRow("%c, %s", a, cause) << QChar(a) << QString(cause);
        for (const char* cause : {"changed by another program", "deleted by another program"})
            for (const char a : {'e', 'd'})
                QTest::addRow("%c, %s", a, cause) << QChar(a) << QString(cause);
    }
    void failedWritesLoseNothing() {
        QFETCH(QChar, action);
        QFETCH(QString, cause);
        Folder folder;
        std::unique_ptr<ReadOnlyMedium> medium;
        QString issueFolder = folder.path();
        if (cause == "read-only medium") {
            medium = std::make_unique<ReadOnlyMedium>(folder.file("medium"));
#ifdef _WIN32
            QSKIP(
                "no read-only medium to mount: a read-only mount is a Linux one, and Wine run by "
                "root writes read-only files");
#endif
            if (!medium->mounted) QSKIP("mounting a read-only medium needs root");
            issueFolder = medium->mountPoint;
        }
        const QString path = QDir(issueFolder).filePath("12.mdb");
        {
            catalogue::createIssueDatabase(catalogue::toPath(path.toStdU16String()));
            catalogue::IssueDatabase db(catalogue::toPath(path.toStdU16String()));
            for (const auto& [p, a] : kRecords) db.add({p.toStdU16String(), a.toStdU16String()});
        }
        if (medium) QVERIFY(medium->makeReadOnly());
        editor::Form1 form(issueFolder);
        form.setIssueFileName("12.mdb");
        form.show();
        tick(&form);
        clickEntry(control<ui::ListBox>(&form, "lstdata"), 1);  // Winamp
        catalogue::IssueDatabase other(catalogue::toPath(path.toStdU16String()));
        if (cause == "changed by another program")
            testsupport::changeRecord(other, u"Winamp", {u"Winamp", u"başka"});
        if (cause == "deleted by another program") testsupport::removeRecord(other, u"Winamp");
        const QByteArray before = fileBytes(path);
        const Records storedBefore = readRecords(path);
        std::unique_ptr<testsupport::FailingWrites> failing;
        if (cause == "write fails") failing = std::make_unique<testsupport::FailingWrites>();
        messages_->answerYesNo(ui::AnswerYes);
        if (action == 'd') {
            click(&form, "cmdDelete");
        } else {
            click(&form, action == 'a' ? "cmdAdd" : "cmdEdit");
            setText(&form, "txtProgad", "Yazılan");
            setText(&form, "txtaciklama", "kaybolmamalı");
            click(&form, "cmdsave");
        }
        failing.reset();
        const QStringList texts = messages_->texts();
        if (medium) {
            // Said when the issue opened, and nothing could start a change since.
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts[0].startsWith("Bu dergi veritabanına yazılamıyor"),
                     qPrintable(texts[0]));
            QCOMPARE(fileBytes(path), before);
            QCOMPARE(text(&form, "txtProgad"), QStringLiteral("Winamp"));
            for (const char* name : {"cmdAdd", "cmdEdit", "cmdDelete", "cmdsave", "txtProgad"})
                QVERIFY2(!enabled(&form, name), name);
            form.close();
            QVERIFY(QFile::copy(path, folder.file("medium-12.mdb")));
            return;
        }
        QCOMPARE(texts.size(), action == 'd' ? 2 : 1);
        const QString what = action == 'a'   ? QStringLiteral("Kayıt eklenemedi.")
                             : action == 'e' ? QStringLiteral("Değişiklik kaydedilemedi.")
                                             : QStringLiteral("Kayıt silinemedi.");
        QVERIFY2(texts.last().startsWith(what), qPrintable(texts.last()));
        QCOMPARE(messages_->calls().back().icon, ui::Icon::Stop);
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(readRecords(path), storedBefore);
        if (action != 'd') {
            QCOMPARE(text(&form, "txtProgad"), QStringLiteral("Yazılan"));
            QCOMPARE(text(&form, "txtaciklama"), QStringLiteral("kaybolmamalı"));
            QVERIFY(enabled(&form, "cmdsave"));
            QVERIFY(enabled(&form, "txtProgad"));
        } else {
            QCOMPARE(text(&form, "txtProgad"), QStringLiteral("Winamp"));
        }
        QVERIFY(form.isIssueOpen());
        messages_->answerYesNoCancel(ui::AnswerNo);  // what was typed may go
        form.close();
        // The medium goes before the folder: keep its file in the folder, for the check of the
        // written files.
        if (medium) QVERIFY(QFile::copy(path, folder.file("medium-12.mdb")));
    }

    // An issue that cannot be written says so when it opens, once, with the engine's reason;
    // what cannot work is disabled before anything is typed, and reading, searching and
    // showing records work on. Each way a file is kept from writing, as the engine reports it.
    void aReadOnlyIssueSaysSoWhenItOpens_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");  // a part of the Turkish reason
        QTest::addColumn<QString>("start");   // how the message starts
        const QString notice = QStringLiteral("Bu dergi veritabanına yazılamıyor");
        QTest::newRow("read-only medium") << "read-only medium"
                                          << "salt okunur" << notice;
        QTest::newRow("a second name") << "a second name"
                                       << "salt okunur" << notice;
        // Told by the message of the journal's troubles, which says it is only read.
        QTest::newRow("a folder at the journal's name") << "a folder at the journal's name"
                                                        << "yalnızca okunmak üzere"
                                                        << "'12.mdb' ";
        QTest::newRow("writable") << "writable"
                                  << ""
                                  << "";
    }
    void aReadOnlyIssueSaysSoWhenItOpens() {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        QFETCH(QString, start);
        Folder folder;
        std::unique_ptr<testsupport::ReadOnlyFolder> medium;
        QString issueFolder = folder.path();
        if (cause == "read-only medium") {
            medium = std::make_unique<testsupport::ReadOnlyFolder>(
                catalogue::toPath(folder.file("cd").toStdU16String()));
            issueFolder = folder.file("cd");
        }
        const QString path = QDir(issueFolder).filePath("12.mdb");
        {
            catalogue::createIssueDatabase(catalogue::toPath(path.toStdU16String()));
            catalogue::IssueDatabase db(catalogue::toPath(path.toStdU16String()));
            for (const auto& [p, a] : kRecords) db.add({p.toStdU16String(), a.toStdU16String()});
        }
        if (medium && !medium->makeReadOnly()) QSKIP(testsupport::ReadOnlyFolder::kCannot);
        auto fsPath = [](const QString& p) { return catalogue::toPath(p.toStdU16String()); };
        if (cause == "a second name")
            std::filesystem::create_hard_link(fsPath(path), fsPath(folder.file("kopya.mdb")));
        if (cause == "a folder at the journal's name") QVERIFY(QDir().mkdir(path + "-journal"));
        const QByteArray before = fileBytes(path);
        editor::Form1 form(issueFolder);
        form.setIssueFileName("12.mdb");
        form.show();
        auto* notice = control<QWidget>(&form, "lblReadOnly");
        QVERIFY(!notice->isVisible());
        tick(&form);
        const bool readOnly = !reason.isEmpty();
        QCOMPARE(notice->isVisible(), readOnly);
        QCOMPARE(form.readOnlyReason().has_value(), readOnly);
        QCOMPARE(entries(&form, "lstdata"), names(kRecords));
        if (!readOnly) {
            QVERIFY(messages_->calls().empty());
            QVERIFY(enabled(&form, "cmdAdd"));
            form.close();
            return;
        }
        QCOMPARE(messages_->calls().size(), size_t(1));
        const ui::MessageBoxCall said = messages_->calls()[0];
        QVERIFY2(said.text.startsWith(start) && said.text.contains(reason), qPrintable(said.text));
        QCOMPARE(said.icon, ui::Icon::Exclamation);
        QVERIFY2(said.details.contains("12.mdb"), qPrintable(said.details));
        auto flags = [&] {
            QString out;
            for (const char* name : {"cmdAdd", "cmdEdit", "cmdDelete", "cmdsave", "cmdcancel",
                                     "cmdend", "txtSearch", "lstdata", "txtProgad"})
                out += enabled(&form, name) ? '1' : '0';
            return out;
        };
        QCOMPARE(flags(), QStringLiteral("000001110"));
        // A record is shown, the search narrows the list; nothing starts a change.
        clickEntry(control<ui::ListBox>(&form, "lstdata"), 1);
        QCOMPARE(text(&form, "txtProgad"), QStringLiteral("Winamp"));
        QCOMPARE(flags(), QStringLiteral("000001110"));
        setText(&form, "txtSearch", "ner");
        QCOMPARE(entries(&form, "lstdata"), (QStringList{"Nero", "nero"}));
        for (const char* button : {"cmdAdd", "cmdEdit", "cmdDelete"}) click(&form, button);
        QCOMPARE(messages_->calls().size(), size_t(1));  // said once
        QCOMPARE(fileBytes(path), before);
        form.close();
        // Opened again in this run: the line says it, no message.
        form.setIssueFileName("12.mdb");
        form.show();
        tick(&form);
        QVERIFY(notice->isVisible());
        QCOMPARE(flags(), QStringLiteral("000001110"));
        QCOMPARE(messages_->calls().size(), size_t(1));
        form.close();
        if (medium) QVERIFY(QFile::copy(path, folder.file("medium-12.mdb")));
    }

  private:
    std::unique_ptr<Messages> messages_;
};

QTEST_MAIN(EditingTest)
#include "editing_test.moc"
