// The about window: a borderless window on a metal-framed background whose dark panel shows
// the credits scrolling upward without end. A click on the credits pauses or resumes them; a
// click on the two round buttons at the top right, or Escape, closes the window.
#pragma once

#include <QPixmap>

#include "ui/form.h"

class QFrame;

namespace ui {
class Label;
class Timer;
}  // namespace ui

namespace browser {

// The credits: eleven lines, CR LF between them, but a lone CR and then CR LF after line 5.
QString creditsText();

class frmSekil : public ui::Form {
    Q_OBJECT
  public:
    static constexpr double kStripTop = 2520;   // the strip's designed Top, twips
    static constexpr double kStripEnd = -2640;  // at or above this it starts again
    static constexpr double kStripRestart = 2450;
    static constexpr double kStripStep = 30;

    explicit frmSekil(QWidget* parent = nullptr);

    // The Top of the credits strip Picture2 in twips, relative to its viewport.
    double stripTopTwips() const { return stripTop_; }
    void setStripTopTwips(double top);

  protected:
    void onLoad() override;
    void onUnload() override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void Timer1_Timer();
    void lbl_Click();
    void Label1_Click();

    ui::Timer* Timer1 = nullptr;
    QFrame* Picture1 = nullptr;
    QWidget* viewport_ = nullptr;
    QWidget* Picture2 = nullptr;
    ui::Label* lbl = nullptr;
    double stripTop_ = kStripTop;
    QPixmap background_;
};

}  // namespace browser
