// The main window as designed: its controls where a user looks for them, with their captions,
// tips and fonts, the skinned frame laid out by its rule at 15 and 12 twips per pixel, the
// rounded region, the frame's pictures, the title bar's drag, minimise and help, and the
// topmost band.
#include <QComboBox>
#include <QTest>
#include <QWindow>

#include "browser/artwork.h"
#include "browser/frame/framelayout.h"
#include "browser/frame/skin.h"
#include "browser/frmsekil.h"
#include "browsertesting.h"
#include "testsupport/layoutcheck.h"
#include "ui/appearance.h"
#include "ui/label.h"
#include "ui/twips.h"

using browsertesting::answerEveryMessageOk;
using browsertesting::Browser;
using browsertesting::Catalogue;

namespace {

// The object names of the twelve widgets that form the skinned frame. isFrame checks against this
// list, so a frame widget left out of it would count as an ordinary control in the layout and
// stacking tests.
const char* const kFrameNames[] = {"lblTitle",        "imgTitleLeft",         "imgTitleRight",
                                   "imgTitleMain",    "imgWindowLeft",        "imgWindowBottomLeft",
                                   "imgWindowBottom", "imgWindowBottomRight", "imgWindowRight",
                                   "imgTitleClose",   "imgTitleMinimize",     "imgTitleHelp"};

// The comparison is exact and minds case, and an empty name is never a frame name. The layout test
// hands this function to shownControls, and the stacking test uses it to tell frame widgets from
// the rest.
bool isFrame(const QString& name) {
    for (const char* n : kFrameNames)
        if (name == QLatin1String(n)) return true;
    return false;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row, with init before and cleanup after every run.
// Each test builds its own Browser on the fixture's catalogue, so window state never passes from
// one test to the next; only the twips override and the system move hook are global.
class FrameTest : public QObject {
    Q_OBJECT
  private slots:
    // Each run starts with a new catalogue holding one issue with one record. The count of "1"
    // expected from lblsayi rests on this single record.
    void init() {
        answerEveryMessageOk();
        catalogue_.reset(new Catalogue);
        catalogue_->issue(QStringLiteral("1.mdb"), {{"a", "b"}});
    }
    // The resets stand here and not at the end of the tests because a failed QCOMPARE returns from
    // its test at once. The move hook set by the drag test refers to that test's local variables,
    // so it must not stay installed after it.
    void cleanup() {
        ui::setTwipsPerPixelOverride(0, 0);
        browser::frame::setSystemMove({});
    }

    void controlsShowTheirCaptionsTipsAndFonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underline");
        auto row = [](const char* name, const char* caption, const char* tip, bool bold,
                      bool underline) {
            // The object name doubles as the row's tag. Captions and tips are decoded as UTF-8
            // because they hold Turkish letters such as ğ and İ; the names are plain ASCII.
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption)
                                << QString::fromUtf8(tip) << bold << underline;
        };
        row("txtSearch", "", "", false, false);
        row("Command3", "", "Girdiğiniz Programı arar.", true, false);
        row("Command4", "", "Tüm Programları Listeler.", true, false);
        row("Command2", "", "", true, false);
        row("lstdata", "", "", true, false);
        row("Label4", "Aranacak Programın Adı", "", true, true);
        row("Label5", "Program Adı - Dergi Sayı", "", true, true);
        row("Label7", "Program Sayısı :", "", true, false);
        // Not a designed caption but the number of records listed from the catalogue that init
        // makes.
        row("lblsayi", "1", "", true, false);
        row("Label1", "   Program Adı :", "", true, true);
        row("txtProgad", "", "", true, false);
        row("Label2", " Açıklama :", "", true, true);
        row("txtaciklama", "", "", true, false);
        row("Label3", "Bulunduğu CD :", "", true, true);
        row("txtNerede", "", "", true, false);
        row("Label6", " Kayıtlı Dergiler ", "", true, true);
        // The hint the issue box shows before anything is chosen; the test reads it through
        // currentText.
        row("Combo1", "Tekil Listeleme için...", "", true, false);
        row("Command5", "Listele", "Soldaki kutucuktaki dergi sayısının programlarını listeler.",
            true, false);
        row("Command1", "Kapat", "Programı Kapatır.", true, false);
        row("Image1", "", "", false, false);
    }
    void controlsShowTheirCaptionsTipsAndFonts() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        QFETCH(bool, bold);
        QFETCH(bool, underline);
        Browser b(catalogue_->path());
        // The temporary byte array lives until the end of the full expression, so the pointer from
        // constData stays valid during the call.
        QWidget* control = b.get(name.toLatin1().constData());
        QVERIFY(control->isVisible());
        // Reading "text" as a property lets one test serve labels, buttons and text boxes alike. A
        // combo box offers its text as currentText instead, hence the cast on the next line.
        QString text = control->property("text").toString();
        if (auto* combo = qobject_cast<QComboBox*>(control)) text = combo->currentText();
        // A control without a "text" property is passed over only if its row expects no caption.
        // If a caption is expected, the missing property gives an empty string and the comparison
        // fails.
        if (!caption.isEmpty() || control->property("text").isValid()) QCOMPARE(text, caption);
        QCOMPARE(control->toolTip(), tip);
        // The picture shows no text, so the two false flags in its row are placeholders and are
        // not compared.
        if (name != QLatin1String("Image1")) {
            QCOMPARE(control->font().bold(), bold);
            QCOMPARE(control->font().underline(), underline);
            QVERIFY(ui::fontCoversTurkish(control->font()));
        }
    }

    // Where the controls stand, as a user sees it at either screen resolution: each one inside
    // the window below the title bar, none over another but for the captions that touch the
    // box they name, each caption above or left of its box, the buttons beside what they act
    // on, and the designed places of the list and of Kapat.
    void controlsLieApartInsideTheWindow_data() {
        // A twip is 1/1440 inch, so 15 twips per pixel means 96 pixels per inch and 12 means 120.
        QTest::addColumn<double>("tpp");
        QTest::newRow("15 twips per pixel") << 15.0;
        QTest::newRow("12 twips per pixel") << 12.0;
    }
    void controlsLieApartInsideTheWindow() {
        QFETCH(double, tpp);
        // The override comes before the Browser is built, so that the window is laid out at this
        // scale from the start.
        ui::setTwipsPerPixelOverride(tpp, tpp);
        Browser b(catalogue_->path());
        const auto shown = layoutcheck::shownControls(b.window(), isFrame);
        // The same twenty controls have a row each in the caption test. The count also guards the
        // next check, which would find nothing outside if no control had been collected.
        QCOMPARE(int(shown.size()), 20);  // the hidden List2 and List3 are not seen
        // Only the top edge of the window's rectangle is moved down by the title bar's height; the
        // other three edges stay. An empty result means that no control sticks out.
        const int titleBar = b.get("imgTitleMain")->height();
        QCOMPARE(layoutcheck::outside(shown, b.window().rect().adjusted(0, titleBar, 0, 0)),
                 QString());
        // Comparing the whole string pins down both sides: these four pairs must touch, and no
        // other pair may. Label3 and Label6, for example, must stay clear of their boxes.
        QCOMPARE(layoutcheck::overlaps(shown),
                 QStringLiteral("Label1+txtProgad, Label2+txtaciklama, Label4+txtSearch, "
                                "Label5+lstdata"));
        auto at = [&](const char* name) { return b.get(name)->geometry(); };
        QVERIFY(layoutcheck::above(at("Label4"), at("txtSearch")));
        QVERIFY(layoutcheck::above(at("Label5"), at("lstdata")));
        QVERIFY(layoutcheck::leftOf(at("Label1"), at("txtProgad")));
        QVERIFY(layoutcheck::leftOf(at("Label2"), at("txtaciklama")));
        QVERIFY(layoutcheck::leftOf(at("Label3"), at("txtNerede")));
        QVERIFY(layoutcheck::leftOf(at("Label6"), at("Combo1")));
        // The count follows its caption on one line.
        QCOMPARE(at("lblsayi").top(), at("Label7").top());
        // The tops are equal, so this makes the count start to the right of the caption with no
        // shared pixel column.
        QVERIFY(at("Label7").right() < at("lblsayi").left());
        // The search button beside the search box, the list's buttons beside the list, top
        // down; Listele beside the issue box.
        auto beside = [](const QRect& button, const QRect& of) {
            // QRect::right() is left + width - 1, the last pixel inside. For a list at x 8 and 297
            // wide it is 304, so a button may start at 305 at the earliest. The other two
            // conditions ask for at least one shared pixel row, not for equal tops.
            return button.left() > of.right() && button.top() <= of.bottom() &&
                   button.bottom() >= of.top();
        };
        QVERIFY(beside(at("Command3"), at("txtSearch")));
        QVERIFY(beside(at("Command4"), at("lstdata")));
        QVERIFY(beside(at("Command2"), at("lstdata")));
        QVERIFY(at("Command4").bottom() < at("Command2").top());
        QVERIFY(beside(at("Command5"), at("Combo1")));
        // Exact places are compared only at 15 twips per pixel; at 12 the relations checked above
        // have to do.
        if (tpp == 15) {  // the designed places, in pixels
            QCOMPARE(at("lstdata"), QRect(8, 96, 297, 288));
            QCOMPARE(at("Command1"), QRect(616, 272, 73, 33));
        }
    }

    void theFrameFollowsTheLayoutRule_data() {
        QTest::addColumn<double>("tpp");
        QTest::addColumn<QSize>("window");
        // The window measures 10575 by 6225 twips. Divided by 15 that gives 705 by 415 exactly;
        // divided by 12 it gives 881.25 by 518.75, which become 881 by 519 whole pixels.
        QTest::newRow("15 twips per pixel") << 15.0 << QSize(705, 415);
        QTest::newRow("12 twips per pixel") << 12.0 << QSize(881, 519);
    }
    void theFrameFollowsTheLayoutRule() {
        QFETCH(double, tpp);
        QFETCH(QSize, window);
        ui::setTwipsPerPixelOverride(tpp, tpp);
        Browser b(catalogue_->path());
        QCOMPARE(b.window().size(), window);
        const int W = window.width();
        const int H = window.height();
        struct Expected {
            const char* name;
            QRect rect;
        };
        // Everything follows from W and H and end pieces of 19 by 30. The title slice is W - 19
        // wide and so runs on beneath the right end, while the bottom slice is W - 38 wide and
        // stops at the right corner. The three buttons are 13 wide and 17 apart, which leaves 4
        // pixels between them.
        const Expected expected[] = {
            {"imgTitleLeft", {0, 0, 19, 30}},
            {"imgTitleRight", {W - 19, 0, 19, 30}},
            {"imgTitleMain", {19, 0, W - 19, 30}},
            {"imgWindowLeft", {0, 30, 19, H - 60}},
            {"imgWindowBottomLeft", {0, H - 30, 19, 30}},
            {"imgWindowBottom", {19, H - 30, W - 38, 30}},
            {"imgWindowBottomRight", {W - 19, H - 30, 19, 30}},
            {"imgWindowRight", {W - 19, 30, 19, H - 60}},
            {"imgTitleClose", {W - 22, 8, 13, 13}},
            {"imgTitleMinimize", {W - 39, 8, 13, 13}},
            {"imgTitleHelp", {W - 56, 8, 13, 13}},
        };
        // The name is given as the message because the comparison alone would not tell which piece
        // is misplaced.
        for (const Expected& e : expected) {
            QVERIFY2(b.get(e.name)->geometry() == e.rect, e.name);
        }
        // Only the position is checked: the title's size is an input of frameLayout, not something
        // the rule works out.
        QCOMPARE(b.get("lblTitle")->pos(), QPoint(16, 7));
        // The bounding rectangle on the next line shows that the rounding takes pixels from the
        // corners only and does not cost the window a whole row or column.
        QCOMPARE(b.window().mask(), browser::frame::roundedRegion(W, H, 24, 24));
        QCOMPARE(b.window().mask().boundingRect(), QRect(0, 0, W, H));
        // The same rule worked out for 705 by 415: 705 - 19 = 686, 705 - 38 = 667, 415 - 60 = 355
        // and 705 - 56 = 649. Written as plain numbers, they do not depend on the expressions in
        // the table above.
        if (tpp == 15) {  // the designed numbers
            QCOMPARE(b.get("imgTitleRight")->x(), 686);
            QCOMPARE(b.get("imgWindowBottom")->width(), 667);
            QCOMPARE(b.get("imgWindowLeft")->height(), 355);
            QCOMPARE(b.get("imgTitleHelp")->x(), 649);
        }
    }

    // Calls the layout rule directly, without a window, because widget geometry holds whole pixels
    // and would hide the fractions. The rule must pass 881.25 and 518.75 through unrounded: the
    // right end starts at 881.25 - 19 = 862.25 and the side edges are 518.75 - 60 = 458.75 high.
    void theLayoutKeepsFractions() {
        const float W = float(10575.0 / 12);
        const float H = float(6225.0 / 12);
        // 881.25 and 518.75 are sums of powers of two, so float holds them exactly and the
        // comparisons below need no tolerance.
        QCOMPARE(W, 881.25f);
        browser::frame::FrameSizes sizes;
        sizes.title = QSize(120, 16);
        QHash<QString, QRectF> at;
        // The hash is keyed by name, so two pieces with the same name would fall together. A size
        // of 12 therefore proves twelve different names.
        for (const auto& p : browser::frame::frameLayout(W, H, sizes)) at[p.name] = p.rect;
        QCOMPARE(at.size(), 12);
        QCOMPARE(at["imgTitleRight"], QRectF(862.25, 0, 19, 30));
        QCOMPARE(at["imgTitleMain"], QRectF(19, 0, 862.25, 30));
        QCOMPARE(at["imgWindowLeft"], QRectF(0, 30, 19, 458.75));
        QCOMPARE(at["imgWindowBottom"], QRectF(19, 488.75, 843.25, 30));
        QCOMPARE(at["imgTitleClose"], QRectF(859.25, 8, 13, 13));
        QCOMPARE(at["imgTitleHelp"], QRectF(825.25, 8, 13, 13));
        QCOMPARE(at["lblTitle"], QRectF(16, 7, 120, 16));
        ui::setTwipsPerPixelOverride(12, 12);
        // This function takes twips, unlike roundedRegion, which takes pixels, so the override has
        // to be set first. 881.25 goes down to 881 and 518.75 up to 519.
        QCOMPARE(browser::frame::roundedWindowRegion(10575, 6225).boundingRect(),
                 QRect(0, 0, 881, 519));
        // A tie goes to the even neighbour. The value 2.5 is the telling one, since the usual
        // rounding away from zero would give 3; 3.5 gives 4 either way.
        QCOMPARE(browser::frame::roundHalfEven(2.5), 2);
        QCOMPARE(browser::frame::roundHalfEven(3.5), 4);
    }

    void theRegionRoundsTheCorners() {
        const QRegion r = browser::frame::roundedRegion(705, 415, 24, 24);
        // The points around the corners fix its curve. For a circle of radius 12 about (12, 12),
        // the centre of pixel (3, 3) is 8.5 away in both directions, and 144.5 exceeds 144, so it
        // is outside; for (4, 4) the sum is 112.5, inside. The points with x 705 and y 415 lie
        // just past the last column and row.
        const std::pair<QPoint, bool> points[] = {
            {{0, 0}, false},     {{704, 0}, false}, {{0, 414}, false},  {{704, 414}, false},
            {{3, 3}, false},     {{9, 0}, true},    {{352, 0}, true},   {{0, 207}, true},
            {{704, 207}, true},  {{4, 4}, true},    {{695, 414}, true}, {{705, 207}, false},
            {{352, 415}, false},
        };
        for (const auto& [point, inside] : points) {
            QVERIFY2(r.contains(point) == inside,
                     qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        }
    }

    void theFrameLiesBeneathEveryOtherControl() {
        Browser b(catalogue_->path());
        const QObjectList children = b.window().children();
        // Both start values lie outside the range of indexes, so the first match of either kind
        // replaces them.
        int lastFrame = -1;
        int firstOther = children.size();
        for (int i = 0; i < children.size(); ++i) {
            auto* w = qobject_cast<QWidget*>(children[i]);
            // The children of a window may include objects that are not widgets and unnamed helper
            // widgets; neither takes part in the designed stacking.
            if (!w || w->objectName().isEmpty()) continue;
            if (isFrame(w->objectName()))
                lastFrame = i;
            else
                firstOther = std::min(firstOther, i);
        }
        QVERIFY(lastFrame < firstOther);  // later siblings paint over earlier ones
        // childAt returns the topmost visible child, so each point is chosen where pieces overlap.
        // At (20, 10) the label lies over the title slice that begins at x 19, at (686, 2) the
        // right end lies over the same slice, and at (689, 14) the close button, from x 683 to
        // 695, lies over the right end.
        QCOMPARE(b.window().childAt(20, 10)->objectName(), QStringLiteral("lblTitle"));
        QCOMPARE(b.window().childAt(686, 2)->objectName(), QStringLiteral("imgTitleRight"));
        QCOMPARE(b.window().childAt(689, 14)->objectName(), QStringLiteral("imgTitleClose"));
        QCOMPARE(b.window().windowTitle(), QStringLiteral("Zarvo CD Gezgini"));
        QCOMPARE(b.window().palette().color(QPalette::Window), QColor(207, 207, 207));
        QVERIFY(b.window().windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!b.window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void aPressOnTheTitleBarMovesTheWindow_data() {
        QTest::addColumn<QByteArray>("control");
        // The points belong to the layout at 15 twips per pixel. (700, 25), for instance, is on
        // the right end but below the buttons, which end at y 20.
        QTest::addColumn<QPoint>("at");  // in the window
        QTest::addColumn<bool>("drags");
        QTest::newRow("title label") << QByteArray("lblTitle") << QPoint(20, 10) << true;
        QTest::newRow("left end") << QByteArray("imgTitleLeft") << QPoint(10, 15) << true;
        QTest::newRow("title slice") << QByteArray("imgTitleMain") << QPoint(300, 15) << true;
        QTest::newRow("right end") << QByteArray("imgTitleRight") << QPoint(700, 25) << true;
        QTest::newRow("left edge") << QByteArray("imgWindowLeft") << QPoint(3, 200) << false;
        QTest::newRow("right edge") << QByteArray("imgWindowRight") << QPoint(700, 200) << false;
        QTest::newRow("bottom edge") << QByteArray("imgWindowBottom") << QPoint(352, 410) << false;
        QTest::newRow("lower left corner")
            << QByteArray("imgWindowBottomLeft") << QPoint(8, 405) << false;
        QTest::newRow("help button") << QByteArray("imgTitleHelp") << QPoint(655, 14) << false;
        QTest::newRow("close button") << QByteArray("imgTitleClose") << QPoint(689, 14) << false;
    }
    void aPressOnTheTitleBarMovesTheWindow() {
        QFETCH(QByteArray, control);
        QFETCH(QPoint, at);
        QFETCH(bool, drags);
        ui::setTwipsPerPixelOverride(15, 15);
        Browser b(catalogue_->path());
        int moves = 0;
        // The hook stands in for the system's window move and counts the requests. QCOMPARE
        // returns from the lambda alone when it fails, so a request for the wrong window is not
        // counted either.
        browser::frame::setSystemMove([&](QWindow* w) {
            QCOMPARE(w, b.window().windowHandle());
            ++moves;
        });
        // Looking the target up by position instead of by name also checks that nothing else
        // covers the control there.
        QWidget* target = b.window().childAt(at);  // the control a press there lands on
        QCOMPARE(target->objectName(), QString::fromLatin1(control));
        // Mouse events take coordinates of the widget that receives them. The point (700, 25) in
        // the window becomes (14, 25) on the right end, which starts at x 686.
        const QPoint local = target->mapFrom(&b.window(), at);
        // Three presses are sent in each row, yet a dragging row expects a single move, so the
        // right and middle buttons must not start one.
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            QTest::mousePress(target, button, {}, local);
            QTest::mouseRelease(target, button, {},
                                QPoint(-50, -50));  // released outside: no click
        }
        QCOMPARE(moves, drags ? 1 : 0);  // the left button only: no move is left pending
        // For the close button row this shows that a press released elsewhere does not close the
        // window.
        QVERIFY(b.window().isVisible());
    }

    void titleButtons() {
        Browser b(catalogue_->path());
        b.click("imgTitleHelp");
        browser::frmSekil* about = b.window().about();
        // The pointer is tested first, so a missing window fails the check and does not crash the
        // test.
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->parentWidget(), nullptr);  // modeless, without an owner
        QVERIFY(b.window().isEnabled());
        b.click("imgTitleMinimize");
        QVERIFY(b.window().windowState().testFlag(Qt::WindowMinimized));
        // Read after both clicks, so neither the help window nor minimising may have ended the
        // program.
        QVERIFY(b.ends().empty());
    }

    void setTopmostTakesOnlyTrue_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("topmost");
        // True is -1, all bits set in a 16-bit integer. The third row makes sure that a value
        // which is merely not zero does not count as True.
        QTest::newRow("True") << -1 << true;
        QTest::newRow("False") << 0 << false;
        QTest::newRow("1 is not True") << 1 << false;
    }
    void setTopmostTakesOnlyTrue() {
        QFETCH(int, flag);
        QFETCH(bool, topmost);
        QWidget w;
        // The window is first made topmost, so that the rows expecting false prove that the second
        // call takes the flag away. On a new widget the flag would be absent anyway.
        browser::frame::SetTopmost(w, std::int16_t(-1));
        browser::frame::SetTopmost(w, std::int16_t(flag));
        QCOMPARE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost);
    }

    void thePicturesHaveTheirSizesAndColours() {
        using browser::artwork::FramePiece;
        struct Pixel {
            FramePiece piece;
            QPoint at;
            QColor colour;
        };
        // Magenta is expected at the four outermost corner pixels. In a window of 705 by 415 they
        // land on (0, 0), (704, 0), (0, 414) and (704, 414), which the rounded region cuts off.
        const QColor magenta(255, 0, 255);
        // The title slice is sampled at its top, middle and bottom rows, from light to dark. The
        // grey 207 on the inner side of the edge pieces is the window's own background colour, so
        // the edges run into it without a seam.
        const Pixel pixels[] = {
            {FramePiece::TitleMain, {5, 0}, QColor(75, 134, 194)},
            {FramePiece::TitleMain, {5, 15}, QColor(21, 98, 175)},
            {FramePiece::TitleMain, {5, 29}, QColor(15, 70, 125)},
            {FramePiece::TitleLeft, {0, 0}, magenta},
            {FramePiece::TitleLeft, {10, 10}, QColor(21, 98, 175)},
            {FramePiece::TitleRight, {18, 0}, magenta},
            {FramePiece::TitleRight, {0, 0}, QColor(75, 134, 194)},
            {FramePiece::WindowLeft, {0, 10}, QColor(220, 220, 220)},
            {FramePiece::WindowLeft, {15, 10}, QColor(207, 207, 207)},
            {FramePiece::WindowRight, {18, 10}, QColor(132, 132, 132)},
            {FramePiece::WindowBottom, {9, 29}, QColor(132, 132, 132)},
            {FramePiece::WindowBottom, {9, 0}, QColor(207, 207, 207)},
            {FramePiece::WindowBottomLeft, {0, 29}, magenta},
            {FramePiece::WindowBottomRight, {18, 29}, magenta},
            {FramePiece::WindowBottomRight, {0, 0}, QColor(207, 207, 207)},
        };
        for (const Pixel& p : pixels) {
            const QImage image = browser::artwork::framePiece(p.piece).toImage();
            // All pieces share the size that the layout gives to the ends and corners.
            QCOMPARE(image.size(), QSize(19, 30));
            QCOMPARE(image.pixelColor(p.at), p.colour);
        }
        // The same 13 by 13 that the layout reserves for each title button.
        for (auto button :
             {browser::artwork::TitleButton::Help, browser::artwork::TitleButton::Minimize,
              browser::artwork::TitleButton::Close})
            QCOMPARE(browser::artwork::titleButton(button).size(), QSize(13, 13));
        QCOMPARE(browser::artwork::aboutBackground().size(), QSize(373, 264));
        QCOMPARE(browser::artwork::logo(QSize(150, 93)).size(), QSize(150, 93));
    }

    // The logo's İ keeps its dot, on the main window's small logo as on the splash's: the
    // pictures with "GEZGİNİ" and with "GEZGINI" differ clearly, and only above the letters.
    void theLogosTurkishLettersKeepTheirDots() {
        for (const QSize size : {QSize(150, 93), QSize(515, 384)}) {
            const QImage dotted = browser::artwork::logo(size).toImage();
            // Both pictures come from the same drawing code at the same size and differ only in
            // the text, so a pixel that differs belongs to the dots.
            const QImage plain =
                browser::artwork::logo(size, QStringLiteral("CD GEZGINI")).toImage();
            QCOMPARE(dotted.size(), plain.size());
            // y grows downwards, so the lowest differing row is the largest y and starts at -1,
            // while the highest starts past the last row. If the pictures are equal, strongest
            // stays 0 and the check on it fails before the other two are read.
            int strongest = 0;
            int lowest = -1;
            int highest = size.height();
            for (int y = 0; y < dotted.height(); ++y)
                for (int x = 0; x < dotted.width(); ++x) {
                    const QColor a = dotted.pixelColor(x, y);
                    const QColor b = plain.pixelColor(x, y);
                    // The largest difference of the three channels counts, so a change in one
                    // channel alone is not averaged away.
                    const int d =
                        std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
                    if (d == 0) continue;
                    strongest = std::max(strongest, d);
                    lowest = std::max(lowest, y);
                    highest = std::min(highest, y);
                }
            QVERIFY2(strongest >= 60, qPrintable(QStringLiteral("the dots are faint or missing "
                                                                "at %1 x %2: at most %3")
                                                     .arg(size.width())
                                                     .arg(size.height())
                                                     .arg(strongest)));
            // The name's line lies from 56 % to 74 % of the height; the dots in its upper part.
            QVERIFY(highest >= int(size.height() * 0.5));
            // With the check above, the differing rows must lie from 46 to 63 in the logo 93 high,
            // and from 192 to 261 in the one 384 high.
            QVERIFY(lowest <= int(size.height() * 0.68));
        }
    }

  private:
    // The catalogue stays until the next init replaces it, so it outlasts the Browser that each
    // test creates on its path.
    std::unique_ptr<Catalogue> catalogue_;
};

// Supplies main with an application object, which widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
