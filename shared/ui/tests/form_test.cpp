// Twips geometry, scale modes, modal and modeless showing, and the default button.
#include "ui/form.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "ui/commandbutton.h"
#include "ui/listbox.h"
#include "ui/textbox.h"
#include "ui/twips.h"

namespace {

// Checks how forms turn twips into pixels, load and unload, pass the keyboard on, and answer
// Enter. The geometry tests fix the twips per pixel through a global override, so their results
// don't depend on the screen. The showing tests use this form, which counts its load and unload
// hooks, and dismiss it from timers when the call that shows it blocks. Slots ending in _data
// supply the rows, and the slot of the same name runs once for each row.
class CountingForm : public ui::Form {
  public:
    using ui::Form::Form;
    int loads = 0;
    int unloads = 0;

  protected:
    void onLoad() override { ++loads; }
    void onUnload() override { ++unloads; }
};

}  // namespace

class FormTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this after each test function and each data row, even one that failed, so an
    // override set by one test can't change the geometry of the next.
    void cleanup() { ui::setTwipsPerPixelOverride(0, 0); }

    // Each value's type must match its column exactly, which is why the twips per pixel are
    // written 15.0 and not 15.
    void twipsToPixels_data() {
        QTest::addColumn<double>("tpp");
        QTest::addColumn<QRectF>("twips");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("browser window at 96 dpi")
            << 15.0 << QRectF(0, 0, 10575, 6225) << QRect(0, 0, 705, 415);
        QTest::newRow("splash caption")
            << 15.0 << QRectF(840, 5400, 6060, 240) << QRect(56, 360, 404, 16);
        QTest::newRow("negative top")
            << 15.0 << QRectF(0, -120, 7815, 5895) << QRect(0, -8, 521, 393);
        // The one row that doesn't divide evenly: 10575 / 12 = 881.25 becomes 881 and 6225 / 12 =
        // 518.75 becomes 519, so pixels go to the nearest whole number and aren't cut off.
        QTest::newRow("120 dpi rounds")
            << 12.0 << QRectF(0, 0, 10575, 6225) << QRect(0, 0, 881, 519);
    }
    void twipsToPixels() {
        QFETCH(double, tpp);
        QFETCH(QRectF, twips);
        QFETCH(QRect, pixels);
        ui::setTwipsPerPixelOverride(tpp, tpp);
        QCOMPARE(ui::twipsPerPixelX(), tpp);
        QCOMPARE(ui::twipsToPixelRect(twips.x(), twips.y(), twips.width(), twips.height()), pixels);
        // Never shown, so its geometry reads back just what placeTwips set, the negative top
        // included.
        QWidget w;
        ui::placeTwips(&w, twips.x(), twips.y(), twips.width(), twips.height());
        QCOMPARE(w.geometry(), pixels);
    }

    void unroundedConversions() {
        ui::setTwipsPerPixelOverride(12, 12);
        QCOMPARE(ui::twipsToPixelsX(10575), 881.25);
        QCOMPARE(ui::twipsToPixelsY(6225), 518.75);
        QCOMPARE(ui::Form::scaleX(10575, ui::ScaleMode::Twips, ui::ScaleMode::Pixels), 881.25);
        QCOMPARE(ui::Form::scaleY(30, ui::ScaleMode::Pixels, ui::ScaleMode::Twips), 360.0);
        // Going back from a rounded pixel count loses the fraction: 10575 twips round to 881
        // pixels, and 881 * 12 is 10572.
        QCOMPARE(ui::pixelsToTwipsX(881), 10572.0);
    }

    void scaleModeIsTheUnitOfControls() {
        ui::setTwipsPerPixelOverride(15, 15);
        ui::Form pixels("form1");
        pixels.setScaleMode(ui::ScaleMode::Pixels);
        // The size is given in twips whatever the scale mode; only scaleWidth, place and the like
        // follow the mode. Here 10575 / 15 gives 705 pixels.
        pixels.setSizeTwips(10575, 6225);
        QCOMPARE(pixels.size(), QSize(705, 415));
        QCOMPARE(pixels.widthTwips(), 10575.0);
        QCOMPARE(pixels.scaleWidth(), 705.0);
        QWidget* piece = new QWidget(&pixels);
        // Taken as pixels unchanged. The piece ends at 686 + 19 = 705, flush with the form's right
        // edge.
        pixels.place(piece, 686, 0, 19, 30);
        QCOMPARE(piece->geometry(), QRect(686, 0, 19, 30));

        ui::Form twips("Form2");
        twips.setSizeTwips(7740, 5790);
        QCOMPARE(twips.scaleHeight(), 5790.0);
        QWidget* label = new QWidget(&twips);
        twips.place(label, 840, 5400, 6060, 240);
        QCOMPARE(label->geometry(), QRect(56, 360, 404, 16));
        // The way back is exact because each of the four values is a multiple of 15.
        QCOMPARE(twips.controlRect(label), QRectF(840, 5400, 6060, 240));
    }

    void modalShowReturnsWhenHiddenOrUnloaded_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("loadedAfter");
        QTest::newRow("hide") << "hide" << true;
        QTest::newRow("unload") << "unload" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void modalShowReturnsWhenHiddenOrUnloaded() {
        QFETCH(QString, how);
        QFETCH(bool, loadedAfter);
        ui::Form owner("frmMain");
        owner.show();
        CountingForm dialog("Form2");
        bool wasModal = false;
        bool watchdog = false;
        // Must be queued before showModal, which blocks: the timer fires in the event loop running
        // inside that call. The state is stored and checked afterwards, because a failed QVERIFY
        // in here would leave only the lambda.
        QTimer::singleShot(0, &dialog, [&] {
            wasModal = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
            if (how == "hide") dialog.hide();
            if (how == "unload") dialog.unload();
            if (how == "close") dialog.close();
        });
        // If the dismissal doesn't end showModal, this does after ten seconds, and the flag fails
        // the test instead of letting it hang. With the dialog as context, the timer dies with it
        // and can't touch the locals later.
        QTimer::singleShot(10000, &dialog, [&] {
            watchdog = true;
            dialog.hide();
        });
        dialog.showModal();
        QVERIFY(!watchdog);
        QVERIFY(wasModal);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.loads, 1);
        QCOMPARE(dialog.isLoaded(), loadedAfter);
        // Hiding keeps the form loaded and raises no unload; unloading and the close box each
        // raise exactly one.
        QCOMPARE(dialog.unloads, loadedAfter ? 0 : 1);
    }

    void modelessShowReusesTheLoadedForm() {
        CountingForm about("frmSekil");
        about.showModeless();
        // Showing a form already loaded doesn't run its load hook again; only the show after an
        // unload does, on the same object.
        about.showModeless();
        QCOMPARE(about.loads, 1);
        QVERIFY(about.isVisible());
        about.unload();
        QVERIFY(!about.isVisible());
        about.showModeless();
        QCOMPARE(about.loads, 2);
    }

    // The window that was active gets the keyboard back when a window shown over it goes,
    // however it goes: without a window manager nothing else hands it back.
    void theKeyboardGoesBackWhenAWindowShownOverItGoes_data() {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("how");
        QTest::newRow("modal, unloaded") << true << "unload";
        QTest::newRow("modal, close box") << true << "close";
        QTest::newRow("modal, hidden") << true << "hide";
        QTest::newRow("modeless, unloaded") << false << "unload";
        QTest::newRow("modeless, close box") << false << "close";
    }
    void theKeyboardGoesBackWhenAWindowShownOverItGoes() {
        QFETCH(bool, modal);
        QFETCH(QString, how);
        ui::Form owner("frmMain");
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        CountingForm other("Form2");
        bool wasActive = false;
        const auto dismiss = [&] {
            // Read before the dismissal, since afterwards the window can't be the active one.
            wasActive = QApplication::activeWindow() == &other;
            if (how == "hide") other.hide();
            if (how == "unload") other.unload();
            if (how == "close") other.close();
        };
        if (modal) {
            QTimer::singleShot(10000, &other, [&] { other.hide(); });
            QTimer::singleShot(0, &other, [&] {
                // On a timeout this leaves only the lambda, so dismiss is skipped, the ten-second
                // timer ends showModal, and wasActive, still false, fails the test.
                QTRY_VERIFY(QApplication::activeWindow() == &other);
                dismiss();
            });
            other.showModal();
        } else {
            other.showModeless();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            dismiss();
        }
        QVERIFY(wasActive);
        QVERIFY(!other.isVisible());
        // Activation may arrive through later events, so this polls instead of checking once.
        QTRY_VERIFY(QApplication::activeWindow() == &owner);
    }

    // Enter goes to the default button, Command3, unless the focus is on another command button,
    // which then presses itself.
    void enterPressesTheDefaultButton_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("text box") << "txtSearch"
                                  << "Command3";
        QTest::newRow("list box") << "lstdata"
                                  << "Command3";
        QTest::newRow("multi-line text box") << "txtaciklama"
                                             << "Command3";
        QTest::newRow("another command button") << "Command4"
                                                << "Command4";
        QTest::newRow("the default button itself") << "Command3"
                                                   << "Command3";
    }
    void enterPressesTheDefaultButton() {
        QFETCH(QString, focus);
        QFETCH(QString, pressed);
        ui::Form form("form1");
        auto* search = new ui::TextBox("txtSearch", &form);
        search->move(0, 0);
        auto* list = new ui::ListBox("lstdata", &form);
        list->setGeometry(0, 30, 100, 100);
        auto* find = new ui::CommandButton("Command3", "Ara", &form);
        find->move(110, 0);
        auto* all = new ui::CommandButton("Command4", "Hepsi", &form);
        all->move(110, 40);
        auto* description = new ui::MultiLineTextBox("txtaciklama", &form);
        description->setGeometry(200, 0, 100, 60);
        description->setText("iki\nsatır");
        form.setDefaultButton(find);
        QStringList clicks;
        for (auto* b : {find, all}) {
            // Both buttons write to one list, so comparing it with a single name also catches a
            // second press or a press of the wrong button.
            connect(b, &QPushButton::clicked, &form, [&clicks, b] { clicks << b->objectName(); });
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Looked up by object name, so the names in the rows must match those given to the
        // controls above.
        QWidget* target = form.control(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(clicks, QStringList{pressed});
        QCOMPARE(description->text(), QString("iki\nsatır"));  // the text stays unchanged
    }

    // Without a default button, Enter in a multi-line box starts a new line.
    void enterInAMultiLineBoxWithoutADefaultButton() {
        // No setDefaultButton call here, so Return has no button to press and reaches the text box
        // as a line end.
        ui::Form form("Form1");
        auto* description = new ui::MultiLineTextBox("txtaciklama", &form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        description->setFocus();
        QTest::keyClicks(description, "a");
        QTest::keyClick(description, Qt::Key_Return);
        QTest::keyClicks(description, "b");
        QCOMPARE(description->text(), QString("a\nb"));
    }
};

QTEST_MAIN(FormTest)
#include "form_test.moc"
