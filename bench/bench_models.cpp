// DirectoryModel beside QFileSystemModel and Qt Labs FolderListModel on one
// folder of 100,000 files and 100 folders, in one run: the time from setting
// the folder to "all rows in, sorted by name, folders first", the resident
// memory that took, and a re-sort by size. Each model runs in a process of its
// own (this program started again with --model), so one model's heap does not
// hide another's growth; the rounds alternate the models and the median of
// each is reported.
//
//   bench_models [--files N] [--rounds R] [--dir PATH]
//
// QFileSystemModel: rows counted once its gatherer has delivered them all,
// then sort(0) (folders come first on Linux). FolderListModel: its status
// Ready with every row counted (it sorts on its own thread, folders first).
// The re-sort is sort(Size) on the GUI thread for the two C++ models; for
// FolderListModel, which re-sorts on its thread, the time until its rows
// come back in the new order.

#include "filelist/model/DirectoryModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Folders = 100;

void makeTree(const QByteArray &dir, int files)
{
    const char *const extensions[] = {".txt", ".cpp", ".h", ".png", ".jpg", ".pdf", ".md", ".json", ""};
    for (int i = 0; i < files; ++i) {
        const QByteArray name = dir + "/file_" + QByteArray::number(i * 7919 % 1000003) + extensions[i % 9];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            continue;
        // Sizes that differ, so that the re-sort by size has work to do.
        if (::ftruncate(fd, off_t((i * 37) % 9973)) != 0)
            std::perror("ftruncate");
        ::close(fd);
    }
    for (int i = 0; i < Folders; ++i)
        ::mkdir((dir + "/folder_" + QByteArray::number(i)).constData(), 0755);
}

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

qint64 residentBytes()
{
    ::malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// Runs the event loop until `done` (checked every turn) or a minute.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct Result
{
    double loadMs = 0;
    double growthMb = 0;
    double resortMs = 0;
    double resortCpuMs = 0; // of the GUI thread, whatever the machine's load
    bool ok = false;
};

Result runDirectoryModel(const QString &dir, int rows)
{
    Result result;
    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    DirectoryModel model; // sorted by name, folders first, following the disk
    model.setDirectory(dir);
    result.ok = waitFor([&] { return model.status() == DirectoryModel::Ready; }) && model.rowCount() == rows;
    result.loadMs = timer.nsecsElapsed() / 1e6;
    result.growthMb = (residentBytes() - before) / 1048576.0;
    timer.start();
    const double cpu = threadCpuMs();
    model.sort(DirectoryModel::SizeColumn, Qt::AscendingOrder);
    result.resortMs = timer.nsecsElapsed() / 1e6;
    result.resortCpuMs = threadCpuMs() - cpu;
    return result;
}

Result runFileSystemModel(const QString &dir, int rows)
{
    Result result;
    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir);
    result.ok = waitFor([&] { return model.rowCount(root) == rows; });
    model.sort(0, Qt::AscendingOrder);
    result.loadMs = timer.nsecsElapsed() / 1e6;
    result.growthMb = (residentBytes() - before) / 1048576.0;
    timer.start();
    const double cpu = threadCpuMs();
    model.sort(1, Qt::AscendingOrder);
    result.resortMs = timer.nsecsElapsed() / 1e6;
    result.resortCpuMs = threadCpuMs() - cpu;
    return result;
}

