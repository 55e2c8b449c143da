// How much a directory listing costs over the bare system calls it rests on.
//
// A directory of 100,000 empty files with everyday names is made once under
// /tmp. Then, in the same run:
//   DirectoryEnumerator   the platform layer's listing, as the file list sees
//                         it when it lists a directory again: statx, the DOS
//                         attribute words (remembered from the last listing),
//                         the find-data record, short names;
//   FirstListing          the same with nothing remembered, so every entry's
//                         DOS attribute is read from the file;
//   ...OneThread          both without the helper thread: the caller alone
//                         describes every entry;
//   ReaddirStatx          readdir plus statx with the same mask: the floor;
//   ReaddirStatxXattr     the floor plus one user.DOSATTRIB lookup per entry,
//                         for reference.
// At the end the ratios to ReaddirStatx are printed, of the fastest and of
// the median repetition, in wall-clock and CPU time of the whole process
// (the goals: DirectoryEnumerator at most 1.3, FirstListing at most 1.0, in
// wall-clock time). On a busy machine the fastest repetition is the steadier
// figure; the helper thread only pays where the second core is free.

#include "filelist/core/DirectoryEnumerator.h"
#include "filelist/core/DosAttributeMemo_p.h"
#include "filelist/core/FindData.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int FileCount = 100'000;
constexpr unsigned StatxMask = STATX_BASIC_STATS | STATX_BTIME;

QByteArray g_directory;

// Names like those of a real home directory: photos, documents, music,
// sources, dot files, names with spaces and non-ASCII letters; some are legal
// 8.3 names, most need a short form.
QByteArray fileName(int i)
{
    char name[128];
    switch (i % 8) {
    case 0: std::snprintf(name, sizeof name, "IMG_2023%04d_%06d.jpg", i % 1231, i); break;
    case 1: std::snprintf(name, sizeof name, "Report %d - final (v%d).docx", i, i % 7); break;
    case 2: std::snprintf(name, sizeof name, "invoice-%06d.pdf", i); break;
    case 3: std::snprintf(name, sizeof name, ".cache-%d", i); break;
    case 4: std::snprintf(name, sizeof name, "F%06d.C", i % 1'000'000); break;
    case 5: std::snprintf(name, sizeof name, "\xc3\x9c" "berweisung %d.pdf", i); break;
    case 6: std::snprintf(name, sizeof name, "%02d - Artist Name - Song Title %d.mp3", i % 20, i); break;
    default: std::snprintf(name, sizeof name, "notes_%d.txt", i); break;
    }
    return QByteArray(name);
}

