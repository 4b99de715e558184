#include "browser/form1.h"

#include <QCloseEvent>
#include <algorithm>

#include "browser/artwork.h"
#include "browser/copier.h"
#include "browser/form2.h"
#include "browser/frame/skin.h"
#include "browser/frmsekil.h"
#include "browser/messages.h"
#include "catalogue/catalogueload.h"
#include "catalogue/entrydetails.h"
#include "catalogue/journalnotice.h"
#include "text/issueorder.h"
#include "ui/combobox.h"
#include "ui/commandbutton.h"
#include "ui/label.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/textbox.h"
#include "ui/twips.h"

namespace browser {
namespace {

const QString kNotFound = QStringLiteral("Bulunamadı.");
const QString kIssuePrefix = QStringLiteral("Sayı : ");

}  // namespace

form1::form1(const QString& appFolder, Ender endProgram)
    : ui::Form(QStringLiteral("form1"), nullptr, Qt::FramelessWindowHint),
      folder_(appFolder),
      ender_(endProgram ? std::move(endProgram)
                        : Ender([](int status) { ui::endProgram(status); })) {
    // Before the first issue is read: a journal set aside while reading is told of.
    catalogue::collectJournalNotices();
    setScaleMode(ui::ScaleMode::Pixels);
    setWindowIcon(artwork::programIcon());
    setSizeTwips(10575, 6225);
    setFixedSize(size());  // the frame and the rounded region are drawn for this one size
    buildFrame();
    buildControls();
    wireEvents();
}

form1::~form1() = default;

void form1::wireEvents() {
    connect(Command1, &QPushButton::clicked, this, &form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &form1::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &form1::Command5_Click);
    // Enter in the issue box lists the issue named there, as Listele does.
    connect(Combo1, &ui::ComboBox::entered, this, [this] {
        const QString typed = Combo1->text();
        for (int i = 0; i < Combo1->count(); ++i) {
            const QString entry = Combo1->entry(i);
            if (entry.size() == typed.size() && ui::startsWithText(entry, typed)) {
                Combo1->setSelectedIndex(i);
                break;
            }
        }
        Command5_Click();
    });
    connect(lstdata, &ui::ListBox::clicked, this, &form1::lstdata_Click);
    connect(control<ui::Image>(QStringLiteral("imgTitleClose")), &ui::Image::clicked, this,
            &form1::imgTitleClose_Click);
    connect(control<ui::Image>(QStringLiteral("imgTitleHelp")), &ui::Image::clicked, this,
            &form1::imgTitleHelp_Click);
    connect(control<ui::Image>(QStringLiteral("imgTitleMinimize")), &ui::Image::clicked, this,
            &form1::imgTitleMinimize_Click);
    // A left press on the title bar moves the window. Another button starts nothing: a move
    // begun by it would wait for the next left click anywhere and make the window jump.
    const auto drag = [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) frame::BeginWindowDrag(*this);
    };
    for (const char* name : {"imgTitleLeft", "imgTitleMain", "imgTitleRight"})
        connect(control<ui::Image>(QString::fromLatin1(name)), &ui::Image::mouseDown, this, drag);
    connect(control<ui::Label>(QStringLiteral("lblTitle")), &ui::Label::mouseDown, this, drag);
}

// --- start-up ---

void form1::onLoad() {
    frame::ApplySkin(*this);
    frame::SetTopmost(*this, 0);
    centerOnScreen();
    if (!splash_) splash_ = std::make_unique<Form2>();
    splash_->showModal();
    ScanIssueFolder();
    if (issues_.empty()) {
        // No catalogue here: the copier's turn. The window is never shown.
        const bool started = runCopier();
        unload();
        end(started ? 0 : 1);
        return;
    }
    LoadAllIssues();
}

void form1::ScanIssueFolder() {
    List2->clear();
    issues_ = catalogue::findIssueDatabases(catalogue::toPath(toU16(folder_)));
    // In the issue box's order, so that the full list takes the issues as Combo1 shows them.
    std::stable_sort(issues_.begin(), issues_.end(),
                     [](const catalogue::IssueFile& a, const catalogue::IssueFile& b) {
                         return text::issueNameLess(a.issueName, b.issueName);
                     });
    for (std::size_t i = 0; i < issues_.size(); ++i) {
        const QString name = fromU16(issues_[i].issueName);
        List2->append(fromU16(catalogue::fromPath(issues_[i].path.filename())));
        // The item remembers its file: equal names (12.mdb and 12.MDB) stay apart.
        Combo1->setItemData(Combo1->append(name), QVariant::fromValue(qulonglong(i)));
    }
}

