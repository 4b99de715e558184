// The splash shaped to its controls on every activation, and the about window's credits, their
// scrolling, pause, close and reopening.
#include <QFrame>
#include <QTest>

#include "browser/artwork.h"
#include "browser/buildtexts.h"
#include "browser/form2.h"
#include "browser/frmsekil.h"
#include "browsertesting.h"
#include "ui/label.h"
#include "ui/timer.h"
#include "ui/twips.h"

using browsertesting::answerEveryMessageOk;
using browsertesting::Browser;
using browsertesting::Catalogue;

namespace {

// Emits the timer's signal directly, so a test takes an exact number of steps at once, whatever
// the interval and even while the timer is disabled.
void tick(browser::frmSekil& about, int times = 1) {
    auto* timer = about.findChild<ui::Timer*>(QStringLiteral("Timer1"));
    for (int i = 0; i < times; ++i) emit timer->timer();
}

// The tests take the timer's enabled state as the pause state: a click on the credits flips it and
// leaves the strip where it stands.
bool scrolling(browser::frmSekil& about) {
    return about.findChild<ui::Timer*>(QStringLiteral("Timer1"))->isEnabled();
}

}  // namespace

// Qt Test runs each private slot as a test of its own, with init() before it and cleanup() after
// it.
class SplashAboutTest : public QObject {
    Q_OBJECT
  private slots:
    // The fixed 15 twips per pixel make the expected numbers independent of the screen's
    // resolution: a strip top of -2640 twips is then pixel row -176.
    void init() {
        answerEveryMessageOk();
        ui::setTwipsPerPixelOverride(15, 15);
    }
    // Qt Test calls this after a failed test too, so the 15 never outlives the test that needed
    // it.
    void cleanup() { ui::setTwipsPerPixelOverride(0, 0); }

