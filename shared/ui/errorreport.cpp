/*
 * Brings errors that nobody handled to the user as a Turkish sentence and then ends the program.
 * Exceptions are caught in two places, runReported() for a plain function and
 * Application::notify() for Qt events; both pass them through translateError() to
 * reportRunTimeError(). A program can install a translator to recognise its own exception types,
 * which should be done before the code it is to cover runs. Without one the general sentence is
 * used.
 */
#include "ui/errorreport.h"

#include "ui/messagebox.h"
#include "ui/program.h"

namespace ui {
namespace {

// A local static is built on first use, so it is ready even if called while other globals are
// being set up. It starts out empty, which translateError() tests for.
ErrorTranslator& translatorStorage() {
    static ErrorTranslator translator;
    return translator;
}

const QString kGeneralSentence = QStringLiteral("Beklenmeyen bir hata oluştu; program kapanacak.");

}  // namespace

// Numbers not listed still give a usable sentence that shows the number, so 999 ends in "(hata
// 999)".
QString sentenceForErrorNumber(int number) {
    switch (number) {
        case 5:
            return QStringLiteral("Geçersiz bir işlem istendi.");
        case 6:
            return QStringLiteral("Bir sayı izin verilen sınırın dışına taştı.");
        case 7:
            return QStringLiteral("Bellek yetersiz.");
        case 9:
            return QStringLiteral("Bir liste ya da dizi öğesi bulunamadı.");
        case 11:
            return QStringLiteral("Sıfıra bölme yapıldı.");
        case 53:
            return QStringLiteral("Dosya bulunamadı.");
        case 55:
            return QStringLiteral("Dosya zaten açık.");
        case 57:
            return QStringLiteral("Aygıta okunurken ya da yazılırken hata oluştu.");
        case 58:
            return QStringLiteral("Dosya zaten var.");
        case 61:
            return QStringLiteral("Disk dolu.");
        case 70:
            return QStringLiteral("Bu işleme izin verilmiyor.");
        case 75:
            return QStringLiteral("Dosyaya ya da klasöre erişilemedi.");
        case 76:
            return QStringLiteral("Klasör bulunamadı.");
        case 380:
            return QStringLiteral("Bir özelliğe geçersiz bir değer verildi.");
        case 3024:
            return QStringLiteral("Veritabanı dosyası bulunamadı.");
        case 3044:
            return QStringLiteral("Veritabanının yolu geçerli değil.");
        case 3051:
            return QStringLiteral("Veritabanı dosyası açılamadı: kilitli ya da salt okunur.");
        case 3078:
            return QStringLiteral("Veritabanında aranan tablo bulunamadı.");
        case 3265:
            return QStringLiteral("Aranan alan bu kayıt kümesinde yok.");
        case 3343:
            return QStringLiteral("Veritabanı dosyası bozuk ya da tanınmayan biçimde.");
        case 3021:
            return QStringLiteral("Geçerli bir kayıt yok.");
        default:
            return QStringLiteral("Beklenmeyen bir hata oluştu (hata %1).").arg(number);
    }
}

RunTimeError runTimeError(const QString& turkishSentence, const std::string& detail, int number) {
    return RunTimeError{number, turkishSentence, QString::fromStdString(detail)};
}

RunTimeError runTimeError(int number, const std::string& detail) {
    return RunTimeError{number, sentenceForErrorNumber(number), QString::fromStdString(detail)};
}

RunTimeError runTimeError(int number, const QString& detail) {
    return RunTimeError{number, sentenceForErrorNumber(number), detail};
}

QString errorReportText(const RunTimeError& error) {
    QString text;
    // Number 0 marks an error without a number, as translateError() makes them, and leaves the
    // heading out. For 11 the text is "Çalışma zamanı hatası '11':", a blank line and the sentence
    // about division by zero.
    if (error.number != 0)
        text += QStringLiteral("Çalışma zamanı hatası '%1':\n\n").arg(error.number);
    text += error.sentence.isEmpty() ? kGeneralSentence : error.sentence;
    return text;
}

// The detail goes to the message box apart from the text, so the technical wording stays out of
// the sentence.
void reportRunTimeError(QWidget* parent, const RunTimeError& error) {
    MessageBox::show(parent, errorReportText(error), applicationTitle(), Buttons::Ok, Icon::Stop,
                     error.detail);
    endProgram(1);
}

// Replaces the earlier translator; an empty one brings back the plain report.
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
    // Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be
    // null, which holds for both callers here, as they take it inside a catch block.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return RunTimeError{0, kGeneralSentence, QString::fromUtf8(e.what())};
    } catch (...) {
        // Something other than a std::exception was thrown, so there is no text to give as detail.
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
    // Slots and event handlers run inside this call; what they throw is stopped here, as Qt does
    // not support exceptions passing through its event loop.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportRunTimeError(nullptr, translateError(std::current_exception()));
    }
}

}  // namespace ui
