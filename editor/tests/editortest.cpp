#include "editortest.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include "catalogue/issuefolder.h"
#include "testsupport/records.h"
#include "ui/listbox.h"
#include "ui/textbox.h"
#include "ui/timer.h"

namespace editortest {
namespace {

// UTF-16 is passed on, so letters such as 'ğ' do not depend on the narrow encoding of the locale.
std::filesystem::path toPath(const QString& path) {
    return catalogue::toPath(path.toStdU16String());
}

// A part of a kept copy's name: letters, digits, '-' and '_'; anything else becomes '_'.
QString namePart(const char* text) {
    QString s = QString::fromUtf8(text ? text : "");
    // Letters of any alphabet stay: the data tag "blanks kept" becomes "blanks_kept", while "ğ" is
    // left alone.
    for (QChar& c : s)
        if (!c.isLetterOrNumber() && c != u'-') c = u'_';
    return s;
}

}  // namespace

QString writtenFilesDir() {
    return QStringLiteral(EDITOR_WRITTEN_DIR);
}

Folder::Folder() {
    QDir(dir_.path()).mkdir(QStringLiteral("app"));
}

// The body runs before the members are destroyed, so dir_ and its files still exist here; the
// QTemporaryDir then deletes them.
Folder::~Folder() {
    keepWrittenFiles();
}

// Copies are named after the suite, the test function and its data row, a running number and
// the file's own name, so that no two copies of one run share a name.
void Folder::keepWrittenFiles() const {
    // Static, so the count runs on across all folders of the process: two folders of one test that
    // both hold "12.mdb" get different numbers.
    static int kept = 0;
    const QDir target(writtenFilesDir());
    if (!target.mkpath(QStringLiteral("."))) {
        QTest::qFail(qPrintable("cannot create " + target.path()), __FILE__, __LINE__);
        return;
    }
    QString prefix = namePart(QCoreApplication::applicationName().toUtf8().constData()) + u'-' +
                     namePart(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag(); tag && *tag) prefix += u'-' + namePart(tag);
    // The walk starts at the outer folder, not at "app", so an ".mdb" file written beside the
    // application folder is collected too. Links are left out.
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (!file.fileName().endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) continue;
        // Paths are compared as text; markDamaged() stores the same absolute form.
        if (damaged_.contains(file.absoluteFilePath())) continue;
        // The chained arg() calls are sound because namePart() leaves no '%' in the prefix and the
        // file name, which may hold one, goes in last.
        const QString copy = target.filePath(
            QStringLiteral("%1-%2-%3").arg(prefix).arg(++kept).arg(file.fileName()));
        // QFile::copy never overwrites, so a copy of this name from an earlier run has to go
        // first.
        QFile::remove(copy);
        if (!QFile::copy(file.absoluteFilePath(), copy)) {
            QTest::qFail(qPrintable("cannot keep " + file.absoluteFilePath() + " as " + copy),
                         __FILE__, __LINE__);
            continue;
        }
        // QFile::copy takes over the source's permissions; these make the copy readable whatever
        // the test did to the file.
        QFile::setPermissions(
            copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

QString Folder::makeIssue(const QString& name, const Records& records) const {
    const QString path = file(name);
    catalogue::createIssueDatabase(toPath(path));
    catalogue::IssueDatabase db(toPath(path));
    for (const auto& [progad, aciklama] : records)
        db.add({progad.toStdU16String(), aciklama.toStdU16String()});
    db.close();
    return path;
}

QStringList Folder::entries() const {
    QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    // Compares character codes, so "12.mdb" comes before "3.MDB" and capitals before small
    // letters; expected lists must be written in that order.
    names.sort();
    return names;
}

Records readRecords(const QString& path) {
    Records out;
    for (const catalogue::Record& r :
         testsupport::recordsOf(catalogue::IssueDatabase(toPath(path))))
        out.emplace_back(QString::fromStdU16String(r.progad),
                         QString::fromStdU16String(r.aciklama));
    return out;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QWidget* control(const QWidget* window, const QString& name) {
    QWidget* w = window->findChild<QWidget*>(name);
    if (!w) QTest::qFail(qPrintable(QStringLiteral("no control %1").arg(name)), __FILE__, __LINE__);
    return w;
}

void click(const QWidget* window, const QString& buttonName) {
    if (QWidget* b = control(window, buttonName)) QTest::mouseClick(b, Qt::LeftButton);
}

void clickEntry(ui::ListBox* list, int index) {
    list->redraw();
    // The rectangle is in viewport coordinates, hence the click on viewport(). Nothing scrolls
    // here, so the entry must exist and be in view.
    const QRect r = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void doubleClickEntry(ui::ListBox* list, int index) {
    list->redraw();
    const QRect r = list->visualRect(list->model()->index(index, 0));
    // The list gets the first click of the pair before the double-click. If that opens a modal
    // window, the call returns only once the window has closed, so the steps inside it must be
    // queued beforehand.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

QStringList entries(const ui::ListBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->entry(i);
    return out;
}

QStringList entries(const QWidget* window, const QString& listName) {
    auto* list = control<ui::ListBox>(window, listName);
    // A control of another type gives null without a recorded failure; the marker entry then
    // differs even from an expected empty list.
    return list ? entries(list) : QStringList{QStringLiteral("<no list>")};
}

QString text(const QWidget* window, const QString& boxName) {
    QWidget* w = control(window, boxName);
    if (auto* line = qobject_cast<ui::TextBox*>(w)) return line->text();
    if (auto* multi = qobject_cast<ui::MultiLineTextBox*>(w)) return multi->text();
    return QStringLiteral("<no text box>");
}

void setText(const QWidget* window, const QString& boxName, const QString& text) {
    QWidget* w = control(window, boxName);
    if (!w || !w->isEnabled()) return;  // a disabled box takes no typing
    if (auto* line = qobject_cast<ui::TextBox*>(w)) {
        // insert() replaces the selection, so without selectAll() the new text would be added to
        // the old.
        line->selectAll();
        line->insert(text);  // as typed or pasted: the box must be enabled
    } else if (auto* multi = qobject_cast<ui::MultiLineTextBox*>(w)) {
        multi->setText(text);
    }
}

bool enabled(const QWidget* window, const QString& name) {
    QWidget* w = control(window, name);
    return w && w->isEnabled();
}

Messages::Messages() {
    respond();
}

void Messages::respond() {
    ui::MessageBox::reset();
    ui::MessageBox::setResponder([this](const ui::MessageBoxCall& call) {
        switch (call.buttons) {
            case ui::Buttons::YesNo:
                return yesNo_;
            case ui::Buttons::YesNoCancel:
                return yesNoCancel_;
            case ui::Buttons::Ok:
                break;
        }
        return int(ui::AnswerOk);
    });
}

Messages::~Messages() {
    ui::MessageBox::reset();
}

QStringList Messages::texts() const {
    QStringList out;
    for (const auto& c : ui::MessageBox::calls()) out << c.text;
    return out;
}

void Messages::clear() {
    respond();  // the answers set are kept
}

void tick(const QObject* window) {
    auto* timer = window->findChild<ui::Timer*>(QStringLiteral("Timer1"));
    if (!timer) {
        QTest::qFail("no Timer1", __FILE__, __LINE__);
        return;
    }
    // Emits the signal directly instead of waiting for the interval, so directly connected slots
    // have finished when tick() returns.
    if (timer->isEnabled()) emit timer->timer();
}

}  // namespace editortest
