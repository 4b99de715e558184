#include "ui/textbox.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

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
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain) {
        // A window with a default button takes Enter for it; the text stays as it is.
        const auto* form = qobject_cast<const Form*>(window());
        const QAbstractButton* button = form ? form->defaultButton() : nullptr;
        if (button && button->isEnabled() && button->isVisible()) {
            event->ignore();
            return;
        }
    }
    // A key that types text, or a line end, adds nothing once the box is full (the selection
    // it would replace counted as room).
    const QString typed = enter ? QStringLiteral("\n") : event->text();
    const bool typesText = enter || (!typed.isEmpty() && typed.at(0).isPrint());
    if (typesText && !isReadOnly() && typed.size() > room()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

qsizetype MultiLineTextBox::room() const {
    // characterCount() counts the document's closing paragraph separator too.
    const qsizetype length = document()->characterCount() - 1;
    const QTextCursor cursor = textCursor();
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
    if (length - selected >= maxLength_) return 0;
    return maxLength_ - (length - selected);
}

// Pasted or dropped text is taken as far as it fits.
void MultiLineTextBox::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText() || maxLength_ == std::numeric_limits<qsizetype>::max())
        return QPlainTextEdit::insertFromMimeData(source);
    QString text = withNewlines(source->text());
    const qsizetype fits = room();
    if (text.size() > fits) {
        text.truncate(fits);
        // A surrogate pair is kept whole or not at all.
        if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
    }
    if (!text.isEmpty()) insertPlainText(text);
}

void MultiLineTextBox::noteContents() {
    QString now = toPlainText();
    // Qt also sends textChanged when only formatting changes, which is not announced.
    if (now == last_) return;
    last_ = std::move(now);
    emit changed(last_);
}

}  // namespace ui
