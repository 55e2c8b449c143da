// The file list following its directories with LiveUpdates on: rows come,
// change and go with the entries, at their sorted places, in slices with the
// event loop in between; selection and current row stay on their rows, a
// renamed entry keeps its row, and the rows end equal to the folders.

#include "TestDir.h"
#include "filelist/FileList.h"
#include "filelist/core/DirectoryFollower.h"
#include "filelist/core/DirectoryWatcher_p.h"
#include "filelist/core/PathCodec.h"

#include <QItemSelectionModel>
#include <QTimer>
#include "filelist/widgets/DetailsView.h"
#include <QtTest>

#include <atomic>
#include <random>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TFileInfo)

namespace {

// What a row or an entry shows: "name size" for a file, "name/" for a folder.
using Listing = QStringList;

Listing folderListing(const QByteArray &dir)
{
    Listing out;
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return out;
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::stat((dir + name).constData(), &st) != 0)
            continue;
        out << (S_ISDIR(st.st_mode) ? QString::fromUtf8(name) + "/"
                                    : QString::fromUtf8(name) + " " + QString::number(st.st_size));
    }
    ::closedir(d);
    out.sort();
    return out;
}

Listing rowListing(const TFileList &list)
{
    Listing out;
    for (int i = 0; i < list.Items()->count(); ++i) {
        const TListItem *item = list.Items()->at(i);
        const QString size = item->subItem(0).trimmed();
        out << (size.isEmpty() ? item->caption() + "/" : item->caption() + " " + size);
    }
    out.sort();
    return out;
}

QStringList captions(const TFileList &list)
{
    QStringList out;
    for (int i = 0; i < list.Items()->count(); ++i)
        out << list.Items()->at(i)->caption();
    return out;
}

// Every row knows its own position and stands for an entry that exists.
bool rowsConsistent(const TFileList &list)
{
    for (int i = 0; i < list.Items()->count(); ++i) {
        const TListItem *item = list.Items()->at(i);
        struct stat st;
        if (item->index() != i || ::stat(item->path().constData(), &st) != 0)
            return false;
    }
    return true;
}

// A list in the details view that follows the disk, sizes in bytes.
struct LiveList
{
    LiveList()
    {
        list.Loaded();
        list.SetViewStyle(vsReport);
        list.resize(800, 400);
        list.SetFileTypes(TFileTypes{ftAll});
        list.SetMask(QStringLiteral("*"));
        list.SetDisplayParentDir(false);
        list.SetLiveUpdates(true);
    }
    TFileList list;
};

bool writeFile(const QByteArray &path, qsizetype size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool sized = ::ftruncate(fd, off_t(size)) == 0;
    ::close(fd);
    return sized;
}

TListItem *rowNamed(const TFileList &list, const QString &caption)
{
    for (int i = 0; i < list.Items()->count(); ++i) {
        if (list.Items()->at(i)->caption() == caption)
            return list.Items()->at(i);
    }
    return nullptr;
}

} // namespace

class TestLiveUpdates : public QObject
{
    Q_OBJECT
private slots:
    void churnAtFullSpeed();
    void readAgainAppliedOverManyTurns();
    void stormAppliedInSlices();
    void neighboursDeleted_data();
    void neighboursDeleted();
    void growingFileShowsItsSize();
    void severalFolders_data();
    void severalFolders();
    void changesDuringReRead();
    void selectionKeptAcrossChanges_data();
    void selectionKeptAcrossChanges();
    void renamedEntryKeepsSelection();
    void orderEqualsFullSort_data();
    void orderEqualsFullSort();
    void listedFolderRemovedAndMadeAgain();
};

