// Labels and images: passive controls that report clicks and mouse presses.
//
// Label: a caption that can size itself to its text (autoSize) and is transparent unless given an
// opaque back colour. Image: a picture, shown at its own size or stretched to the control's size.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>

namespace ui {

class Label : public QLabel {
    Q_OBJECT
  public:
    explicit Label(const QString& name, const QString& caption = {}, QWidget* parent = nullptr);

    // AutoSize: when on, the label takes the size of its text whenever caption or font change.
    void setAutoSize(bool on);
    bool autoSize() const { return autoSize_; }
    void setCaption(const QString& caption);
    // An opaque background of that colour; an invalid colour makes the label transparent again.
    void setBackColor(const QColor& color);

  signals:
    void clicked();
    void mouseDown(Qt::MouseButton button, const QPoint& at);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool autoSize_ = false;
};

class Image : public QLabel {
    Q_OBJECT
  public:
    explicit Image(const QString& name, QWidget* parent = nullptr);

    // Without stretching the control takes the picture's size; with it the picture is scaled to
    // the control's size, whatever that is.
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }
    void setStretch(bool on);
    bool stretch() const { return stretch_; }

  signals:
    void clicked();
    void mouseDown(Qt::MouseButton button, const QPoint& at);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPixmap picture_;
    bool stretch_ = false;
};

}  // namespace ui
