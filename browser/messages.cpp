/*
 * Turns lists of load failures, engine exceptions, copier results and journal notices into Turkish
 * texts, and shows some of them in message boxes. Building and showing are separate:
 * unreadableIssuesMessage makes a short text and full details from failures, and the show
 * functions pass both to ui::MessageBox. The only memory between calls on this side is the
 * caller's `told` set, which keeps a file from being reported twice. Reasons come from the
 * engine's code and system error through catalogue::failureReason, both in the failure lists and
 * in translateError.
 */
#include "browser/messages.h"

#include <QDir>

#include "catalogue/failurereason.h"
#include "catalogue/issuefolder.h"
#include "catalogue/journalnotice.h"
#include "ui/messagebox.h"

namespace browser {

QString browserTitle() {
    return QStringLiteral("Zarvo CD Gezgini");
}

namespace {

// Only ListAll has a singular and a plural form; the other two sentences speak of a single
// database whatever `one` says.
QString intro(ReadingAction action, bool one) {
    switch (action) {
        case ReadingAction::ListAll:
            return one ? QStringLiteral("Bu dergi veritabanı okunamadı; programları listede yok:")
                       : QStringLiteral(
                             "Bu dergi veritabanları okunamadı; programları listede yok:");
        case ReadingAction::ListIssue:
            return QStringLiteral(
                "Seçilen derginin veritabanı okunamadı; programları listelenemedi:");
        case ReadingAction::Details:
            return QStringLiteral("Programın dergi veritabanı okunamadı; bilgileri gösterilemedi:");
    }
    // Reached only by a value outside the enumerators; the message then starts without an
    // introduction.
    return {};
}

QString reasonOf(const catalogue::LoadFailure& f) {
    return QString::fromStdString(catalogue::failureReason(f.code, f.systemError));
}

}  // namespace

// With 12 failures the text names the first 10 and adds "ve 2 dosya daha", while the details hold
// 12 entries. An empty list would still give the plural introduction, so callers check for that
// first.
UnreadableMessage unreadableIssuesMessage(const std::vector<catalogue::LoadFailure>& failures,
                                          ReadingAction action) {
    UnreadableMessage m;
    m.text = intro(action, failures.size() == 1);
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const catalogue::LoadFailure& f = failures[i];
        const QString name = QString::fromStdU16String(catalogue::fromPath(f.file.filename()));
        // The limit applies to the text alone; the loop runs on so that the details stay complete.
        if (i < kUnreadableShown)
            m.text += QStringLiteral("\n") + name + QStringLiteral(": ") + reasonOf(f);
        if (!m.details.isEmpty()) m.details += QStringLiteral("\n");
        // The engine's detail names the file where it can; otherwise the path goes first.
        const QString detail = QString::fromStdString(f.detail);
        const QString path =
            QDir::toNativeSeparators(QString::fromStdU16String(catalogue::fromPath(f.file)));
        // Looks for the bare file name, not the path, so a detail that already mentions the file
        // is not given a second prefix.
        m.details += detail.contains(name) ? detail : path + QStringLiteral(": ") + detail;
    }
    // Exactly 10 failures add no line, and the test also keeps the unsigned subtraction from
    // wrapping.
    if (failures.size() > kUnreadableShown)
        m.text += QStringLiteral("\nve %1 dosya daha (hepsi ayrıntılarda).")
                      .arg(failures.size() - kUnreadableShown);
    return m;
}

void showUnreadableIssues(QWidget* parent, const std::vector<catalogue::LoadFailure>& failures,
                          ReadingAction action) {
    if (failures.empty()) return;
    const UnreadableMessage m = unreadableIssuesMessage(failures, action);
    ui::MessageBox::show(parent, m.text, browserTitle(), ui::Buttons::Ok, ui::Icon::Exclamation,
                         m.details);
}

void showNewlyUnreadableIssues(QWidget* parent, const std::vector<catalogue::LoadFailure>& failures,
                               std::set<std::filesystem::path>& told) {
    std::vector<catalogue::LoadFailure> fresh;
    // insert reports true only for a path not yet in the set, so testing and remembering are one
    // step, and a path occurring twice in one list is told once.
    for (const catalogue::LoadFailure& f : failures)
        if (told.insert(f.file).second) fresh.push_back(f);
    if (fresh.empty()) return;
    UnreadableMessage m = unreadableIssuesMessage(fresh, ReadingAction::ListAll);
    // With A told before and A and B failing now, the text names B while the details are rebuilt
    // for A and B. Equal sizes mean nothing was filtered out, so the details are already complete.
    if (fresh.size() < failures.size())
        m.details = unreadableIssuesMessage(failures, ReadingAction::ListAll).details;
    ui::MessageBox::show(parent, m.text, browserTitle(), ui::Buttons::Ok, ui::Icon::Exclamation,
                         m.details);
}

void showJournalNotices(QWidget* parent) {
    const std::vector<catalogue::JournalNotice> notices = catalogue::takeNewJournalNotices();
    if (notices.empty()) return;
    const catalogue::JournalNoticeMessage m = catalogue::journalNoticesMessage(notices);
    ui::MessageBox::show(parent, QString::fromStdString(m.text), browserTitle(), ui::Buttons::Ok,
                         ui::Icon::Exclamation, QString::fromStdString(m.details));
}

QString copierFailureText(const QString& path, const ui::TaskResult& result) {
    const QString why = result.errorNumber == 53 ? QStringLiteral("Dosya bulunamadı.")
                                                 : QStringLiteral("Program çalıştırılamadı.");
    QString text = QStringLiteral("Disk aktarma programı başlatılamadı:\n") +
                   QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + why;
    return text;
}

// Rethrowing is how the pointer's exception becomes readable. `error` must hold one, and only
// types derived from std::exception are translated.
ui::RunTimeError translateError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // A set code marks an error the engine can classify; without one, the general sentence is
        // used and what() becomes the detail.
        if (const catalogue::FailureFacts f = catalogue::failureFacts(e); f.code)
            return ui::runTimeError(
                QString::fromStdString(catalogue::failureReason(f.code, f.systemError)), f.detail);
        return ui::runTimeError(ui::generalErrorSentence(), e.what());
    }
}

// An empty result means the folder will do; a sentence is the reason to refuse it.
std::optional<QString> catalogueProblem(const QString& folder) {
    if (!catalogue::findIssueDatabases(catalogue::toPath(folder.toStdU16String())).empty())
        return std::nullopt;
    return QStringLiteral(
               "“%1” klasöründe hiç sayı veritabanı (.mdb dosyası) yok. Lütfen sayı "
               "veritabanlarının bulunduğu katalog klasörünü seçin.")
        .arg(QDir::toNativeSeparators(folder));
}

}  // namespace browser
