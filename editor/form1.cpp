// Form1: layout, loading, the list, the live search, the selection and Kapat.
#include "editor/form1.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "catalogue/entries.h"
#include "catalogue/issuefolder.h"
#include "catalogue/journalnotice.h"
#include "catalogue/records.h"
#include "editor/failuretext.h"
#include "editor/issuename.h"
#include "editor/look.h"
#include "ui/appearance.h"
#include "ui/commandbutton.h"
#include "ui/label.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/textbox.h"
#include "ui/timer.h"

namespace editor {

namespace {

// CustomizeWindowHint switches off the default title bar set, so each wanted part is named. The
// maximize button is left out, as the layout has fixed positions.
constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint;

// What the issue's columns hold. A column that takes no text is listed all the same, with the
// limits of a created issue: a write to it is refused with the record model's reason.
catalogue::FieldLimits columnLimits(catalogue::IssueDatabase& database) {
    try {
        return database.fieldLimits();
    } catch (const catalogue::Error& e) {
        if (e.code() != catalogue::ErrorCode::InvalidArgument) throw;
        return {};
    }
}

}  // namespace

Form1::Form1(const QString& applicationFolder, QWidget* parent)
    : ui::Form(QStringLiteral("Form1"), parent, kFrame), applicationFolder_(applicationFolder) {
    catalogue::collectJournalNotices();  // before the first issue is opened
    setWindowTitle(QStringLiteral("Zarvo CD Gezgini Database Editörü"));
    setWindowIcon(editorIcon());
    styleWindow(this);
    Timer1 = new ui::Timer(QStringLiteral("Timer1"), 1000, false, this);
    txtDergisayi = new ui::TextBox(QStringLiteral("txtDergisayi"), this);
    txtSearch = new ui::TextBox(QStringLiteral("txtSearch"), this);
    lstdata = new ui::ListBox(QStringLiteral("lstdata"), this);
    txtProgad = new ui::TextBox(QStringLiteral("txtProgad"), this);
    txtaciklama = new ui::MultiLineTextBox(QStringLiteral("txtaciklama"), this);
    cmdAdd = new ui::CommandButton(QStringLiteral("cmdAdd"), QStringLiteral("Yeni Kayıt"), this);
    cmdsave = new ui::CommandButton(QStringLiteral("cmdsave"), QStringLiteral("Kaydet"), this);
    cmdEdit = new ui::CommandButton(QStringLiteral("cmdEdit"), QStringLiteral("Düzenle"), this);
    cmdDelete =
        new ui::CommandButton(QStringLiteral("cmdDelete"), QStringLiteral("Kaydı Sil"), this);
    cmdcancel = new ui::CommandButton(QStringLiteral("cmdcancel"), QStringLiteral("İptal"), this);
    cmdend = new ui::CommandButton(QStringLiteral("cmdend"), QStringLiteral("Kapat"), this);
    Label4 = new ui::Label(QStringLiteral("Label4"), QStringLiteral("Aranacak Program Adı"), this);
    Label5 =
        new ui::Label(QStringLiteral("Label5"), QStringLiteral("Aranan Program Listesi"), this);
    Label1 = new ui::Label(QStringLiteral("Label1"), QStringLiteral("   Program Adı :"), this);
    Label2 = new ui::Label(QStringLiteral("Label2"), QStringLiteral(" Açıklama :"), this);
    lblReadOnly =
        new ui::Label(QStringLiteral("lblReadOnly"), readOnlyLine(ReadOnlyPlace::Issue), this);
    layOut();
    wire();
}

Form1::~Form1() = default;

void Form1::layOut() {
    setSizeTwips(7770, 5385);
    setFixedSize(size());  // one size: a window manager gives it no maximise button
    const QFont sansBold = ui::designFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const QFont labelFont = ui::designFont(QStringLiteral("Arial"), 8.25, true, true);

    place(txtDergisayi, 2400, 3360, 615, 285);
    txtDergisayi->setVisible(false);
    place(txtSearch, 120, 360, 2055, 285);
    styleGreenBox(txtSearch, ui::designFont(QStringLiteral("MS Sans Serif"), 8.25));
    place(lstdata, 120, 960, 2055, 4320);
    styleGreenBox(lstdata, sansBold);
    place(txtProgad, 4320, 360, 3375, 285);
    styleGreenBox(txtProgad, sansBold);
    place(txtaciklama, 4320, 720, 3375, 1845);
    styleGreenBox(txtaciklama, sansBold);
    txtaciklama->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    const struct {
        ui::CommandButton* button;
        double left, top;
    } buttons[] = {{cmdAdd, 3840, 3360},    {cmdsave, 5280, 3360},   {cmdEdit, 3840, 3960},
                   {cmdDelete, 5280, 3960}, {cmdcancel, 3840, 4560}, {cmdend, 5280, 4560}};
    for (const auto& b : buttons) {
        place(b.button, b.left, b.top, 1215, 500);
        styleGreenButton(b.button);
    }

    const struct {
        ui::Label* label;
        double left, top, width;
    } labels[] = {{Label4, 120, 120, 1815},
                  {Label5, 120, 720, 2055},
                  {Label1, 3000, 360, 1335},
                  {Label2, 3360, 720, 1095}};
    for (const auto& l : labels) {
        place(l.label, l.left, l.top, l.width, 255);
        styleLabel(l.label, labelFont);
    }
    // The field labels overlap the boxes' left edges by design; the boxes stay on top.
    Label1->lower();
    Label2->lower();
    // Between the description and the buttons, across the right half.
    place(lblReadOnly, 3840, 2700, 3855, 540);
    styleLabel(lblReadOnly, labelFont);
    lblReadOnly->setWordWrap(true);
    lblReadOnly->setVisible(false);
}

void Form1::wire() {
    connect(Timer1, &ui::Timer::timer, this, &Form1::Timer1_Timer);
    // This also fires when the code sets the text, not only on typing. FillRecordList() relies on
    // that to repeat a search with a shorter text.
    connect(txtSearch, &ui::TextBox::changed, this, &Form1::txtSearch_Change);
    connect(lstdata, &ui::ListBox::clicked, this, &Form1::lstdata_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &Form1::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &Form1::cmdEdit_Click);
    connect(cmdsave, &QPushButton::clicked, this, &Form1::cmdsave_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &Form1::cmdcancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &Form1::cmdDelete_Click);
    connect(cmdend, &QPushButton::clicked, this, &Form1::cmdend_Click);
}

void Form1::setIssueFileName(const QString& fileName) {
    // Must come before the text is set: onLoad() empties txtDergisayi, so a name set first would
    // be lost when the window loads.
    ensureLoaded();
    txtDergisayi->setText(fileName);
}

bool Form1::isIssueOpen() const {
    return issueDatabase && issueDatabase->isOpen();
}

bool Form1::attempt(FailedAction action, const std::function<void()>& body) {
    bool done = true;
    try {
        body();
    } catch (const std::exception& e) {
        showFailure(this, action, e);
        done = false;
    }
    // A journal the engine set aside on the way, or an issue it keeps from writing because of
    // one, is told before anything else: before the first keystroke after the open.
    if (showJournalNotices(this)) journalsTold_ = true;
    return done;
}

// Every loading starts from the window as designed; the issue is opened one second later.
void Form1::onLoad() {
    closeIssue();
    addingRecord = false;
    lblReadOnly->setVisible(false);
    txtDergisayi->setText(QString());
    txtSearch->setText(QString());  // no database yet: the search does nothing
    txtSearch->setEnabled(false);
    lstdata->clear();
    txtProgad->setText(QString());
    txtaciklama->setText(QString());
    txtProgad->setEnabled(false);
    txtaciklama->setEnabled(false);
    cmdAdd->setEnabled(true);
    cmdend->setEnabled(true);
    for (ui::CommandButton* b : {cmdsave, cmdEdit, cmdDelete, cmdcancel}) b->setEnabled(false);
    centerOnScreen();
    Timer1->setEnabled(false);
    Timer1->setEnabled(true);  // a full second from this load
}

// Kapat and the close box both close the database.
void Form1::onUnload() {
    // Closing the window within its first second would otherwise let the pending tick open the
    // database of an unloaded window.
    Timer1->setEnabled(false);
    closeIssue();
}

void Form1::closeIssue() {
    readOnly_.reset();
    currentRecordset = {};
    listedRecords_ = {};
    shownRecord_.reset();
    if (issueDatabase) issueDatabase->close();
    issueDatabase.reset();
}

void Form1::Timer1_Timer() {
    // Off first: the messages of the open run a nested event loop, which must not tick again.
    Timer1->setEnabled(false);
    OpenIssue();
}

bool Form1::OpenIssue() {
    if (issueDatabase) return true;
    Timer1->setEnabled(false);
    const QString fileName = txtDergisayi->text();
    catalogue::FieldLimits limits;
    journalsTold_ = false;
    const bool opened = attempt(FailedAction::Open, [&] {
        if (!isPlainFileName(fileName))
            catalogue::fail(
                catalogue::ErrorCode::NotFound,
                "not a file of the application folder: \"" + fileName.toStdString() + "\"");
        const QString path = QDir(applicationFolder_).filePath(fileName);
        auto database =
            std::make_unique<catalogue::IssueDatabase>(catalogue::toPath(path.toStdU16String()));
        // Both columns must be there before anything is listed or written.
        catalogue::RecordList all = database->records();
        limits = columnLimits(*database);
        issueDatabase = std::move(database);
        currentRecordset = std::move(all);
    });
    if (!opened) {
        closeIssue();
        unload();  // back to the manager
        return false;
    }
    limitFields(limits);
    // Before anything is typed: what cannot be written says so, and nothing may start a change.
    attempt(FailedAction::Read, [&] { readOnly_ = issueDatabase->whyReadOnly(); });
    if (readOnly_) {
        for (ui::CommandButton* b : {cmdAdd, cmdEdit, cmdDelete}) b->setEnabled(false);
        lblReadOnly->setVisible(true);
    }
    FillRecordList();
    txtSearch->setEnabled(!isEditing());  // the search works whenever the list is shown
    // Said once a file and run of the program, as the journal messages are: a later open of the
    // same file keeps only the line in the window.
    static QSet<QString> told;
    const QString file = QFileInfo(QDir(applicationFolder_).filePath(fileName)).absoluteFilePath();
    if (readOnly_ && !journalsTold_ && !told.contains(file))
        showReadOnly(this, ReadOnlyPlace::Issue, *readOnly_);
    if (readOnly_) told.insert(file);
    return true;
}

void Form1::FillRecordList() {
    const catalogue::RecordList records = currentRecordset;
    if (!records) return;
    // The list is filled anew: no record is shown any more.
    cmdEdit->setEnabled(false);
    cmdDelete->setEnabled(false);
    long count = 0;
    if (!attempt(FailedAction::Read, [&] { count = records.count(); })) return;
    if (count == 0) {
        lstdata->clear();
        listedRecords_ = records;
        ui::MessageBox::show(this, QStringLiteral("Kayıt Bulunamadı"), QStringLiteral("Error"));
        const QString text = txtSearch->text();
        if (text.isEmpty()) return;
        txtSearch->setText(text.chopped(1));  // searches again at once, one character shorter
        return;
    }
    // Every name is read before the list changes: a failure leaves the list as it was.
    std::u16string names;
    std::vector<std::size_t> lengths;
    if (!attempt(FailedAction::Read, [&] { records.namesInto(names, lengths); })) return;
    lstdata->clear();
    listedRecords_ = records;
    qsizetype at = 0;
    for (std::size_t length : lengths) {
        lstdata->append(QStringView(names.data() + at, qsizetype(length)));
        at += qsizetype(length);
    }
    lstdata->redraw();
}

void Form1::txtSearch_Change(const QString& text) {
    if (!issueDatabase) return;
    catalogue::RecordList records;
    const bool opened = attempt(FailedAction::Read, [&] {
        // An empty text means the whole table, so clearing the box brings back the full list.
        records = text.isEmpty() ? issueDatabase->records()
                                 : issueDatabase->recordsWithPrefix(text.toStdU16String());
    });
    // The list and currentRecordset still belong together, both from the last search that worked.
    if (!opened) return;
    currentRecordset = std::move(records);
    FillRecordList();
}

void Form1::lstdata_Click(int index) {
    if (!issueDatabase) return;
    std::optional<catalogue::ShownRecord> found;
    const bool read = attempt(FailedAction::Read, [&] {
        found = issueDatabase->show(listedRecords_, std::size_t(std::max(index, 0)));
    });
    if (!read) return;
    if (hasUnsavedChanges()) {
        switch (askToSave()) {
            case Unsaved::Saved:  // the list is filled anew: its entries may stand elsewhere
            case Unsaved::Kept:
                return;
            case Unsaved::Dropped:
                cmdcancel_Click();
                // The list was filled anew, without a selection: the picked entry's record is
                // read again from it and the entry marked, so that the record shown (the one
                // Kaydı Sil deletes) is the one the list marks.
                if (index >= 0 && index < lstdata->count()) {
                    if (!attempt(FailedAction::Read, [&] {
                            found = issueDatabase->show(listedRecords_, std::size_t(index));
                        }))
                        return;
                    lstdata->setSelectedIndex(index);
                }
                break;
        }
    }
    showRecord(std::move(found));
}

void Form1::showRecord(std::optional<catalogue::ShownRecord> found) {
    if (!found) {
        // The record shown before is not the one picked: nothing may act on it any more.
        shownRecord_.reset();
        txtaciklama->setText(QString());
        txtProgad->setText(QString());
        cmdEdit->setEnabled(false);
        cmdDelete->setEnabled(false);
        ui::MessageBox::show(
            this, QStringLiteral("Seçilen kayıt bulunamadı; başka bir program silmiş olabilir."),
            QStringLiteral("Hata"), ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    currentRecordset = found->records();
    shownRecord_ = std::move(found);
    txtaciklama->setText(QString::fromStdU16String(shownRecord_->record().aciklama));
    txtProgad->setText(QString::fromStdU16String(shownRecord_->record().progad));
    cmdEdit->setEnabled(!readOnly_);
    cmdDelete->setEnabled(!readOnly_);
}

void Form1::cmdend_Click() {
    // The database is closed by onUnload(), so this button and the close box share one path.
    unload();
}

bool Form1::onQueryUnload() {
    return !hasUnsavedChanges() || askToSave() != Unsaved::Kept;
}

// Lists the whole table again, whatever the search box holds, and leaves its text as it is. The
// caller must have an open issue, since issueDatabase is used without a check. If the read fails,
// the old list stays.
void Form1::reopenAndList() {
    catalogue::RecordList records;
    if (!attempt(FailedAction::Read, [&] { records = issueDatabase->records(); })) return;
    currentRecordset = std::move(records);
    FillRecordList();
}

}  // namespace editor
