#include "browser/form2.h"

#include <QKeyEvent>
#include <QPainter>

#include "browser/artwork.h"
#include "browser/buildtexts.h"
#include "browser/frame/framelayout.h"
#include "ui/appearance.h"
#include "ui/label.h"
#include "ui/twips.h"

namespace browser {
namespace {

// A shape control: a rectangle outline of one pixel in the window text colour, transparent
// inside and to the mouse.
class Shape : public QWidget {
  public:
    Shape(const QString& name, QWidget* parent) : QWidget(parent) {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

QString splashCaption() {
    return QStringLiteral(" Bu Program ") + QString::fromUtf8(buildtexts::kAuthorName) +
           QStringLiteral(" Tarafından Zarvo için yazılmıştır ");
}

Form2::Form2(QWidget* parent)
    : ui::Form(QStringLiteral("Form2"), parent, Qt::FramelessWindowHint | Qt::Tool) {
    setSizeTwips(7740, 5790);
    // Bottom of the stacking order first.
    auto* image = new ui::Image(QStringLiteral("Image1"), this);
    image->setStretch(true);
    image->setPicture(logoPicture());
    ui::placeTwips(image, 0, -120, 7815, 5895);
    connect(image, &ui::Image::clicked, this, &Form2::Image1_Click);
    setFocusPolicy(Qt::StrongFocus);  // Enter, Escape and Space end it as a click does

    auto* caption = new ui::Label(QStringLiteral("Label1"), splashCaption(), this);
    caption->setFont(ui::designFont(QStringLiteral("Arial"), 9.75, true));
    QPalette p = caption->palette();
    p.setColor(QPalette::WindowText, ui::designColor(0xE0E0E0));
    caption->setPalette(p);
    caption->setBackColor(ui::designColor(0x000000));
    ui::placeTwips(caption, 840, 5400, 6060, 240);
    caption->setAutoSize(true);

    auto* shape = new Shape(QStringLiteral("Shape1"), this);
    ui::placeTwips(shape, 0, 0, 7695, 5775);
}

// The logo is drawn at the size it is shown, so that its disc stays round and whole.
QPixmap Form2::logoPicture() {
    return artwork::logo(QSize(ui::twipsToWholePixelsX(7815), ui::twipsToWholePixelsY(5895)));
}

void Form2::onLoad() {
    auto* image = findChild<ui::Image*>(QStringLiteral("Image1"));
    if (image->pixmap().isNull()) image->setPicture(logoPicture());
    centerOnScreen();
}

// A splash that is gone holds no picture: the program runs on for hours, and the logo at the
// splash's size is most of a megabyte. A new load draws it again.
void Form2::onUnload() {
    findChild<ui::Image*>(QStringLiteral("Image1"))->setPicture(QPixmap());
}

QRegion Form2::controlsRegion() const {
    using ui::ScaleMode;
    // Border offsets: the side border and the caption with the top border (none here).
    const double bxTwips = (widthTwips() - scaleX(scaleWidth(), scaleMode(), ScaleMode::Twips)) / 2;
    const double tyTwips =
        heightTwips() - scaleY(scaleHeight(), scaleMode(), ScaleMode::Twips) - bxTwips;
    const double bx = scaleX(bxTwips, ScaleMode::Twips, ScaleMode::Pixels);
    const double ty = scaleY(tyTwips, ScaleMode::Twips, ScaleMode::Pixels);
    QRegion region;
    for (QWidget* control : controls()) {
        if (control->parentWidget() != this) continue;
        const QRectF r = controlRect(control);  // in the window's scale unit
        const float left = float(scaleX(r.x(), scaleMode(), ScaleMode::Pixels) + bx);
        const float top = float(scaleY(r.y(), scaleMode(), ScaleMode::Pixels) + ty);
        const float right = float(scaleX(r.width(), scaleMode(), ScaleMode::Pixels)) + left;
        const float bottom = float(scaleY(r.height(), scaleMode(), ScaleMode::Pixels)) + top;
        const int l = frame::roundHalfEven(left);
        const int t = frame::roundHalfEven(top);
        region += QRect(l, t, frame::roundHalfEven(right) - l, frame::roundHalfEven(bottom) - t);
    }
    return region;
}

void Form2::onActivate() {
    setMask(controlsRegion());  // a new union every time; the previous region is given up
}

// The click that ends the splash; the modal show at start-up returns.
void Form2::Image1_Click() {
    unload();
}

void Form2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Space:
            event->accept();
            Image1_Click();
            return;
        default:
            ui::Form::keyPressEvent(event);
    }
}

}  // namespace browser
