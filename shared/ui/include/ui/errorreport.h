// The run-time error report: an error that no routine handles is shown in one message box (one
// clear Turkish sentence, with the technical detail below it) and ends the program.
//
// The layer knows no engine. A program turns its own errors into a RunTimeError with the sentence
// its message table gives, and installs that translation with setErrorTranslator(); Application
// then reports every exception that escapes an event handler.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <string>

class QWidget;

namespace ui {

struct RunTimeError {
    int number = 0;    // the classic run-time error number, 0 when there is none
    QString sentence;  // one clear Turkish sentence for the user
    QString detail;    // the technical detail (English), shown below the sentence
};

// The sentence of an error no translation knows: something unexpected, and the program ends.
QString generalErrorSentence();

RunTimeError runTimeError(const QString& turkishSentence, const std::string& detail,
                          int number = 0);

// The report's text: a first line with the number when there is one, then the sentence. The
// detail goes into the message's details section.
QString errorReportText(const RunTimeError& error);

// Shows the report through MessageBox (OK, stop icon, application title) and ends the program
// with exit status 1. Never returns.
[[noreturn]] void reportRunTimeError(QWidget* parent, const RunTimeError& error);

// How an escaped exception becomes a RunTimeError. The default gives the general sentence with the
// exception's what() as detail.
using ErrorTranslator = std::function<RunTimeError(std::exception_ptr)>;
void setErrorTranslator(ErrorTranslator translator);
RunTimeError translateError(std::exception_ptr error);

// Runs body; an exception escaping it is translated and reported, which ends the program.
void runReported(const std::function<void()>& body);

// The application object of both programs: every exception that escapes an event handler or a
// slot run by an event is reported as a run-time error.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