Result runFolderListModel(const QString &dir, int rows)
{
    Result result;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Qt.labs.folderlistmodel\n"
                      "FolderListModel { showDirsFirst: true; sortField: FolderListModel.Name }\n",
                      QUrl());
    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QObject> model(component.create());
    if (!model) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return result;
    }
    model->setProperty("folder", QUrl::fromLocalFile(dir));
    // Status Ready (2) with every row in.
    result.ok = waitFor([&] {
        return model->property("status").toInt() == 2 && model->property("count").toInt() == rows;
    });
    result.loadMs = timer.nsecsElapsed() / 1e6;
    result.growthMb = (residentBytes() - before) / 1048576.0;
    // The first file row (after the folders) in size order is the smallest.
    timer.start();
    const double cpu = threadCpuMs();
    const auto firstFileSize = [&] {
        QVariant value;
        QMetaObject::invokeMethod(model.get(), "get", Q_RETURN_ARG(QVariant, value), Q_ARG(int, Folders),
                                  Q_ARG(QString, QStringLiteral("fileSize")));
        return value.toLongLong();
    };
    model->setProperty("sortField", 3); // FolderListModel.Size
    waitFor([&] { return model->property("status").toInt() == 2 && firstFileSize() == 0; });
    result.resortMs = timer.nsecsElapsed() / 1e6;
    result.resortCpuMs = threadCpuMs() - cpu;
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const int files = option(QStringLiteral("--files"), QStringLiteral("100000")).toInt();
    const int rounds = option(QStringLiteral("--rounds"), QStringLiteral("3")).toInt();
    const QString model = option(QStringLiteral("--model"), QString());

    if (!model.isEmpty()) {
        // One model in this process: prints "load growth resort ok".
        const QString dir = option(QStringLiteral("--dir"), QString());
        const int rows = files + Folders;
        Result result;
        if (model == QLatin1String("DirectoryModel"))
            result = runDirectoryModel(dir, rows);
        else if (model == QLatin1String("QFileSystemModel"))
            result = runFileSystemModel(dir, rows);
        else
            result = runFolderListModel(dir, rows);
        std::printf("%.1f %.1f %.1f %d %.1f\n", result.loadMs, result.growthMb, result.resortMs, int(result.ok),
                    result.resortCpuMs);
        return 0;
    }

    QTemporaryDir temporary;
    QString dir = option(QStringLiteral("--dir"), QString());
    if (dir.isEmpty()) {
        dir = temporary.path();
        std::printf("making %d files and %d folders in %s ...\n", files, Folders, qPrintable(dir));
        makeTree(QFile::encodeName(dir), files);
    }
    const QStringList models{QStringLiteral("DirectoryModel"), QStringLiteral("QFileSystemModel"),
                             QStringLiteral("FolderListModel")};
    std::vector<std::vector<double>> load(3), growth(3), resort(3), resortCpu(3);
    for (int round = 0; round <= rounds; ++round) {
        for (int m = 0; m < 3; ++m) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--model"), models[m], QStringLiteral("--dir"), dir, QStringLiteral("--files"),
                         QString::number(files)});
            child.waitForFinished(-1);
            const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
            if (fields.size() < 5 || fields[3] != "1") {
                std::printf("%s failed: %s\n", qPrintable(models[m]), child.readAllStandardError().constData());
                continue;
            }
            if (round == 0)
                continue; // warms the file system's caches for every model alike
            load[m].push_back(fields[0].toDouble());
            growth[m].push_back(fields[1].toDouble());
            resort[m].push_back(fields[2].toDouble());
            resortCpu[m].push_back(fields[4].toDouble());
        }
    }
    std::printf("\n%d files + %d folders, median of %d rounds\n", files, Folders, rounds);
    std::printf("%-18s %14s %12s %12s %18s\n", "model", "sorted (ms)", "growth (MB)", "resort (ms)",
                "resort CPU (ms)");
    for (int m = 0; m < 3; ++m)
        std::printf("%-18s %14.1f %12.1f %12.1f %18.1f\n", qPrintable(models[m]), median(load[m]), median(growth[m]),
                    median(resort[m]), median(resortCpu[m]));
    const double flmLoad = median(load[2]), flmGrowth = median(growth[2]);
    if (flmLoad > 0 && flmGrowth > 0)
        std::printf("\nDirectoryModel / FolderListModel: time %.2f x, memory growth %.2f x\n", median(load[0]) / flmLoad,
                    median(growth[0]) / flmGrowth);
    const double fsmLoad = median(load[1]), fsmGrowth = median(growth[1]);
    if (fsmLoad > 0 && fsmGrowth > 0)
        std::printf("DirectoryModel / QFileSystemModel: time %.2f x, memory growth %.2f x\n", median(load[0]) / fsmLoad,
                    median(growth[0]) / fsmGrowth);
    return 0;
}
