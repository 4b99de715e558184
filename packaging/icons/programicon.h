// The programs' desktop icons, drawn by code at any size: a cover CD on the browser's title
// blue, with a magnifying glass for the browser and a pencil for the editor.
#pragma once

#include <QImage>

class QPainter;

namespace packaging {

enum class Program { Browser, Editor };

// Paints the icon into the square (0, 0, size, size) of `painter`.
void paintProgramIcon(QPainter& painter, double size, Program program);

// The icon as a size x size picture with a transparent background.
QImage programIcon(int size, Program program);

}  // namespace packaging
