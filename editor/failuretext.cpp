/*
 * Builds the Turkish texts for failed actions and for places that cannot be written, and shows
 * them in message boxes. A failure text joins three parts picked by the FailedAction: what failed,
 * the reason worded by catalogue::failureReason, and for some actions what the user keeps.
 * Exceptions are first reduced to facts by catalogue::failureFacts. The technical detail never
 * enters the sentence; it goes to the box as a separate argument.
 */
#include "editor/failuretext.h"

#include <vector>

#include "catalogue/failurereason.h"
#include "catalogue/journalnotice.h"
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
    // Reached only for a value outside the enumerators; failureText() then starts with the joining
    // space.
    return {};
}

// Tells failureReason what the reason is about. Open, Read, Add and Create share the default, so a
// new action lands there too unless it gets its own case.
catalogue::FailureSubject subjectOf(FailedAction action) {
    switch (action) {
        case FailedAction::Change:
        case FailedAction::Delete:
            return catalogue::FailureSubject::Record;
        case FailedAction::DeleteFile:
            return catalogue::FailureSubject::DeleteFile;
        default:
            return catalogue::FailureSubject::IssueDatabase;
    }
}

// Each sentence carries its own leading space because failureText() appends it directly; the
// actions without one add nothing, not even a trailing space.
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

QString failureText(FailedAction action, std::optional<catalogue::ErrorCode> code, int systemError,
                    const std::string& about) {
    // For Delete the result is "Kayıt silinemedi.", a space, the reason, then " Hiçbir şey
    // silinmedi."
    const std::string why = catalogue::failureReason(code, systemError, subjectOf(action), about);
    return whatFailed(action) + QLatin1Char(' ') + QString::fromStdString(why) + whatIsKept(action);
}

QString failureText(FailedAction action, const std::exception& error) {
    const catalogue::FailureFacts facts = catalogue::failureFacts(error);
    return failureText(action, facts.code, facts.systemError, facts.about);
}

void showFailure(QWidget* parent, FailedAction action, const std::exception& error) {
    // Takes the facts itself instead of calling the exception overload, which would drop the
    // detail needed for the box.
    const catalogue::FailureFacts facts = catalogue::failureFacts(error);
    ui::MessageBox::show(parent, failureText(action, facts.code, facts.systemError, facts.about),
                         QStringLiteral("Hata"), ui::Buttons::Ok, ui::Icon::Stop,
                         QString::fromStdString(facts.detail));
}

// The result matters to the caller: Form1 skips its own read-only message when a notice was
// already told during the open.
bool showJournalNotices(QWidget* parent) {
    const std::vector<catalogue::JournalNotice> notices = catalogue::takeNewJournalNotices();
    if (notices.empty()) return false;
    const catalogue::JournalNoticeMessage m = catalogue::journalNoticesMessage(notices);
    ui::MessageBox::show(parent, QString::fromStdString(m.text), QString(), ui::Buttons::Ok,
                         ui::Icon::Exclamation, QString::fromStdString(m.details));
    return true;
}

// Needs no error, so Form1 can set its label in the constructor, before an issue is open.
QString readOnlyLine(ReadOnlyPlace place) {
    return place == ReadOnlyPlace::Issue
               ? QStringLiteral("Salt okunur: kayıt eklenemez, değiştirilemez, silinemez.")
               : QStringLiteral("Klasör salt okunur: veritabanı yaratılamaz, silinemez.");
}

QString readOnlyText(ReadOnlyPlace place, const catalogue::Error& why) {
    const QString what =
        place == ReadOnlyPlace::Issue
            ? QStringLiteral(
                  "Bu dergi veritabanına yazılamıyor: kayıtlar okunur ve aranır, ama "
                  "kayıt eklenemez, değiştirilemez, silinemez.")
            : QStringLiteral(
                  "Bu klasöre yazılamıyor: dergi veritabanları açılır ve okunur, ama "
                  "yeni veritabanı yaratılamaz, veritabanı silinemez.");
    // The subject must follow the same place as the sentence above, or the reason would speak of
    // the wrong thing.
    const std::string reason = catalogue::failureReason(
        why.code(), why.systemError(),
        place == ReadOnlyPlace::Issue ? catalogue::FailureSubject::IssueDatabase
                                      : catalogue::FailureSubject::Folder,
        why.subject());
    return what + QLatin1Char(' ') + QString::fromStdString(reason);
}

// Shows the box on every call; telling a file only once is up to the caller, as Form1::OpenIssue
// does with its set of told files.
void showReadOnly(QWidget* parent, ReadOnlyPlace place, const catalogue::Error& why) {
    ui::MessageBox::show(parent, readOnlyText(place, why), QString(), ui::Buttons::Ok,
                         ui::Icon::Exclamation, QString::fromStdString(why.detail()));
}

}  // namespace editor
