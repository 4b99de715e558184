// A command button. Enter or Space on a focused command button presses it (autoDefault), which is
// why Enter on a command button never reaches the form's default button. The graphical style shows
// a picture filling the button (less a small margin) with or without a caption.
#pragma once

#include <QPixmap>
#include <QPushButton>

namespace ui {

class CommandButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CommandButton(const QString& name, const QString& caption = {},
                           QWidget* parent = nullptr);

    // Shows the picture, scaled to the button's size less a 4-pixel margin on each side.
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fitPicture();
    QPixmap picture_;
};

}  // namespace ui
