/*
 * Takes a typed issue name through three gates, name rules, a look for an existing file, then the
 * creation itself, and turns the result into an Outcome. The button handler reads only whether
 * that Outcome is Refused: a refused name keeps the window open, while the other results unload it
 * and have the manager's list read again. The text box is the only input, and it is emptied on
 * load.
 */
#include "editor/form2.h"

#include <QDir>
#include <filesystem>

#include "catalogue/issuefolder.h"
#include "catalogue/journalnotice.h"
#include "catalogue/records.h"
#include "editor/failuretext.h"
#include "editor/issuename.h"
#include "editor/look.h"
#include "ui/appearance.h"
#include "ui/commandbutton.h"
#include "ui/filelistbox.h"
#include "ui/label.h"
#include "ui/messagebox.h"
#include "ui/textbox.h"

namespace editor {
namespace {

// With CustomizeWindowHint Qt adds no title bar parts of its own, so each wanted one is listed;
// minimise and maximise are left out.
constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::MSWindowsFixedSizeDialogHint |
                                   Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

const QString kExists = QStringLiteral("Böyle bir veritabanı zaten yaratılmış");

}  // namespace

Form2::Form2(const QString& applicationFolder, ui::FileListBox* managerFiles, QWidget* parent)
    : ui::Form(QStringLiteral("Form2"), parent, kFrame),
      applicationFolder_(applicationFolder),
      managerFiles_(managerFiles) {
    catalogue::collectJournalNotices();  // before the first issue is made
    setWindowTitle(QStringLiteral("Yeni Dergi Veritabanı Yaratma Sihirbazı"));
    setWindowIcon(editorIcon());
    styleWindow(this);
    Label1 = new ui::Label(QStringLiteral("Label1"),
                           QStringLiteral("Yaratmak istediğiniz Derginin Sayısını yazınız"), this);
    txtDs = new ui::TextBox(QStringLiteral("txtDs"), this);
    Command1 = new ui::CommandButton(QStringLiteral("Command1"),
                                     QStringLiteral("&Veritabanı Yarat"), this);

    setSizeTwips(5205, 1065);
    // Must follow setSizeTwips, because it freezes the size that call has just set.
    setFixedSize(size());
    place(Label1, 480, 120, 4350, 240);
    styleLabel(Label1, ui::designFont(QStringLiteral("Arial"), 9.75, true, true));
    Label1->setAutoSize(true);
    place(txtDs, 1080, 480, 1455, 495);
    styleGreenBox(txtDs, ui::designFont(QStringLiteral("Arial"), 20.25, true));
    place(Command1, 2760, 480, 1455, 495);
    styleGreenButton(Command1);
    Command1->setAutoDefault(false);
    setDefaultButton(Command1);  // Enter in the name box creates the issue
    setEscapeAction([this] { unload(); });

    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
}

void Form2::onLoad() {
    txtDs->setText(QString());
    centerOn(parentWidget());
}

// Shows its own message for each result but Created, so a caller needs only the Outcome. The name
// is checked before it becomes part of a path.
Form2::Outcome Form2::CreateTable() {
    const QString name = txtDs->text();
    const IssueNameProblem problem = checkIssueName(name);
    if (problem != IssueNameProblem::None) {
        ui::MessageBox::show(this, issueNameProblemText(problem), QStringLiteral("Hata"),
                             ui::Buttons::Ok, ui::Icon::Stop);
        return Outcome::Refused;
    }
    const QString fileName = issueFileName(name);
    if (folderHoldsName(applicationFolder_, fileName)) {
        ui::MessageBox::show(this, kExists);
        return Outcome::Exists;
    }
    const std::filesystem::path path =
        catalogue::toPath(QDir(applicationFolder_).filePath(fileName).toStdU16String());
    // The file and its table appear in one atomic step: a crash leaves no issue without
    // tbldata, and nothing half-made.
    try {
        catalogue::createIssueDatabase(path);
        showJournalNotices(this);  // a file at the new journal's name, set aside
        return Outcome::Created;
    } catch (const catalogue::Error& e) {
        // The same error code can stand for a clash or for another bad argument; the file being
        // there now tells them apart. The error_code overload keeps this check from throwing
        // inside the handler.
        std::error_code ec;
        if (e.code() == catalogue::ErrorCode::InvalidArgument &&
            std::filesystem::exists(path, ec)) {
            ui::MessageBox::show(this, kExists);  // another program made it a moment ago
            return Outcome::Exists;
        }
        showFailure(this, FailedAction::Create, e);
        return Outcome::Failed;
    } catch (const std::exception& e) {
        showFailure(this, FailedAction::Create, e);
        return Outcome::Failed;
    }
}

// Exists and Failed close the wizard as Created does. The list is refreshed in those cases too, so
// a file that another program made also appears.
void Form2::Command1_Click() {
    if (CreateTable() == Outcome::Refused) return;  // stays open to correct the name
    unload();
    if (managerFiles_) managerFiles_->refresh();
}

}  // namespace editor
