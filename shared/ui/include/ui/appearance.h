// Fonts and colours as the windows are designed.
//
// Fonts are named by the face a window was designed with. Where that face is not installed a
// metric-compatible one takes its place, so texts keep their designed widths: Liberation Sans for
// Arial and MS Sans Serif, DejaVu Sans for Verdana. The designed character set (162, Turkish) has
// no counterpart in Qt, whose fonts are Unicode; fontsCoverTurkish() tells whether a font has the
// Turkish letters.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ui {

// The installed family to use for a designed face: the face itself when installed, else its
// metric-compatible substitute when that is installed, else the face (Qt then picks by fontconfig).
QString fontFamilyFor(const QString& designedFace);

// A font of the designed face, size in points (8.25, 9.75 ...), bold and underline as designed.
QFont designFont(const QString& designedFace, double points, bool bold = false,
                 bool underline = false);

// True when the font has glyphs for every Turkish letter (ç ğ ı İ ö ş ü and their capitals).
bool fontCoversTurkish(const QFont& font);

// The family of the first of `faces` that is installed (itself or its substitute, as
// fontFamilyFor) and has a glyph of its own for every character of `text`, so that nothing is
// drawn from a fallback face or dropped; fontFamilyFor(faces.first()) when none has them all.
QString familyWithLetters(const QStringList& faces, const QString& text);

// A colour written as the designs write it, &H00BBGGRR& (blue in the high byte):
// designColor(0xC0FFC0).
QColor designColor(std::uint32_t bgr);

// Gives a control an opaque background of that colour (palette Window, Base and Button).
void setBackColor(class QWidget* control, const QColor& color);

}  // namespace ui
