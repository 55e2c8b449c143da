// Sorting a large file list: the keyed sort of the rows (by name, by Size and
// by the Modified column) next to std::sort of the same captions with
// strcasecmp().

#include "BenchNames.h"
#include "filelist/core/FileDetails.h"
#include "filelist/core/FileListTypes.h"
#include "filelist/model/Sorting.h"
#include "filelist/model/ListItemModel.h"

#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int RowCount = 100000;

// One row as the file list makes it with the columns Name, Size, Type and
// Modified: the size text (empty for folders), the type name, the time text.
struct RowTexts
{
    QString caption;
    QStringList subItems;
    platform::FindData data; // the size and times the row sorts by
};

const std::vector<RowTexts> &rowTexts()
{
    static const std::vector<RowTexts> rows = [] {
        static const char *const types[] = {"Text document", "Pascal source code", "JPEG image", "PDF document",
                                            "C++ source code", "Tar archive (gzip-compressed)", "Folder"};
        const QStringList names = benchFileNames(RowCount);
        std::mt19937 random(4711);
        std::vector<RowTexts> out;
        out.reserve(size_t(RowCount));
        for (const QString &name : names) {
            const bool folder = random() % 10 == 0;
            const quint32 attributes = folder ? 0x10 : 0x20;
            // Times over five years, many files in the same minute.
            const platform::FileTime modified{
                1577836800 + qint64(random() % (5 * 365 * 24 * 60)) * 60 + qint64(random() % 60), 0, true};
            RowTexts row;
            row.caption = name;
            row.data.attributes = attributes;
            row.data.size = random() % 100000000;
            row.data.lastWriteTime = modified;
            row.subItems = {FormatFileSize(row.data.size, attributes),
                            QString::fromLatin1(folder ? "Folder" : types[random() % 6]), FormatFileTime(modified)};
            out.push_back(row);
        }
        return out;
    }();
    return rows;
}

void fill(platform::ListItemModel &model)
{
    model.beginUpdate();
    model.clear();
    for (const RowTexts &row : rowTexts()) {
        platform::ListItem *item = model.add();
        item->setCaption(row.caption);
        for (const QString &text : row.subItems)
            item->appendSubItem(text);
        StoreSortValues(item, row.data);
    }
    model.endUpdate();
}

// The column table of a list with the columns Name, Size, Type and Modified.
TColumnTable Columns;

void showDefaultColumns()
{
    auto &ColumnDefs = Columns.ColumnDefs;
    for (TColumnDef &def : ColumnDefs)
        def.ListIndex = -1;
    ColumnDefs[fiName].ListIndex = 0;
    ColumnDefs[fiSize].ListIndex = 1;
    ColumnDefs[fiType].ListIndex = 2;
    ColumnDefs[fiModified].ListIndex = 3;
    Columns.SortDescending = false;
}

const char *sortLabel(int param)
{
    return param == 0 ? "by name" : param == 1 ? "by Size" : "by Modified";
}

void BM_SortFileListRows(benchmark::State &state)
{
    const int param = int(state.range(0));
    showDefaultColumns();
    platform::ListItemModel model;
    for (auto _ : state) {
        state.PauseTiming();
        fill(model);
        state.ResumeTiming();
        SortFileListRows(&model, param, Columns);
    }
    state.SetLabel(sortLabel(param));
}

// The same order with CompareItems as the callback: every comparison
// upper-cases its texts again.
void BM_SortByCompareItems(benchmark::State &state)
{
    const int param = int(state.range(0));
    showDefaultColumns();
    platform::ListItemModel model;
    for (auto _ : state) {
        state.PauseTiming();
        fill(model);
        state.ResumeTiming();
        model.sortRows([param](const TListItem *a, const TListItem *b) { return CompareItems(a, b, param, Columns) < 0; });
    }
    state.SetLabel(sortLabel(param));
}

void BM_StrcasecmpCaptions(benchmark::State &state)
{
    std::vector<std::string> storage;
    for (const RowTexts &row : rowTexts())
        storage.push_back(row.caption.toStdString());
    std::vector<const char *> unsorted;
    for (const std::string &s : storage)
        unsorted.push_back(s.c_str());
    std::vector<const char *> captions;
    for (auto _ : state) {
        state.PauseTiming();
        captions = unsorted;
        state.ResumeTiming();
        std::sort(captions.begin(), captions.end(), [](const char *a, const char *b) { return strcasecmp(a, b) < 0; });
        benchmark::DoNotOptimize(captions.data());
    }
}

BENCHMARK(BM_StrcasecmpCaptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortFileListRows)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByCompareItems)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each sort's time as a multiple of the
// strcasecmp sort of the captions.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.benchmark_name()] = run.GetAdjustedCPUTime(); // CPU time: the machine may be shared
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_times.find("BM_StrcasecmpCaptions");
        if (base == m_times.end())
            return;
        std::printf("\n%-28s %10s %8s\n", "sort of 100000 rows", "CPU ms", "ratio");
        for (const auto &[name, ms] : m_times)
            std::printf("%-28s %10.2f %8.2f\n", name.c_str(), ms, ms / base->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
