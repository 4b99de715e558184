#include "ui/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <deque>

#include "ui/program.h"

namespace ui {
namespace {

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

int harmlessAnswer(Buttons buttons) {
    return buttons == Buttons::YesNo ? AnswerNo : AnswerOk;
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

int showDialog(QWidget* parent, const MessageBoxCall& call) {
    QMessageBox box(qtIcon(call.icon), call.title, call.text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (call.buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    const int clicked = box.exec();
    if (call.buttons == Buttons::YesNo) return clicked == QMessageBox::Yes ? AnswerYes : AnswerNo;
    return AnswerOk;
}

}  // namespace

int MessageBox::show(QWidget* parent, const QString& text, const QString& title, Buttons buttons,
                     Icon icon) {
    TestAnswers& t = testAnswers();
    MessageBoxCall call{text, title.isEmpty() ? applicationTitle() : title, buttons, icon};
    t.calls.push_back(call);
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
    testAnswers() = TestAnswers{};
}

}  // namespace ui
