/*
 * Finds the folder a program takes its catalogue from, asking the user when nothing else settles
 * it. chooseCatalogueFolder tries the command line, then the program's own folder, then the folder
 * kept in the settings, and last the chooser, which repeats until a folder passes or the user
 * cancels. A folder from the command line or the chooser is written to the settings for the next
 * start. Queued answers can stand in for the dialog; they live in one state shared by
 * FolderChooser's methods.
 */
#include "ui/cataloguefolder.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#undef MessageBox  // the system's macro; ui::MessageBox is meant here
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>
#include <deque>

#include "ui/messagebox.h"

namespace ui {

namespace {

// While active is false the real dialog opens. The queue holds answers still to be given, and
// calls the start folder of each request made while active.
struct ChooserAnswers {
    bool active = false;
    std::deque<QString> queue;
    QStringList calls;
};

ChooserAnswers& chooserAnswers() {
    // Made on first use and kept for the whole run, so FolderChooser's static methods all see the
    // same state.
    static ChooserAnswers state;
    return state;
}

const QString kChooserTitle = QStringLiteral("Katalog klasörünü seçin");

void print(std::FILE* to, const QString& text) {
#ifdef _WIN32
    // A console takes the text as UTF-16, whatever its code page; a pipe or file gets UTF-8.
    std::fflush(to);
    const HANDLE handle = HANDLE(_get_osfhandle(_fileno(to)));
    DWORD mode = 0;
    // GetConsoleMode fails for a pipe or a file, which sends redirected output on to the UTF-8
    // path below.
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.utf16()), DWORD(text.size()),
                      &written, nullptr);
        return;
    }
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    std::fflush(to);
}

QString helpText(const QString& usageLine) {
    return QStringLiteral(
               "kullanım: %1\n\n"
               "KATALOG, sayı veritabanlarının (.mdb) bulunduğu klasördür. Verilmezse program "
               "kendi\n"
               "klasörünü (CD'deki gibi bir sayı veritabanı ya da diskaktar varsa), yoksa en son\n"
               "kullanılan klasörü kullanır; ilk açılışta klasörü sorar.\n\n"
               "  --help      bu yardımı gösterir\n"
               "  --version   sürümü gösterir\n")
        .arg(usageLine);
}

// Why a folder cannot be this program's catalogue: it cannot be read, or the program's own check.
std::optional<QString> problemFor(const StartInfo& start, const QString& folder) {
    // The general test goes first, so the program's own check is only asked about a folder that
    // exists and can be read.
    if (std::optional<QString> problem = folderProblem(folder)) return problem;
    // The check is optional: an empty function means there is nothing more to ask.
    if (start.catalogueProblem) return start.catalogueProblem(folder);
    return std::nullopt;
}

// Asks until the user chooses a folder that can be the catalogue, or cancels.
std::optional<QString> askForFolder(const StartInfo& start, QWidget* parent, QString startFolder) {
    for (;;) {
        const std::optional<QString> chosen =
            FolderChooser::choose(parent, kChooserTitle, startFolder);
        if (!chosen) return std::nullopt;
        const std::optional<QString> problem = problemFor(start, *chosen);
        // Made absolute and clean because the caller stores it, and a relative path would change
        // its meaning with the working directory.
        if (!problem) return QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
        MessageBox::show(parent, *problem, {}, Buttons::Ok, Icon::Exclamation);
        // The next round opens at the refused folder, so the user goes on from there instead of
        // starting over.
        startFolder = *chosen;
    }
}

}  // namespace

// Returns the sentence to show the user, or nullopt if the folder will do. The tests run from the
// plainest fault to the finest, so a missing folder is not reported as unreadable.
std::optional<QString> folderProblem(const QString& folder) {
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (!info.exists())
        return QStringLiteral("“%1” klasörü bulunamadı. Katalog olarak var olan bir klasör verin.")
            .arg(shown);
    if (!info.isDir())
        return QStringLiteral("“%1” bir klasör değil. Katalog olarak bir klasör verin.").arg(shown);
    // On Unix a folder needs the execute permission to be entered and the read permission to be
    // listed.
    if (!info.isReadable() || !info.isExecutable() || !QDir(folder).isReadable())
        return QStringLiteral("“%1” klasörü okunamıyor: bu klasörü okuma izniniz yok.").arg(shown);
    return std::nullopt;
}

