// A re-read of one directory of 100,000 files in the details view with the
// default columns (icons, type names, times, sorted by name), from the write
// of Directory to the rows in place, against `ls -l` of the same directory and
// a listing with QFileSystemModel (all rows fetched, type and date read,
// sorted; up to 300,000 files), in the same run: listing again and a first
// listing (nothing remembered of the files' DOS attributes). Also reports
// resident memory per row, and the gaps between event-loop turns during a
// re-read (a 1 ms timer records the turns), and a single-threaded loop of
// readdir, statx and the DOS attribute look-up over the same directory, the
// floor of any listing that makes its calls one after another. Prints the
// processor time of one re-read (the GUI thread's and the rest, the rest's in
// user space and in the kernel beside the floor's), the worker threads a
// re-read used, and the listing core's first listing alone against a
// readdir+statx+getxattr loop. --rereads N runs only N re-reads taking
// turns with the floor, --core-listings N only N first listings of the core
// taking turns with that loop: profiles of the workers.
//
//   bench_refresh [--files N] [--dir PATH]     (default 100000, a temp dir)
//   bench_refresh --dir PATH --mount [--fresh-dir PATH2]
//       a directory on a slow mount: a first visit with its gaps, a re-visit
//       and a first listing again, against the serial loop; with PATH2, the
//       same directory on another mount that has not been visited yet, a
//       loop of 32 threads over it (the first visit's fair comparison: on a
//       fresh mount every name costs the file system a look-up)

#include "ThreadClock.h"
#include "filelist/FileList.h"
#include "filelist/core/DosAttributeMemo_p.h"
#include "filelist/model/ShellInfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const Extensions[] = {".txt", ".cpp", ".h", ".png", ".jpg", ".pdf", ".tar.gz", ".md", ".json", ""};

void makeFiles(const QString &dir, int count)
{
    const QByteArray base = QFile::encodeName(dir) + '/';
    for (int i = 0; i < count; ++i) {
        const QByteArray name = base + "file_" + QByteArray::number(i * 7919 % 1000003) + Extensions[i % 10];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (i % 3 == 0)
                (void)!::write(fd, "hello", 5);
            ::close(fd);
        }
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long statusKiB(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    char line[256];
    long value = 0;
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            value = std::atol(line + std::strlen(field) + 1);
    }
    if (f)
        std::fclose(f);
    return value;
}

