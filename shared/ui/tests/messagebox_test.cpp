// The message-box wrapper answers in advance and records; the run-time error report shows its
// text through it and ends the program at once.
#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <stdexcept>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "ui/errorreport.h"
#include "ui/program.h"

namespace {

// The name of an environment variable that turns this executable into the child: the last test
// sets it to "direct" or "handler" and starts its own binary again, main() sends such a run to
// runChild(), and the value picks the case there.
constexpr char kChildMode[] = "DERGI_UI_TEST_CHILD";

// In a child process: report an error, then print "after" if control ever came back.
int runChild(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // LF stays LF, as the parent reads it
#endif
    ui::Application app(argc, argv);
    ui::setApplicationTitle("Deneme Başlığı");
    // The responder stands in for the user, so the child never waits for a click. Text and details
    // are printed one right after the other because the parent matches the end of one and the
    // start of the next as a single string.
    ui::MessageBox::setResponder([](const ui::MessageBoxCall& call) {
        std::printf("title=%s\nicon=%d\ntext=%s\ndetails=%s\n", qUtf8Printable(call.title),
                    static_cast<int>(call.icon), qUtf8Printable(call.text),
                    qUtf8Printable(call.details));
        return ui::AnswerOk;
    });
    // Rethrowing is the way to get back at the exception's type and its what(). Both cases throw a
    // std::runtime_error, so this handler takes them; something not derived from std::exception
    // would leave the translator again.
    ui::setErrorTranslator([](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            return ui::runTimeError(QString("Çeviri cümlesi."), ex.what(), 3024);
        }
    });
    const QByteArray mode = qgetenv(kChildMode);
    if (mode == "direct") {
        ui::runReported([] { throw std::runtime_error("not found: /a/b.mdb"); });
    } else if (mode == "handler") {
        // The timer cannot fire before app.exec() runs the event loop, so this error is thrown
        // while an event is delivered and not inside a runReported() call of this function.
        QTimer::singleShot(0, [] { throw std::runtime_error("not found: /a/b.mdb"); });
        app.exec();
    }
    // A report that came back would be seen twice by the parent: by this word, and by exit code 0
    // where it expects 1.
    std::printf("after\n");
    return 0;
}

}  // namespace

