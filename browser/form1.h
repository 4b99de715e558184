// The browser's main window: the program list of every issue or of one issue, the search in
// that list, the details of an entry, the copier button and the skinned frame. It is also the
// start-up window: loading it shows the splash, scans the application folder and fills the
// list, or starts the copier and ends when the folder holds no issue database.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "browser/entrylist.h"
#include "catalogue/issuefolder.h"
#include "ui/form.h"

namespace ui {
class ComboBox;
class CommandButton;
class Label;
class ListBox;
class MultiLineTextBox;
class TextBox;
}  // namespace ui

namespace browser {

class Form2;
class frmSekil;

class form1 : public ui::Form {
    Q_OBJECT
  public:
    // How the program ends: ui::endProgram unless a test passes its own. The window does
    // nothing more after calling it.
    using Ender = std::function<void(int exitStatus)>;

    // appFolder: the folder of the issue databases and of the copier.
    explicit form1(const QString& appFolder, Ender endProgram = {});
    ~form1() override;

    // The splash and the about window, once this window has made them (null before).
    Form2* splash() const { return splash_.get(); }
    frmSekil* about() const { return about_.get(); }
    // The issue databases found at start-up, in List2 order.
    const std::vector<catalogue::IssueFile>& issueFiles() const { return issues_; }
    // What entry i of lstdata stands for.
    EntryOrigin entryOrigin(int index) const { return entries_.origin(index); }

  protected:
    void onLoad() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildFrame();
    void buildControls();
    void wireEvents();

    void ScanIssueFolder();
    void LoadAllIssues();
    void ListIssueEntries(std::size_t issue);
    void SearchList();
    void showCount();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void imgTitleClose_Click();
    void imgTitleHelp_Click();
    void imgTitleMinimize_Click();
    void lstdata_Click(int index);

    bool runCopier();
    void end(int exitStatus);
    QWidget* messageParent();

    QString folder_;
    Ender ender_;
    std::vector<catalogue::IssueFile> issues_;
    std::set<std::filesystem::path> toldUnreadable_;  // files a list-all's message named
    qint64 copierTask_ = 0;
    std::unique_ptr<Form2> splash_;
    std::unique_ptr<frmSekil> about_;

    ui::TextBox* txtSearch = nullptr;
    ui::CommandButton* Command1 = nullptr;
    ui::CommandButton* Command2 = nullptr;
    ui::CommandButton* Command3 = nullptr;
    ui::CommandButton* Command4 = nullptr;
    ui::CommandButton* Command5 = nullptr;
    ui::ListBox* lstdata = nullptr;
    ui::ListBox* List2 = nullptr;
    ui::ListBox* List3 = nullptr;
    ui::Label* lblsayi = nullptr;
    ui::TextBox* txtProgad = nullptr;
    ui::MultiLineTextBox* txtaciklama = nullptr;
    ui::TextBox* txtNerede = nullptr;
    ui::ComboBox* Combo1 = nullptr;
    EntryList entries_{nullptr};
};

}  // namespace browser
