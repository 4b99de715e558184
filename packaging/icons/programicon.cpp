/*
 * Draws an icon in layers, each over the one before: the rounded background, the disc, then the
 * magnifier or the pencil at the lower right. paintProgramIcon scales the painter once, so the
 * layers use fixed coordinates whatever the size. They leave their pen and brush set, and each
 * layer chooses its own before it draws. programIcon runs the same drawing on an image.
 */
#include "programicon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace packaging {

namespace {

// Everything is laid out on a 256-unit square and scaled to the size asked for.
constexpr double kGrid = 256.0;

void paintBackground(QPainter& p) {
    QLinearGradient band(0, 0, 0, kGrid);
    band.setColorAt(0.0, QColor(58, 140, 220));
    band.setColorAt(1.0, QColor(15, 70, 135));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    // A light upper edge, as the title band of the browser's frame has.
    p.setPen(QPen(QColor(255, 255, 255, 90), 4));
    p.setBrush(Qt::NoBrush);
    // The pen is 4 wide, so this outline from 10 covers 8 to 12 and its outer edge meets the
    // band's; radius 42 plus half the pen gives the band's 44.
    p.drawRoundedRect(QRectF(10, 10, 236, 236), 42, 42);
}

void paintDisc(QPainter& p, QPointF centre, double radius) {
    QRadialGradient sheen(centre, radius);
    sheen.setColorAt(0.0, QColor(250, 250, 255));
    sheen.setColorAt(0.35, QColor(190, 215, 240));
    sheen.setColorAt(0.6, QColor(240, 200, 250));
    sheen.setColorAt(0.8, QColor(200, 240, 215));
    sheen.setColorAt(1.0, QColor(160, 170, 190));
    p.setBrush(sheen);
    p.setPen(QPen(QColor(235, 240, 250), radius * 0.04));
    p.drawEllipse(centre, radius, radius);
    // The clear ring round the hole, and the hole that shows the background's blue.
    p.setPen(QPen(QColor(255, 255, 255, 160), radius * 0.03));
    p.setBrush(QColor(225, 232, 245));
    p.drawEllipse(centre, radius * 0.3, radius * 0.3);
    p.setPen(Qt::NoPen);
    // The hole is painted in a colour of its own, not cut out, so it does not follow a change of
    // the background.
    p.setBrush(QColor(15, 55, 110));
    p.drawEllipse(centre, radius * 0.13, radius * 0.13);
}

// The handle comes first, so that the rim, 38 to 50 units from the lens centre, lies over its
// start at about 42.
void paintMagnifier(QPainter& p) {
    const QPointF lens(170, 170);
    p.setPen(QPen(QColor(70, 48, 20), 26, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lens + QPointF(30, 30), QPointF(232, 232));
    p.setPen(QPen(QColor(200, 150, 60), 18, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lens + QPointF(32, 32), QPointF(230, 230));
    QRadialGradient glass(lens + QPointF(-12, -12), 48);
    glass.setColorAt(0.0, QColor(255, 255, 255, 210));
    glass.setColorAt(1.0, QColor(170, 210, 245, 150));
    p.setBrush(glass);
    p.setPen(QPen(QColor(40, 44, 52), 12));
    p.drawEllipse(lens, 44, 44);
}

// Turned by 45 degrees, the x axis runs down to the right: the tip at -72 lands near (125, 125),
// over the disc.
void paintPencil(QPainter& p) {
    p.save();
    p.translate(176, 176);
    p.rotate(45);
    // Along the x axis: the point at -70, the body, the rubber at +70.
    QPainterPath point;
    point.moveTo(-72, 0);
    point.lineTo(-40, -17);
    point.lineTo(-40, 17);
    point.closeSubpath();
    p.setPen(QPen(QColor(60, 40, 20), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(240, 210, 160));
    p.drawPath(point);
    p.setBrush(QColor(40, 40, 40));
    QPainterPath lead;
    lead.moveTo(-72, 0);
    // The lead keeps the slope of the wood: 17 / 32 * 12 is about 6.4.
    lead.lineTo(-60, -6.4);
    lead.lineTo(-60, 6.4);
    lead.closeSubpath();
    p.drawPath(lead);
    QLinearGradient body(0, -17, 0, 17);
    body.setColorAt(0.0, QColor(255, 220, 90));
    body.setColorAt(1.0, QColor(225, 150, 20));
    p.setBrush(body);
    p.drawRect(QRectF(-40, -17, 92, 34));
    p.setBrush(QColor(190, 195, 205));
    p.drawRect(QRectF(52, -17, 12, 34));
    p.setBrush(QColor(235, 120, 140));
    p.drawRoundedRect(QRectF(64, -17, 16, 34), 6, 6);
    p.restore();
}

}  // namespace

void paintProgramIcon(QPainter& painter, double size, Program program) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale too: at size 48 the factor is 0.1875 and a 4-unit pen is 0.75 pixels wide.
    painter.scale(size / kGrid, size / kGrid);
    paintBackground(painter);
    paintDisc(painter, QPointF(112, 112), 84);
    if (program == Program::Browser)
        paintMagnifier(painter);
    else
        paintPencil(painter);
    painter.restore();
}

QImage programIcon(int size, Program program) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the corners outside the background are never
    // painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintProgramIcon(p, size, program);
    p.end();
    return image;
}

}  // namespace packaging
