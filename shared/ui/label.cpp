/*
 * Two QLabel controls, one for a caption and one for a picture, that report presses and clicks as
 * signals, emitted before QLabel handles the event. Both can fit their size to their content,
 * again whenever that content or the fitting mode changes.
 */
#include "ui/label.h"

#include <QEvent>
#include <QMouseEvent>

namespace ui {

Label::Label(const QString& name, const QString& caption, QWidget* parent)
    : QLabel(caption, parent) {
    setObjectName(name);
}

void Label::setAutoSize(bool on) {
    autoSize_ = on;
    if (on) adjustSize();
}

void Label::setCaption(const QString& caption) {
    setText(caption);
    if (autoSize_) adjustSize();
}

void Label::setBackColor(const QColor& color) {
    // An invalid colour turns the fill off, so the parent's background shows through.
    if (!color.isValid()) {
        setAutoFillBackground(false);
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

void Label::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(event->button(), event->position().toPoint());
    QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the pressed widget even when the pointer has left it; that is no
    // click.
    if (rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font changes the caption's extent without passing through setCaption().
    if (autoSize_ && event->type() == QEvent::FontChange) adjustSize();
}

Image::Image(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
}

void Image::setPicture(const QPixmap& picture) {
    picture_ = picture;
    setPixmap(picture);
    // Unstretched, a 40 by 30 picture makes the control 40 by 30; a null one leaves its size
    // alone.
    if (!stretch_ && !picture.isNull()) resize(picture.size());
}

void Image::setStretch(bool on) {
    stretch_ = on;
    setScaledContents(on);
    if (!on && !picture_.isNull()) resize(picture_.size());
}

void Image::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(event->button(), event->position().toPoint());
    QLabel::mousePressEvent(event);
}

void Image::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace ui
