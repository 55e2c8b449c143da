// A re-read of one directory of 100,000 files in the details view with the
// default columns (icons, type names, times, sorted by name), from the write
// of Directory to the rows in place, against `ls -l` of the same directory and
// a listing with QFileSystemModel (all rows fetched, type and date read,
// sorted), in the same run. Also reports resident memory per row.
//
//   bench_refresh [--files N] [--dir PATH]     (default 100000, a temp dir)

#include "filelist/FileList.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

double timeFileList(TFileList &list, const QString &dir)
{
    QElapsedTimer t;
    t.start();
    list.SetDirectory(dir);
    return t.nsecsElapsed() / 1e6;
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int files = 100000;
    QString dir;
    bool onlyFileList = false; // for profiling: no ls, no QFileSystemModel
    for (int i = 1; i < argc; ++i)
        onlyFileList |= !std::strcmp(argv[i], "--only-filelist");
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--files"))
            files = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--dir"))
            dir = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir temp;
    if (dir.isEmpty()) {
        dir = temp.path();
        std::printf("making %d files in %s ...\n", files, qPrintable(dir));
        makeFiles(dir, files);
    }

    // Memory first, in a fresh process state: an empty, shown file list, then
    // the rows in place.
    auto *list = new TFileList;
    list->Loaded();
    list->SetViewStyle(vsReport);
    list->resize(900, 600);
    list->show();
    QCoreApplication::processEvents();
    const long rssBefore = statusKiB("VmRSS:");
    timeFileList(*list, dir);
    QCoreApplication::processEvents();
    const long rssAfter = statusKiB("VmRSS:");
    const long hwm = statusKiB("VmHWM:");
    const int rows = list->Items()->count();
    std::printf("rows: %d\n", rows);
    std::printf("memory: %.0f bytes/row resident after, %.0f bytes/row at peak (minus the empty list)\n",
                (rssAfter - rssBefore) * 1024.0 / rows, (hwm - rssBefore) * 1024.0 / rows);

    const int runs = 9;
    std::vector<double> ours, ls, fsm;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(timeFileList(*list, dir));
        QCoreApplication::processEvents();
        if (onlyFileList)
            continue;
        ls.push_back(timeLs(dir));
        if (i < 3)
            fsm.push_back(timeFileSystemModel(dir));
    }
    if (onlyFileList) {
        std::printf("re-read (TFileList, details view): %8.1f ms\n", median(ours));
        delete list;
        return 0;
    }
    const double o = median(ours), l = median(ls), f = median(fsm);
    std::printf("re-read (TFileList, details view): %8.1f ms\n", o);
    std::printf("ls -l > /dev/null:                  %8.1f ms\n", l);
    std::printf("QFileSystemModel:                   %8.1f ms\n", f);
    std::printf("ratio TFileList / ls -l:            %8.2f\n", o / l);
    std::printf("ratio TFileList / QFileSystemModel: %8.2f\n", o / f);
    delete list;
    return 0;
}