    // The shape is made when the window is activated, so each mask comparison has to wait for the
    // activation first.
    void theSplashIsShapedToItsControlsOnEveryActivation() {
        browser::Form2 splash;
        QCOMPARE(splash.size(), QSize(516, 386));
        splash.showModeless();
        QVERIFY(QTest::qWaitForWindowActive(&splash));
        auto* caption = splash.findChild<ui::Label*>(QStringLiteral("Label1"));
        // Only the caption's position is fixed; its size follows the text and the font, so it is
        // read from the label and not written as a number.
        const QRect label(QPoint(56, 360), caption->size());
        QCOMPARE(caption->size(), caption->sizeHint());  // sized to its text
        // The first rectangle covers columns 0 to 512, the second columns 0 to 520, and both end
        // at row 384. Column 515, the window's last, is therefore inside only through the second.
        const QRegion expected =
            QRegion(0, 0, 513, 385) + QRegion(0, -8, 521, 393) + QRegion(label);
        QCOMPARE(splash.mask(), expected);
        for (int x : {0, 100, 515}) {
            QVERIFY(splash.mask().contains(QPoint(x, 384)));
            QVERIFY(!splash.mask().contains(QPoint(x, 385)));  // the bottom row is cut away
        }
        // Away to another window and back: shaped again from nothing.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Without this the old mask would still be there, and the comparison below would pass even
        // if the second activation did nothing.
        splash.clearMask();
        splash.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&splash));
        QCOMPARE(splash.mask(), expected);

        // A control inside another control adds no rectangle of its own.
        auto* frame = new QFrame(&splash);
        frame->setObjectName(QStringLiteral("Frame1"));
        frame->setGeometry(10, 10, 60, 60);
        auto* inner = new QWidget(frame);
        inner->setObjectName(QStringLiteral("Text1"));
        // The rectangle reaches below row 384 whether it is measured from the frame (rows 380 to
        // 419) or from the form (390 to 429), so counting it either way would change the region.
        inner->setGeometry(5, 380, 40, 40);
        QCOMPARE(splash.controlsRegion(), expected + QRegion(10, 10, 60, 60));
    }

    // The splash draws its logo at the size it shows it, so the disc is a circle, and whole.
    void theSplashDiscIsRoundAndWhole() {
        browser::Form2 splash;
        auto* image = splash.findChild<ui::Image*>("Image1");
        QVERIFY(image);
        const QSize shown = image->size();
        // A pixmap of exactly the shown size is not stretched, so a circle drawn in it stays a
        // circle on the screen.
        QCOMPARE(image->pixmap().size(), shown);
        // Three sizes are fixed, two wider than high and one higher than wide, so a disc as large
        // as the longer side would stick out in each of them.
        for (const QSize size : {shown, QSize(150, 93), QSize(1378, 849), QSize(300, 400)}) {
            const QRectF disc = browser::artwork::logoDisc(size);
            QCOMPARE(disc.width(), disc.height());
            QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(disc));
        }
    }

    void theSplashCaptionAndItsClicks() {
        browser::Form2 splash;
        splash.showModeless();
        auto* caption = splash.findChild<ui::Label*>(QStringLiteral("Label1"));
        QCOMPARE(caption->text(), QStringLiteral(" Bu Program ") +
                                      QString::fromUtf8(browser::buildtexts::kAuthorName) +
                                      QStringLiteral(" Tarafından Zarvo için yazılmıştır "));
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(0xE0, 0xE0, 0xE0));
        // The caption is clicked first because the click on the image ends the splash, after which
        // nothing could be learned from the caption.
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(splash.isVisible());  // the caption has no click
        QTest::mouseClick(splash.findChild<ui::Image*>(QStringLiteral("Image1")), Qt::LeftButton);
        QVERIFY(!splash.isVisible());
        QVERIFY(!splash.isLoaded());
    }

    // Enter, Escape and Space end the splash as the click does; other keys do not.
    void theSplashEndsOnEnterEscapeOrSpace() {
        // Qt tells the main Return key from the keypad's Enter, so both are tried. Each key gets a
        // new splash because the one before it has been unloaded.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
            browser::Form2 splash;
            splash.showModeless();
            QTest::keyClick(&splash, Qt::Key_A);
            QVERIFY(splash.isVisible());
            QTest::keyClick(&splash, key);
            QVERIFY(!splash.isVisible());
            QVERIFY(!splash.isLoaded());
        }
    }

    void theCreditsText() {
        using namespace browser::buildtexts;
        // The comparison is exact, including the two carriage returns and one line feed after
        // kMakerSite, where the other breaks are plain pairs.
        const QString expected =
            QString::fromUtf8(kMakerProductLine) + "\r\n\r\n" +
            QString::fromUtf8(kMakerRightsLine) + "\r\n\r\n" + QString::fromUtf8(kMakerSite) +
            "\r\r\n" + "Mail: " + QString::fromUtf8(kAuthorMail) + "\r\n\r\n" +
            "ICQ: " + QString::fromUtf8(kAuthorIcq) + "\r\n\r\n" +
            QString::fromUtf8("Programcı [ ") + QString::fromUtf8(kAuthorName) + " ]";
        QCOMPARE(browser::creditsText(), expected);
        // The expected text is built from these same constants, so an empty one would pass the
        // comparison above; it is caught here.
        for (const char* text : {kAuthorName, kAuthorMail, kAuthorIcq, kMakerSite,
                                 kMakerProductLine, kMakerRightsLine})
            QVERIFY(!QString::fromUtf8(text).isEmpty());
    }

    void theCreditsScrollAndStartAgain() {
        browser::frmSekil about;
        about.showModeless();
        QCOMPARE(about.stripTopTwips(), 2520.0);
        QVERIFY(scrolling(about));
        // Each step moves the strip up by 30 twips: 2520 - 171 * 30 = -2610, and one more step
        // gives -2640.
        tick(about, 171);
        QCOMPARE(about.stripTopTwips(), -2610.0);
        tick(about);  // the 172nd step reaches the end
        QCOMPARE(about.stripTopTwips(), -2640.0);
        QCOMPARE(about.findChild<QWidget*>(QStringLiteral("Picture2"))->y(), -176);
        tick(about);  // the 173rd starts again
        // The restart is at 2450 and not at the 2520 of a fresh load, so the later rounds fall on
        // other values than the first.
        QCOMPARE(about.stripTopTwips(), 2450.0);
        tick(about);
        QCOMPARE(about.stripTopTwips(), 2420.0);
        // From 2450 in steps of 30 the strip passes from -2620 to -2650 and never meets -2640, so
        // the end must be tested as a limit and not as an equal value.
        about.setStripTopTwips(-2650);  // past the end without landing on it
        tick(about);
        QCOMPARE(about.stripTopTwips(), 2450.0);
        // The wait runs the event loop, which lets the real timer fire; the steps above were
        // emitted by hand.
        QTRY_VERIFY(about.stripTopTwips() < 2450.0);  // the timer itself moves it too
    }

    void pauseCloseAndReopen() {
        Catalogue c;
        c.issue(QStringLiteral("1.mdb"), {{"a", "b"}});
        Browser b(c.path());
        b.click("imgTitleHelp");
        browser::frmSekil& about = *b.window().about();
        QVERIFY(about.isVisible());
        QCOMPARE(about.pos(), QPoint(ui::twipsToWholePixelsX(ui::screenWidthTwips() / 4),
                                     ui::twipsToWholePixelsY(ui::screenHeightTwips() / 4)));
        QCOMPARE(about.findChild<QWidget*>(QStringLiteral("Picture1"))
                     ->palette()
                     .color(QPalette::Window),
                 QColor(64, 64, 64));
        auto* credits = about.findChild<ui::Label*>(QStringLiteral("lbl"));
        QVERIFY(credits->text().contains(QString::fromUtf8(browser::buildtexts::kAuthorMail)));
        // The strip is moved away from its start so that a form merely shown again can be told
        // from one loaded anew, which would stand at 2520.
        tick(about, 10);
        QTest::mouseClick(credits, Qt::LeftButton);  // pause
        QVERIFY(!scrolling(about));
        const double paused = about.stripTopTwips();
        QTest::mouseClick(about.findChild<ui::Label*>(QStringLiteral("Label2")),
                          Qt::LeftButton);  // nothing
        QVERIFY(about.isVisible() && !scrolling(about));
        b.click("imgTitleHelp");  // shown again, not loaded again: as it was
        QCOMPARE(about.stripTopTwips(), paused);
        QVERIFY(!scrolling(about));
        QTest::mouseClick(credits, Qt::LeftButton);  // resume from there
        QVERIFY(scrolling(about));
        QCOMPARE(about.stripTopTwips(), paused);
        QTest::mouseClick(credits, Qt::LeftButton);
        auto* close = about.findChild<ui::Label*>(QStringLiteral("Label1"));
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
        QTest::keyClick(&about, Qt::Key_Escape);  // Escape closes it as the buttons do
        QVERIFY(!about.isVisible());
        b.click("imgTitleHelp");
        QCOMPARE(close->geometry(), QRect(328, -16, 41, 41));
        // The label begins 16 pixels above its parent's top edge, so its upper rows are cut off;
        // label row 30 is parent row 14, which can be clicked.
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(20, 30));
        QVERIFY(!about.isVisible());
        QVERIFY(!about.isLoaded());
        b.click("imgTitleHelp");  // loaded anew: from the start, scrolling
        // Unloading does not replace the form object, so the reference taken at the first opening
        // still holds after two closings.
        QCOMPARE(b.window().about(), &about);
        QVERIFY(about.isVisible());
        QCOMPARE(about.stripTopTwips(), 2520.0);
        QVERIFY(scrolling(about));
        QVERIFY(b.window().isVisible());
    }
};

QTEST_MAIN(SplashAboutTest)
#include "splash_about_test.moc"