// A time line of the resident memory and the heap's use while a piece of
// work runs (a thread reads them every 2 ms), with marks the GUI thread
// adds: where a peak falls in a re-read.
class MemoryTrace
{
public:
    void start()
    {
        m_clock.start();
        m_running = true;
        m_sampler = std::thread([this] {
            const long page = ::sysconf(_SC_PAGESIZE);
            while (m_running) {
                long size = 0, resident = 0;
                if (FILE *f = std::fopen("/proc/self/statm", "r")) {
                    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
                        resident = 0;
                    std::fclose(f);
                }
                const struct mallinfo2 heap = ::mallinfo2();
                add({m_clock.nsecsElapsed() / 1e6, resident * page / 1024, long((heap.uordblks + heap.hblkhd) / 1024),
                     long(heap.fordblks / 1024), nullptr});
                if (std::getenv("BENCH_SMAPS") && resident * page / 1024 > m_highest) {
                    m_highest = resident * page / 1024;
                    m_highestMaps = mappings();
                    m_highestMaps += QStringLiteral("arena %1 KiB, mmapped %2 KiB, in use %3 KiB, free %4 KiB, top %5 KiB\n")
                                         .arg(heap.arena / 1024).arg(heap.hblkhd / 1024).arg(heap.uordblks / 1024)
                                         .arg(heap.fordblks / 1024).arg(heap.keepcost / 1024);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    static QString mappings()
    {
        QFile f(QStringLiteral("/proc/self/smaps"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString out, range;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.isEmpty() && !line.contains(':'))
                continue;
            if (line.size() > 0 && (std::isxdigit(uchar(line[0])) && line.contains('-') && !line.startsWith("Rss")))
                range = QString::fromLatin1(line);
            else if (line.startsWith("Rss:")) {
                const long kib = line.mid(4).trimmed().split(' ').value(0).toLong();
                if (kib >= 256)
                    out += QStringLiteral("    %1 KiB  %2\n").arg(kib).arg(range.left(120));
            }
        }
        return out;
    }
    QString highestMaps() const { return m_highestMaps; }
    void mark(const char *what) { add({m_clock.nsecsElapsed() / 1e6, 0, 0, 0, what}); }
    // Prints the marks and every sample whose resident memory differs by
    // more than `stepKiB` from the last printed, in bytes per row of `rows`:
    // the resident memory over `baseKiB`, the heap's use over its own at the
    // start, and the heap's free memory.
    void stop(long baseKiB, int rows, long stepKiB = 100)
    {
        m_running = false;
        m_sampler.join();
        long last = -1 << 30;
        long highest = 0;
        long heapBase = 0; // the heap's use at the start
        for (const Sample &s : m_samples) {
            if (!s.what) {
                heapBase = s.heapUsed;
                break;
            }
        }
        for (const Sample &s : m_samples)
            highest = std::max(highest, s.rss);
        for (const Sample &s : m_samples) {
            const auto perRow = [&](long kib) { return double(kib - baseKiB) * 1024.0 / rows; };
            if (s.what) {
                std::printf("  %8.1f ms  -- %s\n", s.ms, s.what);
            } else if (std::abs(s.rss - last) > stepKiB || s.rss == highest) {
                std::printf("  %8.1f ms  resident %4.0f, heap in use %4.0f, free in the heap %4.0f bytes/row%s\n", s.ms,
                            perRow(s.rss), perRow(s.heapUsed - heapBase + baseKiB), s.heapFree * 1024.0 / rows,
                            s.rss == highest ? "  (highest)" : "");
                last = s.rss;
            }
        }
    }

private:
    struct Sample
    {
        double ms;
        long rss, heapUsed, heapFree;
        const char *what;
    };
    void add(const Sample &s)
    {
        const std::lock_guard lock(m_mutex);
        m_samples.push_back(s);
    }
    QElapsedTimer m_clock;
    std::atomic<bool> m_running{false};
    long m_highest = 0;
    QString m_highestMaps;
    std::thread m_sampler;
    std::mutex m_mutex;
    std::vector<Sample> m_samples;
};

// Sets the process's highest resident memory (VmHWM) to what it holds now,
// so that the next reading of it is the peak of what ran in between.
void resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return;
    (void)!::write(fd, "5", 1);
    ::close(fd);
}

double cpuMs(clockid_t clock)
{
    struct timespec now;
    ::clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// User and system time of `who` (RUSAGE_THREAD or RUSAGE_SELF), in ms.
struct UserSystem
{
    double user = 0;
    double system = 0;
};

UserSystem usage(int who)
{
    struct rusage r;
    ::getrusage(who, &r);
    return {r.ru_utime.tv_sec * 1e3 + r.ru_utime.tv_usec / 1e3, r.ru_stime.tv_sec * 1e3 + r.ru_stime.tv_usec / 1e3};
}

// The processor time of a piece of work: the GUI thread's, and the rest of
// the process's (the workers', also of those that have ended since); the
// rest's part in user space and in the kernel (the kernel's accounting,
// coarser than the totals).
struct CpuTime
{
    double gui = 0;
    double rest = 0;
    UserSystem restSplit;
};

class CpuClock
{
public:
    CpuClock()
        : m_thread(cpuMs(CLOCK_THREAD_CPUTIME_ID))
        , m_process(cpuMs(CLOCK_PROCESS_CPUTIME_ID))
        , m_threadUsage(usage(RUSAGE_THREAD))
        , m_processUsage(usage(RUSAGE_SELF))
    {
    }
    CpuTime elapsed() const
    {
        const double thread = cpuMs(CLOCK_THREAD_CPUTIME_ID) - m_thread;
        const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - m_process;
        const UserSystem threadUsage = usage(RUSAGE_THREAD);
        const UserSystem processUsage = usage(RUSAGE_SELF);
        const UserSystem rest{processUsage.user - m_processUsage.user - (threadUsage.user - m_threadUsage.user),
                              processUsage.system - m_processUsage.system
                                  - (threadUsage.system - m_threadUsage.system)};
        return {thread, process - thread, rest};
    }

private:
    double m_thread;
    double m_process;
    UserSystem m_threadUsage;
    UserSystem m_processUsage;
};

double timeFileList(TFileList &list, const QString &dir, CpuTime *cpu = nullptr)
{
    const CpuClock clock;
    QElapsedTimer t;
    t.start();
    list.SetDirectory(dir);
    const double ms = t.nsecsElapsed() / 1e6;
    if (cpu)
        *cpu = clock.elapsed();
    return ms;
}

// The listing core alone: every directory entry described (a first listing
// reads every DOS attribute), handed to this thread in batches.
double timeCoreListing(const QString &dir, qsizetype *entries = nullptr, double *cpu = nullptr)
{
    const double cpuStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer t;
    t.start();
    platform::DirectoryLister lister;
    QEventLoop wait;
    QObject::connect(&lister, &platform::DirectoryLister::batchesReady, &wait, &QEventLoop::quit);
    QObject::connect(&lister, &platform::DirectoryLister::finished, &wait, &QEventLoop::quit);
    // Asked for what the list asks with its default columns: the names
    // typed, no short names.
    platform::DirectoryLister::Options options;
    options.shortNames = false;
    options.nameType = platform::entryNameType;
    lister.start({QFile::encodeName(dir) + '/'}, options);
    platform::ListedBatch batch;
    qsizetype count = 0;
    for (;;) {
        while (lister.takeBatch(batch))
            count += qsizetype(batch.entries.size());
        if (lister.isFinished())
            break;
        wait.exec();
    }
    if (entries)
        *entries = count;
    if (cpu)
        *cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    return t.nsecsElapsed() / 1e6;
}

// The threads of the process now, by the kernel's count.
int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return 0;
}

double timeLs(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), dir});
    ls.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

double timeFileSystemModel(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    QFileSystemModel model;
    model.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    const QModelIndex root = model.setRootPath(dir);
    const int expected = int(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size());
    while (model.rowCount(root) < expected || model.canFetchMore(root)) {
        if (model.canFetchMore(root))
            model.fetchMore(root);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    model.sort(0, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    qint64 sink = 0;
    for (int r = 0; r < model.rowCount(root); ++r) {
        sink += model.data(model.index(r, 2, root)).toString().size(); // type
        sink += model.data(model.index(r, 3, root)).toString().size(); // date
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (sink == 42)
        std::puts("");
    return ms;
}

// A listing that makes its calls one after another, on one thread: readdir
// and statx (following links) of every entry, the floor; with
// `dosAttributes`, also the DOS attribute look-up of every entry, as the list
// makes it. Its processor time goes to `cpu`.
double timeLoop(const QString &dir, bool dosAttributes, double *cpu = nullptr, UserSystem *split = nullptr)
{
    const UserSystem usageStart = usage(RUSAGE_THREAD);
    const double cpuStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer t;
    t.start();
    const QByteArray path = QFile::encodeName(dir);
    DIR *d = ::opendir(path.constData());
    long sink = 0;
    if (d) {
        const int fd = ::dirfd(d);
        while (const dirent *entry = ::readdir(d)) {
            struct statx st;
            if (::statx(fd, entry->d_name, AT_STATX_DONT_SYNC, STATX_BASIC_STATS | STATX_BTIME, &st) == 0)
                sink += long(st.stx_size);
            if (dosAttributes) {
                char value[64];
                const QByteArray full = path + '/' + entry->d_name;
                sink += ::getxattr(full.constData(), "user.DOSATTRIB", value, sizeof value);
            }
        }
        ::closedir(d);
    }
    if (sink == 42)
        std::puts("");
    const double ms = t.nsecsElapsed() / 1e6;
    if (cpu)
        *cpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    if (split) {
        const UserSystem end = usage(RUSAGE_THREAD);
        *split = {end.user - usageStart.user, end.system - usageStart.system};
    }
    return ms;
}

// The names of a directory read one after another, then their statx and
// DOS attribute look-ups made by `threads` threads, each taking the next
// name not yet taken: what a listing could do with that many threads and no
// other work.
double timeParallelLoop(const QString &dir, int threads)
{
    QElapsedTimer t;
    t.start();
    const QByteArray path = QFile::encodeName(dir);
    DIR *d = ::opendir(path.constData());
    if (!d)
        return 0;
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(d))
        names.emplace_back(entry->d_name);
    std::atomic<size_t> next{0};
    std::atomic<long> sink{0};
    const int fd = ::dirfd(d);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            for (size_t n = next++; n < names.size(); n = next++) {
                struct statx st;
                if (::statx(fd, names[n].constData(), AT_STATX_DONT_SYNC, STATX_BASIC_STATS | STATX_BTIME, &st) == 0)
                    sink += long(st.stx_size);
                char value[64];
                const QByteArray full = path + '/' + names[n];
                sink += ::getxattr(full.constData(), "user.DOSATTRIB", value, sizeof value);
            }
        });
    }
    for (std::thread &thread : pool)
        thread.join();
    ::closedir(d);
    if (sink == 42)
        std::puts("");
    return t.nsecsElapsed() / 1e6;
}

// Records the event-loop turns: a 1 ms timer fires at the first turn after
// each millisecond, so a gap between its calls longer than that is a time
// the window could not answer. With each turn it notes the GUI thread's
// processor time and its time waiting for a processor, so that the longest
// gap can be told apart: the thread's own work, the scheduler's (a busy
// machine), or the thread blocked.
class GapRecorder : public QObject
{
public:
    struct Gap
    {
        double ms = 0;
        double onProcessorMs = 0;
        double waitingMs = -1; // -1: the kernel keeps no schedstat
    };

