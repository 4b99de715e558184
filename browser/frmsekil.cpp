/*
 * Shows a borderless about window whose credits text scrolls through a sunken panel. The
 * constructor builds the nested widgets once; each load fills in the text, puts the strip back at
 * its start, places the window and starts the timer, and unloading stops it. Each tick moves the
 * strip through setStripTopTwips, which keeps stripTop_ and the widget's position together. A
 * click on the text pauses or resumes the movement, while Escape or the corner label unloads the
 * window.
 */
#include "browser/frmsekil.h"

#include <QFrame>
#include <QPainter>

#include "browser/artwork.h"
#include "browser/buildtexts.h"
#include "ui/appearance.h"
#include "ui/label.h"
#include "ui/timer.h"
#include "ui/twips.h"

namespace browser {
namespace {

const QColor kPanel = ui::designColor(0x404040);

// How a label shows text whose lines end in CR LF or a lone CR.
QString shownLines(QString text) {
    // The pairs go first: replacing lone CRs before them would turn each CR LF into two line
    // breaks. The CR CR LF after the site line becomes CR LF here and two LFs in the next step, so
    // it shows one blank line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

QString creditsText() {
    const QString crlf = QStringLiteral("\r\n");
    return QString::fromUtf8(buildtexts::kMakerProductLine) + crlf + crlf +
           QString::fromUtf8(buildtexts::kMakerRightsLine) + crlf + crlf +
           QString::fromUtf8(buildtexts::kMakerSite) + QStringLiteral("\r") + crlf +
           QStringLiteral("Mail: ") + QString::fromUtf8(buildtexts::kAuthorMail) + crlf + crlf +
           QStringLiteral("ICQ: ") + QString::fromUtf8(buildtexts::kAuthorIcq) + crlf + crlf +
           QStringLiteral("Programcı [ ") + QString::fromUtf8(buildtexts::kAuthorName) +
           QStringLiteral(" ]");
}

frmSekil::frmSekil(QWidget* parent)
    : ui::Form(QStringLiteral("frmSekil"), parent, Qt::FramelessWindowHint | Qt::Tool) {
    setWindowTitle(QStringLiteral("Hakkında"));
    setSizeTwips(5625, 3975);
    setFont(ui::designFont(QStringLiteral("Verdana"), 8.25));
    background_ = artwork::aboutBackground();

    Timer1 = new ui::Timer(QStringLiteral("Timer1"), 100, false, this);
    connect(Timer1, &ui::Timer::timer, this, &frmSekil::Timer1_Timer);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setLineWidth(2);
    QPalette bevel =
        Picture1->palette();  // a sunken border: shadow above and left, light below and right
    bevel.setColor(QPalette::Dark, QColor(128, 128, 128));
    bevel.setColor(QPalette::Shadow, QColor(32, 32, 32));
    bevel.setColor(QPalette::Light, QColor(212, 208, 200));
    bevel.setColor(QPalette::Midlight, QColor(212, 208, 200));
    Picture1->setPalette(bevel);
    ui::setBackColor(Picture1, ui::designColor(0xFFFFFF));
    ui::placeTwips(Picture1, 240, 720, 5175, 3015);
    // The strip scrolls inside the panel's border, clipped to it.
    viewport_ = new QWidget(Picture1);
    // contentsRect() depends on the frame style, line width and size, so all three must be set
    // before this.
    viewport_->setGeometry(Picture1->contentsRect());

    Picture2 = new QWidget(viewport_);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    ui::setBackColor(Picture2, ui::designColor(0xC0C0C0));
    ui::placeTwips(Picture2, 0, kStripTop, 5055, 2775);

    lbl = new ui::Label(QStringLiteral("lbl"), {}, Picture2);
    lbl->setFont(ui::designFont(QStringLiteral("Verdana"), 8.25, true));
    lbl->setWordWrap(true);
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = lbl->palette();
    p.setColor(QPalette::WindowText, ui::designColor(0xFFC0C0));
    lbl->setPalette(p);
    ui::placeTwips(lbl, 120, 120, 4815, 2535);
    connect(lbl, &ui::Label::clicked, this, &frmSekil::lbl_Click);

    auto* title =
        new ui::Label(QStringLiteral("Label2"), QStringLiteral("Zarvo CD Gezgini Hakkında"), this);
    title->setFont(ui::designFont(QStringLiteral("Verdana"), 9.75, true));
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, ui::designColor(0x808080));
    title->setPalette(tp);
    ui::placeTwips(title, 1320, 195, 2925, 240);
    title->setAutoSize(true);

    auto* close = new ui::Label(QStringLiteral("Label1"), {}, this);
    close->setToolTip(QStringLiteral("Close"));
    close->setCursor(Qt::PointingHandCursor);
    // Starts 240 twips above the window, so only the lower 375 of its 615 twips can be clicked.
    ui::placeTwips(close, 4920, -240, 615, 615);
    connect(close, &ui::Label::clicked, this, &frmSekil::Label1_Click);
    setFocusPolicy(Qt::StrongFocus);
    setEscapeAction([this] { Label1_Click(); });
}

void frmSekil::onLoad() {
    ui::setBackColor(Picture1, kPanel);
    ui::setBackColor(Picture2, kPanel);
    lbl->setBackColor(kPanel);
    lbl->setCaption(shownLines(creditsText()));
    // The window object can be loaded again, so a strip left halfway by the last showing starts
    // over.
    setStripTopTwips(kStripTop);
    setTopTwips(ui::screenHeightTwips() / 4);
    setLeftTwips(ui::screenWidthTwips() / 4);
    Timer1->setEnabled(true);
}

void frmSekil::onUnload() {
    Timer1->setEnabled(false);
}

void frmSekil::setStripTopTwips(double top) {
    // The exact position is kept in twips; reading it back from the widget's whole pixels would
    // add a rounding error at every tick.
    stripTop_ = top;
    Picture2->move(0, ui::twipsToWholePixelsY(top));
}

void frmSekil::Timer1_Timer() {
    // Tested before moving, so a position at or past kStripEnd stays for one tick and the next one
    // jumps to kStripRestart.
    if (stripTop_ <= kStripEnd) {
        setStripTopTwips(kStripRestart);
    } else {
        setStripTopTwips(stripTop_ - kStripStep);
    }
}

void frmSekil::lbl_Click() {
    // stripTop_ is untouched, so the strip resumes where it stopped. A pause does not outlast the
    // window: onLoad enables the timer again.
    Timer1->setEnabled(!Timer1->isEnabled());
}

void frmSekil::Label1_Click() {
    unload();
}

void frmSekil::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Filled first, as the picture is not stretched and may leave part of the window uncovered.
    painter.fillRect(rect(), kPanel);
    painter.drawPixmap(0, 0, background_);  // unscaled, at the top left corner
}

}  // namespace browser
