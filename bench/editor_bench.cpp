// The editor's record window Form1 on one large issue, driven through its controls as the
// magazine's staff drive it, on the offscreen platform:
//   Fill       Form1 loaded on the issue and its timer's first tick: the issue opened and
//              every record's name listed, up to the repaint of the filled list
//   SearchKey  one letter typed into the empty search box: the prefix lookup and the refill of
//              the list with the names that begin with it, up to the repaint; the whole table
//              is listed again, untimed, before each keystroke
//   AddRecord  Yeni Kayıt, a name and a description typed, Kaydet: the record stored and the
//              whole table listed again, up to the repaint
// Every figure counts the repaints that the event loop does before it goes idle. Counters:
// entries, the entries in lstdata afterwards.
//
// The issue is copied into a temporary folder first, since AddRecord writes to it.
//
// Usage: editor_bench --issue=FILE.mdb [--letter=L] [benchmark flags]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "editor/form1.h"
#include "ui/commandbutton.h"
#include "ui/errorreport.h"
#include "ui/listbox.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/textbox.h"
#include "ui/timer.h"

namespace {

QString issueFile;  // the copy in the temporary folder
QString letter = QStringLiteral("D");

template <typename T>
T* control(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::logic_error(std::string("Form1 has no control ") + name);
    return found;
}

void settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60000);
}

int entries(editor::Form1& window) {
    return control<ui::ListBox>(window, "lstdata")->count();
}

// Form1 loaded on the issue as the manager loads it, its timer's first tick given at once.
std::unique_ptr<editor::Form1> openWindow() {
    const QFileInfo file(issueFile);
    auto window = std::make_unique<editor::Form1>(file.absolutePath());
    window->setIssueFileName(file.fileName());
    window->show();
    emit control<ui::Timer>(*window, "Timer1")->timer();
    settle();
    if (!window->isIssueOpen())
        throw std::runtime_error("the record window did not open " + issueFile.toStdString());
    return window;
}

std::unique_ptr<editor::Form1> shared;

editor::Form1& sharedWindow() {
    if (!shared) {
        shared = openWindow();
        control<ui::TextBox>(*shared, "txtSearch")->setEnabled(true);  // as Kaydet leaves it
    }
    return *shared;
}

void Fill(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        std::unique_ptr<editor::Form1> window = openWindow();
        state.PauseTiming();
        n = entries(*window);
        window.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["entries"] = n;
}

void SearchKey(benchmark::State& state) {
    editor::Form1& window = sharedWindow();
    ui::TextBox* search = control<ui::TextBox>(window, "txtSearch");
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(QString());  // the whole table again
        settle();
        search->setFocus();
        state.ResumeTiming();
        QTest::keyClicks(search, letter);
        settle();
    }
    state.counters["entries"] = entries(window);
}

void AddRecord(benchmark::State& state) {
    editor::Form1& window = sharedWindow();
    ui::TextBox* progad = control<ui::TextBox>(window, "txtProgad");
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        control<ui::TextBox>(window, "txtSearch")->setText(QString());
        settle();
        state.ResumeTiming();
        control<ui::CommandButton>(window, "cmdAdd")->click();
        progad->setText(QStringLiteral("Yeni Program %1").arg(++serial));
        control<ui::MultiLineTextBox>(window, "txtaciklama")
            ->setText(QStringLiteral("Ölçüm için eklendi."));
        control<ui::CommandButton>(window, "cmdsave")->click();
        settle();
    }
    state.counters["entries"] = entries(window);
    if (!ui::MessageBox::calls().empty())
        state.SkipWithError(
            ("a message was shown: " + ui::MessageBox::calls().front().text.toStdString()).c_str());
}

}  // namespace

BENCHMARK(Fill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(SearchKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(AddRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    ui::Application app(argc, argv);
    ui::setApplicationTitle(QStringLiteral("Zarvo CD Gezgini"));
    QString source;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--issue=", 8) == 0) {
            source = QString::fromLocal8Bit(argv[i] + 8);
        } else if (std::strncmp(argv[i], "--letter=", 9) == 0) {
            letter = QString::fromUtf8(argv[i] + 9);
        } else {
            std::fprintf(stderr, "editor_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (source.isEmpty()) {
        std::fprintf(stderr,
                     "usage: editor_bench --issue=FILE.mdb [--letter=L] [benchmark flags]\n");
        return 2;
    }
    QTemporaryDir folder;
    issueFile = folder.filePath(QFileInfo(source).fileName());
    if (!folder.isValid() || !QFile::copy(source, issueFile)) {
        std::fprintf(stderr, "editor_bench: cannot copy %s\n", qPrintable(source));
        return 1;
    }
    // Every message is answered at once; AddRecord reports any that was asked.
    ui::MessageBox::setResponder([](const ui::MessageBoxCall&) { return int(ui::AnswerOk); });
    try {
        benchmark::RunSpecifiedBenchmarks();
        shared.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "editor_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
