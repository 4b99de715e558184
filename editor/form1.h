// Form1, the record window: the programme records of one issue database. It opens the database
// named in its hidden box txtDergisayi on the first tick of its one-second timer, lists every
// record's name, narrows the list while the user types the beginning of a name, shows the record
// selected in the list, and adds, changes and deletes records.
//
// Every failure of the engine is caught and shown in one message; none ends the editor. A database
// that cannot be opened sends the user back to the manager; a write that fails leaves the file as
// it was and keeps the fields and the mode. Düzenle and Kaydı Sil act only on the record shown by
// the last selection in the list, and every refill of the list disables them until the next one.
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

  protected:
    void onLoad() override;
    void onUnload() override;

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

    // Runs body; a failure is shown as one message for `action`. True when body completed.
    bool attempt(FailedAction action, const std::function<void()>& body);

    QString applicationFolder_;

    // Window state.
    std::unique_ptr<catalogue::IssueDatabase> issueDatabase;
    // The records the list shows: the whole table, a search's or a selection's. A record added
    // joins it.
    catalogue::RecordList currentRecordset;
    // The record shown by the last selection. Düzenle's Kaydet and Kaydı Sil act on that record
    // and no other.
    std::optional<catalogue::ShownRecord> shownRecord_;
    bool addingRecord = false;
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
};

}  // namespace editor