    ~GapRecorder() override
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    // The most threads the process had at a turn since start().
    int mostThreads() const { return m_mostThreads; }
    void start()
    {
        if (m_schedstat < 0)
            m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        m_mostThreads = threadCount();
        m_turns.clear();
        m_clock.start();
        note();
        m_timer = startTimer(1, Qt::PreciseTimer);
    }
    void stop()
    {
        note();
        killTimer(m_timer);
    }
    std::vector<Gap> gaps() const
    {
        std::vector<Gap> gaps;
        for (size_t i = 1; i < m_turns.size(); ++i) {
            const Turn &a = m_turns[i - 1];
            const Turn &b = m_turns[i];
            gaps.push_back({(b.ns - a.ns) / 1e6, b.cpuMs - a.cpuMs,
                            a.waitMs < 0 || b.waitMs < 0 ? -1 : b.waitMs - a.waitMs});
        }
        return gaps;
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        note();
        m_mostThreads = std::max(m_mostThreads, threadCount());
    }

private:
    struct Turn
    {
        qint64 ns;
        double cpuMs;
        double waitMs;
    };
    void note() { m_turns.push_back({m_clock.nsecsElapsed(), threadCpuMs(), runQueueWaitMs(m_schedstat)}); }

    int m_mostThreads = 0;
    QElapsedTimer m_clock;
    std::vector<Turn> m_turns;
    int m_timer = 0;
    int m_schedstat = -1;
};

// A re-read of `dir` with the gaps between event-loop turns recorded, from
// the write of Directory until the views have settled (a second of event
// loop afterwards, for the layouts the views defer).
double measureGaps(TFileList &list, const QString &dir)
{
    const int threadsBefore = threadCount();
    GapRecorder recorder;
    recorder.start();
    QElapsedTimer t;
    t.start();
    list.SetDirectory(dir);
    const double readMs = t.nsecsElapsed() / 1e6;
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    recorder.stop();
    std::vector<GapRecorder::Gap> gaps = recorder.gaps();
    std::sort(gaps.begin(), gaps.end(), [](const auto &a, const auto &b) { return a.ms < b.ms; });
    const double p99 = gaps[std::min(gaps.size() - 1, size_t(gaps.size() * 0.99))].ms;
    std::printf("event-loop gaps during a re-read of %d rows (%.0f ms) and 1 s after: %zu turns\n",
                list.Items()->count(), readMs, gaps.size());
    double inLongGaps = 0;
    for (const GapRecorder::Gap &gap : gaps)
        inLongGaps += gap.ms > 100 ? gap.ms : 0;
    const GapRecorder::Gap &longest = gaps.back();
    std::printf("longest gap: %.1f ms\n", longest.ms);
    if (longest.waitingMs >= 0)
        std::printf("  of which on a processor %.1f ms, ready but waiting for one %.1f ms, blocked %.1f ms\n",
                    longest.onProcessorMs, longest.waitingMs,
                    std::max(0.0, longest.ms - longest.onProcessorMs - longest.waitingMs));
    std::printf("99th percentile gap: %.1f ms\n", p99);
    std::printf("time in gaps over 100 ms: %.0f ms\n", inLongGaps);
    std::printf("worker threads used: %d\n", recorder.mostThreads() - threadsBefore);
    return readMs;
}

// Runs the event loop for `ms` milliseconds: the views finish what they
// defer (layouts in batches).
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int files = 100000;
    QString dir;
    QString freshDir; // the same directory on a mount not visited yet
    bool onlyFileList = false; // for profiling: no ls, no QFileSystemModel
    bool onlyMemory = false;   // the memory lines alone
    bool memoryTrace = false;  // and the re-read's time line of memory
    bool mount = false;        // a slow mount: one listing, its gaps, the serial loop
    int rereads = 0;           // for profiling the workers: re-reads and floors only
    int coreListings = 0;      // for profiling the workers: the core's first listings and the loop only
    for (int i = 1; i < argc; ++i) {
        onlyFileList |= !std::strcmp(argv[i], "--only-filelist");
        mount |= !std::strcmp(argv[i], "--mount");
        onlyMemory |= !std::strcmp(argv[i], "--memory");
        memoryTrace |= !std::strcmp(argv[i], "--memory-trace");
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--files"))
            files = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--dir"))
            dir = QString::fromLocal8Bit(argv[i + 1]);
        if (!std::strcmp(argv[i], "--core-listings"))
            coreListings = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--rereads"))
            rereads = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--fresh-dir"))
            freshDir = QString::fromLocal8Bit(argv[i + 1]);
    }
    std::optional<QTemporaryDir> temp; // only when no directory is given
    if (dir.isEmpty()) {
        temp.emplace();
        dir = temp->path();
        std::printf("making %d files in %s ...\n", files, qPrintable(dir));
        makeFiles(dir, files);
        // The DOS attribute words of files changed in the last two seconds
        // are read on every listing: let these settle, as the files of a
        // directory a user lists again mostly have.
        QThread::sleep(3);
    }

