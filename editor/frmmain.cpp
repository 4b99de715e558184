/*
 * Shows the issue files of one folder and starts the action chosen for the selected one, in modal
 * windows that are built once and reused. Each reading of the list first asks whether the folder
 * can be written, and that answer, kept in folderReadOnly_, governs the buttons, the warning line
 * and the handlers. Handlers take the file name from the list at the moment of the click, so
 * nothing else has to track the selection.
 */
#include "editor/frmmain.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "catalogue/issuefolder.h"
#include "catalogue/records.h"
#include "editor/failuretext.h"
#include "editor/form1.h"
#include "editor/form2.h"
#include "editor/issuename.h"
#include "editor/look.h"
#include "editor/wrapbutton.h"
#include "ui/appearance.h"
#include "ui/commandbutton.h"
#include "ui/filelistbox.h"
#include "ui/label.h"
#include "ui/messagebox.h"
#include "ui/program.h"

namespace editor {
namespace {

// Minimise is listed but maximise is not, in keeping with the fixed size set in layOut.
constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint;

// Removes a file of the folder. Folders are never removed; a link goes, not what it points to.
void removeIssueFile(const QString& folder, const QString& fileName) {
    namespace fs = std::filesystem;
    // Has to come before the path is built: QDir::filePath returns an absolute name unchanged, and
    // a name with ".." would lead out of the folder. The failure is thrown, and cmdSil_Click shows
    // it.
    if (!isPlainFileName(fileName))
        catalogue::fail(catalogue::ErrorCode::InvalidArgument,
                        "not a file of the application folder: \"" + fileName.toStdString() + "\"");
    const fs::path path = catalogue::toPath(QDir(folder).filePath(fileName).toStdU16String());
    catalogue::removeIssueDatabase(path);  // with its journal, in one step; refused while open
}

}  // namespace

// An empty endEditor is replaced here by one that ends the program with code 0, so cmdend_Click
// can call endEditor_ without testing it.
frmMain::frmMain(const QString& applicationFolder, std::function<void()> endEditor, QWidget* parent)
    : ui::Form(QStringLiteral("frmMain"), parent, kFrame),
      applicationFolder_(applicationFolder),
      endEditor_(endEditor ? std::move(endEditor) : [] { ui::endProgram(0); }) {
    setWindowTitle(QStringLiteral("Zarvo CD Gezgini Database Editörü"));
    setWindowIcon(editorIcon());
    styleWindow(this);
    cmdAdd = new WrapButton(QStringLiteral("cmdAdd"), QStringLiteral("Boş Veritabanı Yarat"), this);
    cmdsave = new WrapButton(QStringLiteral("cmdsave"),
                             QStringLiteral("Seçili Dergi Veritabanını Düzenle"), this);
    cmdSil =
        new WrapButton(QStringLiteral("cmdSil"), QStringLiteral("Seçili Veritabanını Sil"), this);
    cmdend = new ui::CommandButton(QStringLiteral("cmdend"), QStringLiteral("Kapat"), this);
    File1 = new ui::FileListBox(QStringLiteral("File1"), this);
    Label5 =
        new ui::Label(QStringLiteral("Label5"), QStringLiteral(": Eklenen Dergi Sayıları :"), this);
    lblReadOnly =
        new ui::Label(QStringLiteral("lblReadOnly"), readOnlyLine(ReadOnlyPlace::Folder), this);
    Image1 = new ui::Image(QStringLiteral("Image1"), this);
    form1_ = new Form1(applicationFolder_, this);
    // File1 must exist by now, since the wizard keeps this pointer to refresh the list after its
    // button.
    form2_ = new Form2(applicationFolder_, File1, this);
    layOut();

    connect(cmdAdd, &QPushButton::clicked, this, &frmMain::cmdAdd_Click);
    connect(cmdsave, &QPushButton::clicked, this, &frmMain::cmdsave_Click);
    // The entry index is dropped: cmdsave_Click reads the selection itself, so the button, a
    // double-click and Enter take the same path.
    connect(File1, &ui::FileListBox::doubleClicked, this, [this](int) { cmdsave_Click(); });
    connect(File1, &ui::FileListBox::entered, this, [this](int) { cmdsave_Click(); });
    connect(cmdSil, &QPushButton::clicked, this, [this] { cmdSil_Click(1); });
    connect(cmdend, &QPushButton::clicked, this, [this] { cmdend_Click(0); });
}

void frmMain::layOut() {
    setSizeTwips(4575, 5220);
    setFixedSize(size());  // one size: a window manager gives it no maximise button
    const struct {
        ui::CommandButton* button;
        double top, height;
    } buttons[] = {
        {cmdAdd, 360, 735}, {cmdsave, 1200, 735}, {cmdSil, 2040, 735}, {cmdend, 2880, 500}};
    for (const auto& b : buttons) {
        place(b.button, 2760, b.top, 1215, b.height);
        styleGreenButton(b.button);
    }
    place(File1, 120, 480, 1935, 4020);
    styleGreenBox(File1, buttonFont());
    place(Label5, 120, 240, 2055, 255);
    styleLabel(Label5, ui::designFont(QStringLiteral("Arial"), 8.25, true, true));
    place(Image1, 2040, 3720, 2595, 1620);
    Image1->setStretch(true);
    Image1->setFrameShape(QFrame::Box);
    Image1->setPicture(managerPicture());
    // The picture begins at 2040 while the list reaches 120 + 1935 = 2055, so they overlap by 15
    // twips; lowering the picture keeps the list's edge on top.
    Image1->lower();
    // Under the list, left of the picture.
    place(lblReadOnly, 120, 4560, 1890, 600);
    styleLabel(lblReadOnly, ui::designFont(QStringLiteral("Arial"), 8.25, true, true));
    lblReadOnly->setWordWrap(true);
    lblReadOnly->setVisible(false);
}

void frmMain::onActivate() {
    refreshFiles();
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        refreshFiles();
        return;
    }
    ui::Form::keyPressEvent(event);
}

