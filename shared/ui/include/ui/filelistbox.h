// A file list box: the names (without folder) of the plain files of one folder that match its
// pattern, sorted like a sorted list (textLess). Only regular files are listed: no folders, no
// hidden files (names starting with "."), no devices, sockets or broken links. The pattern is one
// or more wildcard patterns separated by ";" ("*.mdb;*.txt"), matched without regard to case.
// The list reads its folder when the folder or the pattern is set and on refresh(), never by
// itself.
#pragma once

#include "ui/listbox.h"

namespace ui {

class FileListBox : public ListBox {
    Q_OBJECT
  public:
    explicit FileListBox(const QString& name, QWidget* parent = nullptr);

    QString folder() const { return folder_; }
    void setFolder(const QString& folder);  // Path; reads the folder
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);  // Pattern, "*.*" at first; reads the folder
    // Reads the folder again. A folder that does not exist gives an empty list.
    void refresh();
    // FileName: the selected file's name, empty when none is selected.
    QString selectedFileName() const { return entry(selectedIndex()); }

  private:
    QString folder_;
    QString pattern_ = QStringLiteral("*.*");
};

}  // namespace ui
