/*
 * A push button whose picture follows its size: setting a picture and resizing both lead to
 * fitPicture(), which works from the stored original, so repeated resizing loses no detail.
 */
#include "ui/commandbutton.h"

#include <QIcon>

namespace ui {

CommandButton::CommandButton(const QString& name, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setObjectName(name);
    setAutoDefault(true);  // Enter on a focused button presses it, also outside dialogs
}

void CommandButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    fitPicture();
}

void CommandButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    fitPicture();
}

void CommandButton::fitPicture() {
    if (picture_.isNull()) return;
    constexpr int margin = 4;
    // A 32 x 16 picture on a 100 x 40 button has 92 x 32 of room and is shown at 64 x 32.
    const QSize room(std::max(1, width() - 2 * margin), std::max(1, height() - 2 * margin));
    setIconSize(picture_.size().scaled(room, Qt::KeepAspectRatio));
}

}  // namespace ui