// A returned number is the exit status: 0 after help or version, 2 for wrong usage. nullopt means
// the program should go on, and only then is words filled in.
std::optional<int> answerCommandLine(const QString& program, const QStringList& arguments,
                                     QStringList* words) {
    const QString usageLine = program + QStringLiteral(" [KATALOG]");
    QStringList found;
    // Arguments are answered in order, so --help before an unknown option ends with 0 and after it
    // with 2.
    for (const QString& a : arguments) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            print(stdout, helpText(usageLine));
            return 0;
        }
        if (a == QLatin1String("--version")) {
#ifdef DERGI_VERSION
            print(stdout, program + QStringLiteral(" " DERGI_VERSION "\n"));
#else
            print(stdout, program + QLatin1Char('\n'));
#endif
            return 0;
        }
        // Only a double dash marks an option here; apart from -h, a word with a single dash counts
        // as a folder.
        if (a.startsWith(QLatin1String("--"))) {
            // Giving all the values to one arg call replaces them in a single pass, so a %1 typed
            // by the user is not filled in again.
            print(stderr, QStringLiteral("%1: bilinmeyen seçenek “%2”\nkullanım: %3\n")
                              .arg(program, a, usageLine));
            return 2;
        }
        found << a;
    }
    if (found.size() > 1) {
        print(stderr, QStringLiteral("%1: tek bir katalog klasörü verin\nkullanım: %2\n")
                          .arg(program, usageLine));
        return 2;
    }
    // words may be null, as it is in the overload below, which wants only the status.
    if (words) *words = found;
    return std::nullopt;
}

std::optional<int> answerCommandLine(const QString& program, int argc, char** argv) {
#ifdef _WIN32
    // The windows are programs without a console of their own (none opens beside them from the
    // CD); started from a console, they write their answers and complaints into that one,
    // unless their output already goes elsewhere.
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && GetStdHandle(STD_ERROR_HANDLE) == nullptr &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    QStringList arguments;
    // Starts at 1 because argv[0] is the program itself.
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return answerCommandLine(program, arguments, nullptr);
}

