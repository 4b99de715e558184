// What the editor's window tests share: temporary application folders with issue databases made
// by the record model, reading a file back, and driving controls by their names.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "catalogue/records.h"
#include "ui/messagebox.h"

class QWidget;

namespace ui {
class Form;
class ListBox;
}  // namespace ui

namespace editortest {

using Records = std::vector<std::pair<QString, QString>>;  // progad, aciklama

// A temporary application folder, alone in a temporary folder of its own (outside()). When it
// goes, every "*.mdb" file under it is first copied into the collection of written files
// (writtenFilesDir()), which a check after the suites reads with the independent readers.
class Folder {
  public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    QString path() const { return dir_.filePath(QStringLiteral("app")); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }
    QString outside() const { return dir_.path(); }
    // Creates name (".mdb" included) as an issue database holding the records, in this order.
    QString makeIssue(const QString& name, const Records& records = {}) const;
    // The names of the folder's entries, sorted.
    QStringList entries() const;
    // A file the test made unreadable, or that is not an issue database, on purpose: it is left
    // out of the collection.
    void markDamaged(const QString& path) { damaged_ << QFileInfo(path).absoluteFilePath(); }

  private:
    void keepWrittenFiles() const;

    QTemporaryDir dir_;
    QStringList damaged_;
};

// The folder that collects the issue databases the suites wrote.
QString writtenFilesDir();

// Every record of a file's tbldata, in storage order, read by the record model.
Records readRecords(const QString& path);
QByteArray fileBytes(const QString& path);

// A control of a window by name; fails the test (returns nullptr) when there is none.
QWidget* control(const QWidget* window, const QString& name);
template <typename T>
T* control(const QWidget* window, const QString& name) {
    return qobject_cast<T*>(control(window, name));
}

void click(const QWidget* window, const QString& buttonName);
// Clicks entry `index` of a list box as a user does.
void clickEntry(ui::ListBox* list, int index);
void doubleClickEntry(ui::ListBox* list, int index);
QStringList entries(const ui::ListBox* list);
QStringList entries(const QWidget* window, const QString& listName);
QString text(const QWidget* window, const QString& boxName);  // a text box's text
void setText(const QWidget* window, const QString& boxName, const QString& text);  // typed
bool enabled(const QWidget* window, const QString& name);
// One tick of the window's Timer1, as its interval running out gives it (nothing when disabled).
void tick(const QObject* window);

// Answers every message box without showing it: OK, or for Yes/No the answer given (No at
// first), and records what was asked.
class Messages {
  public:
    Messages();
    ~Messages();
    void answerYesNo(int answer) { yesNo_ = answer; }
    // The answer to a question with Evet, Hayır and İptal (İptal unless told).
    void answerYesNoCancel(int answer) { yesNoCancel_ = answer; }
    std::vector<ui::MessageBoxCall> calls() const { return ui::MessageBox::calls(); }
    QStringList texts() const;
    void clear();

  private:
    int yesNo_ = ui::AnswerNo;
    int yesNoCancel_ = ui::AnswerCancel;
    void respond();
};

}  // namespace editortest
