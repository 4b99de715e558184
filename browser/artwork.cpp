/*
 * Computes the browser's pictures from numbers at run time, with no image files behind them. Frame
 * pieces are built pixel by pixel in a QImage: a shade function gives the colour at a distance
 * from an edge, a piece maker fills the image, and the corner is cut last. The title buttons take
 * their backing from the same band function, so that they merge with the title pieces. The logo,
 * button pictures, about background and icon are painted with QPainter in layers, where later
 * shapes cover earlier ones. Nothing is kept between calls.
 */
#include "browser/artwork.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "ui/appearance.h"

namespace browser::artwork {
namespace {

// In pixels. It has to stay within the width and height of a frame piece, 19 x 30, because
// roundCorner writes to a square of this side without checking bounds.
constexpr int kCornerRadius = 8;

// The title band at row y of its 30 rows: a light top edge, mid blue, darkening to the bottom.
QColor titleBand(int y) {
    // Rows at or above the top share the light edge colour, so a negative y is harmless. There is
    // no such limit below: past row 29 the darkening would go on.
    if (y <= 0) return QColor(75, 134, 194);
    if (y == 1) return QColor(48, 116, 184);
    if (y < 25) return QColor(21, 98, 175);
    // Row 24 would give t = 0, the plain mid blue, so the fade joins it without a step. Row 25 has
    // t = 0.2 and becomes (20, 92, 165); row 29 has t = 1 and becomes (15, 70, 125).
    const double t = (y - 24) / 5.0;  // rows 25..29 darken to the bottom edge
    return QColor(int(std::lround(21 - 6 * t)), int(std::lround(98 - 28 * t)),
                  int(std::lround(175 - 50 * t)));
}

// The grey of the edges at a distance from the window's outer side.
int leftShade(int fromOuter) {
    // The distance indexes the table directly and must not be negative. From the fifth pixel on
    // the shade is 207, the grey of kWindowGrey, which makes the inner side of the piece meet the
    // window without a seam.
    static const int shades[] = {220, 216, 212, 209};
    return fromOuter < 4 ? shades[fromOuter] : 207;
}
// The counterpart of leftShade for the right and bottom sides: it starts dark at 132 on the
// outermost pixel and climbs over five pixels to the same 207.
int darkShade(int fromOuter) {
    static const int shades[] = {132, 160, 182, 196, 203};
    return fromOuter < 5 ? shades[fromOuter] : 207;
}

// One line of text, left-aligned and centred in the box's height, filled as the glyphs'
// outlines (unhinted), so that small accents and dots stay.
void drawOutlinedText(QPainter& p, const QRectF& box, const QFont& font, const QString& text,
                      const QColor& color) {
    const QFontMetricsF metrics(font);
    // Centres the span from ascent to descent rather than the baseline itself. With the box's
    // centre at 20, an ascent of 10 and a descent of 2, the baseline is 24 and the glyphs' span
    // runs from 14 to 26, again centred on 20.
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    QPainterPath path;
    path.addText(QPointF(box.left(), baseline), font, text);
    p.fillPath(path, color);
}

// Format_RGB32 has no transparency, which is why the cut corners need a marker colour of their own
// instead of clear pixels.
QImage blankPiece() {
    QImage image(kFramePieceSize, QImage::Format_RGB32);
    image.fill(kWindowGrey);
    return image;
}

// Paints kCutAway outside the rounded outer corner of a piece; the corner is given by which
// sides of the piece are the window's outer sides.
void roundCorner(QImage& image, bool left, bool top) {
    const int w = image.width();
    const int h = image.height();
    for (int dy = 0; dy < kCornerRadius; ++dy) {
        for (int dx = 0; dx < kCornerRadius; ++dx) {
            // Distances run from the pixel's middle to the centre of the corner's arc, hence the
            // 0.5. At dx = dy = 1 both are 6.5, and 84.5 is more than 64, so the pixel is cut; at
            // dx = dy = 2 both are 5.5, and 60.5 keeps it.
            const double cx = kCornerRadius - (dx + 0.5);
            const double cy = kCornerRadius - (dy + 0.5);
            if (cx * cx + cy * cy <= double(kCornerRadius * kCornerRadius)) continue;
            // The loop works as if the corner were the top left one and mirrors the result: on a
            // piece 19 wide, dx = 0 is column 0 on the left side and column 18 on the right.
            const int x = left ? dx : w - 1 - dx;
            const int y = top ? dy : h - 1 - dy;
            image.setPixelColor(x, y, kCutAway);
        }
    }
}

QImage titlePiece() {
    QImage image = blankPiece();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, titleBand(y));
    return image;
}

QImage edgePiece(bool left, bool right, bool bottom) {
    QImage image = blankPiece();
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The left shade is assigned, not passed through std::min, because it is lighter than
            // 207 and the minimum would discard it. The right and bottom shades use the minimum so
            // that the darker one wins where they meet: one pixel from the right and three from
            // the bottom, min(160, 196) gives 160.
            int g = 207;
            if (left) g = leftShade(x);
            if (right) g = std::min(g, darkShade(w - 1 - x));
            if (bottom) g = std::min(g, darkShade(h - 1 - y));
            image.setPixelColor(x, y, QColor(g, g, g));
        }
    }
    return image;
}

}  // namespace

