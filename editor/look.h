// The editor's look: the colours, fonts and button style its windows are designed with, and the
// pictures it draws for itself (window icon, the manager's picture).
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

class QWidget;

namespace ui {
class CommandButton;
class Label;
}  // namespace ui

namespace editor {

// Window background, &H00FFC0C0& (red 192, green 192, blue 255).
QColor windowBlue();
// Controls' background, &H00C0FFC0& (red 192, green 255, blue 192).
QColor lightGreen();

// "Arial" 8.25 bold: the caption font of every command button of the editor.
QFont buttonFont();

// A graphical-style command button: light green, caption in buttonFont(), no picture.
void styleGreenButton(ui::CommandButton* button);
// A transparent label with black text in the given font.
void styleLabel(ui::Label* label, const QFont& font);
// An opaque background and black text for a text box or list.
void styleGreenBox(QWidget* box, const QFont& font);
// Black text on the window's own background colour.
void styleWindow(QWidget* window);

// The editor's window icon: a cover CD.
QPixmap editorIcon();
// The manager window's picture: a stack of cover CDs and the magazine's name.
QPixmap managerPicture();

}  // namespace editor