    if (mount) {
        TFileList list;
        list.Loaded();
        list.SetViewStyle(vsReport);
        list.resize(900, 600);
        list.show();
        QCoreApplication::processEvents();
        // The first visit of the folder (nothing known of it), with its
        // gaps; then a visit again (the DOS attribute words remembered) and
        // a first listing once more.
        const double firstVisit = measureGaps(list, dir);
        const double revisit = timeFileList(list, dir);
        platform::detail::DosAttributeMemo::forgetAll();
        const double listing = timeFileList(list, dir);
        const double serial = timeLoop(dir, /*dosAttributes=*/true);
        std::printf("serial readdir+statx+getxattr loop: %8.1f ms\n", serial);
        std::printf("first visit (TFileList):            %8.1f ms\n", firstVisit);
        std::printf("re-visit (TFileList):               %8.1f ms\n", revisit);
        std::printf("first listing again (TFileList):    %8.1f ms\n", listing);
        std::printf("ratio first visit / serial loop: %.3f\n", firstVisit / serial);
        std::printf("ratio re-visit / serial loop: %.3f\n", revisit / serial);
        std::printf("ratio first listing / serial loop: %.3f\n", listing / serial);
        if (!freshDir.isEmpty()) {
            const double parallel = timeParallelLoop(freshDir, 32);
            std::printf("32-thread loop, another fresh mount: %8.1f ms\n", parallel);
            std::printf("ratio first visit / 32-thread loop on a fresh mount: %.3f\n", firstVisit / parallel);
        }
        return 0;
    }

