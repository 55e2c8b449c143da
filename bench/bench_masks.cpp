// Name matching against the mask patterns, as the directory scan does it for
// every file, next to glibc's fnmatch() with FNM_CASEFOLD on the same names
// and the equivalent globs.

#include "BenchNames.h"
#include "filelist/core/MaskMatch.h"

#include <benchmark/benchmark.h>

#include <fnmatch.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int NameCount = 100000;

struct MaskCase
{
    const char *mask;                // written to the file list's mask
    std::vector<const char *> globs; // what fnmatch needs for the same files
    bool longNames = false;          // matched against names of about 250 characters
};

const std::vector<MaskCase> &maskCases()
{
    static const std::vector<MaskCase> cases = {
        {"*.*", {"*"}},
        {"*.txt", {"*.txt"}},
        {"*.dpr;*.pas", {"*.dpr", "*.pas"}},
        {"ab?*", {"ab?*"}},
        {"txt", {"*txt*"}},
        {"*.txt;*.tar.gz", {"*.txt", "*.tar.gz"}},
        // Worst case of the matcher: many stars, long names, a literal that
        // occurs often; each star may have to take more and more.
        {"*e*e*e*e*e*e*e*e*x", {"*e*e*e*e*e*e*e*e*x"}, true},
    };
    return cases;
}

// Names of 240 to 255 characters, made by joining the usual names.
QStringList makeLongNames(const QStringList &shortNames)
{
    QStringList out;
    out.reserve(shortNames.size());
    for (qsizetype i = 0; i < shortNames.size(); ++i) {
        QString name;
        for (qsizetype k = i; name.size() < 240; k = (k + 7) % shortNames.size())
            name += shortNames.at(k) + QLatin1Char(' ');
        out.append(name.left(255));
    }
    return out;
}

const QStringList &names(bool longNames)
{
    static const QStringList list = benchFileNames(NameCount);
    static const QStringList longList = makeLongNames(list);
    return longNames ? longList : list;
}

const std::vector<std::string> &utf8Names(bool longNames)
{
    const auto convert = [](const QStringList &in) {
        std::vector<std::string> out;
        for (const QString &name : in)
            out.push_back(name.toStdString());
        return out;
    };
    static const std::vector<std::string> list = convert(names(false));
    static const std::vector<std::string> longList = convert(names(true));
    return longNames ? longList : list;
}

void BM_MatchPatterns(benchmark::State &state)
{
    const MaskCase &mask = maskCases()[size_t(state.range(0))];
    QStringList patterns;
    ParseMask(QString::fromLatin1(mask.mask), patterns, true, false);
    const QStringList &list = names(mask.longNames);
    long matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QString &name : list)
            matched += MatchPatterns(name, patterns, true, false);
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * list.size());
    state.counters["matched"] = double(matched);
    state.SetLabel(mask.mask);
}

void BM_Fnmatch(benchmark::State &state)
{
    const MaskCase &mask = maskCases()[size_t(state.range(0))];
    const std::vector<std::string> &list = utf8Names(mask.longNames);
    long matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const std::string &name : list) {
            for (const char *glob : mask.globs) {
                if (fnmatch(glob, name.c_str(), FNM_CASEFOLD) == 0) {
                    ++matched;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * long(list.size()));
    state.counters["matched"] = double(matched);
    state.SetLabel(mask.mask);
}

BENCHMARK(BM_MatchPatterns)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fnmatch)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Prints the usual table, then ns per name and the ratio for every mask.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const double nsPerName = run.GetAdjustedCPUTime() * 1e6 / NameCount; // ms -> ns, CPU time: the machine is shared
            m_times[name] = nsPerName;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-20s %16s %12s %8s\n", "mask", "MatchPatterns", "fnmatch", "ratio");
        for (size_t i = 0; i < maskCases().size(); ++i) {
            const std::string suffix = "/" + std::to_string(i);
            const auto ours = m_times.find("BM_MatchPatterns" + suffix);
            const auto theirs = m_times.find("BM_Fnmatch" + suffix);
            if (ours == m_times.end() || theirs == m_times.end())
                continue;
            std::printf("%-20s %13.1f ns %9.1f ns %8.2f\n", maskCases()[i].mask, ours->second, theirs->second,
                        ours->second / theirs->second);
        }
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
