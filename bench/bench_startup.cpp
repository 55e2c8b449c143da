// Start-up time of the explorer: from process start to the main window shown
// and the event loop idle, against the same for an empty QMainWindow. Each
// measurement is a fresh process (this program started again with
// --variant=...), on the offscreen platform, so the figures include loading
// the libraries and the platform plugin for both. The goal is a ratio of at
// most 1.5.
//
//   bench_startup                       # both variants and their ratio
//   bench_startup --benchmark_repetitions=5
//   QT_QPA_PLATFORM=offscreen bench_startup --variant=steps   # one start, step by step

#include "BroviaFrm.h"
#include "AppResources.h"
#include "Forms.h"

#include "filelist/model/ShellInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char VariantOption[] = "--variant=";

// --- In the child process ----------------------------------------------------

// Shows `window` and returns once it is exposed and the events that showing
// it caused (layout, first paint) have been handled.
void showAndSettle(QWidget *window)
{
    window->show();
    const QDeadlineTimer deadline(10000);
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
}

// The program's start as main() does it, up to the running event loop.
void startProgram()
{
    QApplication::setApplicationName(QStringLiteral("Oru Brovia"));
    QApplication::setWindowIcon(BroviaIcon());
    CreateForms();
    showAndSettle(Brovia);
}

// The explorer's start in steps, each timed: where start-up time goes. Then
// what start-up leaves to the first use, for comparison.
int runSteps(int argc, char *argv[])
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::pair<const char *, double>> steps;
    double last = 0;
    const auto step = [&](const char *name) {
        const double now = timer.nsecsElapsed() / 1e6;
        steps.emplace_back(name, now - last);
        last = now;
    };
    QApplication app(argc, argv);
    step("QApplication");
    QApplication::setApplicationName(QStringLiteral("Oru Brovia"));
    QApplication::setWindowIcon(BroviaIcon());
    step("window icon");
    CreateForms();
    step("forms");
    showAndSettle(Brovia);
    step("shown and idle");
    platform::FolderShellInfo();
    step("later: folder info");
    UseAboutBox();
    step("later: about box");
    DestroyForms();
    for (const auto &[name, ms] : steps)
        std::printf("  %-20s %6.1f ms\n", name, ms);
    return 0;
}

int runVariant(const std::string &variant, int argc, char *argv[])
{
    if (variant == "steps")
        return runSteps(argc, argv);
    QApplication app(argc, argv);
    if (variant == "brovia") {
        startProgram();
        DestroyForms();
        return 0;
    }
    if (variant == "plain") {
        QMainWindow window;
        window.resize(800, 500);
        showAndSettle(&window);
        return 0;
    }
    std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
    return 2;
}

// --- In the benchmark ----------------------------------------------------------

std::string g_self;
std::map<std::string, std::vector<double>> g_milliseconds;

// Starts this program with --variant=`variant` and returns the milliseconds
// until it ended, or a negative number when it failed.
double timeVariant(const std::string &variant)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QString::fromStdString(g_self), {QString::fromLatin1(VariantOption) + QString::fromStdString(variant)});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished(5000);
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

// The two variants take turns, so that both meet the same load of a shared
// machine; the explorer's time is the one reported per iteration.
void BM_StartBroviaAndPlainMainWindow(benchmark::State &state)
{
    for (auto _ : state) {
        const double plain = timeVariant("plain");
        const double brovia = timeVariant("brovia");
        if (plain < 0 || brovia < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        g_milliseconds["plain"].push_back(plain);
        g_milliseconds["brovia"].push_back(brovia);
        state.SetIterationTime(brovia / 1e3);
    }
}

BENCHMARK(BM_StartBroviaAndPlainMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], VariantOption, std::strlen(VariantOption)) == 0)
            return runVariant(argv[i] + std::strlen(VariantOption), argc, argv);

    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath().toStdString();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double brovia = median(g_milliseconds["brovia"]);
    const double plain = median(g_milliseconds["plain"]);
    if (brovia > 0 && plain > 0)
        std::printf("start-up, median: explorer %.1f ms, empty main window %.1f ms\nratio explorer / empty main window: %.2f (goal <= 1.5)\n",
                    brovia, plain, brovia / plain);
    return 0;
}
