// A reader in another process reads an issue database in a loop while the record window adds,
// changes and deletes its records: every read succeeds and shows whole records only.
#include <QProcess>
#include <QTest>

#include "catalogue/issuefolder.h"
#include "editor/form1.h"
#include "editortest.h"
#include "recordpattern.h"
#include "ui/listbox.h"

using namespace editortest;

namespace {

// Derives the description from the name alone, so a stored record can be checked without keeping a
// copy: a name paired with another record's text does not match.
QString described(const QString& name) {
    return QString::fromStdU16String(wholeDescription(name.toStdU16String()));
}

}  // namespace

class ConcurrencyTest : public QObject {
    Q_OBJECT
  private slots:
    void aReaderInAnotherProcessSeesWholeRecords() {
        Messages messages;
        // The answer is set in advance, since each round's deletion asks a question.
        messages.answerYesNo(ui::AnswerYes);
        Folder folder;
        Records initial;
        // Each round adds one record and deletes one, so every round starts with 20 entries and
        // the list never runs empty.
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("Başlangıç %1").arg(i);
            initial.emplace_back(name, described(name));
        }
        const QString path = folder.makeIssue("12.mdb", initial);
        // This file does not exist yet. Its path goes to the reader, and the test creates it after
        // the last round.
        const QString stop = folder.file("stop");

        QProcess reader;
        // Merges the error output into the normal output, so the failure messages below show both.
        reader.setProcessChannelMode(QProcess::MergedChannels);
        reader.start(QStringLiteral(ISSUE_READER_PATH), {path, stop});
        QVERIFY(reader.waitForStarted());

        editor::Form1 form(folder.path());
        form.setIssueFileName("12.mdb");
        form.show();
        tick(&form);
        auto* list = control<ui::ListBox>(&form, "lstdata");
        int added = 0, changed = 0, deleted = 0;
        for (int round = 0; round < 40; ++round) {
            const QString name = QStringLiteral("Program %1").arg(round);
            click(&form, "cmdAdd");
            setText(&form, "txtProgad", name);
            setText(&form, "txtaciklama", described(name));
            click(&form, "cmdsave");
            ++added;
            // Change the record before last, then delete the first one.
            clickEntry(list, list->count() - 2);
            // Read after the click on the entry, when the field holds that record's name. With 21
            // entries after the addition, the entry clicked is index 19.
            const QString renamed = text(&form, "txtProgad") + QStringLiteral(" v2");
            click(&form, "cmdEdit");
            setText(&form, "txtProgad", renamed);
            // The description has to follow the new name, or the comparison at the end would fail
            // for this record.
            setText(&form, "txtaciklama", described(renamed));
            click(&form, "cmdsave");
            ++changed;
            clickEntry(list, 0);
            click(&form, "cmdDelete");
            ++deleted;
        }
        // Opening for writing creates the file, and the temporary object closes it at the end of
        // the statement.
        QFile(stop).open(QIODevice::WriteOnly);
        // Waits at most 120000 ms, two minutes, so a reader that hangs fails the test instead of
        // blocking it.
        QVERIFY(reader.waitForFinished(120000));
        const QString output = QString::fromUtf8(reader.readAll());
        // Both are checked because the exit code means nothing after a crash.
        QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
                 qPrintable(output));
        QVERIFY2(output.startsWith("reads="), qPrintable(output));
        qInfo("reader: %s", qPrintable(output.trimmed()));

        // The editor's own messages: one delete question per round, nothing else.
        QCOMPARE(messages.calls().size(), size_t(deleted));
        const Records stored = readRecords(path);
        // With 40 additions and 40 deletions this comes to 20 + 40 - 40 = 20; an addition or
        // deletion that was lost would change the count.
        QCOMPARE(int(stored.size()), int(initial.size()) + added - deleted);
        for (const auto& [name, text] : stored) QCOMPARE(text, described(name));
        QVERIFY(changed > 0);
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it.
QTEST_MAIN(ConcurrencyTest)
#include "concurrency_test.moc"
