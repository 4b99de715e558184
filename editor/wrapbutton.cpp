/*
 * Paints the button in two passes, the style's push button without text and then the caption over
 * it, because the style itself would not break the caption into lines.
 */
#include "editor/wrapbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace editor {

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Emptied so that the style does not draw the caption too.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect room =
        style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(1, 0, -1, 0);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}

}  // namespace editor
