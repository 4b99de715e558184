#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <algorithm>
#include <deque>
#include <memory>

#include "ui/program.h"

namespace ui {
namespace {

// Once active is set it stays set when the queue runs empty, so a missing answer leads to a
// warning and a default instead of a dialog that blocks the test.
struct TestAnswers {
    bool active = false;  // answers were queued: never show a dialog
    std::deque<int> queue;
    std::function<int(const MessageBoxCall&)> responder;
    std::vector<MessageBoxCall> calls;
};

TestAnswers& testAnswers() {
    static TestAnswers state;
    return state;
}

// Keeps every button of a box at least as wide as each of its texts needs with the font it
// has when shown: Qt sizes the details button for its own two labels, and under Windows' fonts
// ours ("Ayrıntıları Göster...") did not fit and was cut at both ends. The details button's
// text follows the details themselves as they show and hide (Qt puts its own label on the
// button after a click).
class ButtonFitter : public QObject {
  public:
    ButtonFitter(QMessageBox* box, QAbstractButton* details, QTextEdit* detailsText)
        : QObject(box), box_(box), details_(detailsText ? details : nullptr) {
        box->installEventFilter(this);
        if (details_) detailsText->installEventFilter(this);
        fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == box_ &&
            (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::StyleChange))
            fit();
        if (watched != box_ && details_ && (type == QEvent::Show || type == QEvent::Hide))
            details_->setText(type == QEvent::Show ? hideDetailsText() : showDetailsText());
        return false;
    }

  private:
    void fit() {
        for (QAbstractButton* b : box_->buttons()) {
            b->ensurePolished();
            QStyleOptionButton option;
            option.initFrom(b);
            const QFontMetrics metrics = b->fontMetrics();
            const QStringList texts = b == details_
                                          ? QStringList{showDetailsText(), hideDetailsText()}
                                          : QStringList{b->text()};
            int width = 0;
            for (const QString& text : texts) {
                option.text = text;
                const QSize contents = metrics.size(Qt::TextShowMnemonic, text);
                width = std::max(width,
                                 b->style()
                                     ->sizeFromContents(QStyle::CT_PushButton, &option, contents, b)
                                     .width());
            }
            b->setMinimumWidth(width);
        }
    }

    QMessageBox* box_;
    QAbstractButton* details_;
};

int harmlessAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::YesNo:
            return AnswerNo;
        case Buttons::YesNoCancel:
            return AnswerCancel;
        case Buttons::Ok:
            break;
    }
    return AnswerOk;
}

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Stop:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QScreen* screenOf(QWidget* parent) {
    if (parent && parent->screen()) return parent->screen();
    return QGuiApplication::primaryScreen();
}

// The lines of `text` that fit in `height` pixels at `lineHeight` each, with a last line that
// says the rest is in the details; the text itself when it fits.
QString fittingText(const QString& text, int lineHeight, int height) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    // With 540 pixels and lines of 18 there is room for 30: a text of 40 lines keeps 29, and the
    // notice takes the last. Only line breaks in the text count, not lines wrapped by the dialog.
    // With room for fewer than two lines the text is returned whole.
    const int room = lineHeight > 0 ? height / lineHeight : int(lines.size());
    if (lines.size() <= room || room < 2) return text;
    QStringList kept = lines.mid(0, room - 1);
    kept << QStringLiteral("… (devamı ayrıntılarda)");
    return kept.join(QLatin1Char('\n'));
}

int showDialog(QWidget* parent, const MessageBoxCall& call) {
    // The window the keyboard goes back to when the box closes: without a window manager
    // nobody else gives it back, and the keys would go to no window.
    const QPointer<QWidget> back = parent ? parent->window() : QApplication::activeWindow();
    std::unique_ptr<QMessageBox> box(MessageBox::build(parent, call));
    const int clicked = box->exec();
    box.reset();
    if (back && back->isVisible()) back->activateWindow();
    switch (clicked) {
        case QMessageBox::Yes:
            return AnswerYes;
        case QMessageBox::No:
            return AnswerNo;
        case QMessageBox::Cancel:
            return AnswerCancel;
        default:
            return harmlessAnswer(call.buttons);  // the close box, or Escape
    }
}

}  // namespace

