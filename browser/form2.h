// The splash window: the magazine's logo with a one-line caption, borderless, shown modally at
// start-up until the user clicks the picture or presses Enter, Escape or Space. On every activation
// it clips itself to the union of the rectangles of the controls that lie directly on it.
#pragma once

#include <QPixmap>
#include <QRegion>

#include "ui/form.h"

namespace browser {

// The splash caption: " Bu Program ", the programmer's name, " Tarafından Zarvo için yazılmıştır ".
QString splashCaption();

class Form2 : public ui::Form {
    Q_OBJECT
  public:
    explicit Form2(QWidget* parent = nullptr);

    // The union of the rectangles, in window pixels, of the controls whose container is this
    // window, in the order of its control collection; controls inside another control add
    // nothing. Rectangles are rounded half to even and exclude their right and bottom edges.
    QRegion controlsRegion() const;

  protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    static QPixmap logoPicture();
    void Image1_Click();
};

}  // namespace browser