    if (coreListings > 0) {
        // Only the listing core's first listings (nothing remembered)
        // taking turns with the readdir+statx+getxattr loop.
        std::vector<double> wall, cpu, loopWall, loopCpu;
        for (int i = 0; i < coreListings; ++i) {
            platform::detail::DosAttributeMemo::forgetAll();
            double listingCpu = 0;
            wall.push_back(timeCoreListing(dir, nullptr, &listingCpu));
            cpu.push_back(listingCpu);
            double serialCpu = 0;
            loopWall.push_back(timeLoop(dir, /*dosAttributes=*/true, &serialCpu));
            loopCpu.push_back(serialCpu);
        }
        std::printf("core first listing: %.1f ms, CPU %.1f ms; loop: %.1f ms, CPU %.1f ms\n", median(wall),
                    median(cpu), median(loopWall), median(loopCpu));
        std::printf("ratio core first listing / loop: %.2f, CPU %.2f\n", median(wall) / median(loopWall),
                    median(cpu) / median(loopCpu));
        return 0;
    }

    if (rereads > 0) {
        // Only re-reads (the DOS attribute words remembered) taking turns
        // with the floor, for a profile of the workers: the processor time
        // of each, in user space and in the kernel.
        TFileList list;
        list.Loaded();
        list.SetViewStyle(vsReport);
        list.resize(900, 600);
        list.show();
        timeFileList(list, dir);
        std::vector<double> wall, gui, rest, restUser, restSystem, floorCpu, floorUser, floorSystem;
        for (int i = 0; i < rereads; ++i) {
            CpuTime cpu;
            wall.push_back(timeFileList(list, dir, &cpu));
            QCoreApplication::processEvents();
            gui.push_back(cpu.gui);
            rest.push_back(cpu.rest);
            restUser.push_back(cpu.restSplit.user);
            restSystem.push_back(cpu.restSplit.system);
            double loopCpu = 0;
            UserSystem loopSplit;
            timeLoop(dir, /*dosAttributes=*/false, &loopCpu, &loopSplit);
            floorCpu.push_back(loopCpu);
            floorUser.push_back(loopSplit.user);
            floorSystem.push_back(loopSplit.system);
        }
        std::printf("re-read: %.1f ms; CPU: GUI thread %.1f ms, the rest %.1f ms (user %.1f, system %.1f)\n",
                    median(wall), median(gui), median(rest), median(restUser), median(restSystem));
        std::printf("floor CPU: %.1f ms (user %.1f, system %.1f)\n", median(floorCpu), median(floorUser),
                    median(floorSystem));
        std::printf("ratio the rest / floor's CPU: %.2f\n", median(rest) / median(floorCpu));
        return 0;
    }

