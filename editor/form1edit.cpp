// Form1: Yeni Kayıt, Düzenle, Kaydet (add, edit), İptal and Kaydı Sil.
#include <algorithm>
#include <climits>

#include "catalogue/records.h"
#include "editor/failuretext.h"
#include "editor/form1.h"
#include "ui/commandbutton.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/textbox.h"

namespace editor {
namespace {

// The refusal of a text longer than a column holds. Each line break is stored as two characters
// (CR LF), so a text with line breaks says so: the box shows fewer characters than are stored.
QString tooLong(const QString& what, const QString& stored, std::size_t limit) {
    QString text = QStringLiteral("%1 en fazla %2 karakter olabilir; yazılan %3 karakter.")
                       .arg(what)
                       .arg(limit)
                       .arg(stored.size());
    if (stored.contains(QLatin1String("\r\n")))
        text += QStringLiteral(" Her satır sonu iki karakter sayılır.");
    return text;
}

}  // namespace

// Line ends are stored as CR LF, as the catalogue's descriptions have always held them.
QString Form1::storedDescription() const {
    QString text = txtaciklama->text();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// The boxes take as many characters as the open issue's columns hold.
void Form1::limitFields(const catalogue::FieldLimits& limits) {
    fieldLimits_ = limits;
    txtProgad->setMaxLength(int(std::min<std::size_t>(limits.progad, INT_MAX)));
    txtaciklama->setMaxLength(qsizetype(limits.aciklama));
}

bool Form1::isEditing() const {
    return cmdsave->isEnabled();
}

bool Form1::hasUnsavedChanges() const {
    if (!isEditing()) return false;
    if (addingRecord || !shownRecord_)
        return !txtProgad->text().isEmpty() || !txtaciklama->text().isEmpty();
    const catalogue::Record& shown = shownRecord_->record();
    return txtProgad->text() != QString::fromStdU16String(shown.progad) ||
           storedDescription() != QString::fromStdU16String(shown.aciklama);
}

Form1::Unsaved Form1::askToSave() {
    const int answer = ui::MessageBox::show(
        this, QStringLiteral("Yaptığınız değişiklikler kaydedilmedi. Kaydedilsin mi?"), QString(),
        ui::Buttons::YesNoCancel, ui::Icon::Question);
    if (answer == ui::AnswerNo) return Unsaved::Dropped;
    if (answer != ui::AnswerYes) return Unsaved::Kept;
    cmdsave_Click();
    return isEditing() ? Unsaved::Kept : Unsaved::Saved;  // still editing: the save was refused
}

void Form1::setEditing(bool on) {
    txtSearch->setEnabled(!on && issueDatabase);
    txtProgad->setEnabled(on);
    txtaciklama->setEnabled(on);
    cmdAdd->setEnabled(!on && !readOnly_);
    cmdEdit->setEnabled(false);
    cmdDelete->setEnabled(false);
    cmdend->setEnabled(!on);
    cmdsave->setEnabled(on);
    cmdcancel->setEnabled(on);
}

// A new record starts from empty fields; no record is shown any more, so Düzenle and Kaydı Sil
// have none to act on until the user picks one.
void Form1::cmdAdd_Click() {
    // Before the timer has opened the issue, the open is brought forward: an issue that cannot
    // be written says so before anything is typed.
    if (!issueDatabase && !OpenIssue()) return;
    if (readOnly_) return;
    shownRecord_.reset();
    txtProgad->setText(QString());
    txtaciklama->setText(QString());
    setEditing(true);
    addingRecord = true;
    txtProgad->setFocus();
}

// The change starts in the name field: the pressed button is disabled now, and the focus would
// otherwise pass on to the search box or the list, where the next key typed would search or
// pick another record.
void Form1::cmdEdit_Click() {
    if (readOnly_ || !shownRecord_) return;
    setEditing(true);
    addingRecord = false;
    txtProgad->setFocus();
}

void Form1::cmdsave_Click() {
    // Before the timer has opened the issue, the open is brought forward.
    if (!issueDatabase && !OpenIssue()) return;
    if (addingRecord) {
        add();
    } else {
        edit();
    }
}

bool Form1::checkFields(const QString& emptyMessage) {
    const QString hata = QStringLiteral("Hata");
    if (txtProgad->text().isEmpty() || txtaciklama->text().isEmpty()) {
        ui::MessageBox::show(this, emptyMessage, hata, ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    QStringList problems;
    if (std::size_t(txtProgad->text().size()) > fieldLimits_.progad)
        problems << tooLong(QStringLiteral("Program adı"), txtProgad->text(), fieldLimits_.progad);
    const QString description = storedDescription();
    if (std::size_t(description.size()) > fieldLimits_.aciklama)
        problems << tooLong(QStringLiteral("Açıklama"), description, fieldLimits_.aciklama);
    if (problems.isEmpty()) return true;
    problems << QStringLiteral("Hiçbir şey kaydedilmedi; yazdıklarınız alanlarda duruyor.");
    ui::MessageBox::show(this, problems.join(QLatin1Char('\n')), hata, ui::Buttons::Ok,
                         ui::Icon::Stop);
    return false;
}

void Form1::add() {
    if (!checkFields(QStringLiteral("Tüm alanların doldurulması gerekiyor."))) return;
    catalogue::RecordList records = currentRecordset;
    if (!records) return;
    const catalogue::Record record{txtProgad->text().toStdU16String(),
                                   storedDescription().toStdU16String()};
    if (!attempt(FailedAction::Add, [&] { records.add(record); })) return;
    returnToRest();
    // Through the list as it now stands: a selection's shows its own records, then those added.
    FillRecordList();
}

void Form1::edit() {
    if (!checkFields(QStringLiteral("Tüm alanları doldurmalısınız."))) return;
    std::optional<catalogue::ShownRecord> shown = shownRecord_;
    if (!shown) return;  // Düzenle is enabled only while a record is shown
    const catalogue::Record record{txtProgad->text().toStdU16String(),
                                   storedDescription().toStdU16String()};
    if (!attempt(FailedAction::Change, [&] { shown->change(record); })) return;
    returnToRest();
    reopenAndList();
}

void Form1::returnToRest() {
    shownRecord_.reset();
    txtProgad->setText(QString());
    txtProgad->setEnabled(false);
    txtaciklama->setText(QString());
    txtaciklama->setEnabled(false);
    txtSearch->setText(QString());  // lists the whole table when it held text
    txtSearch->setEnabled(issueDatabase != nullptr);
    cmdsave->setEnabled(false);
    cmdcancel->setEnabled(false);
    cmdAdd->setEnabled(!readOnly_);
    cmdend->setEnabled(true);
}

void Form1::cmdcancel_Click() {
    returnToRest();
    if (issueDatabase) reopenAndList();
}

void Form1::cmdDelete_Click() {
    if (readOnly_ || !shownRecord_) return;
    const int answer = ui::MessageBox::show(
        this, QStringLiteral("Bu kaydı silmek istediğinize eminmisiniz?"),
        QStringLiteral("Kayıt Silme İşlemi"), ui::Buttons::YesNo, ui::Icon::None);
    if (answer != ui::AnswerYes) return;
    std::optional<catalogue::ShownRecord> shown = shownRecord_;
    if (!shown) return;  // Kaydı Sil is enabled only while a record is shown
    if (!attempt(FailedAction::Delete, [&] { shown->remove(); })) return;
    shownRecord_.reset();
    reopenAndList();
    txtProgad->setText(QString());
    txtProgad->setEnabled(false);
    txtaciklama->setText(QString());
    txtaciklama->setEnabled(false);
    txtSearch->setText(QString());
    txtSearch->setEnabled(true);
    cmdsave->setEnabled(false);
    cmdcancel->setEnabled(false);
    cmdAdd->setEnabled(!readOnly_);
}

}  // namespace editor