void TestLiveUpdates::churnAtFullSpeed()
{
    // Another thread makes, renames and deletes files as fast as it can
    // while the list follows: at the end the rows are the folder's entries,
    // and the changes were applied over several turns of the event loop,
    // with the loop turning in between, rather than in one piece.
    TestDir dir;
    for (int i = 0; i < 2000; ++i)
        QVERIFY(writeFile(dir.bytes() + "file" + QByteArray::number(i), i % 7));
    LiveList l;
    l.list.SetDirectory(dir.path());
    QCOMPARE(l.list.Items()->count(), 2000);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::mt19937 random(7);
        for (int change = 0; change < 30000; ++change) {
            const QByteArray a = dir.bytes() + "file" + QByteArray::number(random() % 3000);
            const QByteArray b = dir.bytes() + "file" + QByteArray::number(random() % 3000);
            switch (random() % 3) {
            case 0:
                writeFile(a, qsizetype(random() % 100));
                break;
            case 1:
                (void)::rename(a.constData(), b.constData());
                break;
            default:
                (void)::unlink(a.constData());
            }
        }
        done = true;
    });
    // A turn of the event loop is a tick of a zero timer; the turns that
    // changed rows are counted, however many row signals each gave.
    int turnsChangingRows = 0;
    bool changedThisTurn = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { changedThisTurn = false; });
    const auto rowsChanged = [&] {
        if (!changedThisTurn)
            ++turnsChangingRows;
        changedThisTurn = true;
    };
    platform::ListItemModel *rows = l.list.Items();
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, rowsChanged);
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, rowsChanged);
    QObject::connect(rows, &QAbstractItemModel::rowsMoved, rowsChanged);
    QObject::connect(rows, &QAbstractItemModel::dataChanged, rowsChanged);
    ticker.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 120000);
    writer.join();
    QTRY_COMPARE_WITH_TIMEOUT(rowListing(l.list), folderListing(dir.bytes()), 30000);
    QVERIFY(rowsConsistent(l.list));
    QVERIFY2(turnsChangingRows > 1, qPrintable(QString::number(turnsChangingRows)));
}

void TestLiveUpdates::readAgainAppliedOverManyTurns()
{
    // Notices lost (a queue of eight) make the list read its folder again
    // whole, and every one of its 10,000 rows takes the details read: far
    // more work than one slice holds, so the rows change over several turns
    // of the event loop, with the loop turning in between.
    platform::detail::setWatcherQueueLimit(8);
    const auto undo = qScopeGuard([] { platform::detail::setWatcherQueueLimit(0); });
    TestDir dir;
    constexpr int files = 10000;
    for (int i = 0; i < files; ++i)
        QVERIFY(writeFile(dir.bytes() + "file" + QByteArray::number(i), 1));
    LiveList l;
    l.list.SetDirectory(dir.path());
    QCOMPARE(l.list.Items()->count(), files);

    int turnsChangingRows = 0;
    bool changedThisTurn = false;
    QSet<int> refreshed;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { changedThisTurn = false; });
    QObject::connect(l.list.Items(), &QAbstractItemModel::dataChanged, [&](const QModelIndex &topLeft) {
        refreshed.insert(topLeft.row());
        if (!changedThisTurn)
            ++turnsChangingRows;
        changedThisTurn = true;
    });
    // More notices than the queue holds, made while the event loop waits.
    for (int i = 0; i < 20; ++i)
        QVERIFY(writeFile(dir.bytes() + "file" + QByteArray::number(i * 97), 2));
    ticker.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.size(), files, 30000);
    QCOMPARE(rowListing(l.list), folderListing(dir.bytes()));
    QVERIFY2(turnsChangingRows > 1, qPrintable(QString::number(turnsChangingRows)));
}

void TestLiveUpdates::stormAppliedInSlices()
{
    // Thousands of files made at once reach the list in one report; the
    // rows come in slices with the event loop in between (a timer sees the
    // count grow through several values), not in one block.
    TestDir dir;
    LiveList l;
    l.list.SetDirectory(dir.path());
    QCOMPARE(l.list.Items()->count(), 0);
    QSet<int> countsSeen;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { countsSeen.insert(l.list.Items()->count()); });
    ticker.start(0);
    constexpr int Files = 6000;
    for (int i = 0; i < Files; ++i)
        QVERIFY(writeFile(dir.bytes() + "storm" + QByteArray::number(i), 1));
    QTRY_COMPARE_WITH_TIMEOUT(l.list.Items()->count(), Files, 60000);
    countsSeen.remove(0);
    countsSeen.remove(Files);
    QVERIFY2(countsSeen.size() >= 2, qPrintable(QString::number(countsSeen.size())));
    QCOMPARE(rowListing(l.list), folderListing(dir.bytes()));
}

void TestLiveUpdates::neighboursDeleted_data()
{
    QTest::addColumn<QByteArrayList>("deleted");
    QTest::newRow("two neighbours") << QByteArrayList{"b", "c"};
    QTest::newRow("first and last") << QByteArrayList{"a", "f"};
    QTest::newRow("every other") << QByteArrayList{"b", "d", "f"};
    QTest::newRow("all") << QByteArrayList{"a", "b", "c", "d", "e", "f"};
}

