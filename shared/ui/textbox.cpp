#include "ui/textbox.h"

namespace ui {
namespace {

QString withNewlines(QString text) {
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
    if (wanted == toPlainText()) return;
    setPlainText(wanted);
}

void MultiLineTextBox::noteContents() {
    QString now = toPlainText();
    if (now == last_) return;
    last_ = std::move(now);
    emit changed(last_);
}

}  // namespace ui
