// Text boxes whose Change event, the signal changed(), runs at once inside the statement that
// sets a different text, and not at all when the text set equals the current one. Typing raises it
// the same way.
//
// The single-line box relies on QLineEdit: setText() emits textChanged synchronously, and only
// when the text differs (QLineEdit compares the new text with the old before it signals). The
// multi-line box compares itself, since QPlainTextEdit signals on every setPlainText(). In a
// window with a default button, Enter in the multi-line box presses that button and leaves the
// text unchanged; without one, Enter starts a new line.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <limits>

namespace ui {

class TextBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit TextBox(const QString& name, QWidget* parent = nullptr);

  signals:
    // The Change event: the new text, emitted synchronously on every real change.
    void changed(const QString& text);
};

class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit MultiLineTextBox(const QString& name, QWidget* parent = nullptr);

    // The text with line ends as "\n". setText() takes CR LF, a lone CR or LF as a line end.
    QString text() const { return toPlainText(); }
    void setText(const QString& text);

    // The most characters typing, pasting or dropping leaves in the box, a line end counted as
    // one: what goes past it is not taken, as a single-line box's maxLength does. setText()
    // shows its text whole whatever its length. No limit at first.
    void setMaxLength(qsizetype chars) { maxLength_ = chars; }
    qsizetype maxLength() const { return maxLength_; }

  signals:
    void changed(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void noteContents();
    // How many characters an insertion at the cursor may add (its selection replaced).
    qsizetype room() const;
    QString last_;
    qsizetype maxLength_ = std::numeric_limits<qsizetype>::max();
};

}  // namespace ui