void TestLiveUpdates::neighboursDeleted()
{
    // Rows deleted together leave no ghost: the rows after them know their
    // new positions, and every row stands for a file that exists.
    QFETCH(QByteArrayList, deleted);
    TestDir dir;
    for (const char *name : {"a", "b", "c", "d", "e", "f"})
        QVERIFY(dir.createFile(name));
    LiveList l;
    l.list.SetDirectory(dir.path());
    QCOMPARE(captions(l.list), (QStringList{"a", "b", "c", "d", "e", "f"}));
    for (const QByteArray &name : deleted)
        QVERIFY(::unlink((dir.bytes() + name).constData()) == 0);
    QTRY_COMPARE(rowListing(l.list), folderListing(dir.bytes()));
    QVERIFY(rowsConsistent(l.list));
    // The views hear the same rows.
    QCOMPARE(l.list.Items()->rowCount(), l.list.Items()->count());
    for (int i = 0; i < l.list.Items()->count(); ++i)
        QCOMPARE(l.list.Items()->data(l.list.Items()->index(i, 0)).toString(), l.list.Items()->at(i)->caption());
}

void TestLiveUpdates::growingFileShowsItsSize()
{
    // A file being written (still open, so only its modification is
    // noticed) shows each new size.
    TestDir dir;
    QVERIFY(dir.createFile("log"));
    LiveList l;
    l.list.SetDirectory(dir.path());
    QCOMPARE(rowListing(l.list), (Listing{"log 0"}));
    const int fd = ::open((dir.bytes() + "log").constData(), O_WRONLY | O_APPEND);
    QVERIFY(fd >= 0);
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    QCOMPARE(::write(fd, "12345", 5), 5);
    QTRY_COMPARE(rowListing(l.list), (Listing{"log 5"}));
    QCOMPARE(::write(fd, "678", 3), 3);
    QTRY_COMPARE(rowListing(l.list), (Listing{"log 8"}));
    // Its attributes: made read-only, it leaves a list that shows no
    // read-only files, and comes back writable.
    l.list.SetFileTypes(TFileTypes{ftArchive});
    QCOMPARE(rowListing(l.list), (Listing{"log 8"}));
    QVERIFY(dir.setMode("log", 0444));
    QTRY_COMPARE(rowListing(l.list), Listing{});
    QVERIFY(dir.setMode("log", 0644));
    QTRY_COMPARE(rowListing(l.list), (Listing{"log 8"}));
}

void TestLiveUpdates::severalFolders_data()
{
    QTest::addColumn<int>("changed"); // which listed folder changes
    QTest::newRow("first") << 0;
    QTest::newRow("second") << 1;
}

void TestLiveUpdates::severalFolders()
{
    // Two listed folders with files of the same names: a change in one
    // reaches that folder's rows only.
    QFETCH(int, changed);
    TestDir base;
    QVERIFY(base.createDir("one"));
    QVERIFY(base.createDir("two"));
    const QByteArrayList folders{base.bytes() + "one/", base.bytes() + "two/"};
    for (const QByteArray &folder : folders) {
        QVERIFY(writeFile(folder + "same", 1));
        QVERIFY(writeFile(folder + "gone", 1));
    }
    LiveList l;
    l.list.SetDirectoryList({base.path() + "one", base.path() + "two"});
    QCOMPARE(l.list.Items()->count(), 4);

    const QByteArray folder = folders.at(changed);
    QVERIFY(writeFile(folder + "same", 42));
    QVERIFY(writeFile(folder + "new", 3));
    QVERIFY(::unlink((folder + "gone").constData()) == 0);

    const auto rowsOf = [&l](const QByteArray &dir) {
        Listing out;
        for (int i = 0; i < l.list.Items()->count(); ++i) {
            const TListItem *item = l.list.Items()->at(i);
            if (item->path().startsWith(dir))
                out << item->caption() + " " + item->subItem(0).trimmed();
        }
        out.sort();
        return out;
    };
    QTRY_COMPARE(rowsOf(folder), folderListing(folder));
    const QByteArray other = folders.at(1 - changed);
    QCOMPARE(rowsOf(other), folderListing(other));
    QCOMPARE(rowsOf(other), (Listing{"gone 1", "same 1"}));
    QVERIFY(rowsConsistent(l.list));
}

