// Files the editor's windows wrote are read alike by the independent readers: the wizard creates
// an issue, the record window adds, changes and deletes records, and then `dergi check`,
// mdbtools and mdb-reader all accept the file and find the records the engine finds.
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "editor/form1.h"
#include "editor/form2.h"
#include "editor/frmmain.h"
#include "editortest.h"
#include "testsupport/testsupport.h"
#include "ui/listbox.h"

using namespace editortest;

class InteropTest : public QObject {
    Q_OBJECT
  private slots:
    void independentReadersAgree() {
        // Declared first and so destroyed last: the windows go before the folder copies its files,
        // and message boxes are answered throughout.
        Messages messages;
        messages.answerYesNo(ui::AnswerYes);
        Folder folder;
        editor::frmMain manager(folder.path(), [] {});
        manager.showModeless();
        // Queued before the click because "cmdAdd" shows the wizard modally and click() returns
        // only after it closes. The timer fires inside the wizard's own event loop; queued after
        // the click, the steps would come too late.
        QTimer::singleShot(0, &manager, [&] {
            setText(manager.wizard(), "txtDs", "Ağustos 2001");
            click(manager.wizard(), "Command1");
        });
        click(&manager, "cmdAdd");
        const QString path = folder.file("Ağustos 2001.mdb");
        QVERIFY(QFileInfo(path).isFile());

        editor::Form1* form = manager.recordWindow();
        form->setIssueFileName("Ağustos 2001.mdb");
        form->show();
        // The issue is opened on the tick of Timer1, so the file name must be set before it.
        tick(form);
        // The samples cover Turkish letters, a line end, a record to be deleted and a description
        // of 255 characters, the full width of the column.
        const Records typed = {{"Çizim Şöleni", "Resim düzenleyici; ığüşöç İĞÜŞÖÇ"},
                               {"Nero", "CD yazıcı\nikinci satır"},
                               {"Silinecek", "geçici"},
                               {"7-Zip", QString(255, QChar(u'ş'))}};
        for (const auto& [name, text] : typed) {
            click(form, "cmdAdd");
            setText(form, "txtProgad", name);
            setText(form, "txtaciklama", text);
            click(form, "cmdsave");
        }
        auto* list = control<ui::ListBox>(form, "lstdata");
        // Entries count from 0 in the order added, so 1 is "Nero". The change keeps its place, and
        // 2 below is still "Silinecek".
        clickEntry(list, 1);
        click(form, "cmdEdit");
        setText(form, "txtProgad", "Nero Burning ROM");
        click(form, "cmdsave");
        clickEntry(list, 2);
        click(form, "cmdDelete");
        click(form, "cmdend");

        // The line end typed as "\n" is expected back as "\r\n".
        const Records expected = {{"Çizim Şöleni", "Resim düzenleyici; ığüşöç İĞÜŞÖÇ"},
                                  {"Nero Burning ROM", "CD yazıcı\r\nikinci satır"},
                                  {"7-Zip", QString(255, QChar(u'ş'))}};
        QCOMPARE(readRecords(path), expected);
        QCOMPARE(messages.calls().size(), size_t(2));  // "Kayıt Bulunamadı" and the delete question

        const std::string file = path.toStdString();
        std::string out;
        // The tool by its full path in the system's form (under Wine a Unix path has no drive).
        const std::string tool =
            QDir::toNativeSeparators(QFileInfo(QStringLiteral(DERGI_TOOL_PATH)).absoluteFilePath())
                .toStdString();
        // The tool's error output is joined to out, so the check below can show it when it fails.
        QCOMPARE(testsupport::runCommand(testsupport::shellQuote(tool) + " check " +
                                             testsupport::shellQuote(file) + " 2>&1",
                                         &out),
                 0);
        QVERIFY2(QString::fromStdString(out).contains("no problems found"), out.c_str());

#ifdef _WIN32
        // QSKIP leaves the function, but the checks above have already counted.
        QSKIP(testsupport::kNoReadersOnWindows);
#endif
        if (!testsupport::haveMdbTools()) QSKIP("mdbtools (mdb-export) is not installed");
        // One description holds a line end, so a newline cannot separate rows; "~~" on a line of
        // its own does, and quoting is off.
        QCOMPARE(testsupport::runCommand("mdb-export -Q -R '\\n~~\\n' -d '\\t' " +
                                             testsupport::shellQuote(file) + " tbldata",
                                         &out),
                 0);
        QStringList rows = QString::fromStdString(out).split("\n~~\n", Qt::SkipEmptyParts);
        QCOMPARE(rows.takeFirst(), QStringLiteral("progad\taciklama"));
        QStringList wanted;
        for (const auto& [name, text] : expected) wanted << name + "\t" + text;
        // A last row may keep its separator without the final newline; the 3 characters cut are
        // "\n~~".
        if (!rows.isEmpty() && rows.last().endsWith("\n~~")) rows.last().chop(3);
        QCOMPARE(rows, wanted);

        const std::string dump = testsupport::mdbReaderDump(path.toStdString());
        // An empty dump is taken to mean that the reader is not there.
        if (dump.empty()) QSKIP("mdb-reader (node) is not installed");
        const QString json = QString::fromStdString(dump);
        for (const auto& [name, text] : expected) {
            QVERIFY2(json.contains("\"" + name + "\""), qPrintable(name));
            QString escaped = text;
            // JSON writes line ends as escapes, so "\r\n" is looked for as backslash-r,
            // backslash-n. The samples hold no quotes or backslashes, which would need the same.
            escaped.replace("\r", "\\r").replace("\n", "\\n");
            QVERIFY2(json.contains("\"" + escaped + "\""), qPrintable(escaped));
        }
        // Searched without quotes, so the deleted name may not turn up even inside another value.
        QVERIFY(!json.contains("Silinecek"));
    }