// An empty folder in the result means the program should end with the status given: 0 after help,
// version or a cancelled chooser, 1 for a folder that cannot be used, 2 for wrong usage.
CatalogueFolder chooseCatalogueFolder(const StartInfo& start, QSettings& settings,
                                      QWidget* parent) {
    QStringList words;
    if (const std::optional<int> status = answerCommandLine(start.program, start.arguments, &words))
        return {{}, FolderSource::Argument, *status};

    const auto remember = [&](const QString& folder) {
        // Called for folders from the command line and the chooser. The program's own folder is
        // not stored, so a start from there leaves the kept one as it was.
        settings.setValue(QLatin1String(kCatalogueFolderKey), folder);
        settings.sync();
    };

    QString startFolder = QDir::homePath();
    if (words.size() == 1) {
        QString given = words[0];
        // An issue database given (a file dropped on the program): the folder that holds it.
        const QFileInfo file(given);
        if (file.isFile() && given.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
            given = file.absolutePath();
        // A folder that is missing or unreadable ends the program with 1. One that can be read but
        // fails the program's own check leads to the chooser instead, opened at that folder.
        if (const std::optional<QString> problem = folderProblem(given)) {
            print(stderr, start.program + QStringLiteral(": ") + *problem + QLatin1Char('\n'));
            MessageBox::show(parent, *problem, {}, Buttons::Ok, Icon::Stop);
            return {{}, FolderSource::Argument, 1};
        }
        const QString folder = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
        const std::optional<QString> problem = problemFor(start, folder);
        if (!problem) {
            remember(folder);
            return {folder, FolderSource::Argument, 0};
        }
        MessageBox::show(parent, *problem, {}, Buttons::Ok, Icon::Exclamation);
        startFolder = folder;
    } else if (start.holdsCatalogue && start.holdsCatalogue(start.applicationFolder)) {
        return {start.applicationFolder, FolderSource::ApplicationFolder, 0};
    }

    const QString kept = settings.value(QLatin1String(kCatalogueFolderKey)).toString();
    // If a folder was given and refused, the kept one is not tried in its place; the user is
    // asked.
    if (words.isEmpty() && !kept.isEmpty()) {
        const std::optional<QString> problem = problemFor(start, kept);
        if (!problem) return {kept, FolderSource::Settings, 0};
        MessageBox::show(parent,
                         QStringLiteral("En son kullanılan katalog klasörü açılamıyor.\n%1\nLütfen "
                                        "katalog klasörünü seçin.")
                             .arg(*problem),
                         {}, Buttons::Ok, Icon::Exclamation);
        // For a kept /veri/katalog the chooser opens in /veri; if that is gone too, it opens in
        // the home folder.
        const QString parentFolder = QFileInfo(kept).absolutePath();
        if (QFileInfo(parentFolder).isDir()) startFolder = parentFolder;
    }
    const std::optional<QString> chosen = askForFolder(start, parent, startFolder);
    if (!chosen) return {{}, FolderSource::Chooser, 0};  // cancelled: end quietly
    remember(*chosen);
    return {*chosen, FolderSource::Chooser, 0};
}

CatalogueFolder chooseCatalogueFolderAtStart(
    const QString& program, std::function<bool(const QString& folder)> holdsCatalogue,
    std::function<std::optional<QString>(const QString& folder)> catalogueProblem) {
    QSettings settings{QString::fromLatin1(kSettingsOrganization),
                       QString::fromLatin1(kSettingsApplication)};
    StartInfo start;
    start.program = program;
    // The first argument is the program's name, which would otherwise be taken for a folder.
    start.arguments = QCoreApplication::arguments().mid(1);
    start.applicationFolder = QCoreApplication::applicationDirPath();
    start.holdsCatalogue = std::move(holdsCatalogue);
    start.catalogueProblem = std::move(catalogueProblem);
    return chooseCatalogueFolder(start, settings);
}

std::optional<QString> FolderChooser::choose(QWidget* parent, const QString& title,
                                             const QString& startFolder) {
    ChooserAnswers& state = chooserAnswers();
    if (state.active) {
        // Recorded before the queue is looked at, so a request that finds no answer is listed too.
        state.calls << startFolder;
        // Answering Cancel ends a loop such as askForFolder's, which would otherwise go on asking.
        if (state.queue.empty()) {
            qWarning("FolderChooser: no answer queued; answering Cancel");
            return std::nullopt;
        }
        const QString answer = state.queue.front();
        state.queue.pop_front();
        // An empty string in the queue stands for Cancel.
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }
    // Qt's own dialog, so that every text on it is ours and Turkish whatever the desktop.
    QFileDialog dialog(parent, title, startFolder);
    dialog.setObjectName(QStringLiteral("klasorSecici"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Bakılan yer:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Klasör:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tür:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Seç"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Vazgeç"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Adds to whatever is still queued. The dialog stays replaced after the last answer is used, until
// reset is called; an empty list therefore makes every request a Cancel.
void FolderChooser::answer(const QStringList& answers) {
    ChooserAnswers& state = chooserAnswers();
    state.active = true;
    for (const QString& a : answers) state.queue.push_back(a);
}

// The reference is to the live list: it grows with later requests and is emptied by reset.
const QStringList& FolderChooser::calls() {
    return chooserAnswers().calls;
}

void FolderChooser::reset() {
    chooserAnswers() = ChooserAnswers{};
}

}  // namespace ui
