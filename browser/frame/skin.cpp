/*
 * Applies the computed frame geometry to a live form and wraps two window-system requests, staying
 * on top and moving by drag. ApplySkin reads the form's size in twips, asks frameLayout for the
 * rectangles, places the controls and ends with the rounded mask. The one piece of state is the
 * replaceable move function, shared by every window in the process.
 */
#include "browser/frame/skin.h"

#include <QWidget>
#include <QWindow>
#include <stdexcept>

#include "browser/artwork.h"
#include "browser/frame/framelayout.h"
#include "ui/appearance.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/twips.h"

namespace browser::frame {
namespace {

// The function object is made empty on first use. Returning a reference lets setSystemMove replace
// the same object that BeginWindowDrag calls.
SystemMove& systemMove() {
    static SystemMove move;
    return move;
}

QWidget* frameControl(ui::Form& window, const QString& name) {
    QWidget* control = window.control(name);
    if (!control)
        throw std::logic_error("the window " + window.objectName().toStdString() +
                               " has no frame control " + name.toStdString());
    return control;
}

// W and H: the window's size in twips over the screen's twips per pixel, not rounded.
float widthPixels(const ui::Form& window) {
    // Narrowed to float only after the division, so that the layout's own arithmetic on W is
    // single-precision.
    return float(window.widthTwips() / ui::twipsPerPixelX());
}
float heightPixels(const ui::Form& window) {
    return float(window.heightTwips() / ui::twipsPerPixelY());
}

}  // namespace

void ApplySkin(ui::Form& window) {
    ui::setBackColor(&window, artwork::kWindowGrey);
    // A missing lblTitle throws here. A control of that name that is not a ui::Label gives null
    // instead, and the window title is left as it was.
    auto* title = qobject_cast<ui::Label*>(frameControl(window, QStringLiteral("lblTitle")));
    if (title) window.setWindowTitle(title->text());
    FrameSizes sizes;
    // The layout hands this size straight back, so the title is moved but not resized. The label
    // must therefore have its final text and size before ApplySkin runs. Pieces and buttons keep
    // the defaults of FrameSizes.
    sizes.title = frameControl(window, QStringLiteral("lblTitle"))->size();
    // Controls are looked up one at a time, so when one is missing, those before it in the layout
    // have already been moved.
    for (const FramePlace& place : frameLayout(widthPixels(window), heightPixels(window), sizes)) {
        QWidget* control = frameControl(window, place.name);
        const QRectF& r = place.rect;
        // Position and size are rounded separately. At W = 300.5 the right pieces' x of 281.5
        // becomes 282, while the bottom piece's width of 262.5 becomes 262.
        control->setGeometry(roundHalfEven(r.x()), roundHalfEven(r.y()), roundHalfEven(r.width()),
                             roundHalfEven(r.height()));
    }
    ApplyRoundedRegion(window);
}

QRegion roundedWindowRegion(double widthTwips, double heightTwips) {
    const int w = roundHalfEven(widthTwips / ui::twipsPerPixelX());
    const int h = roundHalfEven(heightTwips / ui::twipsPerPixelY());
    return roundedRegion(w, h, 24, 24);
}

void ApplyRoundedRegion(ui::Form& window) {
    // A mask is a fixed region that does not follow the window's size, so this has to run again
    // after a resize.
    window.setMask(roundedWindowRegion(window.widthTwips(), window.heightTwips()));
}

void SetTopmost(QWidget& window, std::int16_t flag) {
    const bool topmost = flag == -1;
    // Setting the flag hides a visible window, so a call that would change nothing returns before
    // it can cause a flicker.
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) return;
    // Must be read before the flag changes, because afterwards the window is hidden either way. A
    // window that was hidden before the call stays hidden.
    const bool shown = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (shown) window.show();  // changing a flag hides a shown window; its place stays
}

void BeginWindowDrag(QWidget& window) {
    // window() climbs to the top-level widget, so a child may be passed too. The handle is null
    // until the native window exists; the default move checks for that, but a replacement function
    // receives the null.
    QWindow* handle = window.window()->windowHandle();
    if (systemMove()) {
        systemMove()(handle);
    } else if (handle) {
        handle->startSystemMove();  // the result is not looked at
    }
}

void setSystemMove(SystemMove move) {
    systemMove() = std::move(move);
}

}  // namespace browser::frame
