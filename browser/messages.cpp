#include "browser/messages.h"

#include <QDir>

#include "ui/messagebox.h"

namespace browser {

QString browserTitle() {
    return QStringLiteral("Zarvo CD Gezgini");
}

QString unreadableReason(std::optional<jet::ErrorCode> code) {
    if (!code) return QStringLiteral("Beklenmeyen bir hata oluştu.");
    switch (*code) {
        case jet::ErrorCode::NotFound:
            return QStringLiteral("Dosya, içindeki tbldata tablosu ya da progad alanı bulunamadı.");
        case jet::ErrorCode::Corrupt:
            return QStringLiteral("Dosya bozuk ya da bir Jet veritabanı değil.");
        case jet::ErrorCode::Unsupported:
            return QStringLiteral("Dosya desteklenmeyen bir türde: Jet 3, Access 2007 ya da parola korumalı.");
        case jet::ErrorCode::Locked:
            return QStringLiteral("Dosya başka bir program tarafından kilitlenmiş.");
        case jet::ErrorCode::IOError:
            return QStringLiteral("Dosya okunurken bir giriş/çıkış hatası oluştu.");
        case jet::ErrorCode::ReadOnly:
        case jet::ErrorCode::InvalidArgument:
        case jet::ErrorCode::NoCurrentRecord:
        case jet::ErrorCode::Conflict:
            break;
    }
    return QStringLiteral("Dosya okunamadı.");
}

QString unreadableIssuesText(const std::vector<catalogue::LoadFailure>& failures) {
    QString text = failures.size() == 1
                       ? QStringLiteral("Bu dergi veritabanı okunamadı; programları listede yok:")
                       : QStringLiteral("Bu dergi veritabanları okunamadı; programları listede yok:");
    for (const catalogue::LoadFailure& f : failures) {
        text += QStringLiteral("\n\n") + QString::fromStdString(f.file.filename().string()) + QStringLiteral(": ") +
                unreadableReason(f.code);
        if (!f.detail.empty()) text += QStringLiteral("\n(") + QString::fromStdString(f.detail) + QStringLiteral(")");
    }
    return text;
}

void showUnreadableIssues(QWidget* parent, const std::vector<catalogue::LoadFailure>& failures) {
    if (failures.empty()) return;
    ui::MessageBox::show(parent, unreadableIssuesText(failures), browserTitle(), ui::Buttons::Ok,
                         ui::Icon::Exclamation);
}

QString copierFailureText(const QString& path, const ui::TaskResult& result) {
    const QString why = result.errorNumber == 53 ? QStringLiteral("Dosya bulunamadı.")
                                                 : QStringLiteral("Program çalıştırılamadı.");
    QString text = QStringLiteral("Disk aktarma programı başlatılamadı:\n") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\n\n") + why;
    if (!result.error.isEmpty()) text += QStringLiteral("\n(") + result.error + QStringLiteral(")");
    return text;
}

ui::RunTimeError translateError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const jet::Error& e) {
        return ui::runTimeError(unreadableReason(e.code()), e.detail());
    } catch (const std::exception& e) {
        return ui::runTimeError(QStringLiteral("Beklenmeyen bir hata oluştu; program kapanacak."), e.what());
    }
}

}  // namespace browser
