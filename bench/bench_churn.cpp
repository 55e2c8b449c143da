// A file list that follows the disk (LiveUpdates) while another process
// changes the listed folder, in the details view with the default columns:
//
//  churn   20,000 files listed; another process makes, renames and deletes
//          files in the folder as fast as it can for 20 s. Reports the
//          longest gap between event-loop turns while the changes come (a
//          1 ms timer records the turns), the time spent in gaps over
//          100 ms, how often the view painted meanwhile, and the time from
//          the churn's end until the rows equal the folder. The gaps follow
//          the machine's load (a GUI thread given a third of a core takes
//          three times as long over a turn), so the longest turn is also
//          given in the GUI thread's processor time, which does not, and
//          the longest gap is split into the GUI thread's time on a
//          processor, waiting for one, and blocked.
//  single  one file made in a quiet listed folder of 1,000 and of 100,000
//          files, 20 times each: the time until its row is in the list and
//          the view has painted (median), and the CPU time the GUI thread
//          spent on the change meanwhile (median).
//
//   bench_churn [--files N] [--seconds S] [--only churn|single] [--rows N] [--repeats R] [--turns]
//
// With --turns the churn also prints what the longest turns (in processor
// time) were made of: every event the application delivers outside another
// one, by receiver and event type.
//
// Where the single change's time goes, at one size (--rows), counted by
// callgrind for the changes alone:
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no
//            bench_churn --only single --rows 100000 --repeats 5

#include "ThreadClock.h"
#include "filelist/FileList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <cstring>
#include <random>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

void makeFiles(const QByteArray &dir, int count, const char *prefix)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray name = dir + prefix + QByteArray::number(i);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

QSet<QByteArray> folderNames(const QByteArray &dir)
{
    QSet<QByteArray> names;
    DIR *d = ::opendir(dir.constData());
    while (d) {
        const dirent *e = ::readdir(d);
        if (!e)
            break;
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.insert(QByteArray(e->d_name));
    }
    if (d)
        ::closedir(d);
    return names;
}

QSet<QByteArray> rowNames(const TFileList &list)
{
    QSet<QByteArray> names;
    for (int i = 0; i < list.Items()->count(); ++i)
        names.insert(list.Items()->at(i)->caption().toUtf8());
    return names;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the event loop for `ms` without spinning: it sleeps unless there is
// work to do.
void idle(int ms)
{
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

void setUp(TFileList &list)
{
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.resize(900, 600);
    list.SetFileTypes(TFileTypes{ftAll});
    list.SetMask(QStringLiteral("*"));
    list.SetDisplayParentDir(false);
    list.SetLiveUpdates(true);
    list.show();
}

// The application of the benchmark: with turn recording on, it times every
// event it delivers outside another one, in the GUI thread's processor time,
// filed under its receiver and type (a timer's or a notifier's receiver by
// its parent, the object that asked for it); the ticker closes each turn.
class TurnApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Turn
    {
        double cpu = 0;
        std::map<std::string, double> parts;
    };

    void setRecording(bool on) { m_recording = on; }
    // Ends the current turn: kept if it is among the longest.
    void endTurn(double cpu)
    {
        if (!m_recording)
            return;
        m_turn.cpu = cpu;
        m_longest.push_back(std::move(m_turn));
        std::sort(m_longest.begin(), m_longest.end(), [](const Turn &a, const Turn &b) { return a.cpu > b.cpu; });
        if (m_longest.size() > 5)
            m_longest.pop_back();
        m_turn = {};
    }
    void printLongest() const
    {
        for (const Turn &turn : m_longest) {
            std::printf("  turn of %.1f ms:", turn.cpu);
            std::vector<std::pair<double, std::string>> parts;
            for (const auto &[name, ms] : turn.parts)
                parts.emplace_back(ms, name);
            std::sort(parts.rbegin(), parts.rend());
            for (size_t i = 0; i < parts.size() && i < 5; ++i)
                std::printf(" %s %.1f;", parts[i].second.c_str(), parts[i].first);
            std::printf("\n");
        }
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_recording || m_depth > 0) {
            ++m_depth;
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        const double start = threadCpuMs();
        std::string name = receiver->metaObject()->className();
        if (receiver->parent() && (event->type() == QEvent::Timer || event->type() == QEvent::SockAct))
            name = std::string(receiver->parent()->metaObject()->className()) + "/" + name;
        name += ":" + std::to_string(int(event->type()));
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        m_turn.parts[name] += threadCpuMs() - start;
        return done;
    }

private:
    bool m_recording = false;
    int m_depth = 0;
    Turn m_turn;
    std::vector<Turn> m_longest;
};

// The child: changes the folder at full speed until `seconds` have passed.
void churn(const QByteArray &dir, int files, int seconds)
{
    std::mt19937 random(1);
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    long changes = 0;
    for (;;) {
        for (int i = 0; i < 256; ++i, ++changes) {
            const QByteArray a = dir + "file" + QByteArray::number(random() % unsigned(files * 3 / 2));
            const QByteArray b = dir + "file" + QByteArray::number(random() % unsigned(files * 3 / 2));
            switch (random() % 3) {
            case 0: {
                const int fd = ::open(a.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0)
                    ::close(fd);
                break;
            }
            case 1:
                (void)::rename(a.constData(), b.constData());
                break;
            default:
                (void)::unlink(a.constData());
            }
        }
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= seconds) {
            std::printf("  changes made: %ld (%.0f a second)\n", changes, double(changes) / seconds);
            std::fflush(stdout);
            return;
        }
    }
}

