// Lengths on windows are given in twips: 1/1440 inch, so 15 twips make one pixel at 96 dots per
// inch. The screen's twips per pixel follow its logical dpi (1440 / dpi); at 120 dpi a pixel is
// 12 twips. Conversions to whole pixels round to the nearest pixel.
#pragma once

#include <QRect>

class QWidget;

namespace ui {

// Twips per pixel of the primary screen, horizontally and vertically (15 at 96 dpi). Without a
// running application or screen, 15.
double twipsPerPixelX();
double twipsPerPixelY();

// Makes the two functions above return the given values, as a screen of another dpi would;
// a value of 0 returns to the screen's own. For tests of layouts at other resolutions.
void setTwipsPerPixelOverride(double x, double y);

// Twips to pixels, not rounded, and rounded to the nearest whole pixel.
double twipsToPixelsX(double twips);
double twipsToPixelsY(double twips);
int twipsToWholePixelsX(double twips);
int twipsToWholePixelsY(double twips);
double pixelsToTwipsX(double pixels);
double pixelsToTwipsY(double pixels);

// The rectangle of whole pixels for a place and size in twips.
QRect twipsToPixelRect(double left, double top, double width, double height);

// Places a control (its position in its parent and its size) by twips.
void placeTwips(QWidget* control, double left, double top, double width, double height);

// The primary screen's size in twips (its pixel size times twips per pixel).
double screenWidthTwips();
double screenHeightTwips();

}  // namespace ui