bool populate(const QByteArray &directory)
{
    const int dirFd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    bool ok = true;
    for (int i = 0; i < FileCount && ok; ++i) {
        const int fd = ::openat(dirFd, fileName(i).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ok = fd >= 0;
        if (ok)
            ::close(fd);
    }
    ::close(dirFd);
    return ok;
}

template<bool FirstListing, bool HelperThread = true>
void enumerate(benchmark::State &state)
{
    qint64 entries = 0;
    for (auto _ : state) {
        if constexpr (FirstListing) {
            state.PauseTiming();
            platform::detail::DosAttributeMemo::forgetAll();
            state.ResumeTiming();
        }
        platform::DirectoryEnumerator enumerator(g_directory);
        enumerator.setHelperThread(HelperThread);
        platform::FindData data;
        quint64 sizes = 0;
        while (enumerator.next(data)) {
            sizes += data.size + data.attributes;
            ++entries;
        }
        benchmark::DoNotOptimize(sizes);
    }
    state.SetItemsProcessed(entries);
}

void DirectoryEnumerator(benchmark::State &state) { enumerate<false>(state); }
void FirstListing(benchmark::State &state) { enumerate<true>(state); }
void DirectoryEnumeratorOneThread(benchmark::State &state) { enumerate<false, false>(state); }
void FirstListingOneThread(benchmark::State &state) { enumerate<true, false>(state); }

template<bool WithXattr>
void readdirStatx(benchmark::State &state)
{
    qint64 entries = 0;
    for (auto _ : state) {
        const int fd = ::open(g_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = ::fdopendir(fd);
        quint64 sizes = 0;
        while (const dirent *entry = ::readdir(dir)) {
            struct statx st;
            if (::statx(fd, entry->d_name, AT_STATX_DONT_SYNC, StatxMask, &st) != 0)
                continue;
            sizes += st.stx_size + st.stx_mode;
            if constexpr (WithXattr) {
#ifdef SYS_getxattrat
                constexpr long GetxattratNumber = SYS_getxattrat;
#else
                constexpr long GetxattratNumber = 464;
#endif
                struct { alignas(8) quint64 value; quint32 size; quint32 flags; } args;
                char buffer[256];
                args = {quint64(quintptr(buffer)), sizeof buffer, 0};
                sizes += ::syscall(GetxattratNumber, fd, entry->d_name, 0, "user.DOSATTRIB", &args, sizeof args) > 0;
            }
            ++entries;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(sizes);
    }
    state.SetItemsProcessed(entries);
}

void ReaddirStatx(benchmark::State &state) { readdirStatx<false>(state); }
void ReaddirStatxXattr(benchmark::State &state) { readdirStatx<true>(state); }

double fastest(const std::vector<double> &times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

void configure(benchmark::internal::Benchmark *benchmark)
{
    // CPU time of the whole process: the helper thread's share counts too.
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(9)->ComputeStatistics(
        "min", fastest);
}

BENCHMARK(DirectoryEnumerator)->Apply(configure);
BENCHMARK(FirstListing)->Apply(configure);
BENCHMARK(DirectoryEnumeratorOneThread)->Apply(configure);
BENCHMARK(FirstListingOneThread)->Apply(configure);
BENCHMARK(ReaddirStatx)->Apply(configure);
BENCHMARK(ReaddirStatxXattr)->Apply(configure);

constexpr const char *Names[] = {"DirectoryEnumerator", "FirstListing", "DirectoryEnumeratorOneThread",
                                 "FirstListingOneThread", "ReaddirStatxXattr"};

// The console report, keeping the median times for the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate) {
                Times &times = m_times[run.run_name.function_name][run.aggregate_name];
                times.real = run.GetAdjustedRealTime();
                times.cpu = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        std::printf("\nRatio to ReaddirStatx            fastest: real   CPU    median: real   CPU\n");
        for (const char *name : Names) {
            std::printf("  %-30s %14.3f %6.3f %14.3f %6.3f\n", name, ratio(name, "min", &Times::real),
                        ratio(name, "min", &Times::cpu), ratio(name, "median", &Times::real),
                        ratio(name, "median", &Times::cpu));
        }
        // The stable summary: the median wall-clock time over ReaddirStatx.
        std::printf("\nratio to ReaddirStatx (median wall-clock time):\n");
        for (const char *name : Names)
            std::printf("%s %.2f\n", name, ratio(name, "median", &Times::real));
        std::printf("Goals: DirectoryEnumerator <= 1.3, FirstListing <= 1.0\n");
    }

private:
    struct Times
    {
        double real = 0;
        double cpu = 0;
    };

    double ratio(const std::string &name, const std::string &statistic, double Times::*field) const
    {
        const auto a = m_times.find(name), b = m_times.find("ReaddirStatx");
        if (a == m_times.end() || b == m_times.end())
            return -1;
        const auto ta = a->second.find(statistic), tb = b->second.find(statistic);
        if (ta == a->second.end() || tb == b->second.end() || tb->second.*field <= 0)
            return -1;
        return ta->second.*field / tb->second.*field;
    }

    std::map<std::string, std::map<std::string, Times>> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir directory(QStringLiteral("/tmp/bench_enumerate-XXXXXX"));
    if (!directory.isValid())
        return 1;
    g_directory = QFile::encodeName(directory.path());
    std::printf("Making %d files in %s ...\n", FileCount, g_directory.constData());
    if (!populate(g_directory)) {
        std::perror("cannot make the files");
        return 1;
    }

    // Files changed in the last two seconds have their DOS attributes read on
    // every listing; wait until these have settled, as the files of a
    // directory a user lists again mostly have.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