    // Memory first, in a fresh process state: an empty, shown file list, then
    // the rows in place and the views settled.
    auto *list = new TFileList;
    list->Loaded();
    list->SetViewStyle(vsReport);
    list->resize(900, 600);
    list->show();
    QCoreApplication::processEvents();
    const long rssBefore = statusKiB("VmRSS:");
    resetPeak();
    MemoryTrace trace;
    if (memoryTrace) {
        QObject::connect(list->Items(), &QAbstractItemModel::rowsInserted, list, [&] { trace.mark("rows shown"); });
        QObject::connect(list->Items(), &QAbstractItemModel::modelReset, list, [&] { trace.mark("model reset"); });
        QObject::connect(list, &TFileList::listingFinished, list, [&] { trace.mark("listing finished"); });
        trace.start();
    }
    timeFileList(*list, dir);
    if (memoryTrace)
        trace.mark("SetDirectory returned");
    settle(1000);
    if (memoryTrace)
        trace.mark("settled; a re-read");
    const long rssAfter = statusKiB("VmRSS:");
    const long hwm = statusKiB("VmHWM:");
    const int rows = list->Items()->count();
    // The same after a re-read, which replaces a list as large as itself:
    // its own peak, from the resident memory at rest before it.
    resetPeak();
    timeFileList(*list, dir);
    if (memoryTrace)
        trace.mark("SetDirectory returned");
    settle(1000);
    if (memoryTrace) {
        trace.stop(rssBefore, rows);
        std::printf("%s", qPrintable(trace.highestMaps()));
        return 0;
    }
    const long rssReread = statusKiB("VmRSS:");
    const long hwmReread = statusKiB("VmHWM:");
    const auto perRow = [&](long kib) { return (kib - rssBefore) * 1024.0 / rows; };
    std::printf("rows: %d\n", rows);
    std::printf("memory: %.0f bytes/row\n", perRow(rssAfter));
    std::printf("memory at peak: %.0f bytes/row\n", perRow(hwm));
    std::printf("memory after a re-read: %.0f bytes/row\n", perRow(rssReread));
    std::printf("memory at peak with a re-read: %.0f bytes/row\n", perRow(hwmReread));
    std::printf("(resident memory with the rows in place and at its highest, minus the empty list)\n");
    if (onlyMemory)
        return 0;

    measureGaps(*list, dir);