void TestLiveUpdates::changesDuringReRead()
{
    // Changes made while the list is read (here by the handler of the first
    // row: that row's file is deleted, another file made) reach the rows
    // once the re-read has ended.
    TestDir dir;
    for (const char *name : {"a", "b", "c"})
        QVERIFY(dir.createFile(name));
    LiveList l;
    l.list.SetDirectory(dir.path());
    auto *follower = l.list.findChild<platform::DirectoryFollower *>();
    QVERIFY(follower);
    bool changedOnce = false;
    bool reported = false;
    l.list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &data) {
        if (changedOnce)
            return;
        changedOnce = true;
        QSignalSpy report(follower, &platform::DirectoryFollower::changesReady);
        QVERIFY(::unlink((dir.bytes() + data.name).constData()) == 0);
        QVERIFY(dir.createFile("made-meanwhile"));
        // The changes are described while the list is still reading.
        reported = report.wait(10000);
    };
    l.list.UpdateFileList();
    QVERIFY(changedOnce);
    QVERIFY(reported);
    l.list.OnFileAdd = nullptr;
    QTRY_COMPARE(rowListing(l.list), folderListing(dir.bytes()));
    QVERIFY(rowsConsistent(l.list));
}

void TestLiveUpdates::selectionKeptAcrossChanges_data()
{
    QTest::addColumn<QByteArray>("made");
    QTest::addColumn<QByteArray>("deleted");
    QTest::newRow("row made above") << QByteArray("a0") << QByteArray();
    QTest::newRow("row deleted above") << QByteArray() << QByteArray("b");
    QTest::newRow("made and deleted above") << QByteArray("a0") << QByteArray("b");
    QTest::newRow("row made below") << QByteArray("z") << QByteArray();
    QTest::newRow("row deleted below") << QByteArray() << QByteArray("x");
}

void TestLiveUpdates::selectionKeptAcrossChanges()
{
    // The views hear of the rows that come and go exactly: the selected and
    // the current row stay on their entries, in the model and in the view.
    QFETCH(QByteArray, made);
    QFETCH(QByteArray, deleted);
    TestDir dir;
    for (const char *name : {"a", "b", "c", "m", "x"})
        QVERIFY(dir.createFile(name));
    LiveList l;
    l.list.SetMultiSelect(true);
    l.list.SetDirectory(dir.path());
    l.list.show();
    TListItem *current = rowNamed(l.list, "m");
    TListItem *alsoSelected = rowNamed(l.list, "c");
    l.list.SetSelected(current);
    l.list.SetItemSelected(alsoSelected, true);
    QCOMPARE(l.list.ItemFocused(), current);

    if (!made.isEmpty())
        QVERIFY(dir.createFile(made));
    if (!deleted.isEmpty())
        QVERIFY(::unlink((dir.bytes() + deleted).constData()) == 0);
    QTRY_COMPARE(rowListing(l.list), folderListing(dir.bytes()));
    QCOMPARE(l.list.ItemFocused(), current);
    QCOMPARE(l.list.SelectedItems().size(), 2);
    QVERIFY(l.list.IsItemSelected(current));
    QVERIFY(l.list.IsItemSelected(alsoSelected));
    // The view's own current index is that row's.
    const auto *view = l.list.findChild<QAbstractItemView *>();
    QVERIFY(view);
    QCOMPARE(view->currentIndex().row(), current->index());
}

void TestLiveUpdates::renamedEntryKeepsSelection()
{
    // Renamed by another program, an entry keeps its row: the row takes the
    // new name and its sorted place, still selected and current.
    TestDir dir;
    for (const char *name : {"apple", "banana", "cherry", "date"})
        QVERIFY(dir.createFile(name));
    LiveList l;
    l.list.SetDirectory(dir.path());
    l.list.show();
    TListItem *banana = rowNamed(l.list, "banana");
    l.list.SetSelected(banana);
    QVERIFY(::rename((dir.bytes() + "banana").constData(), (dir.bytes() + "zucchini").constData()) == 0);
    QTRY_COMPARE(captions(l.list), (QStringList{"apple", "cherry", "date", "zucchini"}));
    QCOMPARE(l.list.SelectedItems(), QList<TListItem *>{banana});
    QCOMPARE(l.list.ItemFocused(), banana);
    QCOMPARE(banana->caption(), QStringLiteral("zucchini"));
    QCOMPARE(banana->path(), dir.bytes() + "zucchini");
}