    // An issue Jackcess made in Access's shape, whose program table is the parent of yorumlar
    // (enforced, no cascades) and surumler (cascading updates and deletes): the record window
    // refuses to delete a record yorumlar refers to, naming that table, and changes nothing;
    // a rename and a delete cascade; Jackcess then finds every row through every index.
    void relationshipsHoldThroughTheRecordWindow() {
        if (testsupport::jackcessClassPath().empty())
            QSKIP("Java or Jackcess (../shared/tools/jackcess) is missing");
        Messages messages;
        messages.answerYesNo(ui::AnswerYes);
        Folder folder;
        const QString path = folder.file("12.mdb");
        // Its further columns (a number, a date, a GUID) are checked here, by Jackcess and the
        // checker, not by the collection's comparison of texts.
        folder.markDamaged(path);
        QCOMPARE(testsupport::runJackcess(testsupport::jackcessProgram("RulesMaker.java"),
                                          {"issue", path.toStdString()}),
                 0);
        editor::Form1 form(folder.path());
        form.setIssueFileName("12.mdb");
        form.show();
        tick(&form);
        auto* list = control<ui::ListBox>(&form, "lstdata");
        QCOMPARE(entries(list), (QStringList{"Winamp", "Nero", "Opera", "7-Zip"}));
        const QByteArray before = fileBytes(path);
        clickEntry(list, 2);
        click(&form, "cmdDelete");
        QCOMPARE(messages.texts().size(), 2);  // the question, then the refusal
        QVERIFY2(messages.texts()[1].startsWith("Kayıt silinemedi. 'yorumlar' tablosundaki"),
                 qPrintable(messages.texts()[1]));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(entries(list), (QStringList{"Winamp", "Nero", "Opera", "7-Zip"}));
        messages.clear();
        clickEntry(list, 0);
        click(&form, "cmdEdit");
        setText(&form, "txtProgad", "Winamp 5");
        click(&form, "cmdsave");
        clickEntry(list, 1);
        click(&form, "cmdDelete");
        QCOMPARE(messages.texts(), QStringList{"Bu kaydı silmek istediğinize eminmisiniz?"});
        QCOMPARE(
            readRecords(path),
            (Records{{"Winamp 5", "MP3 çalar"}, {"Opera", "Tarayıcı"}, {"7-Zip", "Sıkıştırma"}}));
        for (const char* table : {"tbldata", "surumler", "yorumlar"}) {
            std::string out;
            QCOMPARE(testsupport::runJackcess(
                         testsupport::sharedDir() / "tools" / "jackcess" / "JackIndex.java",
                         {path.toStdString(), table}, &out),
                     0);
        }
        std::string csv;
        QCOMPARE(testsupport::runJackcess(
                     testsupport::sharedDir() / "tools" / "jackcess" / "JackCheck.java",
                     {"dump", path.toStdString()}, &csv),
                 0);
        const std::string tool =
            QDir::toNativeSeparators(QFileInfo(QStringLiteral(DERGI_TOOL_PATH)).absoluteFilePath())
                .toStdString();
        QCOMPARE(testsupport::runCommand(testsupport::shellQuote(tool) + " check " +
                                         testsupport::shellQuote(path.toStdString()) + " 2>&1"),
                 0);
        // Both versions of Winamp follow its new name; Nero's went with it.
        const QString dump = QString::fromStdString(csv);
        QCOMPARE(dump.count("Winamp 5"), 3);
        QVERIFY2(!dump.contains("\"Nero\""), qPrintable(dump));
    }
};

QTEST_MAIN(InteropTest)
#include "interop_test.moc"
