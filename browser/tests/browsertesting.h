// What the browser's window tests share: issue databases made in a temporary folder, and a
// browser started on that folder the way a user starts it, splash clicked away.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

#include "browser/form1.h"

namespace browsertesting {

using Records = std::vector<std::pair<QString, QString>>;  // progad, aciklama

// Forgets the messages shown so far; every later one is answered OK at once (and recorded).
void answerEveryMessageOk();

// A temporary catalogue folder.
class Catalogue {
  public:
    Catalogue();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // An issue database named `fileName` holding the records, in this order.
    void issue(const QString& fileName, const Records& records = {}) const;
    // A file with the given bytes (a damaged or foreign issue file).
    void raw(const QString& fileName, const QByteArray& bytes) const;
    // An issue database whose only table has the given name and columns.
    void table(const QString& fileName, const QString& table, const QStringList& columns) const;
    // A copy of an issue file under another name.
    void copy(const QString& from, const QString& to) const;
    // A program file (a shell script; on Windows a stand-in program) that appends `mark` to the
    // file "started" in the folder.
    void program(const QString& fileName, const QString& mark, bool executable = true) const;
    QStringList started() const;  // the marks written so far
    void addRecord(const QString& fileName, const QString& progad, const QString& aciklama) const;
    void removeRecord(const QString& fileName, const QString& progad) const;

  private:
    QTemporaryDir dir_;
};

// form1 on a folder, loaded as at program start: the splash is clicked away as a user does.
// The program's end is recorded rather than done.
class Browser {
  public:
    explicit Browser(const QString& folder);
    ~Browser();

    browser::form1& window() { return *window_; }
    template <typename T = QWidget>
    T* get(const char* name) const {
        T* control = window_->findChild<T*>(QString::fromLatin1(name));
        if (!control) qFatal("form1 has no control %s", name);
        return control;
    }
    // The exit statuses the window asked to end with, in order.
    const std::vector<int>& ends() const { return ends_; }
    // The splash was shown modally and clicked away.
    bool splashClicked() const { return splashClicked_; }

    QStringList entries() const;       // the texts of lstdata
    QString count() const;             // the caption of lblsayi
    void click(const char* name);      // a left click on the control's centre
    void clickEntry(int index);        // a click on entry i of lstdata
    void search(const QString& text);  // types the text into a cleared txtSearch, presses Enter
    void chooseIssue(const QString& issueName);  // picks the issue in Combo1
    QStringList details() const;                 // txtProgad, txtaciklama, txtNerede

  private:
    void clickSplashWhenShown();

    std::unique_ptr<browser::form1> window_;
    bool starting_ = true;
    std::vector<int> ends_;
    bool splashClicked_ = false;
};

// Every message box call so far, as its text.
QStringList messages();

}  // namespace browsertesting
