// The manager frmMain and the new issue wizard Form2: the list of issue databases, deleting one
// after the question, opening the record window, ending, and creating a new issue database.
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "catalogue/issuefolder.h"
#include "editor/form1.h"
#include "editor/form2.h"
#include "editor/frmmain.h"
#include "editortest.h"
#include "testsupport/fixtures.h"
#include "testsupport/layoutcheck.h"
#include "ui/commandbutton.h"
#include "ui/filelistbox.h"
#include "ui/label.h"
#include "ui/program.h"
#include "ui/textbox.h"

using namespace editortest;

namespace {

struct Manager {
    explicit Manager(const Folder& folder) : form(folder.path(), [this] { ++ended; }) {
        form.showModeless();
    }
    ui::FileListBox* files() const { return control<ui::FileListBox>(&form, "File1"); }
    QStringList list() const { return entries(files()); }
    void select(int entry) { clickEntry(files(), entry); }
    // Presses a button of the manager that shows a window modally, runs `inside` while it is
    // shown, and returns once it has closed.
    void pressModal(const char* button, const std::function<void()>& inside) {
        QTimer::singleShot(0, &form, [inside] { inside(); });
        click(&form, button);
    }
    editor::frmMain form;
    int ended = 0;
};

}  // namespace

class ManagerTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { ui::setApplicationTitle(QStringLiteral("Zarvo CD Gezgini")); }
    void init() { messages_ = std::make_unique<Messages>(); }
    void cleanup() { messages_.reset(); }

    // The window as a user sees it: its captions; every control apart from the others and
    // inside the window, as designed but for the picture, which the window's right and bottom
    // edges cut and which touches the list, as the caption above the list does; the buttons
    // in one column right of the list, top down; the window's size and the list's place as
    // designed.
    void controlsStandWhereAUserLooksForThem() {
        Folder folder;
        Manager m(folder);
        QCOMPARE(m.form.windowTitle(), QStringLiteral("Zarvo CD Gezgini Database Editörü"));
        // One size, so that a window manager offers no maximise button; as the record window.
        QCOMPARE(m.form.minimumSize(), m.form.maximumSize());
        QCOMPARE(m.form.recordWindow()->minimumSize(), m.form.recordWindow()->maximumSize());
        const std::pair<const char*, QString> captions[] = {
            {"cmdAdd", "Boş Veritabanı Yarat"},
            {"cmdsave", "Seçili Dergi Veritabanını Düzenle"},
            {"cmdSil", "Seçili Veritabanını Sil"},
            {"cmdend", "Kapat"},
            {"Label5", ": Eklenen Dergi Sayıları :"},
        };
        for (const auto& [name, caption] : captions) {
            QWidget* widget = control(&m.form, name);
            QVERIFY(widget);
            if (auto* b = qobject_cast<ui::CommandButton*>(widget)) QCOMPARE(b->text(), caption);
            if (auto* l = qobject_cast<ui::Label*>(widget)) QCOMPARE(l->text(), caption);
        }

        const auto shown = layoutcheck::shownControls(m.form);
        QCOMPARE(int(shown.size()), 7);
        QCOMPARE(layoutcheck::outside(shown, m.form.rect()), QStringLiteral("Image1"));
        QCOMPARE(layoutcheck::overlaps(shown), QStringLiteral("File1+Image1, File1+Label5"));
        auto at = [&](const char* name) { return control(&m.form, name)->geometry(); };
        QVERIFY(m.form.rect().contains(at("Image1").topLeft()));
        QVERIFY(layoutcheck::touch(at("File1"), at("Image1")));
        QVERIFY(layoutcheck::above(at("Label5"), at("File1")));
        const char* const column[] = {"cmdAdd", "cmdsave", "cmdSil", "cmdend"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(at(column[i]).left(), at("cmdAdd").left());
            QVERIFY(at(column[i]).left() > at("File1").right());
            if (i > 0) QVERIFY(at(column[i]).top() > at(column[i - 1]).bottom());
        }
        QVERIFY(at("cmdend").bottom() < at("Image1").top());

        QCOMPARE(m.form.widthTwips(), 4575.0);
        QCOMPARE(m.form.heightTwips(), 5220.0);
        QVERIFY(layoutcheck::near(m.form.controlRect(m.files()), QRectF(120, 480, 1935, 4020), 15));
        QCOMPARE(m.form.palette().color(QPalette::Window), QColor(192, 192, 255));
        QCOMPARE(m.files()->palette().color(QPalette::Base), QColor(192, 255, 192));
    }

    // Only the folder's files matching "*.mdb" are listed, with their extension.
    void listsTheIssueDatabases() {
        Folder folder;
        folder.makeIssue("12.mdb");
        folder.makeIssue("3.MDB");
        folder.makeIssue("Ağustos 2001.mdb");
        for (const char* other : {"notlar.txt", "12.mdb.bak", "xmdb", "abcmdb", "9MDB"}) {
            QFile f(folder.file(other));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QDir(folder.path()).mkdir("klasör.mdb");
        Manager m(folder);
        QCOMPARE(m.list(), (QStringList{"3.MDB", "12.mdb", "Ağustos 2001.mdb"}));  // by number
    }

    // The list follows the folder: read again on F5 and whenever the window is activated; the
    // selected file stays selected while it is there.
    void theListIsReadAgainOnF5AndOnActivation() {
        Folder folder;
        folder.makeIssue("9.mdb");
        folder.makeIssue("12.mdb");
        Manager m(folder);
        m.select(1);
        QVERIFY(QFile::remove(folder.file("9.mdb")));
        folder.makeIssue("10.mdb");
        QCOMPARE(m.list(), (QStringList{"9.mdb", "12.mdb"}));  // not read by itself
        QTest::keyClick(&m.form, Qt::Key_F5);
        QCOMPARE(m.list(), (QStringList{"10.mdb", "12.mdb"}));
        QCOMPARE(m.files()->selectedFileName(), QStringLiteral("12.mdb"));
        folder.makeIssue("11.mdb");
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        m.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m.form));
        QCOMPARE(m.list(), (QStringList{"10.mdb", "11.mdb", "12.mdb"}));
        QCOMPARE(m.files()->selectedFileName(), QStringLiteral("12.mdb"));
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(ui::AnswerNo);
        QTest::newRow("Yes") << int(ui::AnswerYes);
    }
    void deleteAsksFirst() {
        QFETCH(int, answer);
        Folder folder;
        folder.makeIssue("11.mdb");
        folder.makeIssue("12.mdb");
        Manager m(folder);
        m.select(1);
        messages_->answerYesNo(answer);
        click(&m.form, "cmdSil");
        QCOMPARE(messages_->calls().size(), size_t(1));
        const ui::MessageBoxCall call = messages_->calls()[0];
        QCOMPARE(call.text,
                 QStringLiteral("12.mdb Adlı veritabanını silmek istediğinize eminmisiniz?"));
        QCOMPARE(call.title, QStringLiteral("Zarvo CD Gezgini"));
        QCOMPARE(call.buttons, ui::Buttons::YesNo);
        QCOMPARE(call.icon, ui::Icon::None);
        const QStringList left =
            answer == ui::AnswerYes ? QStringList{"11.mdb"} : QStringList{"11.mdb", "12.mdb"};
        QCOMPARE(folder.entries(), left);
        QCOMPARE(m.list(), left);
    }

    // A file that cannot be deleted (gone meanwhile, or now a folder) gives a message.
    void aFileThatCannotBeDeleted_data() {
        QTest::addColumn<bool>("becomesFolder");
        QTest::newRow("gone meanwhile") << false;
        QTest::newRow("a folder meanwhile") << true;
    }
    void aFileThatCannotBeDeleted() {
        QFETCH(bool, becomesFolder);
        Folder folder;
        folder.makeIssue("12.mdb");
        Manager m(folder);
        m.select(0);
        QVERIFY(QFile::remove(folder.file("12.mdb")));
        if (becomesFolder) {
            QVERIFY(QDir(folder.path()).mkdir("12.mdb"));
            QFile f(folder.file("12.mdb/içinde"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        messages_->answerYesNo(ui::AnswerYes);
        click(&m.form, "cmdSil");
        QCOMPARE(messages_->calls().size(), size_t(2));
        QVERIFY(messages_->texts()[1].startsWith("Veritabanı dosyası silinemedi."));
        QCOMPARE(QFileInfo::exists(folder.file("12.mdb/içinde")), becomesFolder);
        QVERIFY(m.list().isEmpty());
    }

    // With no file selected, editing and deleting do nothing.
    void nothingSelectedDoesNothing() {
        Folder folder;
        folder.makeIssue("12.mdb");
        Manager m(folder);
        QCOMPARE(m.files()->selectedIndex(), -1);
        for (const char* button : {"cmdsave", "cmdSil"}) click(&m.form, button);
        QVERIFY(messages_->calls().empty());
        QVERIFY(!m.form.recordWindow()->isLoaded());
        QCOMPARE(folder.entries(), QStringList{"12.mdb"});
    }

    // The button and a double-click open the record window on the selected file.
    void opensTheRecordWindow_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Seçili Dergi Veritabanını Düzenle") << "button";
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("Enter on the file") << "Enter";
    }
    void opensTheRecordWindow() {
        QFETCH(QString, how);
        Folder folder;
        folder.makeIssue("11.mdb", {{"Winamp", "x"}});
        folder.makeIssue("12.mdb", {{"Nero", "yazıcı"}, {"Word", "kelime"}});
        Manager m(folder);
        editor::Form1* records = m.form.recordWindow();
        QString name;
        QStringList list;
        bool modal = false, managerBlocked = false;
        const auto inside = [&] {
            modal = records->isShownModally();
            managerBlocked = QApplication::activeModalWidget() == records;
            name = text(records, "txtDergisayi");
            tick(records);
            list = entries(records, "lstdata");
            click(records, "cmdend");
        };
        m.select(1);
        if (how == "double-click") {
            QTimer::singleShot(0, &m.form, inside);
            doubleClickEntry(m.files(), 1);
        } else if (how == "Enter") {
            QTimer::singleShot(0, &m.form, inside);
            QTest::keyClick(m.files(), Qt::Key_Return);
        } else {
            m.pressModal("cmdsave", inside);
        }
        QVERIFY(modal);
        QVERIFY(managerBlocked);
        QCOMPARE(name, QStringLiteral("12.mdb"));
        QCOMPARE(list, (QStringList{"Nero", "Word"}));
        QVERIFY(!records->isLoaded());
        QVERIFY(!records->isIssueOpen());
        QCOMPARE(m.ended, 0);
    }

    void kapatEndsTheEditor() {
        Folder folder;
        Manager m(folder);
        click(&m.form, "cmdend");
        QCOMPARE(m.ended, 1);
        QVERIFY(messages_->calls().empty());
    }

    // The wizard creates the empty database of the typed name, exactly as typed, closes, and the
    // manager lists it at once.
    // An issue open in a record window is not deleted by any manager: the second editor's
    // manager refuses while it is open and deletes it after Kapat. A file deleted from outside
    // while the window is open takes no record: the add is refused with the message.
    void anOpenIssueIsNotDeletedAndADeletedOneIsNotWritten() {
        Folder folder;
        folder.makeIssue("12.mdb", {{"Nero", "CD yazıcı"}, {"Winamp", "çalar"}});
        folder.makeIssue("13.mdb", {{"Word", "yazı"}});
        Manager first(folder);
        Manager second(folder);  // another editor on the same folder
        first.select(0);
        second.select(0);
        messages_->answerYesNo(ui::AnswerYes);
        QStringList afterKapat;
        first.pressModal("cmdsave", [&] {
            editor::Form1* records = first.form.recordWindow();
            tick(records);
            QVERIFY(records->isIssueOpen());
            click(&second.form, "cmdSil");  // Yes: refused, the file stays
            QVERIFY(QFile::exists(folder.file("12.mdb")));
            click(records, "cmdend");
        });
        QStringList texts = messages_->texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[1].contains("başka bir pencerede ya da programda açık; önce kapatın."),
                 qPrintable(texts[1]));
        QVERIFY(!texts[1].contains("12.mdb:"));  // no English detail in the text
        QVERIFY(!messages_->calls()[1].details.isEmpty());
        second.select(0);
        click(&second.form, "cmdSil");  // closed now: deleted
        QVERIFY(!QFile::exists(folder.file("12.mdb")));

        // 13.mdb, deleted by another process while its record window is open.
#ifdef _WIN32
        QSKIP(
            "the rest: Wine keeps the name of a file deleted while it is open until the last "
            "handle closes (delete pending), so the deletion this part makes does not happen "
            "here (the engine's own test of it skips for the same reason)");
#endif
        messages_->clear();
        first.form.findChild<ui::FileListBox*>("File1")->refresh();
        first.select(0);
        first.pressModal("cmdsave", [&] {
            editor::Form1* records = first.form.recordWindow();
            tick(records);
            QCOMPARE(QProcess::execute("rm", {folder.file("13.mdb")}), 0);
            click(records, "cmdAdd");
            setText(records, "txtProgad", "Yazılan");
            setText(records, "txtaciklama", "kaybolmamalı");
            click(records, "cmdsave");
            QCOMPARE(text(records, "txtProgad"),
                     QStringLiteral("Yazılan"));  // kept, nothing stored
            QVERIFY(enabled(records, "cmdsave"));
            click(records, "cmdcancel");
            click(records, "cmdend");
        });
        texts = messages_->texts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(
            texts[0].startsWith("Kayıt eklenemedi.") && texts[0].contains("silinmiş ya da yerine"),
            qPrintable(texts[0]));
        QVERIFY(!QFile::exists(folder.file("13.mdb")));
    }

    void theWizardCreatesAnIssue_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enter");  // else a click on Veritabanı Yarat
        QTest::newRow("number") << "12" << false;
        QTest::newRow("blanks kept") << " 12 " << false;
        QTest::newRow("Turkish letters") << "Ağustos Özel" << false;
        QTest::newRow("Enter in the name box") << "13" << true;
    }
    void theWizardCreatesAnIssue() {
        QFETCH(QString, name);
        QFETCH(bool, enter);
        Folder folder;
        folder.makeIssue("11.mdb");
        Manager m(folder);
        editor::Form2* wizard = m.form.wizard();
        QString startText = QStringLiteral("<not shown>");
        QString title;
        m.pressModal("cmdAdd", [&] {
            startText = text(wizard, "txtDs");
            title = wizard->windowTitle();
            setText(wizard, "txtDs", name);
            if (enter) {
                QTest::keyClick(control<QWidget>(wizard, "txtDs"), Qt::Key_Return);
            } else {
                click(wizard, "Command1");
            }
        });
        QCOMPARE(startText, QString());
        QCOMPARE(title, QStringLiteral("Yeni Dergi Veritabanı Yaratma Sihirbazı"));
        QVERIFY(messages_->calls().empty());
        QVERIFY(!wizard->isVisible());
        const QString file = name + ".mdb";
        QVERIFY(QFileInfo(folder.file(file)).isFile());
        QVERIFY(m.list().contains(file));
        QVERIFY(readRecords(folder.file(file)).empty());
        catalogue::IssueDatabase db(catalogue::toPath(folder.file(file).toStdU16String()));
        db.add({std::u16string(255, u'x'), std::u16string(255, u'y')});  // both columns 255 wide
        QCOMPARE(db.records().names().size(), size_t(1));
    }

    // An existing name, in any letter case: the message, nothing touched, the wizard closes.
    void theWizardRefusesAnExistingName_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("same case") << "Ağustos";
        QTest::newRow("other case") << "AĞUSTOS";
        QTest::newRow("extension in capitals") << "eylül";
    }
    void theWizardRefusesAnExistingName() {
        QFETCH(QString, typed);
        Folder folder;
        folder.makeIssue("Ağustos.mdb", {{"Nero", "yazıcı"}});
        folder.makeIssue("Eylül.MDB");
        const QByteArray before = fileBytes(folder.file("Ağustos.mdb"));
        Manager m(folder);
        const QStringList listBefore = m.list();
        m.pressModal("cmdAdd", [&] {
            setText(m.form.wizard(), "txtDs", typed);
            click(m.form.wizard(), "Command1");
        });
        QCOMPARE(messages_->texts(), QStringList{"Böyle bir veritabanı zaten yaratılmış"});
        QCOMPARE(messages_->calls()[0].title, QStringLiteral("Zarvo CD Gezgini"));
        QCOMPARE(messages_->calls()[0].buttons, ui::Buttons::Ok);
        QCOMPARE(messages_->calls()[0].icon, ui::Icon::None);
        QVERIFY(!m.form.wizard()->isVisible());
        QCOMPARE(folder.entries(), (QStringList{"Ağustos.mdb", "Eylül.MDB"}));
        QCOMPARE(fileBytes(folder.file("Ağustos.mdb")), before);
        QCOMPARE(m.list(), listBefore);
    }

    // Names that cannot make a file of the folder: a message, nothing created, the wizard stays
    // open with the name. One name of each kind the check refuses (editor.issuename_test lists
    // them all).
    void theWizardRefusesNamesThatAreNoFileName_data() {
        QTest::addColumn<QString>("typed");
        for (const char* name : {"", "   ", "../12", "a\\b", ".", ".12", "con.txt"})
            QTest::newRow(name) << QString(name);
        QTest::newRow("line end") << QStringLiteral("12\n");
    }
    void theWizardRefusesNamesThatAreNoFileName() {
        QFETCH(QString, typed);
        Folder folder;
        folder.makeIssue("12.mdb");
        Manager m(folder);
        bool stillShown = false;
        QString kept;
        m.pressModal("cmdAdd", [&] {
            auto* box = control<ui::TextBox>(m.form.wizard(), "txtDs");
            box->insert(typed);
            click(m.form.wizard(), "Command1");
            stillShown = m.form.wizard()->isVisible();
            kept = box->text();
            m.form.wizard()->close();
        });
        QCOMPARE(messages_->calls().size(), size_t(1));
        QCOMPARE(messages_->calls()[0].icon, ui::Icon::Stop);
        QVERIFY(stillShown);
        QCOMPARE(kept, typed);
        QCOMPARE(folder.entries(), QStringList{"12.mdb"});
        QCOMPARE(QDir(folder.outside())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"app"});
    }

    // Its close box and Escape close it alike.
    void closingTheWizardCreatesNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close box") << false;
        QTest::newRow("Escape") << true;
    }
    void closingTheWizardCreatesNothing() {
        QFETCH(bool, escape);
        Folder folder;
        Manager m(folder);
        m.pressModal("cmdAdd", [&] {
            setText(m.form.wizard(), "txtDs", "12");
            if (escape) {
                QTest::keyClick(control<QWidget>(m.form.wizard(), "txtDs"), Qt::Key_Escape);
            } else {
                m.form.wizard()->close();
            }
        });
        QVERIFY(!m.form.wizard()->isVisible());
        QVERIFY(folder.entries().isEmpty());
        QVERIFY(messages_->calls().empty());
    }

    // The folder cannot be written to (here: it is gone): a message, and the editor goes on.
    void aCreationThatFails() {
        Folder folder;
        Manager m(folder);
        QVERIFY(QDir(folder.path()).removeRecursively());
        m.pressModal("cmdAdd", [&] {
            setText(m.form.wizard(), "txtDs", "12");
            click(m.form.wizard(), "Command1");
        });
        QCOMPARE(messages_->calls().size(), size_t(1));
        QVERIFY(messages_->texts()[0].startsWith("Veritabanı yaratılamadı."));
        QVERIFY(!QFileInfo::exists(folder.file("12.mdb")));
        QVERIFY(m.list().isEmpty());
        QCOMPARE(m.ended, 0);
    }

    // A folder in which nothing can be made says so when the window opens, once, with the
    // system's reason; the wizard and Sil are disabled, Düzenle opens an issue to be read, and
    // the keyboard passes over what is disabled. A writable folder shows none of it.
    void aReadOnlyFolderSaysSoWhenTheWindowOpens_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("writable folder") << false;
    }
    void aReadOnlyFolderSaysSoWhenTheWindowOpens() {
        QFETCH(bool, readOnly);
        Folder folder;
        testsupport::ReadOnlyFolder medium(catalogue::toPath(folder.path().toStdU16String()));
        folder.makeIssue("12.mdb", {{"Winamp", "müzik"}});
        folder.makeIssue("13.mdb");
        if (readOnly && !medium.makeReadOnly()) QSKIP(testsupport::ReadOnlyFolder::kCannot);
        Manager m(folder);
        QTest::qWait(0);
        auto* notice = control<QWidget>(&m.form, "lblReadOnly");
        QCOMPARE(notice->isVisible(), readOnly);
        QCOMPARE(m.form.folderReadOnly().has_value(), readOnly);
        QCOMPARE(enabled(&m.form, "cmdAdd"), !readOnly);
        QCOMPARE(enabled(&m.form, "cmdSil"), !readOnly);
        QVERIFY(enabled(&m.form, "cmdsave"));
        QCOMPARE(m.list(), (QStringList{"12.mdb", "13.mdb"}));
        if (!readOnly) {
            QVERIFY(messages_->calls().empty());
            return;
        }
        QCOMPARE(messages_->calls().size(), size_t(1));
        const ui::MessageBoxCall said = messages_->calls()[0];
        QVERIFY2(said.text.startsWith("Bu klasöre yazılamıyor") &&
                     (said.text.contains("CD") || said.text.contains("izniniz yok")),
                 qPrintable(said.text));
        QCOMPARE(said.icon, ui::Icon::Exclamation);
        // The line stands under the list, inside the window, over no other control.
        const QRect line = notice->geometry();
        QVERIFY(m.form.rect().contains(line));
        for (const char* other : {"File1", "Image1", "cmdend"})
            QVERIFY2(!line.intersects(control(&m.form, other)->geometry()), other);
        // Asked again with the list (activation, F5): said once while it stays so.
        QTest::keyClick(&m.form, Qt::Key_F5);
        QCOMPARE(messages_->calls().size(), size_t(1));
        // Nothing is created or deleted, also when the disabled buttons are pressed.
        m.select(0);
        for (const char* button : {"cmdAdd", "cmdSil"}) click(&m.form, button);
        QVERIFY(!m.form.wizard()->isVisible());
        QCOMPARE(folder.entries(), (QStringList{"12.mdb", "13.mdb"}));
        // The keyboard passes over the disabled buttons: from the list to Düzenle and Kapat.
        QStringList order;
        QWidget* at = m.files();
        for (int i = 0; i < 3; ++i) {
            at = at->nextInFocusChain();
            while (!(at->isEnabled() && at->isVisible() && (at->focusPolicy() & Qt::TabFocus)))
                at = at->nextInFocusChain();
            order << at->objectName();
        }
        QCOMPARE(order, (QStringList{"cmdsave", "cmdend", "File1"}));
        // Düzenle: the record window opens the issue to be read and says so itself.
        m.pressModal("cmdsave", [&] {
            auto* records = m.form.recordWindow();
            tick(records);
            QCOMPARE(entries(records, "lstdata"), QStringList{"Winamp"});
            QVERIFY(records->readOnlyReason().has_value());
            QVERIFY(!enabled(records, "cmdAdd"));
            records->close();
        });
        QCOMPARE(messages_->calls().size(), size_t(2));
        QVERIFY(messages_->texts()[1].startsWith("Bu dergi veritabanına yazılamıyor"));
    }

  private:
    std::unique_ptr<Messages> messages_;
};

QTEST_MAIN(ManagerTest)
#include "manager_test.moc"