    // Listing again (the DOS attribute words remembered), a first listing
    // (nothing remembered), `ls -l` and QFileSystemModel, taking turns.
    const int runs = files > 300000 ? 5 : 9;
    const bool withFileSystemModel = !onlyFileList && files <= 300000;
    std::vector<double> again, first, ls, fsm, serial, statLoop, statLoopCpu, core, guiCpu, restCpu;
    std::vector<double> restUser, restSystem, statLoopUser, statLoopSystem, coreCpu, serialCpu;
    for (int i = 0; i < runs; ++i) {
        CpuTime cpu;
        again.push_back(timeFileList(*list, dir, &cpu));
        guiCpu.push_back(cpu.gui);
        restCpu.push_back(cpu.rest);
        restUser.push_back(cpu.restSplit.user);
        restSystem.push_back(cpu.restSplit.system);
        QCoreApplication::processEvents();
        platform::detail::DosAttributeMemo::forgetAll();
        first.push_back(timeFileList(*list, dir));
        QCoreApplication::processEvents();
        double loopCpu = 0;
        UserSystem loopSplit;
        statLoop.push_back(timeLoop(dir, /*dosAttributes=*/false, &loopCpu, &loopSplit));
        statLoopCpu.push_back(loopCpu);
        statLoopUser.push_back(loopSplit.user);
        statLoopSystem.push_back(loopSplit.system);
        if (onlyFileList)
            continue;
        platform::detail::DosAttributeMemo::forgetAll();
        double listingCpu = 0;
        core.push_back(timeCoreListing(dir, nullptr, &listingCpu));
        coreCpu.push_back(listingCpu);
        serial.push_back(timeLoop(dir, /*dosAttributes=*/true, &loopCpu));
        serialCpu.push_back(loopCpu);
        ls.push_back(timeLs(dir));
        if (withFileSystemModel && i < 3)
            fsm.push_back(timeFileSystemModel(dir));
    }
    const double a = median(again), fl = median(first);
    std::printf("re-read (TFileList, details view), listing again: %8.1f ms, %.2f us/row\n", a, a * 1000 / rows);
    std::printf("re-read (TFileList, details view), first listing: %8.1f ms, %.2f us/row\n", fl, fl * 1000 / rows);
    const double floor = median(statLoop), floorCpu = median(statLoopCpu);
    std::printf("serial readdir+statx loop (the floor):             %8.1f ms, CPU %.1f ms\n", floor, floorCpu);
    std::printf("CPU of one re-read: GUI thread %.1f ms, the rest %.1f ms (user %.1f, system %.1f)\n",
                median(guiCpu), median(restCpu), median(restUser), median(restSystem));
    std::printf("CPU of the floor: user %.1f ms, system %.1f ms\n", median(statLoopUser), median(statLoopSystem));
    std::printf("ratio CPU of a re-read's workers / floor's CPU: %.2f\n", median(restCpu) / floorCpu);
    std::printf("ratio TFileList / floor: %.2f\n", a / floor);
    std::printf("ratio CPU of a re-read / floor's CPU: %.2f (GUI thread %.2f)\n",
                (median(guiCpu) + median(restCpu)) / floorCpu, median(guiCpu) / floorCpu);
    if (!onlyFileList) {
        const double l = median(ls);
        std::printf("ls -l > /dev/null:                                 %8.1f ms\n", l);
        std::printf("serial readdir+statx+getxattr loop:                %8.1f ms\n", median(serial));
        std::printf("first listing of the listing core (DirectoryLister): %6.1f ms\n", median(core));
        std::printf("ratio core first listing / serial loop: %.2f\n", median(core) / median(serial));
        std::printf("CPU of the core's first listing: %.1f ms, of the serial loop: %.1f ms (ratio %.2f)\n",
                    median(coreCpu), median(serialCpu), median(coreCpu) / median(serialCpu));
        std::printf("ratio TFileList / serial loop: %.2f\n", a / median(serial));
        std::printf("ratio TFileList first listing / serial loop: %.2f\n", fl / median(serial));
        if (withFileSystemModel)
            std::printf("QFileSystemModel:                                  %8.1f ms\n", median(fsm));
        std::printf("ratio TFileList / ls -l: %.2f\n", a / l);
        std::printf("ratio TFileList first listing / ls -l: %.2f\n", fl / l);
        if (withFileSystemModel)
            std::printf("ratio TFileList / QFileSystemModel: %.2f\n", a / median(fsm));
    }
    delete list;
    return 0;
}
