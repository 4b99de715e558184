/*
 * Shows an exception that nobody caught to the user and ends the program. runReported and
 * Application::notify catch it, translateError turns it into a RunTimeError, and
 * reportRunTimeError shows that and calls endProgram. A translator set beforehand may supply a
 * better sentence.
 */
#include "ui/errorreport.h"

#include "ui/messagebox.h"
#include "ui/program.h"

namespace ui {
namespace {

ErrorTranslator& translatorStorage() {
    // Empty until setErrorTranslator is called; translateError tests for that.
    static ErrorTranslator translator;
    return translator;
}

const QString kGeneralSentence = QStringLiteral("Beklenmeyen bir hata oluştu; program kapanacak.");

}  // namespace

QString generalErrorSentence() {
    return kGeneralSentence;
}

RunTimeError runTimeError(const QString& turkishSentence, const std::string& detail, int number) {
    return RunTimeError{number, turkishSentence, QString::fromStdString(detail)};
}

QString errorReportText(const RunTimeError& error) {
    QString text;
    // Number 0 means there is none, and the heading is left out; 53 would put "Çalışma zamanı
    // hatası '53':" and a blank line before the sentence.
    if (error.number != 0)
        text += QStringLiteral("Çalışma zamanı hatası '%1':\n\n").arg(error.number);
    text += error.sentence.isEmpty() ? kGeneralSentence : error.sentence;
    return text;
}

void reportRunTimeError(QWidget* parent, const RunTimeError& error) {
    MessageBox::show(parent, errorReportText(error), applicationTitle(), Buttons::Ok, Icon::Stop,
                     error.detail);
    // notify has no return after its call to this function, so it counts on endProgram not coming
    // back.
    endProgram(1);
}

void setErrorTranslator(ErrorTranslator translator) {
    translatorStorage() = std::move(translator);
}

RunTimeError translateError(std::exception_ptr error) {
    if (translatorStorage()) {
        try {
            return translatorStorage()(error);
        } catch (...) {  // a translator that fails itself: report the error plainly
        }
    }
    try {
        // An exception_ptr shows its type only when thrown again. The text of what() goes into the
        // detail, not the sentence.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return RunTimeError{0, kGeneralSentence, QString::fromUtf8(e.what())};
    } catch (...) {
        return RunTimeError{0, kGeneralSentence, QString()};
    }
}

void runReported(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        reportRunTimeError(nullptr, translateError(std::current_exception()));
    }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        // Qt does not support exceptions passing through its event loop, so those from event
        // handlers must be stopped here.
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportRunTimeError(nullptr, translateError(std::current_exception()));
    }
}

}  // namespace ui
