// What the list-view base and the shell information cost for a directory of
// 100,000 files.
//
//   MimeDatabaseLookup   QMimeDatabase::mimeTypeForFile(name, MatchExtension)
//                        and the type's comment, per name: the reference;
//   TypeNameForFileName  the shell information's type name per name (shared
//                        per ending where no other glob can match);
//   FileShellInfo        icon, display name and type name of a path, then the
//                        type name again, as a file-list row asks for them;
//   AddRows              100,000 rows with a caption and 3 sub-items added
//                        inside BeginUpdate/EndUpdate; the counter
//                        bytes_per_row is the heap the rows take;
//   SwitchViewStyle      switching 100,000 rows to a style and laying them
//                        all out.

#include "BenchNames.h"

#include "filelist/widgets/ListViewBase.h"
#include "filelist/model/ShellInfo.h"

#include <QApplication>
#include <QListView>
#include <QMimeDatabase>
#include "filelist/widgets/DetailsView.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int RowCount = 100'000;

const QStringList &names()
{
    static const QStringList list = benchFileNames(RowCount);
    return list;
}

void MimeDatabaseLookup(benchmark::State &state)
{
    QMimeDatabase database;
    for (auto _ : state) {
        for (const QString &name : names())
            benchmark::DoNotOptimize(database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment());
    }
    state.SetItemsProcessed(state.iterations() * names().size());
}
BENCHMARK(MimeDatabaseLookup)->Unit(benchmark::kMillisecond);

void TypeNameForFileName(benchmark::State &state)
{
    platform::typeNameForFileName(QStringLiteral("warm-up.txt"));
    for (auto _ : state) {
        for (const QString &name : names())
            benchmark::DoNotOptimize(platform::typeNameForFileName(name));
    }
    state.SetItemsProcessed(state.iterations() * names().size());
}
BENCHMARK(TypeNameForFileName)->Unit(benchmark::kMillisecond);

void FileShellInfo(benchmark::State &state)
{
    QStringList paths;
    for (const QString &name : names())
        paths.append(QStringLiteral("/home/user/some/directory/") + name);
    for (auto _ : state) {
        for (const QString &path : std::as_const(paths)) {
            benchmark::DoNotOptimize(platform::fileShellInfo(path));
            benchmark::DoNotOptimize(platform::typeNameForFileName(path));
        }
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(FileShellInfo)->Unit(benchmark::kMillisecond);

void fillRows(platform::ListViewBase &view)
{
    // As a file list fills them: a size and a time text of each row's own,
    // the type name from a shared table (one string for all rows).
    const QString type = QStringLiteral("Plain text document");
    view.BeginUpdate();
    int row = 0;
    for (const QString &name : names()) {
        platform::ListItem *item = view.Items()->add();
        item->setCaption(name);
        item->setImageIndex(0);
        item->appendSubItem(QString::number(row * 37).rightJustified(10));
        item->appendSubItem(type);
        item->appendSubItem(QStringLiteral("12/03/2024 10:%1").arg(row % 60, 2, 10, QLatin1Char('0')));
        ++row;
    }
    view.EndUpdate();
}

void AddRows(benchmark::State &state)
{
    platform::ListViewBase view;
    view.AddColumn(QStringLiteral("Name"), 200, Qt::AlignLeft);
    view.AddColumn(QStringLiteral("Size"), 80, Qt::AlignRight);
    view.AddColumn(QStringLiteral("Type"), 120, Qt::AlignLeft);
    view.AddColumn(QStringLiteral("Modified"), 120, Qt::AlignLeft);
    double bytesPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.Items()->clear();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        fillRows(view);
        state.PauseTiming();
        bytesPerRow = double(mallinfo2().uordblks - before) / RowCount;
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = bytesPerRow;
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(AddRows)->Unit(benchmark::kMillisecond);

void SwitchViewStyle(benchmark::State &state)
{
    const auto style = platform::TViewStyle(state.range(0));
    platform::ListViewBase view;
    view.AddColumn(QStringLiteral("Name"), 200, Qt::AlignLeft);
    view.resize(800, 600);
    view.show();
    fillRows(view);
    const QModelIndex last = view.Items()->index(RowCount - 1, 0);
    for (auto _ : state) {
        state.PauseTiming();
        view.SetViewStyle(style == platform::vsReport ? platform::vsIcon : platform::vsReport);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.SetViewStyle(style);
        // Until the last row has its place, the layout is not done.
        view.CurrentView()->scrollTo(last);
        while (!view.CurrentView()->visualRect(last).isValid())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(SwitchViewStyle)
    ->Arg(platform::vsIcon)
    ->Arg(platform::vsSmallIcon)
    ->Arg(platform::vsList)
    ->Arg(platform::vsReport)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
