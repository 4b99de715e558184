// The geometry of the skinned frame, apart from any window: where each frame piece, the title
// label and the title buttons stand for a window of W x H pixels, and the window's region with
// rounded corners.
#pragma once

#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <vector>

namespace browser::frame {

// One control of the frame and its place. Values that use W or H are single-precision reals,
// as the layout computes them; the others are whole pixels. For a control that takes its
// picture's or its text's size, the size is that given in `natural`.
struct FramePlace {
    QString name;
    QRectF rect;
};

// The natural sizes the layout needs: the title label's text size and the pictures' sizes.
struct FrameSizes {
    QSize title;           // lblTitle sized to its text
    QSize piece{19, 30};   // frame pieces
    QSize button{13, 13};  // title buttons
};

// The places of the twelve frame controls for a window W pixels wide and H pixels high
// (W and H not rounded), in the order the frame lays them out.
std::vector<FramePlace> frameLayout(float W, float H, const FrameSizes& sizes);

// The window's region: the rectangle from 0,0 to w,h (w and h excluded, as the system's
// region rectangles are) with its corners rounded by an ellipse of ellipseW x ellipseH.
QRegion roundedRegion(int w, int h, int ellipseW, int ellipseH);

// A length rounded to the nearest whole number, a value exactly halfway to the even one.
int roundHalfEven(double value);

}  // namespace browser::frame
