// Form1: Yeni Kayıt, Düzenle, Kaydet (add, edit), İptal and Kaydı Sil.
#include "catalogue/records.h"
#include "editor/failuretext.h"
#include "editor/form1.h"
#include "jet/dao.h"
#include "ui/commandbutton.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/textbox.h"

namespace editor {
namespace {

// Stores a record through a row set: a new row (AddNew) or the current one (Edit). A failure
// drops the pending values, so that the row set is as it was, and is passed on.
void store(jet::dao::Recordset& rs, bool adding, const std::u16string& progad,
           const std::u16string& aciklama) {
    if (adding) {
        rs.AddNew();
    } else {
        rs.MoveFirst();  // the record shown: the first of its lookup
        rs.Edit();
    }
    try {
        rs.Fields(catalogue::kNameColumn).setValue(progad);
        rs.Fields(catalogue::kDescriptionColumn).setValue(aciklama);
        rs.Update();
    } catch (...) {
        rs.CancelUpdate();
        throw;
    }
}

// The refusal of a text longer than a column holds. Each line break is stored as two characters
// (CR LF), so a text with line breaks says so: the box shows fewer characters than are stored.
QString tooLong(const QString& what, const QString& stored) {
    QString text = QStringLiteral("%1 en fazla %2 karakter olabilir; yazılan %3 karakter.")
                       .arg(what)
                       .arg(catalogue::kMaxFieldChars)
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

void Form1::setEditing(bool on) {
    txtProgad->setEnabled(on);
    txtaciklama->setEnabled(on);
    cmdAdd->setEnabled(!on);
    cmdEdit->setEnabled(false);
    cmdDelete->setEnabled(false);
    cmdend->setEnabled(!on);
    cmdsave->setEnabled(on);
    cmdcancel->setEnabled(on);
}

// A new record starts from empty fields; no record is shown any more, so Düzenle and Kaydı Sil
// have none to act on until the user picks one.
void Form1::cmdAdd_Click() {
    shownRecordset_.reset();
    txtProgad->setText(QString());
    txtaciklama->setText(QString());
    setEditing(true);
    addingRecord = true;
    txtProgad->setFocus();
}

void Form1::cmdEdit_Click() {
    setEditing(true);
    addingRecord = false;
}

void Form1::cmdsave_Click() {
    // Before the timer has opened the issue, the open is brought forward.
    if (!issueDatabase && !OpenIssue()) return;
    if (lstdata->count() < 2) txtSearch->setEnabled(true);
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
    const auto limit = qsizetype(catalogue::kMaxFieldChars);
    if (txtProgad->text().size() > limit)
        problems << tooLong(QStringLiteral("Program adı"), txtProgad->text());
    if (storedDescription().size() > limit)
        problems << tooLong(QStringLiteral("Açıklama"), storedDescription());
    if (problems.isEmpty()) return true;
    problems << QStringLiteral("Hiçbir şey kaydedilmedi; yazdıklarınız alanlarda duruyor.");
    ui::MessageBox::show(this, problems.join(QLatin1Char('\n')), hata, ui::Buttons::Ok,
                         ui::Icon::Stop);
    return false;
}

void Form1::add() {
    if (!checkFields(QStringLiteral("Tüm alanların doldurulması gerekiyor."))) return;
    const std::shared_ptr<jet::dao::Recordset> rs = currentRecordset;
    if (!rs) return;
    const std::u16string progad = txtProgad->text().toStdU16String();
    const std::u16string aciklama = storedDescription().toStdU16String();
    if (!attempt(FailedAction::Add, [&] { store(*rs, true, progad, aciklama); })) return;
    returnToRest();
    // Through the row set as it now stands: a lookup shows its own records, then those added.
    FillRecordList();
}

void Form1::edit() {
    if (!checkFields(QStringLiteral("Tüm alanları doldurmalısınız."))) return;
    const std::shared_ptr<jet::dao::Recordset> rs = shownRecordset_;
    if (!rs) return;  // Düzenle is enabled only while a record is shown
    const std::u16string progad = txtProgad->text().toStdU16String();
    const std::u16string aciklama = storedDescription().toStdU16String();
    if (!attempt(FailedAction::Change, [&] { store(*rs, false, progad, aciklama); })) return;
    returnToRest();
    reopenAndList();
}

void Form1::returnToRest() {
    shownRecordset_.reset();
    txtProgad->setText(QString());
    txtProgad->setEnabled(false);
    txtaciklama->setText(QString());
    txtaciklama->setEnabled(false);
    txtSearch->setText(QString());  // lists the whole table when it held text
    cmdsave->setEnabled(false);
    cmdcancel->setEnabled(false);
    cmdAdd->setEnabled(true);
    cmdend->setEnabled(true);
}

void Form1::cmdcancel_Click() {
    returnToRest();
    if (issueDatabase) reopenAndList();
}

void Form1::cmdDelete_Click() {
    const int answer = ui::MessageBox::show(
        this, QStringLiteral("Bu kaydı silmek istediğinize eminmisiniz?"),
        QStringLiteral("Kayıt Silme İşlemi"), ui::Buttons::YesNo, ui::Icon::None);
    if (answer != ui::AnswerYes) return;
    const std::shared_ptr<jet::dao::Recordset> rs = shownRecordset_;
    if (!rs) return;  // Kaydı Sil is enabled only while a record is shown
    const bool deleted = attempt(FailedAction::Delete, [&] {
        rs->MoveFirst();
        rs->Delete();
    });
    if (!deleted) return;
    shownRecordset_.reset();
    reopenAndList();
    txtProgad->setText(QString());
    txtProgad->setEnabled(false);
    txtaciklama->setText(QString());
    txtaciklama->setEnabled(false);
    txtSearch->setText(QString());
    cmdsave->setEnabled(false);
    cmdcancel->setEnabled(false);
    cmdAdd->setEnabled(true);
}

}  // namespace editor
