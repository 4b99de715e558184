/*
 * Gives the editor's windows their colours and fonts, and paints its two pictures in code instead
 * of loading image files. The style functions share windowBlue, lightGreen and setBlackText, so a
 * change to one of these reaches each control styled through it. The pictures use windowBlue too,
 * and have to stay in step with the window's background.
 */
#include "editor/look.h"

#include <QPainter>
#include <QWidget>

#include "ui/appearance.h"
#include "ui/commandbutton.h"
#include "ui/label.h"

namespace editor {
namespace {

void setBlackText(QWidget* widget) {
    QPalette p = widget->palette();
    // Without a group, setColor sets the active, inactive and disabled colours alike. The two
    // greys for disabled controls therefore have to come after these lines, or black would replace
    // them.
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    // Disabled controls keep dark text on their colour, as the designed windows show them.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(96, 96, 96));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    widget->setPalette(p);
}

// One compact disc, centred at c with radius r.
void drawDisc(QPainter& p, QPointF c, double r, const QColor& tint) {
    // Three circles are painted over each other, so the order counts: the disc, the hub at 0.28 of
    // the radius and the hole at 0.1. For a radius of 48 the inner two are 13.44 and 4.8. The hole
    // is painted in the window's colour, not cut out.
    QRadialGradient g(c, r);
    g.setColorAt(0.0, Qt::white);
    g.setColorAt(0.55, tint.lighter(130));
    g.setColorAt(1.0, tint);
    p.setPen(QPen(QColor(80, 80, 120), 1));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(230, 230, 240));
    p.drawEllipse(c, r * 0.28, r * 0.28);
    p.setBrush(windowBlue());
    p.drawEllipse(c, r * 0.1, r * 0.1);
}

}  // namespace

QColor windowBlue() {
    // The number holds blue in its high byte and red in its low byte. Read in the usual red,
    // green, blue order it would be pink.
    return ui::designColor(0xFFC0C0);
}
QColor lightGreen() {
    return ui::designColor(0xC0FFC0);
}

QFont buttonFont() {
    return ui::designFont(QStringLiteral("Arial"), 8.25, true);
}

void styleGreenButton(ui::CommandButton* button) {
    ui::setBackColor(button, lightGreen());
    setBlackText(button);
    button->setFont(buttonFont());
}

void styleLabel(ui::Label* label, const QFont& font) {
    setBlackText(label);
    label->setFont(font);
}

void styleGreenBox(QWidget* box, const QFont& font) {
    ui::setBackColor(box, lightGreen());
    setBlackText(box);
    box->setFont(font);
}

void styleWindow(QWidget* window) {
    ui::setBackColor(window, windowBlue());
    setBlackText(window);
}

QPixmap editorIcon() {
    QPixmap pm(32, 32);
    // A new pixmap starts with undefined contents, so it has to be filled before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius of 14.5 plus half the outline's width makes 15, which leaves one pixel free on
    // each side of the 32.
    drawDisc(p, QPointF(16, 16), 14.5, QColor(120, 150, 230));
    return pm;
}

QPixmap managerPicture() {
    QPixmap pm(260, 160);
    pm.fill(windowBlue());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The window shows the picture's top left; its last few pixels lie past the window's edges.
    drawDisc(p, QPointF(80, 58), 48, QColor(150, 120, 220));
    // The centres are 40 pixels apart and a disc is 96 wide, so each disc partly covers the one
    // before. The lowest ends at 70 + 48 = 118, where the caption's rectangle begins.
    drawDisc(p, QPointF(120, 64), 48, QColor(110, 170, 230));
    drawDisc(p, QPointF(160, 70), 48, QColor(120, 210, 160));
    p.setPen(QColor(40, 40, 90));
    p.setFont(ui::designFont(QStringLiteral("Arial"), 14, true));
    p.drawText(QRectF(0, 118, 250, 26), Qt::AlignCenter, QStringLiteral("Zarvo CD"));
    return pm;
}

}  // namespace editor