// Rounding has to come after the piece is painted, since the painters set every pixel and would
// cover the cut corner. The two flags of roundCorner name the outer corner: left or right, then
// top or bottom. A new enumerator needs a case here, or the image stays null and so does the
// pixmap.
QPixmap framePiece(FramePiece piece) {
    QImage image;
    switch (piece) {
        case FramePiece::TitleLeft:
            image = titlePiece();
            roundCorner(image, true, true);
            break;
        case FramePiece::TitleMain:
            image = titlePiece();
            break;
        case FramePiece::TitleRight:
            image = titlePiece();
            roundCorner(image, false, true);
            break;
        case FramePiece::WindowLeft:
            image = edgePiece(true, false, false);
            break;
        case FramePiece::WindowRight:
            image = edgePiece(false, true, false);
            break;
        case FramePiece::WindowBottomLeft:
            image = edgePiece(true, false, true);
            roundCorner(image, true, false);
            break;
        case FramePiece::WindowBottom:
            image = edgePiece(false, false, true);
            break;
        case FramePiece::WindowBottomRight:
            image = edgePiece(false, true, true);
            roundCorner(image, false, false);
            break;
    }
    return QPixmap::fromImage(image);
}

// The image is opaque, so the square around the round face must be filled with the band itself;
// that ties the picture to the place where the button stands. The face is painted over it and the
// sign last.
QPixmap titleButton(TitleButton button) {
    QImage image(kTitleButtonSize, QImage::Format_RGB32);
    // The buttons stand 8 pixels below the top of the band, so they show rows 8..20 of it.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, titleBand(8 + y));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre lies up and to the left of the button's own centre at 6.5, so the face
    // looks lit from that side.
    QRadialGradient face(QPointF(5, 4.5), 7);
    face.setColorAt(0, QColor(235, 242, 250));
    face.setColorAt(1, QColor(150, 180, 215));
    p.setBrush(face);
    p.setPen(QPen(QColor(10, 50, 100), 1));
    // The half pixel inset leaves room for the outline: a pen 1 wide around 0.5 to 12.5 reaches
    // exactly from 0 to 13, the size of the image.
    p.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    p.setPen(QPen(QColor(12, 45, 95), 1.6, Qt::SolidLine, Qt::RoundCap));
    switch (button) {
        case TitleButton::Minimize:
            p.drawLine(QPointF(3.8, 6.5), QPointF(9.2, 6.5));
            break;
        case TitleButton::Close:
            p.drawLine(QPointF(4.2, 4.2), QPointF(8.8, 8.8));
            p.drawLine(QPointF(8.8, 4.2), QPointF(4.2, 8.8));
            break;
        case TitleButton::Help: {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(10);
            font.setBold(true);
            p.setFont(font);
            p.setPen(QColor(12, 45, 95));
            // The box is half a pixel taller than the button, which moves the centred question
            // mark down by a quarter of a pixel.
            p.drawText(QRectF(0, 0, 13, 13.5), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
    }
    return QPixmap::fromImage(image);
}

QRectF logoDisc(QSize size) {
    const double w = size.width();
    const double h = size.height();
    // The smaller of the two limits sets the radius, so neither a wide nor a tall picture can push
    // the disc over an edge. At 150 x 93 they are 30.69 and 30, so r is 30 and the centre (116.4,
    // 42.78); the disc ends at x = 146.4, leaving 0.12 r free on the right.
    const double r = std::min(h * 0.33, w * 0.2);
    const QPointF centre(w - r * 1.12, h * 0.46);
    return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
}

// Positions and sizes are fractions of the width and height, so the layout scales with the
// picture; lower limits keep pens and letters from vanishing at small sizes. The background goes
// first, then the disc, then the texts, which may run over the disc.
QPixmap logo(QSize size, const QString& programName) {
    QPixmap pixmap(size);
    const double w = size.width();
    const double h = size.height();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(8, 32, 82));
    sky.setColorAt(0.55, QColor(21, 98, 175));
    sky.setColorAt(1, QColor(92, 28, 120));
    // A new QPixmap has undefined contents. This opaque fill covers all of it, so no separate
    // clearing is needed.
    p.fillRect(pixmap.rect(), sky);

    // A cover CD on the right, round and whole inside the picture whatever its proportions.
    const QRectF discRect = logoDisc(size);
    const double r = discRect.width() / 2;
    const QPointF centre = discRect.center();
    QRadialGradient disc(centre, r);
    disc.setColorAt(0.0, QColor(250, 250, 255));
    disc.setColorAt(0.35, QColor(190, 215, 240));
    disc.setColorAt(0.6, QColor(240, 200, 250));
    disc.setColorAt(0.8, QColor(200, 240, 215));
    disc.setColorAt(1.0, QColor(160, 170, 190));
    // The pen also outlines the hub drawn below, as only the brush changes in between.
    p.setPen(QPen(QColor(230, 235, 245), std::max(1.0, h / 90)));
    p.setBrush(disc);
    p.drawEllipse(centre, r, r);
    p.setBrush(QColor(8, 32, 82));
    p.drawEllipse(centre, r * 0.16, r * 0.16);

    // The magazine's name and the program's, in a face that has the Turkish letters of its
    // own (every Windows has Arial and Tahoma; Liberation Sans is Arial's double on Linux), as
    // outlines: at the small logo's 8 pixels a hinted İ loses its dot.
    const QString magazine = QStringLiteral("ZARVO");
    // Both texts are passed joined because the one family chosen here draws both of them.
    QFont big(ui::familyWithLetters({QStringLiteral("Arial"), QStringLiteral("Tahoma"),
                                     QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
                                    magazine + programName));
    big.setBold(true);
    // Height and width each limit the letters. At 150 x 93 they allow 22.32 and 17.25, so the size
    // is 17 pixels; the small text gets 8 in the same way, from 11.16 and 8.7.
    big.setPixelSize(std::max(8, int(std::min(h * 0.24, w * 0.115))));
    const QRectF nameBox(w * 0.05, h * 0.14, w * 0.62, h * 0.40);
    // The translucent copy is a shadow, moved right and down by 1.5% of the height. It must be
    // drawn before the white text, or it would darken the letters.
    drawOutlinedText(p, nameBox.translated(h * 0.015, h * 0.015), big, magazine,
                     QColor(0, 0, 0, 110));
    drawOutlinedText(p, nameBox, big, magazine, QColor(255, 255, 255));
    QFont small(big);
    small.setPixelSize(std::max(6, int(std::min(h * 0.12, w * 0.058))));
    drawOutlinedText(p, QRectF(w * 0.05, h * 0.56, w * 0.65, h * 0.18), small, programName,
                     QColor(255, 214, 90));
    p.setPen(QPen(QColor(255, 214, 90), std::max(1.0, h / 60)));
    p.drawLine(QPointF(w * 0.05, h * 0.80), QPointF(w * 0.55, h * 0.80));
    return pixmap;
}

QPixmap buttonPicture(ButtonPicture picture) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
        case ButtonPicture::Search: {
            // The handle comes first so that the lens and its rim cover the handle's upper end.
            p.setPen(QPen(QColor(110, 70, 30), 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(19, 19), QPointF(28, 28));
            QRadialGradient lens(QPointF(11, 10), 10);
            lens.setColorAt(0, QColor(235, 245, 255));
            lens.setColorAt(1, QColor(120, 170, 225));
            p.setBrush(lens);
            p.setPen(QPen(QColor(40, 60, 90), 2.5));
            p.drawEllipse(QPointF(13, 13), 9, 9);
            break;
        }
        case ButtonPicture::ListAll: {
            p.setBrush(QColor(255, 255, 250));
            p.setPen(QPen(QColor(60, 60, 70), 1.5));
            p.drawRect(QRectF(6, 3, 20, 26));
            // The lines stand 4.5 apart, at y = 9 to 27, which keeps all five inside the sheet's 3
            // to 29.
            for (int i = 0; i < 5; ++i) {
                p.setPen(QPen(QColor(21, 98, 175), 2));
                p.drawPoint(QPointF(10, 9 + 4.5 * i));
                p.setPen(QPen(QColor(90, 90, 100), 1.5));
                p.drawLine(QPointF(13, 9 + 4.5 * i), QPointF(23, 9 + 4.5 * i));
            }
            break;
        }
        case ButtonPicture::Copier: {
            QRadialGradient disc(QPointF(12, 12), 11);
            disc.setColorAt(0, QColor(250, 250, 255));
            disc.setColorAt(0.6, QColor(200, 225, 245));
            disc.setColorAt(1, QColor(170, 150, 210));
            p.setBrush(disc);
            p.setPen(QPen(QColor(90, 90, 120), 1));
            p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
            p.setBrush(QColor(255, 255, 255));
            p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
            // An arrow from the CD to the disk.
            p.setBrush(QColor(30, 130, 40));
            // Stays in force for the disk's two rectangles as well, which are therefore drawn
            // without outlines.
            p.setPen(Qt::NoPen);
            QPainterPath arrow;
            arrow.moveTo(20, 14);
            arrow.lineTo(25, 14);
            arrow.lineTo(25, 19);
            arrow.lineTo(29, 19);
            arrow.lineTo(22.5, 26);
            arrow.lineTo(16, 19);
            arrow.lineTo(20, 19);
            arrow.closeSubpath();
            p.drawPath(arrow);
            p.setBrush(QColor(40, 60, 110));
            p.drawRect(QRectF(3, 24, 13, 7));
            p.setBrush(QColor(200, 200, 210));
            p.drawRect(QRectF(6, 24, 7, 3));
            break;
        }
    }
    return pixmap;
}

QPixmap aboutBackground() {
    const QSize s = kAboutBackgroundSize;
    QPixmap pixmap(s);
    pixmap.fill(QColor(64, 64, 64));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The metal frame: a brushed steel band around the body, bevelled on both sides.
    QLinearGradient steel(0, 0, 0, s.height());
    steel.setColorAt(0, QColor(214, 218, 224));
    steel.setColorAt(0.5, QColor(150, 155, 162));
    steel.setColorAt(1, QColor(110, 114, 120));
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 10, 10);
    QPainterPath body;
    body.addRoundedRect(QRectF(10, 40, s.width() - 20, s.height() - 50), 5, 5);
    // Subtracting the body leaves a ring, so the steel does not touch the body and the dark grey
    // fill from above shows there. The body starts 40 pixels down but only 10 from the other
    // sides, to leave room for the title field and the buttons.
    p.fillPath(frame.subtracted(body), steel);
    p.setPen(QPen(QColor(240, 242, 246), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.drawPath(body);
    for (int y = 4; y < 38; y += 3) {  // brushed lines across the top
        p.setPen(QPen(QColor(255, 255, 255, 28), 1));
        p.drawLine(QPointF(6, y), QPointF(s.width() - 6, y));
    }
    // The light title field across the top centre.
    QLinearGradient field(0, 8, 0, 34);
    field.setColorAt(0, QColor(246, 247, 250));
    field.setColorAt(1, QColor(206, 210, 218));
    p.setBrush(field);
    p.setPen(QPen(QColor(120, 124, 130), 1));
    p.drawRoundedRect(QRectF(76, 7, 222, 27), 8, 8);
    // Two round buttons at the top right: a minus sign and a cross.
    const QPointF minus(338.5, 15.5);
    const QPointF cross(357.5, 15.5);
    // Each highlight is set 2 pixels up and left of its knob. The signs are drawn after the loop
    // from the same two centres, so moving a centre moves both the knob and its sign.
    for (const QPointF& c : {minus, cross}) {
        QRadialGradient knob(c - QPointF(2, 2), 9);
        knob.setColorAt(0, QColor(250, 250, 252));
        knob.setColorAt(1, QColor(140, 145, 155));
        p.setBrush(knob);
        p.setPen(QPen(QColor(70, 72, 78), 1));
        p.drawEllipse(c, 7.5, 7.5);
    }
    p.setPen(QPen(QColor(50, 52, 58), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(minus + QPointF(-3.5, 0), minus + QPointF(3.5, 0));
    p.drawLine(cross + QPointF(-3, -3), cross + QPointF(3, 3));
    p.drawLine(cross + QPointF(3, -3), cross + QPointF(-3, 3));
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    // Each size is drawn on its own rather than scaled from one picture, so that outline and
    // letter suit it: the pen is 1 wide at 16 and 2 at 48, the letter 8, 17 and 26 pixels high.
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(size / 2.0, size / 2.0);
        QRadialGradient disc(centre, size / 2.0);
        disc.setColorAt(0, QColor(250, 250, 255));
        disc.setColorAt(0.6, QColor(190, 215, 240));
        disc.setColorAt(1, QColor(21, 98, 175));
        p.setBrush(disc);
        p.setPen(QPen(QColor(15, 70, 125), std::max(1.0, size / 24.0)));
        p.drawEllipse(centre, size / 2.0 - 1, size / 2.0 - 1);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(int(size * 0.55));
        p.setFont(font);
        p.setPen(QColor(15, 70, 125));
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("Z"));
        // Drawing has to be finished before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace browser::artwork
