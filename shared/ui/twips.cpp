/*
 * Converts between twips, 1440 to the inch, and pixels, separately for each axis, and places
 * widgets by them. The scale is looked up at each call: an override above zero wins, then the
 * primary screen's logical dpi, then 15. At 96 dpi that is 1440 / 96 = 15, so 1500 twips are 100
 * pixels.
 */
#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ui {
namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kDefaultTwipsPerPixel = 15.0;  // 96 dpi

double overrideX = 0;
double overrideY = 0;

QScreen* primaryScreen() {
    // Without a GUI application the cast gives null, and callers fall back to the default scale or
    // a size of 0.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

double fromDpi(double dpi) {
    return dpi > 0 ? kTwipsPerInch / dpi : kDefaultTwipsPerPixel;
}

int roundToPixel(double value) {
    // Halves round away from zero: 22.5 becomes 23 and -22.5 becomes -23.
    return static_cast<int>(std::lround(value));
}

}  // namespace

double twipsPerPixelX() {
    if (overrideX > 0) return overrideX;
    QScreen* screen = primaryScreen();
    return screen ? fromDpi(screen->logicalDotsPerInchX()) : kDefaultTwipsPerPixel;
}

double twipsPerPixelY() {
    if (overrideY > 0) return overrideY;
    QScreen* screen = primaryScreen();
    return screen ? fromDpi(screen->logicalDotsPerInchY()) : kDefaultTwipsPerPixel;
}

// Zero or less removes the override for that axis.
void setTwipsPerPixelOverride(double x, double y) {
    overrideX = x;
    overrideY = y;
}

double twipsToPixelsX(double twips) {
    return twips / twipsPerPixelX();
}
double twipsToPixelsY(double twips) {
    return twips / twipsPerPixelY();
}
int twipsToWholePixelsX(double twips) {
    return roundToPixel(twipsToPixelsX(twips));
}
int twipsToWholePixelsY(double twips) {
    return roundToPixel(twipsToPixelsY(twips));
}
double pixelsToTwipsX(double pixels) {
    return pixels * twipsPerPixelX();
}
double pixelsToTwipsY(double pixels) {
    return pixels * twipsPerPixelY();
}

QRect twipsToPixelRect(double left, double top, double width, double height) {
    // Each value is rounded alone, so edges can differ by a pixel: at 15, left 7 and width 7 both
    // give 0, though their sum 14 gives 1.
    return QRect(twipsToWholePixelsX(left), twipsToWholePixelsY(top), twipsToWholePixelsX(width),
                 twipsToWholePixelsY(height));
}

void placeTwips(QWidget* control, double left, double top, double width, double height) {
    control->setGeometry(twipsToPixelRect(left, top, width, height));
}

double screenWidthTwips() {
    QScreen* screen = primaryScreen();
    return screen ? pixelsToTwipsX(screen->geometry().width()) : 0;
}

double screenHeightTwips() {
    QScreen* screen = primaryScreen();
    return screen ? pixelsToTwipsY(screen->geometry().height()) : 0;
}

}  // namespace ui
