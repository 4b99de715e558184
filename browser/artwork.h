// The browser's pictures, drawn by code: the frame pieces and title buttons of the main
// window, the magazine's logo, the button pictures, the about window's background and the
// program's icon. Every call draws afresh; callers keep what they need.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace browser::artwork {

// The colour that frame pictures use outside their rounded corners; the window's rounded
// region cuts it away.
inline const QColor kCutAway(255, 0, 255);
// The window's background, which the edge pieces meet without a seam.
inline const QColor kWindowGrey(207, 207, 207);

enum class FramePiece {
    TitleLeft,
    TitleMain,
    TitleRight,
    WindowLeft,
    WindowRight,
    WindowBottomLeft,
    WindowBottom,
    WindowBottomRight,
};
inline constexpr QSize kFramePieceSize(19, 30);
// A 19 x 30 frame piece: the blue title band (light top edge, mid blue, darker bottom edge)
// or the light grey edges shaded lighter towards the window's left side and darker towards
// its right and bottom sides; the four corner pieces rounded on their outer corner.
QPixmap framePiece(FramePiece piece);

enum class TitleButton { Help, Minimize, Close };
inline constexpr QSize kTitleButtonSize(13, 13);
// A 13 x 13 title button: a small round button on the title band with a question mark, a
// minus sign or a cross.
QPixmap titleButton(TitleButton button);

// The program's name as the logo shows it.
inline constexpr char16_t kLogoProgramName[] = u"CD GEZGİNİ";
// The magazine's logo at the given size (150 x 93 on the main window; on the splash the size
// its picture is shown at), with the program's name below the magazine's.
QPixmap logo(QSize size, const QString& programName = QString::fromUtf16(kLogoProgramName));
// Where the logo of that size draws its disc: a circle, whole inside the picture.
QRectF logoDisc(QSize size);

enum class ButtonPicture { Search, ListAll, Copier };
// The picture of a picture-only command button (32 x 32).
QPixmap buttonPicture(ButtonPicture picture);

inline constexpr QSize kAboutBackgroundSize(373, 264);
// The about window's background: a metal frame, a light title field across the top centre,
// two round buttons (minus and cross) at the top right, and a dark grey body.
QPixmap aboutBackground();

QIcon programIcon();

}  // namespace browser::artwork
