/*
 * Builds catalogue folders on disk and drives a real form1 on them through simulated mouse and key
 * events. A test first fills a Catalogue, then starts a Browser on its path; the constructor
 * returns after the splash has been dealt with, and the helpers then find controls by object name.
 * Files can still be changed through the Catalogue while the window is open. Setup that fails ends
 * the whole test program through qFatal, since no later check would mean anything.
 */
#include "browsertesting.h"

#include <QFile>
#include <QTimer>

#include "browser/entrylist.h"
#include "browser/form2.h"
#include "catalogue/records.h"
#include "testsupport/fixtures.h"
#include "testsupport/records.h"
#include "ui/combobox.h"
#include "ui/commandbutton.h"
#include "ui/label.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/textbox.h"

namespace browsertesting {
namespace {

std::filesystem::path fsPath(const QString& path) {
    return catalogue::toPath(browser::toU16(path));
}

}  // namespace

void answerEveryMessageOk() {
    ui::MessageBox::reset();
    ui::MessageBox::setResponder([](const ui::MessageBoxCall&) { return int(ui::AnswerOk); });
}

Catalogue::Catalogue() {
    if (!dir_.isValid()) qFatal("no temporary folder");
}

// The database object lives only for this call, so the test's browser opens the file afresh.
// Records are added one by one, which fixes their order.
void Catalogue::issue(const QString& fileName, const Records& records) const {
    const auto path = fsPath(file(fileName));
    catalogue::createIssueDatabase(path);
    catalogue::IssueDatabase db(path);
    for (const auto& [progad, aciklama] : records)
        db.add({browser::toU16(progad), browser::toU16(aciklama)});
}

void Catalogue::raw(const QString& fileName, const QByteArray& bytes) const {
    QFile f(file(fileName));
    // A short write counts as a failure too, so a test never runs on half a file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(fileName));
}

void Catalogue::table(const QString& fileName, const QString& tableName,
                      const QStringList& columns) const {
    std::vector<std::u16string> names;
    for (const QString& c : columns) names.push_back(browser::toU16(c));
    testsupport::makeDatabaseWithTable(fsPath(file(fileName)), browser::toU16(tableName), names);
}

void Catalogue::copy(const QString& from, const QString& to) const {
    if (!QFile::copy(file(from), file(to))) qFatal("cannot copy %s", qPrintable(from));
}

void Catalogue::program(const QString& fileName, const QString& mark, bool executable) const {
#ifdef _WIN32
    // Windows runs no shell script: the stand-in copier, with the mark at its end. One that must
    // not run is a text that no system takes for a program.
    if (!executable) return raw(fileName, "not a program\r\n");
    QFile stub(QStringLiteral(DERGI_COPIER_STUB));
    if (!stub.open(QIODevice::ReadOnly)) qFatal("no copier stub at %s", DERGI_COPIER_STUB);
    return raw(fileName, stub.readAll() + "\nDERGI-MARK:" + mark.toUtf8());
#endif
    // The script takes its folder from $0, so "started" lands beside it whatever the working
    // directory is.
    raw(fileName,
        QStringLiteral("#!/bin/sh\necho %1 >> \"$(dirname \"$0\")/started\"\n").arg(mark).toUtf8());
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    // Without the execute permission the file exists but cannot be started, which is the case a
    // test asks for with `executable` false.
    if (executable) p |= QFile::ExeOwner;
    QFile::setPermissions(file(fileName), p);
}

// No file means that nothing has run, hence an empty list. The script ends each mark with a
// newline, so "a\nb\n" gives a and b once the empty last part is skipped.
QStringList Catalogue::started() const {
    QFile f(file(QStringLiteral("started")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void Catalogue::addRecord(const QString& fileName, const QString& progad,
                          const QString& aciklama) const {
    catalogue::IssueDatabase(fsPath(file(fileName)))
        .add({browser::toU16(progad), browser::toU16(aciklama)});
}

void Catalogue::removeRecord(const QString& fileName, const QString& progad) const {
    testsupport::removeRecord(catalogue::IssueDatabase(fsPath(file(fileName))),
                              browser::toU16(progad));
}

Browser::Browser(const QString& folder)
    : window_(std::make_unique<browser::form1>(folder,
                                               [this](int status) { ends_.push_back(status); })) {
    // Must be queued before showModeless: the modal splash holds that call in its own event loop,
    // and only a timer already waiting can click it from there.
    QTimer::singleShot(0, [this] { clickSplashWhenShown(); });
    window_->showModeless();
    // Stops the polling, so a splash that never appeared does not leave a timer repeating for the
    // rest of the test.
    starting_ = false;
    QCoreApplication::processEvents();
}

Browser::~Browser() = default;

void Browser::clickSplashWhenShown() {
    // The splash is modal until clicked: click its picture once it shows.
    browser::Form2* splash = window_->splash();
    if (!splash || !splash->isVisible()) {
        // Tries again every 10 ms while the window is starting. The window is the timer's context
        // object, so a pending try is dropped when the window is destroyed.
        if (starting_) QTimer::singleShot(10, window_.get(), [this] { clickSplashWhenShown(); });
        return;
    }
    // Read before the click, because the click ends the modal state.
    splashClicked_ = splash->isShownModally();
    QTest::mouseClick(splash->findChild<ui::Image*>(QStringLiteral("Image1")), Qt::LeftButton);
}

QStringList Browser::entries() const {
    auto* list = get<ui::ListBox>("lstdata");
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->entry(i);
    return texts;
}

QString Browser::count() const {
    return get<ui::Label>("lblsayi")->text();
}

void Browser::click(const char* name) {
    QTest::mouseClick(get(name), Qt::LeftButton);
}

void Browser::clickEntry(int index) {
    auto* list = get<ui::ListBox>("lstdata");
    list->redraw();
    const QModelIndex at = list->model()->index(index, 0);
    // The row must be scrolled into view first: visualRect is relative to the viewport, and a
    // click outside the visible part would miss the entry.
    list->scrollTo(at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
}

void Browser::search(const QString& text) {
    auto* box = get<ui::TextBox>("txtSearch");
    box->clear();
    box->setFocus();
    // "tetris" is typed key by key, while "yok böyle bir program" is set whole because of its ö.
    // Either way the search starts only with the Return below.
    bool ascii = true;
    for (QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(box, text);  // typed key by key
    } else {
        box->setText(text);  // QTest types ASCII only
    }
    QTest::keyClick(box, Qt::Key_Return);
}

// Only changes the selection; listing the issue takes a separate click on Command5. A name that is
// not in the box ends the program rather than leaving the old choice in place.
void Browser::chooseIssue(const QString& issueName) {
    auto* combo = get<ui::ComboBox>("Combo1");
    const int at = combo->findText(issueName, Qt::MatchExactly);
    if (at < 0) qFatal("no issue %s in Combo1", qPrintable(issueName));
    combo->setCurrentIndex(at);
}

QStringList Browser::details() const {
    return {get<ui::TextBox>("txtProgad")->text(), get<ui::MultiLineTextBox>("txtaciklama")->text(),
            get<ui::TextBox>("txtNerede")->text()};
}

// Covers the calls since the last answerEveryMessageOk, in the order they were made.
QStringList messages() {
    QStringList texts;
    for (const auto& call : ui::MessageBox::calls()) texts << call.text;
    return texts;
}

}  // namespace browsertesting