// --- listing ---

void form1::LoadAllIssues() {
    const auto failures = catalogue::loadAllIssueNames(
        issues_, catalogue::NameForm::StoredAndFolded,
        [this](std::size_t issue, const catalogue::IssueNames& names) {
            entries_.appendIssue(names, issues_[issue].issueName, issue);
        });
    entries_.redraw();
    showCount();
    // Once a file and run of the program: a list-all after it names only files newly unreadable.
    showNewlyUnreadableIssues(messageParent(), failures, toldUnreadable_);
    showJournalNotices(messageParent());
}

void form1::ListIssueEntries(std::size_t issue) {
    std::vector<catalogue::ListEntry> read;
    try {
        catalogue::readIssueEntries(
            issues_, issue, catalogue::EntryForm::Plain,
            [&read](const catalogue::ListEntry& entry, std::size_t) { read.push_back(entry); });
    } catch (...) {
        showUnreadableIssues(messageParent(), {catalogue::currentFailure(issues_[issue].path)},
                             ReadingAction::ListIssue);
        showJournalNotices(messageParent());
        return;  // the list stays as it was
    }
    showJournalNotices(messageParent());
    entries_.clear();
    for (const catalogue::ListEntry& entry : read) entries_.append(entry, issue);
    entries_.redraw();
    showCount();
}

void form1::SearchList() {
    if (!entries_.keepMatching(txtSearch->text())) {
        entries_.clear();
        entries_.appendNote(kNotFound);
    }
    entries_.redraw();  // one repaint, however many entries were kept
    showCount();
}

void form1::showCount() {
    lblsayi->setCaption(QString::number(entries_.count()));
}

// --- details ---

void form1::lstdata_Click(int index) {
    const EntryOrigin origin = entries_.origin(index);
    std::optional<catalogue::Record> record;
    if (origin.hasRecord()) {
        const catalogue::IssueFile& issue = issues_[origin.issue];
        try {
            record = catalogue::lookUpRecord(issue.path, origin.progad);
        } catch (...) {
            showUnreadableIssues(messageParent(), {catalogue::currentFailure(issue.path)},
                                 ReadingAction::Details);
            showJournalNotices(messageParent());
            return;  // the boxes keep what they showed
        }
        showJournalNotices(messageParent());
    }
    if (!record) {  // "Bulunamadı." or a record deleted since the listing: nothing to show
        txtaciklama->setText(QString());
        txtProgad->setText(QString());
        txtNerede->setText(QString());
        return;
    }
    txtaciklama->setText(fromU16(record->aciklama));
    txtProgad->setText(fromU16(record->progad));
    txtNerede->setText(kIssuePrefix + fromU16(issues_[origin.issue].issueName));
    // A long text shows its beginning.
    txtProgad->setCursorPosition(0);
    txtNerede->setCursorPosition(0);
}

// --- buttons ---

void form1::Command3_Click() {
    SearchList();
}

void form1::Command4_Click() {
    entries_.clear();
    entries_.redraw();
    LoadAllIssues();
}

void form1::Command5_Click() {
    const int chosen = Combo1->selectedIndex();
    // Only an item really chosen counts: not the hint, nor a text typed over the choice.
    if (chosen < 0 || Combo1->text() != Combo1->entry(chosen)) return;
    const QVariant file = Combo1->itemData(chosen);
    if (!file.isValid()) return;
    ListIssueEntries(std::size_t(file.toULongLong()));
}

void form1::Command2_Click() {
    runCopier();
}

bool form1::runCopier() {
    const QString path = copierPath(folder_);
    const ui::TaskResult started = startCopier(path);
    if (!started.ok()) {
        ui::MessageBox::show(messageParent(), copierFailureText(path, started), browserTitle(),
                             ui::Buttons::Ok, ui::Icon::Stop, started.error);
        return false;
    }
    copierTask_ = started.taskId;
    return true;
}

void form1::Command1_Click() {
    end(0);
}

void form1::imgTitleClose_Click() {
    unload();
    end(0);
}

void form1::imgTitleMinimize_Click() {
    showMinimized();
}

void form1::imgTitleHelp_Click() {
    if (!about_) about_ = std::make_unique<frmSekil>();
    about_->showModeless();
}

void form1::closeEvent(QCloseEvent* event) {
    // Closed by the window manager (Alt+F4): as the close button does.
    event->accept();
    imgTitleClose_Click();
}

void form1::end(int exitStatus) {
    ender_(exitStatus);
}

QWidget* form1::messageParent() {
    return isVisible() ? this : nullptr;
}

}  // namespace browser