// Runs on load and before every comparison of the list, so the buttons follow a folder whose state
// changes while the window is open.
void frmMain::checkFolder() {
    // Read before the new answer overwrites it. Only a change from writable to read-only brings
    // the message: pressing F5 repeatedly on a read-only folder shows it no further time.
    const bool wasReadOnly = folderReadOnly_.has_value();
    folderReadOnly_ =
        catalogue::folderReadOnly(catalogue::toPath(applicationFolder_.toStdU16String()));
    cmdAdd->setEnabled(!folderReadOnly_);
    cmdSil->setEnabled(!folderReadOnly_);
    lblReadOnly->setVisible(folderReadOnly_.has_value());
    if (!folderReadOnly_ || wasReadOnly) return;
    // Once the window shows, over it.
    QTimer::singleShot(0, this, [this] {
        // Asked again because the call runs later from the event loop, when the window may have
        // been unloaded or the folder become writable; the dereference below needs a value.
        if (isLoaded() && folderReadOnly_)
            showReadOnly(this, ReadOnlyPlace::Folder, *folderReadOnly_);
    });
}

void frmMain::refreshFiles() {
    checkFolder();
    // Read apart first: a list that did not change is left as it is, so that a click or a
    // double-click that activated the window still falls on the entry it was aimed at.
    ui::FileListBox now(QStringLiteral("File1"));
    // The comparison list takes the same pattern and folder as File1, otherwise the two would
    // differ without any change on disk.
    now.setPattern(File1->pattern());
    now.setFolder(File1->folder());
    bool same = now.count() == File1->count();
    // Stops at the first difference and does not start when the counts differ, so the index stays
    // within both lists.
    for (int i = 0; same && i < now.count(); ++i) same = now.entry(i) == File1->entry(i);
    if (same) return;
    // Kept as a name, not an index, because entries can shift: a file selected at index 1 is at 2
    // once another joins ahead of it. If the file has gone, the loop finds no match and selects
    // nothing.
    const QString selected = File1->selectedFileName();
    File1->refresh();
    if (selected.isEmpty()) return;
    for (int i = 0; i < File1->count(); ++i) {
        if (File1->entry(i) != selected) continue;
        File1->setSelectedIndex(i);
        return;
    }
}

void frmMain::onLoad() {
    centerOnScreen();
    File1->setPattern(QStringLiteral("*.mdb"));
    File1->setFolder(applicationFolder_);
    // Forgets the answer of an earlier load, so checkFolder sees a fresh change and tells the user
    // again about a read-only folder.
    folderReadOnly_.reset();
    checkFolder();
}

void frmMain::cmdAdd_Click() {
    if (folderReadOnly_) return;
    form2_->showModal();
}

// Has no read-only test, unlike the add and delete handlers, because an issue can still be opened
// for reading. The name is set before showModal, which would otherwise start with no issue chosen
// for this click.
void frmMain::cmdsave_Click() {
    const QString fileName = File1->selectedFileName();
    if (fileName.isEmpty()) return;  // nothing selected: nothing to edit
    form1_->setIssueFileName(fileName);
    form1_->showModal();
}

void frmMain::cmdSil_Click(int) {
    const QString fileName = File1->selectedFileName();
    if (fileName.isEmpty()) return;  // nothing selected: nothing to delete
    if (folderReadOnly_) return;     // Sil is disabled: nothing can be deleted
    // The question and the removal use the name copied above, so a list read again meanwhile
    // cannot change which file is deleted.
    const int answer = ui::MessageBox::show(
        this, fileName + QStringLiteral(" Adlı veritabanını silmek istediğinize eminmisiniz?"), {},
        ui::Buttons::YesNo, ui::Icon::None);
    if (answer != ui::AnswerYes) return;
    try {
        removeIssueFile(applicationFolder_, fileName);
    } catch (const std::exception& e) {
        showFailure(this, FailedAction::DeleteFile, e);
    }
    // Reached after a failed removal too, so the list shows what the folder really holds.
    File1->refresh();
}

void frmMain::cmdend_Click(int) {
    endEditor_();
}

}  // namespace editor