void TestLiveUpdates::orderEqualsFullSort_data()
{
    QTest::addColumn<TFileInfo>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("natural");
    for (const auto &[column, name] : {std::pair{fiName, "name"}, std::pair{fiSize, "size"},
                                       std::pair{fiModified, "modified"}, std::pair{fiType, "type"}}) {
        for (const bool descending : {false, true}) {
            QTest::addRow("%s %s", name, descending ? "descending" : "ascending") << column << descending << false;
        }
    }
    QTest::newRow("name natural") << fiName << false << true;
    QTest::newRow("name natural descending") << fiName << true << true;
}

void TestLiveUpdates::orderEqualsFullSort()
{
    // Rows placed one change at a time stand in the order a listing of the
    // same folder sorts them in: folders first, sizes and times by value,
    // the sort column and direction, names in natural order where chosen.
    QFETCH(TFileInfo, column);
    QFETCH(bool, descending);
    QFETCH(bool, natural);
    TestDir dir;
    const char *const names[] = {"f1.txt", "f10.txt", "f2.png", "g.c", "h", "k.pdf", "m.md", "q.txt", "x.png"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        QVERIFY(writeFile(dir.bytes() + names[i], (i * 37) % 100));
        QVERIFY(dir.setTimes(names[i], 1'600'000'000, 1'600'000'000 + (i * 7919) % 50 * 3600));
    }
    QVERIFY(dir.createDir("folder-b"));
    QVERIFY(dir.createDir("folder-d"));

    const auto setUp = [&](TFileList &list) {
        list.SetNaturalNameOrder(natural);
        list.SetSortColumn(column);
        if (list.SortDescending() != descending)
            list.SetSortColumn(column);
        QCOMPARE(list.SortDescending(), descending);
    };
    LiveList l;
    setUp(l.list);
    l.list.SetDirectory(dir.path());

    // New files and folders, sizes and times changed, renames, deletions.
    QVERIFY(writeFile(dir.bytes() + "f3.txt", 55));
    QVERIFY(writeFile(dir.bytes() + "a.png", 99));
    QVERIFY(writeFile(dir.bytes() + "h", 77));
    QVERIFY(dir.setTimes("g.c", 1'600'000'000, 1'700'000'000));
    QVERIFY(::rename((dir.bytes() + "k.pdf").constData(), (dir.bytes() + "b.pdf").constData()) == 0);
    QVERIFY(::rename((dir.bytes() + "m.md").constData(), (dir.bytes() + "z.md").constData()) == 0);
    QVERIFY(::unlink((dir.bytes() + "q.txt").constData()) == 0);
    QVERIFY(dir.createDir("folder-a"));
    QVERIFY(::rmdir((dir.bytes() + "folder-d").constData()) == 0);
    QTRY_COMPARE(rowListing(l.list), folderListing(dir.bytes()));

    LiveList fresh;
    fresh.list.SetLiveUpdates(false);
    setUp(fresh.list);
    fresh.list.SetDirectory(dir.path());
    QCOMPARE(captions(l.list), captions(fresh.list));
}

void TestLiveUpdates::listedFolderRemovedAndMadeAgain()
{
    // The listed folder goes: its rows go and its state says so; made again
    // under the same path, its entries come back and are followed again.
    TestDir dir;
    QVERIFY(dir.createDir("listed"));
    QVERIFY(dir.createFile("listed/one", "1"));
    const QByteArray listed = dir.bytes() + "listed/";
    LiveList l;
    QSignalSpy told(&l.list, &TFileList::FolderStateChanged);
    l.list.SetDirectory(QString::fromUtf8(listed));
    QCOMPARE(rowListing(l.list), folderListing(listed));
    QCOMPARE(::unlink((listed + "one").constData()), 0);
    QCOMPARE(::rmdir(listed.constData()), 0);
    QTRY_COMPARE(l.list.FolderStatus(0).state, platform::FolderState::Gone);
    QTRY_COMPARE(l.list.Items()->count(), 0);
    QVERIFY(!told.isEmpty());
    QVERIFY(dir.createDir("listed"));
    for (const char *name : {"a", "b", "c"})
        QVERIFY(dir.createFile(QByteArray("listed/") + name, name));
    QTRY_COMPARE(rowListing(l.list), folderListing(listed));
    QTRY_COMPARE(l.list.FolderStatus(0).state, platform::FolderState::Listed);
    QVERIFY(dir.createFile("listed/later"));
    QTRY_COMPARE(rowListing(l.list), folderListing(listed));
}

QTEST_MAIN(TestLiveUpdates)
#include "tst_liveupdates.moc"
