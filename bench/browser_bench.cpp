// The browser's main window on a large catalogue, driven through its controls as a reader
// drives it, on the offscreen platform:
//   StartUp     form1 made on the folder and loaded (splash clicked away at once, the folder
//               scanned, every issue read into lstdata) up to the first paint of the filled list
//   ListAll     a click on Command4 (Tüm Programları Listeler) on the full list, then the repaint
//   Search/...  a text in txtSearch and a click on Command3 on the full list, then the repaint;
//               the list is filled again, untimed, before each search
// Every figure counts the repaints that the event loop does before it goes idle. Counters:
// entries, the entries in lstdata afterwards.
//
// Usage: browser_bench --catalogue=DIR [--startups=5] [--searches=20] [benchmark flags]
//        browser_bench --catalogue=DIR --once[=TEXT]
//   --startups, --searches  the iterations of StartUp and of each search (fewer on a large
//           catalogue, where one takes seconds)
//   --once  start-up, one list all and one search for TEXT (default "a"), each timed once and
//           nothing else in the process, for an outside measure of its peak memory
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "browser/form1.h"
#include "browser/form2.h"
#include "browser/messages.h"
#include "ui/commandbutton.h"
#include "ui/errorreport.h"
#include "ui/label.h"
#include "ui/listbox.h"
#include "ui/program.h"
#include "ui/textbox.h"

namespace {

QString catalogueFolder;

template <typename T>
T* control(browser::form1& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::logic_error(std::string("form1 has no control ") + name);
    return found;
}

int entries(browser::form1& window) {
    return control<ui::ListBox>(window, "lstdata")->count();
}

// Lets the event loop do what the click left for it, until it has nothing more to do: the
// list's layout (on a zero timer of the view) and its one repaint.
void settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60000);
}

// form1 on the catalogue, loaded as at program start; the splash is clicked as soon as it shows.
std::unique_ptr<browser::form1> startBrowser() {
    bool ended = false;
    auto window =
        std::make_unique<browser::form1>(catalogueFolder, [&ended](int) { ended = true; });
    browser::form1* w = window.get();
    bool starting = true;
    std::function<void()> clickSplash = [&] {
        browser::Form2* splash = w->splash();
        if (!splash || !splash->isVisible()) {
            if (starting) QTimer::singleShot(0, w, clickSplash);
            return;
        }
        QTest::mouseClick(splash->findChild<ui::Image*>(QStringLiteral("Image1")), Qt::LeftButton);
    };
    QTimer::singleShot(0, w, clickSplash);
    window->showModeless();
    starting = false;
    if (ended || !window->isVisible())
        throw std::runtime_error("the browser ended at start-up: no issue databases?");
    settle();
    return window;
}

void listAll(browser::form1& window) {
    control<ui::CommandButton>(window, "Command4")->click();
    settle();
}

void search(browser::form1& window) {
    control<ui::CommandButton>(window, "Command3")->click();
    settle();
}

void checkCount(benchmark::State& state, browser::form1& window) {
    const int n = entries(window);
    if (control<ui::Label>(window, "lblsayi")->text() != QString::number(n))
        state.SkipWithError("lblsayi is not the count");
    state.counters["entries"] = n;
}

// One window for the benchmarks that start from a loaded browser; main closes it before the
// application object goes.
std::unique_ptr<browser::form1> shared;

browser::form1& sharedBrowser() {
    if (!shared) shared = startBrowser();
    return *shared;
}

void StartUp(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<browser::form1> window = startBrowser();
        state.PauseTiming();
        checkCount(state, *window);
        window.reset();
        settle();
        state.ResumeTiming();
    }
}

void ListAll(benchmark::State& state) {
    browser::form1& window = sharedBrowser();
    for (auto _ : state) listAll(window);
    checkCount(state, window);
}

void Search(benchmark::State& state, const char* text) {
    browser::form1& window = sharedBrowser();
    const QString typed = QString::fromUtf8(text);
    for (auto _ : state) {
        state.PauseTiming();
        listAll(window);
        control<ui::TextBox>(window, "txtSearch")->setText(typed);
        state.ResumeTiming();
        search(window);
    }
    checkCount(state, window);
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The time of a click's handler and of what the event loop does after it (the list's layout
// and the repaint), apart.
struct Split {
    double handler;
    double after;
};

Split clickAndSettle(browser::form1& window, const char* button) {
    auto start = std::chrono::steady_clock::now();
    control<ui::CommandButton>(window, button)->click();
    const double handler = msSince(start);
    start = std::chrono::steady_clock::now();
    settle();
    return {handler, msSince(start)};
}

int runOnce(const QString& text) {
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<browser::form1> window = startBrowser();
    std::printf("start-up   %9.1f ms  %d entries\n", msSince(start), entries(*window));
    Split t = clickAndSettle(*window, "Command4");
    std::printf("list all   %9.1f ms  %d entries (handler %.1f, layout and paint %.1f)\n",
                t.handler + t.after, entries(*window), t.handler, t.after);
    control<ui::TextBox>(*window, "txtSearch")->setText(text);
    t = clickAndSettle(*window, "Command3");
    std::printf(
        "search     %9.1f ms  %d entries for \"%s\" (handler %.1f, layout and paint %.1f)\n",
        t.handler + t.after, entries(*window), qPrintable(text), t.handler, t.after);
    return 0;
}

}  // namespace

// A text in most entries, one in one entry of twelve, one in a handful. Each search iteration fills
// the list again first, untimed, so the count is fixed rather than grown to a minimum time.
void registerBenchmarks(int startUps, int searches) {
    benchmark::RegisterBenchmark("StartUp", StartUp)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(startUps);
    benchmark::RegisterBenchmark("ListAll", ListAll)->Unit(benchmark::kMillisecond)->UseRealTime();
    const struct {
        const char* name;
        const char* text;
    } searchesOf[] = {{"Search/many", "a"}, {"Search/some", "oyun"}, {"Search/few", "[1234"}};
    for (const auto& s : searchesOf) {
        const char* text = s.text;
        benchmark::RegisterBenchmark(s.name,
                                     [text](benchmark::State& state) { Search(state, text); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(searches);
    }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    ui::Application app(argc, argv);
    ui::setApplicationTitle(browser::browserTitle());
    bool once = false;
    int startUps = 5;
    int searches = 20;
    QString onceText = QStringLiteral("a");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--catalogue=", 12) == 0) {
            catalogueFolder = QString::fromLocal8Bit(argv[i] + 12);
        } else if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else if (std::strncmp(argv[i], "--once=", 7) == 0) {
            once = true;
            onceText = QString::fromUtf8(argv[i] + 7);
        } else if (std::strncmp(argv[i], "--startups=", 11) == 0) {
            startUps = std::max(1, std::atoi(argv[i] + 11));
        } else if (std::strncmp(argv[i], "--searches=", 11) == 0) {
            searches = std::max(1, std::atoi(argv[i] + 11));
        } else {
            std::fprintf(stderr, "browser_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (catalogueFolder.isEmpty()) {
        std::fprintf(
            stderr,
            "usage: browser_bench --catalogue=DIR [--once[=TEXT]] [--startups=5] [--searches=20] "
            "[benchmark flags]\n");
        return 2;
    }
    try {
        if (once) return runOnce(onceText);
        registerBenchmarks(startUps, searches);
        benchmark::RunSpecifiedBenchmarks();
        shared.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "browser_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