// Most tests run in this process, on recorded calls or on real boxes from build(). The report ends
// the program it runs in, so only a child process can show that part.
class MessageBoxTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs after each test function and each data row. Answers, responder and recorded calls are
    // static and outlive a test: left alone, they would spoil the next test's call count, and a
    // responder holding a reference to a local variable would outlive that variable.
    void cleanup() { ui::MessageBox::reset(); }

    void queuedAnswersAndRecordedCalls() {
        ui::setApplicationTitle("Zarvo CD Gezgini");
        // Two answers for four calls: the first two calls take Yes and then No, in this order, and
        // the last two find the queue empty.
        ui::MessageBox::answer({ui::AnswerYes, ui::AnswerNo});
        using ui::Buttons;
        using ui::Icon;
        // Plain numbers instead of the enum's names pin the values themselves: 6 is Yes, 7 is No
        // and 1 is OK, as in the Windows message box.
        QCOMPARE(ui::MessageBox::show(nullptr,
                                      "1.mdb Adlı veritabanını silmek istediğinize eminmisiniz?",
                                      {}, Buttons::YesNo),
                 6);
        QCOMPARE(
            ui::MessageBox::show(nullptr, "Emin misiniz?", "Uyarı", Buttons::YesNo, Icon::Stop), 7);
        // The queue has run dry: the harmless answer with a warning, and still no dialog.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("no answer queued for \"Silinsin mi"));
        // Both patterns have to be registered before the calls that warn. A warning that never
        // comes fails the test as well, so the two unanswered calls must each give their own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no answer queued for \"Böyle"));
        QCOMPARE(ui::MessageBox::show(nullptr, "Silinsin mi?", {}, Buttons::YesNo), 7);
        QCOMPARE(ui::MessageBox::show(nullptr, "Böyle bir veritabanı zaten yaratılmış"), 1);

        const auto& calls = ui::MessageBox::calls();
        // Calls without a queued answer are recorded too, hence four and not two.
        QCOMPARE(calls.size(), size_t{4});
        // The first call gave an empty title, so the application title set above takes its place;
        // the second kept its own.
        QCOMPARE(calls[0].title, QString("Zarvo CD Gezgini"));
        QCOMPARE(calls[0].buttons, Buttons::YesNo);
        QCOMPARE(calls[0].icon, Icon::None);
        QCOMPARE(calls[1].title, QString("Uyarı"));
        QCOMPARE(calls[1].icon, Icon::Stop);
        QCOMPARE(calls[3].text, QString("Böyle bir veritabanı zaten yaratılmış"));
        QCOMPARE(calls[3].buttons, Buttons::Ok);
    }

    void responderSeesEachCall() {
        ui::setApplicationTitle("Zarvo CD Gezgini");
        QStringList seen;
        ui::MessageBox::setResponder([&seen](const ui::MessageBoxCall& call) {
            seen << call.title + "|" + call.text;
            return call.buttons == ui::Buttons::YesNo ? ui::AnswerYes : ui::AnswerOk;
        });
        QCOMPARE(ui::MessageBox::show(nullptr, "Sil?", {}, ui::Buttons::YesNo), 6);
        QCOMPARE(ui::MessageBox::show(nullptr, "Tamam", "Bilgi"), 1);
        // Only the call without a title gets the application's, and the responder already sees it
        // filled in.
        QCOMPARE(seen, (QStringList{"Zarvo CD Gezgini|Sil?", "Bilgi|Tamam"}));
        QCOMPARE(ui::MessageBox::calls().size(), size_t{2});
    }

    void reportTextLeavesTheDetailToTheDetails() {
        const std::string detail = "not found: /work/x/diskaktar.exe";
        const QString sentence = QStringLiteral("Dosya bulunamadı.");
        // With a number, here 53, the report is a heading with that number, an empty line and then
        // the sentence. The path in the detail must not show up in it.
        const QString byNumber = ui::errorReportText(ui::runTimeError(sentence, detail, 53));
        QCOMPARE(byNumber, QStringLiteral("Çalışma zamanı hatası '53':\n\n") + sentence);
        QVERIFY(!byNumber.contains(QString::fromStdString(detail)));

        // Without a number there is no heading: the report is the sentence alone.
        const QString own =
            ui::errorReportText(ui::runTimeError(QString("Dergi açılamadı."), "corrupt: page 3"));
        QCOMPARE(own, QString("Dergi açılamadı."));
        // No sentence at all: the general one, never an empty report.
        const QString general = ui::errorReportText(ui::runTimeError(QString(), "?"));
        QCOMPARE(general, ui::generalErrorSentence());
        QVERIFY(!general.isEmpty());
    }

    // The standard buttons speak Turkish whatever translation is loaded.
    void buttonsAreTurkish() {
        for (ui::Buttons buttons : {ui::Buttons::Ok, ui::Buttons::YesNo}) {
            // With no parent the box belongs to the caller, so the unique_ptr deletes it. It is
            // never shown, so the texts must be right as soon as build() returns.
            std::unique_ptr<QMessageBox> box(ui::MessageBox::build(
                nullptr, {"Sil?", "Başlık", buttons, ui::Icon::None, "detail"}));
            QStringList texts;
            for (QAbstractButton* b : box->buttons()) texts << b->text();
            // The order of the buttons is not what is tested, so the texts are sorted before
            // comparing. The detail text brings the extra details button, which makes two texts
            // for Ok and three for YesNo.
            texts.sort();
            if (buttons == ui::Buttons::Ok) {
                QCOMPARE(texts, (QStringList{"Ayrıntıları Göster...", "Tamam"}));
            } else {
                QCOMPARE(texts, (QStringList{"Ayrıntıları Göster...", "Evet", "Hayır"}));
            }
            QCOMPARE(box->detailedText(), QString("detail"));
        }
    }

    // Every button shows its whole text with the font in use, the details button both of its
    // texts, also with a font wider than the style's own.
    void buttonsShowTheirWholeText() {
        // 0 keeps the font the box was built with; 14 sets that point size after build() and
        // before show(), so the widths must follow a later change of font.
        for (const int points : {0, 14}) {
            std::unique_ptr<QMessageBox> box(
                ui::MessageBox::build(nullptr, {"Dosya okunamadı.", "Başlık", ui::Buttons::YesNo,
                                                ui::Icon::Exclamation, "ayrıntı"}));
            if (points) {
                QFont font = box->font();
                font.setPointSize(points);
                box->setFont(font);
            }
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            const auto wholeTexts = [&box](const char* when) {
                for (QAbstractButton* b : box->buttons()) {
                    QStyleOptionButton option;
                    option.initFrom(b);
                    // The part of the button the style leaves for its contents, without the frame.
                    // A text 120 px wide in 110 px of room fails, and the message gives both
                    // numbers.
                    const QRect inside =
                        b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
                    const int needed = b->fontMetrics().horizontalAdvance(b->text());
                    QVERIFY2(inside.width() >= needed,
                             qPrintable(QString("%1: '%2' needs %3 px, has %4")
                                            .arg(when, b->text())
                                            .arg(needed)
                                            .arg(inside.width())));
                }
            };
            wholeTexts("shown");
            QAbstractButton* details = nullptr;
            // Yes and No have roles of their own, so the action role singles out the details
            // button without relying on its text.
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::ActionRole) details = b;
            QVERIFY(details);
            QCOMPARE(details->text(), QString("Ayrıntıları Göster..."));
            // The click opens the details and swaps the button's text, so the widths are measured
            // a second time for the other text.
            details->click();
            QCOMPARE(details->text(), QString("Ayrıntıları Gizle..."));
            wholeTexts("details open");
            // A picture is saved only when the variable names a folder, and only in the pass with
            // the unchanged font, so the second pass does not overwrite it.
            if (!qEnvironmentVariableIsEmpty("DERGI_UI_SHOTS") && points == 0)
                box->grab().save(qEnvironmentVariable("DERGI_UI_SHOTS") +
                                 "/messagebox-details.png");
        }
    }

    // A text of many lines never makes the box taller than the screen: it is cut, with the
    // whole text in the details.
    void aLongTextFitsTheScreen() {
        QStringList lines;
        for (int i = 1; i <= 200; ++i)
            lines << QString("Satır %1: bir dosya daha okunamadı.").arg(i);
        const QString text = lines.join('\n');
        std::unique_ptr<QMessageBox> box(ui::MessageBox::build(
            nullptr, {text, "Başlık", ui::Buttons::Ok, ui::Icon::Exclamation, "ek"}));
        box->show();
        // The height is read once the window is on screen, as frameGeometry() is to include the
        // window's frame.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY2(
            box->frameGeometry().height() <= screen.height(),
            qPrintable(QString("%1 > %2").arg(box->frameGeometry().height()).arg(screen.height())));
        // The details begin with the uncut text and end with the caller's own detail "ek", so the
        // cut loses neither; the text on the box itself must be shorter.
        QVERIFY(box->detailedText().startsWith(text));
        QVERIFY(box->detailedText().endsWith("ek"));
        QVERIFY(box->text().size() < text.size());
    }

    void reportShowsTheErrorAndEndsTheProgram_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("error in a routine") << "direct";
        QTest::newRow("error in an event handler") << "handler";
    }
    void reportShowsTheErrorAndEndsTheProgram() {
        QFETCH(QString, mode);
        QProcess child;
        // The child needs the rest of the environment to start as this process did. Only the copy
        // gets the mode, so the parent never turns into a child itself.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildMode, mode);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // Exit code 1 counts only after a normal exit: a crash would also end the child without
        // printing "after".
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(out.contains("title=Deneme Başlığı\n"), qPrintable(out));
        QVERIFY2(out.contains(QString("icon=%1\n").arg(static_cast<int>(ui::Icon::Stop))),
                 qPrintable(out));
        QVERIFY2(out.contains("3024"), qPrintable(out));
        // One match across two lines: the sentence ends the text, and the original what() follows
        // as the details.
        QVERIFY2(out.contains("Çeviri cümlesi.\ndetails=not found: /a/b.mdb\n"), qPrintable(out));
        QVERIFY2(!out.contains("text=not found"), qPrintable(out));
        QVERIFY2(!out.contains("after"), qPrintable(out));
    }
};

int main(int argc, char** argv) {
    // This comes before the QApplication because runChild() creates its own application object,
    // and a process may have only one at a time.
    if (qEnvironmentVariableIsSet(kChildMode)) return runChild(argc, argv);
    QApplication app(argc, argv);
    MessageBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "messagebox_test.moc"