// Counts the paint events of the widget it filters.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(int *count) : m_count(count) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        return false;
    }

private:
    int *m_count;
};

void runChurn(int files, int seconds, bool turns)
{
    auto *app = static_cast<TurnApplication *>(QCoreApplication::instance());
    QTemporaryDir temp;
    const QByteArray dir = QFile::encodeName(temp.path()) + '/';
    makeFiles(dir, files, "file");
    TFileList list;
    setUp(list);
    list.SetDirectory(temp.path());
    std::printf("churn: %d files listed (%d rows), changed for %d s by another process\n", files,
                list.Items()->count(), seconds);
    std::fflush(stdout);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QFile::decodeName(dir), QString::number(files), QString::number(seconds)});
    if (!child.waitForStarted())
        return;

    // How often the view paints while the rows keep changing.
    int paints = 0;
    PaintCounter counter(&paints);
    list.CurrentView()->viewport()->installEventFilter(&counter);

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    qint64 over100 = 0;
    int gapsOver100 = 0;
    double lastCpu = threadCpuMs();
    double longestCpu = 0;
    int cpuOver16 = 0;
    // What the longest gap was made of: the GUI thread on a processor, ready
    // to run but waiting for one (the scheduler's), and the rest (blocked).
    const int schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    double lastWait = runQueueWaitMs(schedstat);
    double longestGapCpu = 0;
    double longestGapWait = 0;
    bool churning = true;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const double nowCpu = threadCpuMs();
        const double nowWait = runQueueWaitMs(schedstat);
        if (churning) {
            const qint64 gap = now - last;
            if (gap > longest) {
                longestGapCpu = nowCpu - lastCpu;
                longestGapWait = nowWait - lastWait;
            }
            longest = std::max(longest, gap);
            longestCpu = std::max(longestCpu, nowCpu - lastCpu);
            cpuOver16 += nowCpu - lastCpu > 16;
            app->endTurn(nowCpu - lastCpu);
            if (gap > 100) {
                over100 += gap;
                ++gapsOver100;
            }
            if (child.state() == QProcess::NotRunning)
                churning = false;
        }
        last = clock.elapsed();
        lastCpu = threadCpuMs();
        lastWait = runQueueWaitMs(schedstat);
    });
    ticker.start(1);
    app->setRecording(turns);
    while (churning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    app->setRecording(false);
    const int paintsDuringChurn = paints;
    const qint64 churnMs = clock.elapsed();
    // The folder holds still now; its final names are read once, then the
    // clock runs until the rows are those names.
    const QSet<QByteArray> final = folderNames(dir);
    // (The names are compared only once the counts agree: making them takes
    // the GUI thread's time from the rows it waits for.)
    const auto equalRows = [&] { return list.Items()->count() == final.size() && rowNames(list) == final; };
    QElapsedTimer settle;
    settle.start();
    while (!equalRows() && settle.elapsed() < 60000)
        idle(20);
    const bool equal = equalRows();
    std::printf("  longest event-loop gap during the churn: %lld ms\n", longest);
    if (lastWait >= 0)
        std::printf("    of which on a processor %.1f ms, ready but waiting for one %.1f ms, blocked %.1f ms\n",
                    longestGapCpu, longestGapWait, std::max(0.0, double(longest) - longestGapCpu - longestGapWait));
    if (schedstat >= 0)
        ::close(schedstat);
    std::printf("  time in gaps over 100 ms: %lld ms (%d gaps)\n", over100, gapsOver100);
    std::printf("  longest turn in the GUI thread's processor time: %.1f ms (%d turns over 16 ms)\n", longestCpu,
                cpuOver16);
    app->printLongest();
    std::printf("  paints of the view during the churn: %d (%.1f a second)\n", paintsDuringChurn,
                paintsDuringChurn * 1000.0 / double(std::max<qint64>(churnMs, 1)));
    std::printf("  rows equal to the folder %s %lld ms after the churn ended (%lld entries)\n",
                equal ? "after" : "NOT EVEN", settle.elapsed(), qint64(final.size()));
}

