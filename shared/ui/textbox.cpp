/*
 * Two text inputs announce their new text through a changed signal. The single-line box passes on
 * QLineEdit's own signal, while the multi-line box compares its contents with the last text it
 * announced.
 */
#include "ui/textbox.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "ui/form.h"

namespace ui {
namespace {

QString withNewlines(QString text) {
    // Pairs go first; the other way round "a\r\nb" would end up with two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

TextBox::TextBox(const QString& name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(name);
    connect(this, &QLineEdit::textChanged, this, &TextBox::changed);
}

MultiLineTextBox::MultiLineTextBox(const QString& name, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(name);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &MultiLineTextBox::noteContents);
}

void MultiLineTextBox::setText(const QString& text) {
    const QString wanted = withNewlines(text);
    // Setting equal text again would lose the cursor position and the undo history.
    if (wanted == toPlainText()) return;
    setPlainText(wanted);
}

void MultiLineTextBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that one is masked out; Shift+Enter still
    // reaches the text.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain) {
        // A window with a default button takes Enter for it; the text stays as it is.
        const auto* form = qobject_cast<const Form*>(window());
        const QAbstractButton* button = form ? form->defaultButton() : nullptr;
        if (button && button->isEnabled() && button->isVisible()) {
            // An ignored key event travels on to the parent widgets, up to the window.
            event->ignore();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineTextBox::noteContents() {
    QString now = toPlainText();
    // Qt also sends textChanged when only formatting changes, which is not announced.
    if (now == last_) return;
    last_ = std::move(now);
    emit changed(last_);
}

}  // namespace ui
