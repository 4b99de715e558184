// Form1, the record window: the programme records of one issue database. It opens the database
// named in its hidden box txtDergisayi on the first tick of its one-second timer, lists every
// record's name, narrows the list while the user types the beginning of a name, shows the record
// selected in the list, and adds, changes and deletes records.
//
// Every failure of the engine is caught and shown in one message; none ends the editor. A database
// that cannot be opened sends the user back to the manager; a write that fails leaves the file as
// it was and keeps the fields and the mode. Düzenle and Kaydı Sil act only on the record shown by
// the last selection in the list (the entry's own record, also among records of one name), and
// every refill of the list disables them until the next one. The search works whenever the list
// is shown, not while a record is added or changed. What was typed is never thrown away without
// a question: a click on the list or the close box while the fields hold unsaved text asks
// whether to store it (Evet, Hayır, İptal). An issue that cannot be written (the engine's
// reason on the open, or a folder that cannot hold the journal of a change) says so when it is
// first opened in a run of the program and keeps saying it in a line of the window; Yeni Kayıt,
// Düzenle and Kaydı Sil stay disabled while it is open, and the list, the search and the fields
// show what it holds.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "catalogue/records.h"
#include "ui/form.h"

namespace ui {
class CommandButton;
class Label;
class ListBox;
class MultiLineTextBox;
class TextBox;
class Timer;
}  // namespace ui

namespace editor {

enum class FailedAction;

class Form1 : public ui::Form {
    Q_OBJECT
  public:
    explicit Form1(const QString& applicationFolder, QWidget* parent = nullptr);
    ~Form1() override;

    // Sets txtDergisayi: the file name of the issue database, relative to the application folder.
    // Loads the window first, as any use of one of its controls does.
    void setIssueFileName(const QString& fileName);
    // True from the open of the issue until the window unloads.
    bool isIssueOpen() const;
    // Why the open issue cannot be written; nothing when it can, or when none is open.
    const std::optional<catalogue::Error>& readOnlyReason() const { return readOnly_; }

  protected:
    void onLoad() override;
    void onUnload() override;
    bool onQueryUnload() override;

  private:
    void layOut();
    void wire();

    // Loading, list and search.
    void Timer1_Timer();
    bool OpenIssue();
    void FillRecordList();
    void txtSearch_Change(const QString& text);
    void lstdata_Click(int index);
    void cmdend_Click();
    void closeIssue();
    void reopenAndList();

    // Editing.
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdsave_Click();
    void cmdcancel_Click();
    void cmdDelete_Click();
    void add();
    void edit();
    void returnToRest();
    void setEditing(bool on);
    bool checkFields(const QString& emptyMessage);
    void limitFields(const catalogue::FieldLimits& limits);
    QString storedDescription() const;
    // While a record is added or changed: whether the fields hold what Kaydet would store and
    // nothing stores yet (a new record's typed text, or a change of the shown one).
    bool isEditing() const;
    bool hasUnsavedChanges() const;
    // Before what would throw away what was typed: asks whether to store it. Saved (Evet and
    // Kaydet went through), Dropped (Hayır), or Kept (İptal, or a Kaydet refused: the fields
    // stay as they are); Dropped also when nothing was typed.
    enum class Unsaved { Saved, Dropped, Kept };
    Unsaved askToSave();
    void showRecord(std::optional<catalogue::ShownRecord> shown);

    // Runs body; a failure is shown as one message for `action`. True when body completed.
    bool attempt(FailedAction action, const std::function<void()>& body);

    QString applicationFolder_;

    // Window state.
    std::unique_ptr<catalogue::IssueDatabase> issueDatabase;
    // The records the list shows: the whole table, a search's or a selection's. A record added
    // joins it.
    catalogue::RecordList currentRecordset;
    // The records the list box was last filled from, entry i from record i: a click shows the
    // entry's own record, also among records of one name.
    catalogue::RecordList listedRecords_;
    // The record shown by the last selection. Düzenle's Kaydet and Kaydı Sil act on that record
    // and no other.
    std::optional<catalogue::ShownRecord> shownRecord_;
    bool addingRecord = false;
    // Why the open issue cannot be written (set on the open): nothing may start a change.
    std::optional<catalogue::Error> readOnly_;
    // A message told of journals set aside since the open began (attempt): it said why the issue
    // is kept from writing, so the open says no more of it.
    bool journalsTold_ = false;
    // What the open issue's progad and aciklama columns hold.
    catalogue::FieldLimits fieldLimits_;

    // Controls.
    ui::Timer* Timer1;
    ui::TextBox* txtDergisayi;
    ui::TextBox* txtSearch;
    ui::ListBox* lstdata;
    ui::TextBox* txtProgad;
    ui::MultiLineTextBox* txtaciklama;
    ui::CommandButton* cmdAdd;
    ui::CommandButton* cmdsave;
    ui::CommandButton* cmdEdit;
    ui::CommandButton* cmdDelete;
    ui::CommandButton* cmdcancel;
    ui::CommandButton* cmdend;
    ui::Label* Label4;
    ui::Label* Label5;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* lblReadOnly;  // shown while the open issue cannot be written
};

}  // namespace editor
