// The one way the programs show a modal message. MessageBox::show() returns the answer as the
// classic result codes (OK 1, Yes 6, No 7), so window code compares with the documented numbers.
//
// The standard buttons carry Turkish texts of their own (Tamam, Evet, Hayır, İptal), so they are
// Turkish also where Qt's translation is missing. A message never grows past the screen: a long
// text is cut to the lines that fit, with the whole text in the details section, which also
// holds the technical detail that a caller gives apart from the text.
//
// Tests answer in advance: answer(...) queues answers, or setResponder() installs a function that
// answers. While either is in place no dialog is ever shown, so no test blocks. Every call, shown
// or answered, is recorded in calls().
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QMessageBox;
class QWidget;

namespace ui {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Stop, Question, Exclamation, Information };

// Result codes of a message box.
enum Answer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

struct MessageBoxCall {
    QString text;
    QString title;  // as shown: the application title when the caller gave none
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString details;  // the details section's text (technical, may be English); empty: none
};

// The Turkish texts of the standard buttons and of the details button.
QString okText();
QString yesText();
QString noText();
QString cancelText();
QString showDetailsText();
QString hideDetailsText();

class MessageBox {
  public:
    // Shows a modal message box and returns the answer. An empty title shows the application
    // title (ui::applicationTitle()). With Yes and No, Yes is the default button and Escape or
    // the close box answer No; with Yes, No and Cancel, Escape or the close box answer Cancel.
    static int show(QWidget* parent, const QString& text, const QString& title = {},
                    Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                    const QString& details = {});
    // The box as show() would present it, not run: for tests of its size and texts. The
    // caller owns it.
    static QMessageBox* build(QWidget* parent, const MessageBoxCall& call);

    // --- for tests ---
    // Queues answers, given back in order by the next calls. When the queue runs dry while it is in
    // use, a call answers with its last button (OK, or No), the harmless choice, and warns.
    static void answer(std::initializer_list<int> answers);
    // Answers every call by this function (it takes the call as it would be shown).
    static void setResponder(std::function<int(const MessageBoxCall&)> responder);
    // Every call since the last reset, in order.
    static const std::vector<MessageBoxCall>& calls();
    // Forgets answers, responder and recorded calls; dialogs are shown again.
    static void reset();
};

}  // namespace ui
