// The routines of the skinned frame, for any borderless window that carries frame controls of
// these names: lblTitle, imgTitleLeft, imgTitleMain, imgTitleRight, imgWindowLeft,
// imgWindowRight, imgWindowBottomLeft, imgWindowBottom, imgWindowBottomRight, imgTitleClose,
// imgTitleMinimize and imgTitleHelp. They find each control by name when they run and keep
// nothing between calls.
#pragma once

#include <QRegion>
#include <cstdint>
#include <functional>

class QWidget;
class QWindow;

namespace ui {
class Form;
}

namespace browser::frame {

// Lays the frame out for the window's current size in twips and the screen's twips per pixel,
// gives the window its grey background and the title label's caption as its title, then calls
// ApplyRoundedRegion. A frame control the window lacks is a programming error: it throws
// std::logic_error naming the control.
void ApplySkin(ui::Form& window);

// Clips the window to its own rectangle with corners rounded by a 24 x 24 ellipse.
void ApplyRoundedRegion(ui::Form& window);
// The region ApplyRoundedRegion gives a window of that size in twips at the screen's twips
// per pixel.
QRegion roundedWindowRegion(double widthTwips, double heightTwips);

// Puts the window into the band of windows held above all others when flag is exactly True
// (-1), and takes it out for every other value.
void SetTopmost(QWidget& window, std::int16_t flag);

// Hands the current mouse press to the window system as a press on the window's caption, so
// that the system moves the window while the button is held.
void BeginWindowDrag(QWidget& window);

// How BeginWindowDrag starts the system's move; the default asks the window's QWindow to
// start a system move. Tests put an observer here; an empty function restores the default.
using SystemMove = std::function<void(QWindow*)>;
void setSystemMove(SystemMove move);

}  // namespace browser::frame
