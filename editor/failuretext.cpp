#include "editor/failuretext.h"

#include "ui/messagebox.h"

namespace editor {
namespace {

QString whatFailed(FailedAction action) {
    switch (action) {
        case FailedAction::Open:
            return QStringLiteral("Veritabanı açılamadı.");
        case FailedAction::Read:
            return QStringLiteral("Kayıtlar okunamadı.");
        case FailedAction::Add:
            return QStringLiteral("Kayıt eklenemedi.");
        case FailedAction::Change:
            return QStringLiteral("Değişiklik kaydedilemedi.");
        case FailedAction::Delete:
            return QStringLiteral("Kayıt silinemedi.");
        case FailedAction::Create:
            return QStringLiteral("Veritabanı yaratılamadı.");
        case FailedAction::DeleteFile:
            return QStringLiteral("Veritabanı dosyası silinemedi.");
    }
    return {};
}

QString why(FailedAction action, std::optional<jet::ErrorCode> code) {
    using jet::ErrorCode;
    if (!code) return QStringLiteral("Dosya sistemi işlemi reddetti.");
    switch (*code) {
        case ErrorCode::NotFound:
            if (action == FailedAction::Change || action == FailedAction::Delete)
                return QStringLiteral("Kayıt artık yok; başka bir program silmiş olabilir.");
            if (action == FailedAction::Open)
                return QStringLiteral(
                    "Dosya bulunamadı ya da içinde program kayıtlarının tablosu (tbldata) yok.");
            return QStringLiteral("Aranan dosya, tablo ya da alan bulunamadı.");
        case ErrorCode::Corrupt:
            return QStringLiteral("Dosya bozuk ya da bir Jet 4 veritabanı değil.");
        case ErrorCode::Unsupported:
            return QStringLiteral(
                "Dosya desteklenmeyen bir biçimde (Jet 3, Access 2007 ya da parola korumalı).");
        case ErrorCode::InvalidArgument:
            return QStringLiteral("Veritabanı bu değeri kabul etmedi.");
        case ErrorCode::ReadOnly:
            return QStringLiteral("Dosya ya da bulunduğu ortam salt okunur.");
        case ErrorCode::Locked:
            return QStringLiteral("Dosya başka bir program tarafından kilitlenmiş.");
        case ErrorCode::IOError:
            return QStringLiteral("Dosyaya okunurken ya da yazılırken bir hata oluştu.");
        case ErrorCode::NoCurrentRecord:
            return QStringLiteral("Üzerinde çalışılacak bir kayıt gösterilmiyor.");
        case ErrorCode::Conflict:
            return QStringLiteral(
                "Kayıt, gösterildikten sonra başka bir program tarafından değiştirilmiş ya da "
                "silinmiş. Kaydı listeden yeniden seçip tekrar deneyin.");
    }
    return {};
}

QString whatIsKept(FailedAction action) {
    switch (action) {
        case FailedAction::Add:
        case FailedAction::Change:
            return QStringLiteral(" Dosya değiştirilmedi; yazdıklarınız alanlarda duruyor.");
        case FailedAction::Delete:
        case FailedAction::DeleteFile:
            return QStringLiteral(" Hiçbir şey silinmedi.");
        default:
            return {};
    }
}

}  // namespace

QString failureText(FailedAction action, std::optional<jet::ErrorCode> code,
                    const QString& detail) {
    QString text = whatFailed(action) + QLatin1Char(' ') + why(action, code) + whatIsKept(action);
    if (!detail.isEmpty()) text += QStringLiteral("\n\n") + detail;
    return text;
}

QString failureText(FailedAction action, const std::exception& error) {
    if (const auto* e = dynamic_cast<const jet::Error*>(&error))
        return failureText(action, e->code(), QString::fromStdString(e->detail()));
    return failureText(action, std::nullopt, QString::fromLocal8Bit(error.what()));
}

void showFailure(QWidget* parent, FailedAction action, const std::exception& error) {
    ui::MessageBox::show(parent, failureText(action, error), QStringLiteral("Hata"),
                         ui::Buttons::Ok, ui::Icon::Stop);
}

}  // namespace editor
