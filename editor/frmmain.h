// frmMain, the editor's start-up window: the issue databases of the application folder, and the
// actions on them: create an empty one (the wizard Form2), edit the records of the selected one
// (the record window Form1), delete the selected one after a question, and end the editor.
// A folder in which no file can be made (a CD, a folder without write permission) says so
// when the window opens, in a message and a line under the list; the wizard and Sil are then
// disabled, and Düzenle opens an issue to be read. The folder is asked again with the list.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "catalogue/error.h"
#include "ui/form.h"

namespace ui {
class CommandButton;
class FileListBox;
class Image;
class Label;
}  // namespace ui

namespace editor {

class Form1;
class Form2;

class frmMain : public ui::Form {
    Q_OBJECT
  public:
    // endEditor ends the program (Kapat); the program passes ui::endProgram, tests their own.
    explicit frmMain(const QString& applicationFolder, std::function<void()> endEditor = {},
                     QWidget* parent = nullptr);

    Form1* recordWindow() const { return form1_; }
    Form2* wizard() const { return form2_; }
    // Why nothing can be created or deleted in the folder, as last asked; nothing when it can.
    const std::optional<catalogue::Error>& folderReadOnly() const { return folderReadOnly_; }

  protected:
    void onLoad() override;
    // The list is read again whenever the window is activated, and on F5: a file that went goes
    // from the list, one that came joins it; the selected file stays selected while it is there.
    void onActivate() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void layOut();
    void cmdAdd_Click();
    void cmdsave_Click();  // also the double-click of File1 and Enter on it
    void cmdSil_Click(int index);
    void cmdend_Click(int index);
    void refreshFiles();
    // Asks the folder whether files can be made in it, and enables what can work; tells the user
    // when it has just become read-only (or is so at the window's load).
    void checkFolder();

    QString applicationFolder_;
    std::function<void()> endEditor_;
    std::optional<catalogue::Error> folderReadOnly_;
    Form1* form1_;
    Form2* form2_;

    ui::CommandButton* cmdAdd;
    ui::CommandButton* cmdsave;
    ui::CommandButton* cmdSil;  // element 1 of its control array
    ui::CommandButton* cmdend;  // element 0 of its control array
    ui::FileListBox* File1;
    ui::Label* Label5;
    ui::Label* lblReadOnly;  // shown while the folder cannot be written
    ui::Image* Image1;
};

}  // namespace editor
