// A command button whose caption wraps onto several lines when it is wider than the button, as
// the captions of the manager's tall buttons do.
#pragma once

#include "ui/commandbutton.h"

namespace editor {

class WrapButton : public ui::CommandButton {
    Q_OBJECT
  public:
    using ui::CommandButton::CommandButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace editor
