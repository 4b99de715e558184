// Form2, the new issue wizard: asks for the name of a new issue and creates its empty database in
// the application folder, the file named after the issue with its one table tbldata.
//
// Names that cannot make a file of the application folder (blank, with / \ : * ? " < > | or a
// control character, "." or "..", or starting with a dot) are refused with a message; the wizard
// then stays open with the typed name. A name whose file exists in any letter case gives
// "Böyle bir veritabanı zaten yaratılmış". Any other name is used exactly as typed.
#pragma once

#include <QString>

#include "ui/form.h"

namespace ui {
class CommandButton;
class FileListBox;
class Label;
class TextBox;
}  // namespace ui

namespace editor {

class Form2 : public ui::Form {
    Q_OBJECT
  public:
    // managerFiles is the manager's file list, refreshed when the wizard closes after its button.
    Form2(const QString& applicationFolder, ui::FileListBox* managerFiles,
          QWidget* parent = nullptr);

    enum class Outcome { Created, Exists, Refused, Failed };
    // Creates the issue database named in txtDs, or tells why it does not.
    Outcome CreateTable();

  protected:
    void onLoad() override;

  private:
    void Command1_Click();

    QString applicationFolder_;
    ui::FileListBox* managerFiles_;

    ui::Label* Label1;
    ui::TextBox* txtDs;
    ui::CommandButton* Command1;
};

}  // namespace editor
