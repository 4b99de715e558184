/*
 * Computes the skinned frame's geometry from plain numbers and touches no widget. frameLayout
 * turns a window size and the natural sizes into named rectangles, which still hold fractions when
 * W or H do. roundHalfEven brings such values to whole pixels, and roundedRegion builds the
 * window's outline. The functions share no state and can be called in any order.
 */
#include "browser/frame/framelayout.h"

#include <cmath>

namespace browser::frame {

// The offsets 19 and 30 are fixed and equal the default piece size, so another s.piece changes how
// large the corners are but not where they stand. The side pieces start at 30 and are H - 60 high,
// so they end at H - 30, where the bottom row begins. The buttons stand 17 apart: at W = 375 close
// is at 353 and minimize at 336, and 13-pixel buttons leave 4 pixels between them.
std::vector<FramePlace> frameLayout(float W, float H, const FrameSizes& s) {
    const float pw = float(s.piece.width());
    const float ph = float(s.piece.height());
    const float bw = float(s.button.width());
    const float bh = float(s.button.height());
    return {
        {QStringLiteral("lblTitle"), QRectF(16, 7, s.title.width(), s.title.height())},
        {QStringLiteral("imgTitleLeft"), QRectF(0, 0, pw, ph)},
        {QStringLiteral("imgTitleRight"), QRectF(W - 19.0f, 0, pw, ph)},
        {QStringLiteral("imgTitleMain"), QRectF(19, 0, W - 19.0f, ph)},
        {QStringLiteral("imgWindowLeft"), QRectF(0, 30, pw, H - 60.0f)},
        {QStringLiteral("imgWindowBottomLeft"), QRectF(0, H - 30.0f, pw, ph)},
        {QStringLiteral("imgWindowBottom"), QRectF(19, H - 30.0f, W - 38.0f, ph)},
        {QStringLiteral("imgWindowBottomRight"), QRectF(W - 19.0f, H - 30.0f, pw, ph)},
        {QStringLiteral("imgWindowRight"), QRectF(W - 19.0f, 30, pw, H - 60.0f)},
        {QStringLiteral("imgTitleClose"), QRectF(W - 22.0f, 8, bw, bh)},
        {QStringLiteral("imgTitleMinimize"), QRectF(W - 39.0f, 8, bw, bh)},
        {QStringLiteral("imgTitleHelp"), QRectF(W - 56.0f, 8, bw, bh)},
    };
}

int roundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));  // the default rounding mode: to even
}

QRegion roundedRegion(int w, int h, int ellipseW, int ellipseH) {
    if (w <= 0 || h <= 0) return QRegion();
    // An ellipse larger than the region is cut down to it, so the radii never exceed half the
    // width or height.
    const double rx = std::min(ellipseW, w) / 2.0;
    const double ry = std::min(ellipseH, h) / 2.0;
    QRegion region;
    // Row by row: a row in a corner band is cut on both sides where the ellipse is outside.
    for (int y = 0; y < h; ++y) {
        // Rows are measured at their middle, which makes the top and bottom corners mirror each
        // other.
        const double cy = y + 0.5;
        double dy = 0;
        if (cy < ry)
            dy = ry - cy;
        else if (cy > h - ry)
            dy = cy - (h - ry);
        int inset = 0;
        if (dy > 0 && ry > 0) {
            const double t = std::max(0.0, 1.0 - (dy * dy) / (ry * ry));
            // With a 24 x 24 ellipse on a large enough window, row 0 has dy = 11.5, so t is about
            // 0.082 and the inset is 8.57, rounded to 9. Row 11 has dy = 0.5 and an inset of 0.
            inset = static_cast<int>(std::lround(rx - rx * std::sqrt(t)));
        }
        // The max keeps the width from going below zero whatever the rounding of the inset does.
        region += QRect(inset, y, std::max(0, w - 2 * inset), 1);
    }
    return region;
}

}  // namespace browser::frame