QString okText() {
    return QStringLiteral("Tamam");
}
QString yesText() {
    return QStringLiteral("Evet");
}
QString noText() {
    return QStringLiteral("Hayır");
}
QString cancelText() {
    return QStringLiteral("İptal");
}
QString showDetailsText() {
    return QStringLiteral("Ayrıntıları Göster...");
}
QString hideDetailsText() {
    return QStringLiteral("Ayrıntıları Gizle...");
}

QMessageBox* MessageBox::build(QWidget* parent, const MessageBoxCall& call) {
    QWidget* owner = parent ? parent : QApplication::activeWindow();
    auto* box =
        new QMessageBox(qtIcon(call.icon), call.title, QString(), QMessageBox::NoButton, owner);
    box->setTextFormat(Qt::PlainText);
    if (call.buttons == Buttons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->button(QMessageBox::Yes)->setText(yesText());
        box->button(QMessageBox::No)->setText(noText());
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else if (call.buttons == Buttons::YesNoCancel) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box->button(QMessageBox::Yes)->setText(yesText());
        box->button(QMessageBox::No)->setText(noText());
        box->button(QMessageBox::Cancel)->setText(cancelText());
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::Cancel);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->button(QMessageBox::Ok)->setText(okText());
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    // At most half the screen's height for the text, so that the buttons always show.
    const QRect screen = screenOf(owner)->availableGeometry();
    const int lineHeight = box->fontMetrics().lineSpacing();
    const QString shown = fittingText(call.text, lineHeight, screen.height() / 2);
    box->setText(shown);
    QString details = call.details;
    if (shown != call.text)
        details = call.text + (details.isEmpty() ? QString() : QStringLiteral("\n\n") + details);
    if (!details.isEmpty()) {
        box->setDetailedText(details);
        // The details button toggles between its two texts, both Turkish (ButtonFitter).
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole) b->setText(showDetailsText());
        // The details section scrolls within the screen.
        if (auto* edit = box->findChild<QTextEdit*>()) edit->setMaximumHeight(screen.height() / 4);
    }
    QAbstractButton* detailsButton = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::ActionRole) detailsButton = b;
    new ButtonFitter(box, detailsButton, box->findChild<QTextEdit*>());
    return box;
}

int MessageBox::show(QWidget* parent, const QString& text, const QString& title, Buttons buttons,
                     Icon icon, const QString& details) {
    TestAnswers& t = testAnswers();
    MessageBoxCall call{text, title.isEmpty() ? applicationTitle() : title, buttons, icon, details};
    t.calls.push_back(call);
    // A responder takes precedence over queued answers and leaves the queue untouched.
    if (t.responder) return t.responder(call);
    if (t.active) {
        if (t.queue.empty()) {
            qWarning("ui::MessageBox: no answer queued for \"%s\"", qUtf8Printable(text));
            return harmlessAnswer(buttons);
        }
        const int a = t.queue.front();
        t.queue.pop_front();
        return a;
    }
    return showDialog(parent, call);
}

void MessageBox::answer(std::initializer_list<int> answers) {
    TestAnswers& t = testAnswers();
    // Even an empty list switches dialogs off; new answers go behind those still waiting.
    t.active = true;
    t.queue.insert(t.queue.end(), answers.begin(), answers.end());
}

void MessageBox::setResponder(std::function<int(const MessageBoxCall&)> responder) {
    testAnswers().responder = std::move(responder);
}

const std::vector<MessageBoxCall>& MessageBox::calls() {
    return testAnswers().calls;
}

void MessageBox::reset() {
    // Also empties the vector that calls() returns by reference, so a caller must copy what it
    // wants to keep.
    testAnswers() = TestAnswers{};
}

}  // namespace ui