void runSingle(int files, int repeats)
{
    QTemporaryDir temp;
    const QByteArray dir = QFile::encodeName(temp.path()) + '/';
    makeFiles(dir, files, "quiet");
    TFileList list;
    setUp(list);
    list.SetDirectory(temp.path());
    // Settled: the first listing's leftovers (freeing, painting) out of the way.
    idle(500);

    std::vector<double> onScreen;
    std::vector<double> cpu;
    // Whether the view painted in the turn after the row came.
    int paints = 0;
    int paintedInTime = 0;
    PaintCounter counter(&paints);
    list.CurrentView()->viewport()->installEventFilter(&counter);
    // Under callgrind (--instr-atstart=no --collect-atstart=no) the changes
    // alone are counted, not the listing.
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < repeats; ++i) {
        const QString name = QStringLiteral("new%1").arg(i);
        const int before = list.Items()->count();
        const int paintsBefore = paints;
        QElapsedTimer t;
        const double cpu0 = threadCpuMs();
        t.start();
        const int fd = ::open((dir + name.toUtf8()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
        // Waits without spinning, so that the GUI thread's CPU time is the
        // change's.
        QEventLoop wait;
        const auto inserted = QObject::connect(list.Items(), &QAbstractItemModel::rowsInserted, &wait, &QEventLoop::quit);
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        if (list.Items()->count() == before)
            wait.exec();
        QObject::disconnect(inserted);
        // On screen once the view has painted: the turn it paints in, or
        // the ones it waits for (a view may lay its rows out in a later
        // turn first).
        QCoreApplication::processEvents();
        if (paints > paintsBefore)
            ++paintedInTime;
        while (paints == paintsBefore && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        onScreen.push_back(double(t.nsecsElapsed()) / 1e6);
        // Whatever the change leaves for later turns (the delayed layout,
        // timers) is its cost too: the event loop sleeps meanwhile.
        idle(50);
        cpu.push_back(threadCpuMs() - cpu0);
    }
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("single: %6d rows: one new file on screen after %.1f ms (median of %d), GUI thread CPU %.2f ms"
                " (painted in the row's turn: %d of %d)\n",
                list.Items()->count(), median(onScreen), repeats, median(cpu), paintedInTime, repeats);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // The process that changes the folder: a program of its own, so that it
    // shares nothing with the list.
    if (argc == 5 && !std::strcmp(argv[1], "--child")) {
        churn(QByteArray(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
        return 0;
    }
    TurnApplication app(argc, argv);
    int files = 20000;
    bool turns = false;
    int seconds = 20;
    QByteArray only;
    int singleRows = 0; // both sizes
    int repeats = 20;
    for (int i = 1; i < argc; ++i)
        turns |= !std::strcmp(argv[i], "--turns");
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--files"))
            files = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--only"))
            only = argv[i + 1];
        if (!std::strcmp(argv[i], "--rows"))
            singleRows = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--repeats"))
            repeats = std::atoi(argv[i + 1]);
    }
    if (only.isEmpty() || only == "churn")
        runChurn(files, seconds, turns);
    if (only.isEmpty() || only == "single") {
        if (singleRows > 0) {
            runSingle(singleRows, repeats);
        } else {
            runSingle(1000, repeats);
            runSingle(100000, repeats);
        }
    }
    return 0;
}
