// The item model over the listing core, for programs that use Qt's views or
// QML without the file list widget.

#include "SlowMount.h"
#include "TestDir.h"
#include "WatcherLimits.h"

#include "filelist/model/DirectoryModel.h"
#include "filelist/FileList.h"
#include "filelist/core/PathCodec.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QListView>
#include <QMimeData>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#ifdef FILELIST_QML_IMPORT_DIR
#include <QQmlComponent>
#include <QQmlEngine>
#endif

#include <cstdio>
#include <dirent.h>
#include <grp.h>
#include <pwd.h>

namespace {

// Waits until the model has read its directories.
#define WAIT_UNTIL_READ(model) QTRY_VERIFY_WITH_TIMEOUT((model).status() != DirectoryModel::Loading, 10000)

// The rows' names, top to bottom (exact bytes).
QList<QByteArray> rowNames(const DirectoryModel &model)
{
    // Collects `findData(row).name` for each row from the top down, so the list shows the order
    // the model sorted into and the raw name bytes, never display text.
    QList<QByteArray> names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.findData(row).name);
    return names;
}

// The folder's entries as the model's rows should show them by default
// (no hidden ones, no "." and ".."), in byte order.
QList<QByteArray> onDisk(const QByteArray &directory)
{
    QList<QByteArray> names;
    // If the folder can't be opened the result is an empty list, the same as for an empty folder.
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        // Any name beginning with a dot is skipped, which leaves out ".", ".." and hidden entries
        // alike, so the result matches the model only while hidden entries are not shown.
        if (entry->d_name[0] != '.')
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    // QByteArray compares byte by byte, so this is plain byte order with no case folding and no
    // natural number order.
    std::sort(names.begin(), names.end());
    return names;
}

// The rows' names in byte order, to compare with onDisk().
QList<QByteArray> rowSet(const DirectoryModel &model)
{
    // Sorting the rows' names makes the comparison with `onDisk()` ignore whatever order the model
    // shows them in.
    QList<QByteArray> names = rowNames(model);
    std::sort(names.begin(), names.end());
    return names;
}

// Whether index(path) finds every row where it is: the model's own idea of
// its rows' positions is true after the changes.
bool rowsFoundWhereTheyAre(const DirectoryModel &model)
{
    // Each row's path is looked up again with `index(path)`, and the row it finds must be the same
    // one. The first mismatch gives false, and a model with no rows gives true.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(model.path(row)).row() != row)
            return false;
    }
    return true;
}

// How many rows the views were told of as inserted, removed and moved.
struct RowSignals
{
    // The spies start recording when this object is built, so only signals sent after that moment
    // are counted.
    explicit RowSignals(QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , reset(model, &QAbstractItemModel::modelReset)
        , layout(model, &QAbstractItemModel::layoutChanged)
    {
    }
    // Each recorded call adds last - first + 1 rows, read from the argument positions given. For
    // example, one call with rows 3 to 5 and another with row 0 to 0 make 3 + 1 = 4.
    static int rows(const QSignalSpy &spy, int first, int last)
    {
        int count = 0;
        for (const QList<QVariant> &call : spy)
            count += call.at(last).toInt() - call.at(first).toInt() + 1;
        return count;
    }
    // Arguments 1 and 2 are the first and last rows in rowsInserted, rowsRemoved and rowsMoved
    // alike, so the same positions serve all three counts.
    int insertedRows() const { return rows(inserted, 1, 2); }
    int removedRows() const { return rows(removed, 1, 2); }
    int movedRows() const { return rows(moved, 1, 2); }
    // Only the number of reset and layout calls is checked; they carry no row range.
    QSignalSpy inserted, removed, moved, reset, layout;
};

// POSIX rename replaces a target that already exists, and returns 0 on success, which becomes true
// here.
bool renameEntry(const QByteArray &from, const QByteArray &to)
{
    return std::rename(from.constData(), to.constData()) == 0;
}

// Splits on single spaces and drops empty pieces. A doubled space then adds no empty name, and an
// empty string gives an empty list, which the tables use for "no rows".
QList<QByteArray> split(const char *names)
{
    QList<QByteArray> list;
    for (const QByteArray &name : QByteArray(names).split(' ')) {
        if (!name.isEmpty())
            list.append(name);
    }
    return list;
}

} // namespace

// Each private slot is one QtTest test function, and each slot ending in `_data` fills the table
// for the slot of the same name without that suffix.
class TestDirectoryModel : public QObject
{
    Q_OBJECT
private slots:
    void rolesOfOneEntry_data();
    void rolesOfOneEntry();
    void sameRowsAsTheFileList();
    void growsInBatchesUnderTheTester();
    void newDirectoryForgetsTheOld();
    void columnsAndSortOrders_data();
    void columnsAndSortOrders();
    void contentTypesKeepTheTypeOrder();
    void filters_data();
    void filters();
    void status_data();
    void status();
    void indexAndFilePathRoundTrip_data();
    void indexAndFilePathRoundTrip();
    void fileUrlOfEveryByte_data();
    void fileUrlOfEveryByte();
    void mimeTypes_data();
    void mimeTypes();
    void detailsFromTheWorker();
    void liveRowsFollowTheDisk_data();
    void liveRowsFollowTheDisk();
    void renameKeepsTheSelection_data();
    void renameKeepsTheSelection();
    void lostNoticesDuringTheListing();
    void folderRemovedAndMadeAgain_data();
    void folderRemovedAndMadeAgain();
    void foldersWithoutNotices_data();
    void foldersWithoutNotices();
    void folderStopsAnswering();
    void liveUpdatesOff();
    void mimeDataCarriesExactUrls();
    void qmlModule();
};

// One row for a plain file, one for a name with bytes that are not valid UTF-8, and one for a
// folder.
void TestDirectoryModel::rolesOfOneEntry_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << QByteArray("report.txt") << false;
    QTest::newRow("not UTF-8") << QByteArray("r\xe9sum\xe9.txt") << false;
    QTest::newRow("folder") << QByteArray("photos") << true;
}

void TestDirectoryModel::rolesOfOneEntry()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, folder);
    TestDir dir;
    // The file gets the five bytes "12345", which the size checks below expect; a folder gets no
    // content.
    QVERIFY(folder ? dir.createDir(name) : dir.createFile(name, "12345"));
    // The checks below read 1'600'000'000 back as the access time and 1'700'000'000 as the
    // modification time.
    QVERIFY(dir.setTimes(name, 1'600'000'000, 1'700'000'000));
    DirectoryModel model;
    QSignalSpy finished(&model, &DirectoryModel::finished);
    model.setDirectory(dir.path());
    // Reading runs asynchronously, so the model already reports Loading right after `setDirectory`
    // returns, before any event is processed.
    QVERIFY(model.isLoading());
    QCOMPARE(model.status(), DirectoryModel::Loading);
    QVERIFY(finished.wait(10000));
    QVERIFY(!model.isLoading());
    QCOMPARE(model.status(), DirectoryModel::Ready);
    // Only the single created entry may appear, so one row proves the two dot entries are left
    // out.
    QCOMPARE(model.rowCount(), 1); // "." and ".." left out

    const QModelIndex row = model.index(0, 0);
    QCOMPARE(row.data(DirectoryModel::PathRole).toByteArray(), dir.bytes() + name);
    // The path as a QString must encode back to the exact bytes, which matters for the row whose
    // name is not UTF-8.
    QCOMPARE(platform::encodePath(row.data(DirectoryModel::FilePathRole).toString()), dir.bytes() + name);
    // The display text is built the same way the model is expected to build it: decode the bytes
    // to a path, then turn it into display text.
    QCOMPARE(row.data(Qt::DisplayRole).toString(), platform::displayText(platform::decodePath(name)));
    // A folder reports size 0 in the role, while its Size column text is empty (checked below).
    QCOMPARE(row.data(DirectoryModel::SizeRole).toLongLong(), folder ? 0 : 5);
    QCOMPARE(row.data(DirectoryModel::ModifiedRole).toDateTime().toSecsSinceEpoch(), 1'700'000'000);
    QCOMPARE(row.data(DirectoryModel::AccessedRole).toDateTime().toSecsSinceEpoch(), 1'600'000'000);
    QCOMPARE(row.data(DirectoryModel::IsDirectoryRole).toBool(), folder);
    // The attributes role is a bit set; only the directory bit is tested here.
    QCOMPARE(bool(row.data(DirectoryModel::AttributesRole).toUInt() & platform::FileAttributeDirectory), folder);
    QVERIFY(!row.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!row.data(DirectoryModel::IconNameRole).toString().isEmpty());
    // The columns' texts: size empty for a folder, attributes as letters.
    QCOMPARE(model.index(0, DirectoryModel::SizeColumn).data().toString().isEmpty(), folder);
    QCOMPARE(model.index(0, DirectoryModel::AttributesColumn).data().toString(), folder ? "D" : "A");
    QVERIFY(!model.index(0, DirectoryModel::ModifiedColumn).data().toString().isEmpty());
    QVERIFY(model.flags(row) & Qt::ItemIsDragEnabled);
    // QML reads the roles by these names.
    const QHash<int, QByteArray> roles = model.roleNames();
    // Every name a QML delegate may use must be among the role names; QVERIFY2 reports the missing
    // role's name on failure.
    for (const char *role : {"path", "filePath", "fileUrl", "name", "size", "modified", "created", "accessed",
                             "attributes", "isDirectory", "isLink", "iconName", "mimeType", "typeName",
                             "permissions", "owner", "group", "linkTarget", "shortName"})
        QVERIFY2(roles.values().contains(role), role);
}

// The entries are compared as sets of paths, so the widget's and the model's sort orders don't
// matter.
void TestDirectoryModel::sameRowsAsTheFileList()
{
    // The widget and the model give the same entries for the same directory.
    TestDir dir;
    // A folder, a hidden file, a FIFO, a dangling link and 700 files make the 704 entries checked
    // below.
    QVERIFY(dir.createDir("sub"));
    QVERIFY(dir.createFile(".hidden"));
    QVERIFY(dir.createFifo("pipe"));
    QVERIFY(dir.createSymlink("nowhere", "dangling"));
    for (int i = 0; i < 700; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    TFileList list;
    // All file types and no parent-directory entry, so the widget shows the same set as a model
    // that shows hidden entries.
    list.SetFileTypes(TFileTypes{ftAll});
    list.SetDisplayParentDir(false);
    list.SetDirectory(dir.path());
    QSet<QByteArray> fromList;
    for (int i = 0; i < list.Items()->count(); ++i)
        fromList.insert(list.Items()->at(i)->path());

    DirectoryModel model;
    // Without this the hidden file would be missing and the count would be 703.
    model.setShowHidden(true);
    QSignalSpy finished(&model, &DirectoryModel::finished);
    model.setDirectory(dir.path());
    QVERIFY(finished.wait(10000));
    QSet<QByteArray> fromModel;
    for (int i = 0; i < model.rowCount(); ++i)
        fromModel.insert(model.index(i, 0).data(DirectoryModel::PathRole).toByteArray());
    QCOMPARE(fromModel.size(), 704);
    QCOMPARE(fromModel, fromList);
}

void TestDirectoryModel::growsInBatchesUnderTheTester()
{
    // Rows come in several insertions while views watch, and are sorted at
    // the end; the tester checks every signal against the model's answers.
    TestDir dir;
    // 2000 files are enough for the test to expect more than one rowsInserted signal.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    DirectoryModel model;
    // The tester checks each signal the model sends against what the model then reports, failing
    // the test through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QListView listView;
    listView.setModel(&model);
    QTreeView treeView;
    treeView.setModel(&model);
    // Both views are shown so they query the model while rows arrive.
    listView.show();
    treeView.show();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy finished(&model, &DirectoryModel::finished);
    model.setDirectory(dir.path());
    QVERIFY(finished.wait(10000));
    QCOMPARE(model.rowCount(), 2000);
    QVERIFY(inserted.count() > 1);
    // `count()` must agree with `rowCount()` once reading has finished.
    QCOMPARE(model.count(), 2000);
    QList<QByteArray> names = rowNames(model);
    QList<QByteArray> sorted = names;
    std::sort(sorted.begin(), sorted.end()); // "f..." names: byte order is the name order
    QCOMPARE(names, sorted);
}

void TestDirectoryModel::newDirectoryForgetsTheOld()
{
    TestDir first;
    TestDir second;
    // 3000 files make the first listing long enough that the second `setDirectory` arrives while
    // it runs.
    for (int i = 0; i < 3000; ++i)
        QVERIFY(first.createFile("first" + QByteArray::number(i)));
    QVERIFY(second.createFile("only"));
    DirectoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy finished(&model, &DirectoryModel::finished);
    model.setDirectory(first.path());
    model.setDirectory(second.path()); // before the first has finished
    QVERIFY(finished.wait(10000));
    // QTRY_COMPARE waits, because the old rows may still be leaving after finished has been sent.
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data(DirectoryModel::PathRole).toByteArray(), second.bytes() + "only");
    // A single finished signal is expected: the abandoned first listing must not send one.
    QCOMPARE(finished.count(), 1);
}

void TestDirectoryModel::columnsAndSortOrders_data()
{
    // A column of -1 means no sort. The expected list is names separated by spaces, and an empty
    // one means "the order read from disk".
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<bool>("natural");
    QTest::addColumn<bool>("foldersFirst");
    QTest::addColumn<QByteArray>("expected");
    const auto asc = Qt::AscendingOrder, desc = Qt::DescendingOrder;
    // Folders Alpha (modified at 500) and beta (100); files a10.txt (5 bytes,
    // 1000), a2.txt (1000 bytes, 2000), b.txt (30 bytes, 3000), C.md (5 bytes, 2000).
    QTest::newRow("name") << 0 << asc << false << true << QByteArray("Alpha beta a10.txt a2.txt b.txt C.md");
    // Natural order reads digits as numbers, so a2.txt (2) comes before a10.txt (10); plain order
    // compares '1' with '2' and puts a10.txt first.
    QTest::newRow("name natural") << 0 << asc << true << true << QByteArray("Alpha beta a2.txt a10.txt b.txt C.md");
    // Descending reverses the folders among themselves and the files among themselves, but the
    // folders stay on top.
    QTest::newRow("name descending") << 0 << desc << false << true
                                     << QByteArray("beta Alpha C.md b.txt a2.txt a10.txt");
    // With folders mixed in, "a10.txt" < "a2.txt" < "Alpha" because '1' < '2' < 'l' once case is
    // ignored.
    QTest::newRow("name, folders mixed") << 0 << asc << false << false
                                         << QByteArray("a10.txt a2.txt Alpha b.txt beta C.md");
    // a10.txt and C.md are both 5 bytes; the tie goes to the name, so a10.txt comes before C.md,
    // followed by b.txt (30) and a2.txt (1000).
    QTest::newRow("size, ties by name") << int(DirectoryModel::SizeColumn) << asc << false << true
                                        << QByteArray("Alpha beta a10.txt C.md b.txt a2.txt");
    // The name tie-break is reversed as well: C.md (5) comes before a10.txt (5) at the bottom.
    QTest::newRow("size descending") << int(DirectoryModel::SizeColumn) << desc << false << true
                                     << QByteArray("beta Alpha a2.txt b.txt C.md a10.txt");
    // a2.txt and C.md share time 2000, and the tie-break by name puts a2.txt first. The folders
    // run beta (100) and then Alpha (500).
    QTest::newRow("modified, oldest first") << int(DirectoryModel::ModifiedColumn) << asc << false << true
                                            << QByteArray("beta Alpha a10.txt a2.txt C.md b.txt");
    // Reversed in full: b.txt (3000), then C.md and a2.txt (both 2000, name tie reversed), then
    // a10.txt (1000). The folders run Alpha (500) and then beta (100).
    QTest::newRow("modified descending") << int(DirectoryModel::ModifiedColumn) << desc << false << true
                                         << QByteArray("Alpha beta b.txt C.md a2.txt a10.txt");
    // The .md file's type sorts before the .txt type, and the three .txt files keep name order
    // among themselves.
    QTest::newRow("type") << int(DirectoryModel::TypeColumn) << asc << false << true
                          << QByteArray("Alpha beta C.md a10.txt a2.txt b.txt");
    QTest::newRow("none: disk order kept") << -1 << asc << false << true << QByteArray();
}

void TestDirectoryModel::columnsAndSortOrders()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(bool, natural);
    QFETCH(bool, foldersFirst);
    QFETCH(QByteArray, expected);
    TestDir dir;
    // Each entry gets one time for both arguments of `setTimes`, so the modified times in the
    // table hold.
    QVERIFY(dir.createDir("Alpha") && dir.setTimes("Alpha", 500, 500));
    QVERIFY(dir.createDir("beta") && dir.setTimes("beta", 100, 100));
    QVERIFY(dir.createFile("a10.txt", "12345") && dir.setTimes("a10.txt", 1000, 1000));
    QVERIFY(dir.createFile("a2.txt", QByteArray(1000, 'x')) && dir.setTimes("a2.txt", 2000, 2000));
    QVERIFY(dir.createFile("b.txt", QByteArray(30, 'x')) && dir.setTimes("b.txt", 3000, 3000));
    QVERIFY(dir.createFile("C.md", "12345") && dir.setTimes("C.md", 2000, 2000));

    DirectoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.columnCount(), int(DirectoryModel::ColumnCount));
    QCOMPARE(model.headerData(DirectoryModel::NameColumn, Qt::Horizontal).toString(), "Name");
    QCOMPARE(model.headerData(DirectoryModel::SizeColumn, Qt::Horizontal).toString(), "Size");
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    // The order right after reading is saved for the "none" row, which expects the rows to stay in
    // it.
    const QList<QByteArray> diskOrder = rowNames(model);
    // A column of -1 asks for no sort before the view is attached.
    model.sort(-1);
    // A view holds a row across the sort.
    const QPersistentModelIndex held = model.index(dir.path() + "b.txt", DirectoryModel::SizeColumn);
    QVERIFY(held.isValid());

    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The name order and folder options are set before the view sorts, so the sort it asks for
    // uses them.
    model.setNaturalNameOrder(natural);
    model.setFoldersFirst(foldersFirst);
    // As a QTreeView with sorting enabled asks for it.
    QTreeView view;
    view.setModel(&model);
    // For the "none" row the view never sorts, and `sortColumn()` must still be -1.
    if (column >= 0) {
        view.setSortingEnabled(true);
        // `sortByColumn` on a view with sorting enabled reaches the model's `sort()`, as a user's
        // header click would.
        view.sortByColumn(column, order);
    }
    QCOMPARE(model.sortColumn(), column);
    QCOMPARE(rowNames(model), expected.isEmpty() ? diskOrder : split(expected));
    // The order must change without a reset; a reset would make the held index invalid.
    QCOMPARE(reset.count(), 0);
    QVERIFY(held.isValid());
    QCOMPARE(held.column(), int(DirectoryModel::SizeColumn));
    QCOMPARE(model.findData(held.row()).name, QByteArray("b.txt"));
}

void TestDirectoryModel::filters_data()
{
    QTest::addColumn<QStringList>("nameFilters");
    QTest::addColumn<bool>("showHidden");
    QTest::addColumn<bool>("showFiles");
    QTest::addColumn<bool>("showDirs");
    QTest::addColumn<int>("fileTypes");
    QTest::addColumn<QByteArray>("expected");
    // The file-type flags go through the table as ints and are turned back with `fromInt` in the
    // test.
    const int all = FileListFlags::ftAll;
    const int archive = FileListFlags::ftArchive;
    const int archiveReadOnly = FileListFlags::ftArchive | FileListFlags::ftReadonly;
    // Folders come first in each list. By default hidden entries are left out, but the FIFO is
    // kept.
    QTest::newRow("defaults") << QStringList() << false << true << true << all << QByteArray("sub a.txt b.md pipe ro.txt");
    // Name masks do not hide folders: "sub" stays with every mask.
    QTest::newRow("mask") << QStringList{"*.txt"} << false << true << true << all << QByteArray("sub a.txt ro.txt");
    QTest::newRow("two masks, any case") << QStringList{"*.TXT", "*.md"} << false << true << true << all
                                         << QByteArray("sub a.txt b.md ro.txt");
    // A bare word matches as an extension here, so "md" keeps b.md and drops the .txt files.
    QTest::newRow("bare word") << QStringList{"md"} << false << true << true << all << QByteArray("sub b.md");
    // Hidden entries are shown, yet the mask still removes the FIFO and b.md, and .hiddendir is
    // kept because it is a folder.
    QTest::newRow("hidden") << QStringList{"*.txt"} << true << true << true << all
                            << QByteArray(".hiddendir sub .hidden.txt a.txt ro.txt");
    QTest::newRow("files only") << QStringList() << false << true << false << all << QByteArray("a.txt b.md pipe ro.txt");
    // Hidden entries are shown here, so the hidden folder appears alongside "sub".
    QTest::newRow("folders only") << QStringList() << true << false << true << all << QByteArray(".hiddendir sub");
    // The archive type alone drops the FIFO and the read-only ro.txt; adding the read-only flag
    // brings ro.txt back.
    QTest::newRow("archive") << QStringList() << false << true << true << archive << QByteArray("sub a.txt b.md");
    QTest::newRow("archive, read-only") << QStringList() << false << true << true << archiveReadOnly
                                        << QByteArray("sub a.txt b.md ro.txt");
}

void TestDirectoryModel::filters()
{
    QFETCH(QStringList, nameFilters);
    QFETCH(bool, showHidden);
    QFETCH(bool, showFiles);
    QFETCH(bool, showDirs);
    QFETCH(int, fileTypes);
    QFETCH(QByteArray, expected);
    TestDir dir;
    QVERIFY(dir.createFile("a.txt") && dir.createFile("b.md") && dir.createFile(".hidden.txt"));
    // Mode 0444 makes ro.txt read-only for the file-type filter.
    QVERIFY(dir.createFile("ro.txt") && dir.setMode("ro.txt", 0444));
    QVERIFY(dir.createDir("sub") && dir.createDir(".hiddendir") && dir.createFifo("pipe"));

    // Set before and after the listing: the same rows either way.
    for (const bool before : {true, false}) {
        // A fresh model for each turn, so the first turn's filters can't carry over into the
        // second.
        DirectoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto setFilters = [&] {
            model.setNameFilters(nameFilters);
            model.setShowHidden(showHidden);
            model.setShowFiles(showFiles);
            model.setShowDirs(showDirs);
            model.setFileTypes(FileListFlags::FileTypes::fromInt(fileTypes));
        };
        if (before)
            setFilters();
        model.setDirectory(dir.path());
        WAIT_UNTIL_READ(model);
        if (!before)
            setFilters();
        // The order is compared too, so the filtered rows must also keep folders first and names
        // in order.
        QCOMPARE(rowNames(model), split(expected));
    }
}

void TestDirectoryModel::status_data()
{
    QTest::addColumn<QByteArray>("make");
    QTest::addColumn<DirectoryModel::Status>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rows");
    // The "two" row lists a missing folder and one that holds a file: the status is Error but that
    // file's row is still shown.
    QTest::newRow("empty folder") << QByteArray("empty") << DirectoryModel::Ready << QString() << 0;
    QTest::newRow("missing") << QByteArray("missing") << DirectoryModel::Error << QString("No such folder") << 0;
    QTest::newRow("a file") << QByteArray("file") << DirectoryModel::Error << QString("No such folder") << 0;
    QTest::newRow("unreadable") << QByteArray("locked") << DirectoryModel::Error << QString("Permission denied") << 0;
    QTest::newRow("none") << QByteArray() << DirectoryModel::Null << QString() << 0;
    // The rows of the folder that can be read are there all the same.
    QTest::newRow("one of two missing") << QByteArray("two") << DirectoryModel::Error << QString("No such folder") << 1;
}

void TestDirectoryModel::status()
{
    QFETCH(QByteArray, make);
    QFETCH(DirectoryModel::Status, status);
    QFETCH(QString, error);
    QFETCH(int, rows);
    TestDir dir;
    // `make` decides what is created: a folder for "empty" and "locked", a plain file for "file",
    // nothing for "missing" or an empty value.
    if (make == "empty" || make == "locked")
        QVERIFY(dir.createDir(make));
    if (make == "file")
        QVERIFY(dir.createFile(make));
    if (make == "locked") {
        // Mode 0 takes away the right to read the folder. Where the process can read it anyway,
        // the expected Permission denied can't happen, so the row is skipped.
        QVERIFY(dir.setMode(make, 0));
        if (::access((dir.bytes() + make).constData(), R_OK) == 0)
            QSKIP("running with the right to read any folder");
    }
    DirectoryModel model;
    QSignalSpy changed(&model, &DirectoryModel::statusChanged);
    if (make == "two") {
        QVERIFY(dir.createDir("present") && dir.createFile("present/file"));
        model.setDirectories({dir.path() + "missing", dir.path() + "present"});
    } else {
        // An empty `make` passes an empty QString, which the table expects to give the Null
        // status.
        model.setDirectory(make.isEmpty() ? QString() : dir.path() + QString::fromUtf8(make));
    }
    // The status changes asynchronously, so it is polled for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(model.status(), status, 10000);
    // The prefix is checked with `startsWith`. An empty expected text would always match, so the
    // next line also checks that emptiness agrees.
    QVERIFY2(model.errorString().startsWith(error), qPrintable(model.errorString()));
    QCOMPARE(model.errorString().isEmpty(), error.isEmpty());
    // Rows may arrive after the status settles, so the count is polled; the status must still be
    // the same afterwards.
    QTRY_COMPARE(model.rowCount(), rows);
    QCOMPARE(model.status(), status);
    // The Null case may send no status change at all, so the count of signals is only checked for
    // the others.
    if (status != DirectoryModel::Null)
        QVERIFY(changed.count() >= 2); // Loading, then the outcome
    // The folder gets its rights back before the test ends.
    if (make == "locked")
        QVERIFY(dir.setMode(make, 0755));
}

void TestDirectoryModel::indexAndFilePathRoundTrip_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("plain.txt");
    QTest::newRow("not UTF-8") << QByteArray("r\xe9sum\xe9");
    // 0x80 is a UTF-8 continuation byte with nothing before it, so the name can't be decoded
    // without loss.
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z");
    QTest::newRow("folder") << QByteArray("sub dir");
}

void TestDirectoryModel::indexAndFilePathRoundTrip()
{
    QFETCH(QByteArray, name);
    TestDir dir;
    QVERIFY(dir.createFile("other"));
    // Names starting with "sub" are made as folders, the rest as files.
    QVERIFY(name.startsWith("sub") ? dir.createDir(name) : dir.createFile(name));
    // A name that decodes to the same text when read lossily must not be found instead.
    QVERIFY(dir.createFile(platform::displayText(platform::decodePath(name)).toUtf8() + "~"));
    DirectoryModel model;
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);

    // The byte-path overload takes a column, and the index must come back in column 2.
    const QModelIndex byBytes = model.index(dir.bytes() + name, 2);
    QVERIFY(byBytes.isValid());
    QCOMPARE(byBytes.column(), 2);
    QCOMPARE(model.findData(byBytes.row()).name, name);
    const QString path = model.filePath(byBytes);
    QCOMPARE(platform::encodePath(path), dir.bytes() + name);
    // The QString overload finds the same row, in column 0.
    QCOMPARE(model.index(path), model.index(byBytes.row(), 0));
    QCOMPARE(model.index(path + "/"), model.index(byBytes.row(), 0)); // a final slash
    // A path with no entry and an empty path both give an invalid index.
    QVERIFY(!model.index(dir.path() + "nothing").isValid());
    QVERIFY(!model.index(QString()).isValid());
}

void TestDirectoryModel::fileUrlOfEveryByte_data()
{
    QTest::addColumn<QByteArray>("name");
    // Only the URL's last part is given; the folder part is added unchanged in the test.
    QTest::addColumn<QByteArray>("encoded"); // the URL's last part
    QTest::newRow("plain") << QByteArray("a.txt") << QByteArray("a.txt");
    QTest::newRow("space") << QByteArray("a b") << QByteArray("a%20b");
    // Valid UTF-8 is percent-encoded byte by byte: ü is the two bytes C3 BC.
    QTest::newRow("UTF-8") << QByteArray("\xc3\xbc") << QByteArray("%C3%BC");
    // The Latin-1 byte E9 is encoded as %E9 on its own, not first converted to UTF-8 (which would
    // give %C3%A9).
    QTest::newRow("Latin-1 byte") << QByteArray("r\xe9sum\xe9") << QByteArray("r%E9sum%E9");
    // "%" must become %25, otherwise "100%" would read back as a broken escape.
    QTest::newRow("percent") << QByteArray("100%") << QByteArray("100%25");
    // "#" and "?" are encoded as %23 and %3F so they are not taken as the start of a fragment or a
    // query.
    QTest::newRow("hash and question mark") << QByteArray("#1?") << QByteArray("%231%3F");
}

void TestDirectoryModel::fileUrlOfEveryByte()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    TestDir dir;
    QVERIFY(dir.createFile(name));
    DirectoryModel model;
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    QCOMPARE(model.rowCount(), 1);
    const QUrl url = model.index(0, 0).data(DirectoryModel::FileUrlRole).toUrl();
    // `toEncoded()` gives the URL's exact ASCII form, so each byte's escape is compared.
    QCOMPARE(url.toEncoded(), "file://" + dir.bytes() + encoded);
    // The `fileUrl()` method must give the same URL as the role.
    QCOMPARE(model.fileUrl(model.index(0, 0)), url);
    // The URL's path, percent-decoded, is the name's exact bytes.
    QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()), dir.bytes() + name);
}

void TestDirectoryModel::contentTypesKeepTheTypeOrder()
{
    // Names that say nothing of their type: sorted by Type, the rows move
    // as their contents are read, several in one answer of the worker, and
    // end in the order a full sort gives.
    TestDir dir;
    // The length 16 is given explicitly because the header contains zero bytes; built from a plain
    // C string it would stop at the first one.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const QByteArray script("#!/bin/sh\necho hello\n");
    // The files are f10 to f21, with i % 3 choosing the content: 0 gives the PNG header, 1 the
    // shell script, 2 the word "text".
    for (int i = 0; i < 12; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(10 + i), i % 3 == 0 ? picture : i % 3 == 1 ? script : "text"));
    DirectoryModel model;
    // The sort is set before the folder, so rows are placed by type while the types are still
    // being learned.
    model.sort(DirectoryModel::TypeColumn, Qt::AscendingOrder);
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    QCOMPARE(model.rowCount(), 12);
    // Reading the Type column's data for each row is what makes the model look at the contents, as
    // the comment on that call says.
    for (int row = 0; row < model.rowCount(); ++row)
        model.index(row, DirectoryModel::TypeColumn).data(); // asks the worker
    const auto typesRead = [&] {
        for (int i = 0; i < 12; ++i) {
            // Each file is looked up by path, not by row, since rows move as their types arrive.
            const QModelIndex row = model.index(dir.path() + QStringLiteral("f%1").arg(10 + i));
            // f10, f13, f16, f19 must read as PNG, f11, f14, f17, f20 as shell script, and the
            // rest as plain text.
            const char *expected = i % 3 == 0 ? "image/png" : i % 3 == 1 ? "application/x-shellscript" : "text/plain";
            if (row.data(DirectoryModel::MimeTypeRole).toString() != QLatin1String(expected))
                return false;
        }
        return true;
    };
    QTRY_VERIFY(typesRead());
    const QList<QByteArray> placed = rowNames(model);
    // A full sort afterwards must not change the order, which shows that each move made while
    // types arrived left the rows sorted.
    model.sort(DirectoryModel::TypeColumn, Qt::AscendingOrder);
    QCOMPARE(placed, rowNames(model));
}

void TestDirectoryModel::mimeTypes_data()
{
    QTest::addColumn<QByteArray>("name");
    // `kind` picks what is made, and `content` is the file's bytes for a file or the target for a
    // link.
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("iconName");
    QTest::newRow("text by name") << QByteArray("notes.txt") << QByteArray("file") << QByteArray("hi")
                                  << "text/plain" << "text-plain";
    QTest::newRow("Makefile") << QByteArray("Makefile") << QByteArray("file") << QByteArray("all:\n\ttrue\n")
                              << "text/x-makefile" << "text-x-makefile";
    QTest::newRow("script without extension") << QByteArray("configure") << QByteArray("file")
                                              << QByteArray("#!/bin/sh\necho hello\n")
                                              << "application/x-shellscript" << "application-x-shellscript";
    QTest::newRow("picture without extension")
        << QByteArray("picture") << QByteArray("file")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "image/png"
        << "image-png";
    QTest::newRow("broken link") << QByteArray("dangling") << QByteArray("link") << QByteArray("nowhere")
                                 << "inode/symlink" << "inode-symlink";
    // The ".txt" name must not make a dangling link text/plain; it stays a symlink type.
    QTest::newRow("broken link with a name") << QByteArray("gone.txt") << QByteArray("link") << QByteArray("nowhere")
                                             << "inode/symlink" << "inode-symlink";
    QTest::newRow("FIFO") << QByteArray("pipe") << QByteArray("fifo") << QByteArray() << "inode/fifo"
                          << "inode-fifo";
    // A folder's icon name is "folder", not one derived from its type name.
    QTest::newRow("folder") << QByteArray("sub") << QByteArray("dir") << QByteArray() << "inode/directory"
                            << "folder";
}

void TestDirectoryModel::mimeTypes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, mimeType);
    QFETCH(QString, iconName);
    TestDir dir;
    if (kind == "file")
        QVERIFY(dir.createFile(name, content));
    else if (kind == "link")
        QVERIFY(dir.createSymlink(content, name));
    else if (kind == "fifo")
        QVERIFY(dir.createFifo(name));
    else
        QVERIFY(dir.createDir(name));
    DirectoryModel model;
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex row = model.index(0, 0);
    // Where the name says nothing the content decides, once a worker has read it.
    QTRY_COMPARE(row.data(DirectoryModel::MimeTypeRole).toString(), mimeType);
    QCOMPARE(row.data(DirectoryModel::IconNameRole).toString(), iconName);
    // The expected type name is the shared MIME database's comment for that type, the same text
    // the model is expected to show.
    const QString comment = QMimeDatabase().mimeTypeForName(mimeType).comment();
    QCOMPARE(row.data(DirectoryModel::TypeNameRole).toString(), comment);
    QCOMPARE(model.index(0, DirectoryModel::TypeColumn).data().toString(), comment);
}

void TestDirectoryModel::detailsFromTheWorker()
{
    TestDir dir;
    // Mode 0640 gives the owner read and write, the group read, and others nothing.
    QVERIFY(dir.createFile("target.txt") && dir.setMode("target.txt", 0640));
    QVERIFY(dir.createSymlink("target.txt", "link"));
    DirectoryModel model;
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    const QModelIndex file = model.index(dir.path() + "target.txt");
    const QModelIndex link = model.index(dir.path() + "link");
    QVERIFY(file.isValid() && link.isValid());
    // The spy starts before the first request, so the dataChanged that carries the answer is
    // caught.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The first read gives no value yet; it only starts the fetch.
    file.data(DirectoryModel::OwnerRole); // asks a worker
    QTRY_VERIFY(file.data(DirectoryModel::OwnerRole).isValid());
    QVERIFY(!changed.isEmpty());
    // The test created the file, so its owner and group are expected to be the running user's.
    QCOMPARE(file.data(DirectoryModel::OwnerRole).toString(), QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name));
    QCOMPARE(file.data(DirectoryModel::GroupRole).toString(), QString::fromLocal8Bit(::getgrgid(::getgid())->gr_name));
    const auto permissions = QFileDevice::Permissions::fromInt(file.data(DirectoryModel::PermissionsRole).toInt());
    // The file belongs to the running user, so QFileDevice's User bits equal the Owner bits: 0640
    // becomes ReadOwner, WriteOwner, ReadUser, WriteUser and ReadGroup.
    QCOMPARE(permissions, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::WriteOwner
                              | QFileDevice::WriteUser | QFileDevice::ReadGroup);
    // A file that is not a link reports an empty target.
    QCOMPARE(file.data(DirectoryModel::LinkTargetRole).toString(), QString());
    // The target is given as stored in the link, relative, not made absolute.
    QTRY_COMPARE(link.data(DirectoryModel::LinkTargetRole).toString(), "target.txt");
    QVERIFY(link.data(DirectoryModel::IsLinkRole).toBool());
    // The link's permissions are its target's.
    QCOMPARE(link.data(DirectoryModel::PermissionsRole).toInt(), int(permissions));
}

void TestDirectoryModel::liveRowsFollowTheDisk_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QByteArray>("expected");
    // Rows the views were told of: inserted, removed, moved.
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("moved");
    // The folder holds b.txt, d.txt and the folder "sub" at first; d.txt's
    // row is watched through a persistent index.
    QTest::newRow("create") << QByteArray("create c.txt") << QByteArray("sub b.txt c.txt d.txt") << 1 << 0 << 0;
    QTest::newRow("create folder") << QByteArray("mkdir a") << QByteArray("a sub b.txt d.txt") << 1 << 0 << 0;
    QTest::newRow("delete") << QByteArray("delete b.txt") << QByteArray("sub d.txt") << 0 << 1 << 0;
    QTest::newRow("two neighbours deleted") << QByteArray("delete b.txt c.txt") << QByteArray("sub d.txt") << 0 << 2 << 0;
    // e.txt sorts after d.txt, so the row is moved rather than removed and inserted again.
    QTest::newRow("rename: the row moves") << QByteArray("rename b.txt e.txt") << QByteArray("sub d.txt e.txt") << 0 << 0 << 1;
    // c.txt sorts in b.txt's place, so the row only takes the new name and is neither moved nor
    // inserted.
    QTest::newRow("rename in place") << QByteArray("rename b.txt c.txt") << QByteArray("sub c.txt d.txt") << 0 << 0 << 0;
    // Growing a file changes only its data, with no row signals.
    QTest::newRow("grow") << QByteArray("grow d.txt") << QByteArray("sub b.txt d.txt") << 0 << 0 << 0;
    // A hidden file isn't shown by default, so creating one must change no rows.
    QTest::newRow("hidden file") << QByteArray("create .x") << QByteArray("sub b.txt d.txt") << 0 << 0 << 0;
    // The byte 0xE9 sorts after '.', so "c\xe9.txt" comes after b.txt and before d.txt in byte
    // order.
    QTest::newRow("not UTF-8") << QByteArray("create c\xe9.txt") << QByteArray("sub b.txt c\xe9.txt d.txt") << 1 << 0 << 0;
}

void TestDirectoryModel::liveRowsFollowTheDisk()
{
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, expected);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, moved);
    TestDir dir;
    QVERIFY(dir.createFile("b.txt") && dir.createFile("d.txt", "1") && dir.createDir("sub"));
    // Only the two-delete row needs c.txt, as b.txt's neighbour below.
    if (change == "delete b.txt c.txt")
        QVERIFY(dir.createFile("c.txt"));
    DirectoryModel model;
    QVERIFY(model.liveUpdates()); // on by default
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    // The persistent index on d.txt must follow that row through each change.
    const QPersistentModelIndex kept = model.index(dir.path() + "d.txt");
    // The spies are created after reading finishes, so the listing's own insertions are not
    // counted.
    RowSignals rows(&model);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);

    // The first word of `change` names the action, and the rest are the names it works on.
    const QList<QByteArray> words = change.split(' ');
    const QByteArray base = dir.bytes();
    if (words[0] == "create")
        QVERIFY(dir.createFile(words[1]));
    else if (words[0] == "mkdir")
        QVERIFY(dir.createDir(words[1]));
    else if (words[0] == "delete")
        for (const QByteArray &name : words.mid(1))
            QCOMPARE(::unlink((base + name).constData()), 0);
    else if (words[0] == "rename")
        QVERIFY(renameEntry(base + words[1], base + words[2]));
    else if (words[0] == "grow")
        QVERIFY(dir.createFile(words[1], QByteArray(4321, 'x')));

    // Each case waits for the kind of result it should produce before the exact counts are
    // compared.
    if (words[0] == "grow") {
        QTRY_COMPARE(kept.data(DirectoryModel::SizeRole).toLongLong(), 4321);
        QVERIFY(!changedSpy.isEmpty());
    } else if (words[0] == "rename") {
        QTRY_COMPARE(rowNames(model), split(expected));
    } else if (inserted + removed > 0) {
        QTRY_COMPARE(rows.insertedRows(), inserted);
        QTRY_COMPARE(rows.removedRows(), removed);
    } else {
        // Nothing to show: the change must leave the rows alone. Wait for
        // a change that shows to be sure the first one was handled.
        QVERIFY(dir.createFile("zz.txt"));
        QTRY_VERIFY(model.index(dir.path() + "zz.txt").isValid());
        // The extra file is added to the expected names and counts as the one inserted row.
        expected += " zz.txt";
        inserted = 1;
    }
    QCOMPARE(rowNames(model), split(expected));
    QCOMPARE(rows.insertedRows(), inserted);
    QCOMPARE(rows.removedRows(), removed);
    QCOMPARE(rows.movedRows(), moved);
    // No reset and no layout change: the views must be told of every change row by row.
    QCOMPARE(rows.reset.count(), 0);
    QCOMPARE(rows.layout.count(), 0);
    QVERIFY(kept.isValid());
    QCOMPARE(model.findData(kept.row()).name, QByteArray("d.txt"));
    QVERIFY(rowsFoundWhereTheyAre(model));
    // A later change of the row after them reaches that row.
    QVERIFY(dir.createFile("d.txt", "grown"));
    QTRY_COMPARE(kept.data(DirectoryModel::SizeRole).toLongLong(), 5);
    QCOMPARE(model.findData(kept.row()).name, QByteArray("d.txt"));
}

void TestDirectoryModel::renameKeepsTheSelection_data()
{
    QTest::addColumn<QByteArray>("renamedTo");
    QTest::addColumn<int>("row"); // where the renamed row ends
    // The folder holds b, d, f, h; d is selected and current.
    QTest::newRow("stays in place") << QByteArray("e") << 1;
    // "z" sorts after h, so the row ends at the bottom, row 3.
    QTest::newRow("moves down") << QByteArray("z") << 3;
    // "a" sorts before b, so the row ends at the top, row 0.
    QTest::newRow("moves up") << QByteArray("a") << 0;
}

void TestDirectoryModel::renameKeepsTheSelection()
{
    // Another program renames the selected entry: its row takes the new
    // name and keeps the selection and the current row; the neighbours'
    // rows stay selected or not as they were.
    QFETCH(QByteArray, renamedTo);
    QFETCH(int, row);
    TestDir dir;
    for (const char *name : {"b", "d", "f", "h"})
        QVERIFY(dir.createFile(name, "x"));
    DirectoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    QItemSelectionModel selection(&model);
    const QModelIndex selected = model.index(dir.path() + "d");
    // ClearAndSelect with Rows makes d's row both the only selected row and the current one.
    selection.setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    RowSignals rows(&model);

    QVERIFY(renameEntry(dir.bytes() + "d", dir.bytes() + renamedTo));
    // The set of names is polled until it equals the disk; no row may have been removed or
    // inserted on the way.
    QTRY_COMPARE(rowSet(model), onDisk(dir.bytes()));
    QCOMPARE(rows.removedRows(), 0);
    QCOMPARE(rows.insertedRows(), 0);
    QCOMPARE(model.findData(row).name, renamedTo);
    QCOMPARE(selection.currentIndex().row(), row);
    QCOMPARE(selection.selectedRows().size(), 1);
    QCOMPARE(selection.selectedRows().constFirst().row(), row);
    // The current index's path must now be the new name.
    QCOMPARE(model.filePath(selection.currentIndex()), dir.path() + QString::fromLatin1(renamedTo));
    QVERIFY(rowsFoundWhereTheyAre(model));
}

void TestDirectoryModel::lostNoticesDuringTheListing()
{
    // A queue of eight notices: a burst of changes made while the listing
    // runs and the event loop does not turn overflows it. The folder is
    // read again whole, and the rows end equal to it: every new file there,
    // every deleted one gone. A second folder on a slow mount (where it can
    // be had) keeps the listing running while the first is read again, so
    // that what was read again waits for the listing's end.
    const WatcherLimits limits(8, false);
    TestDir dir;
    QVERIFY(dir.createDir("fast") && dir.createDir("source") && dir.createDir("mnt"));
    // 3000 files make the listing long enough for the burst to come while it still runs.
    for (int i = 0; i < 3000; ++i)
        QVERIFY(dir.createFile("fast/old" + QByteArray::number(i)));
    for (int i = 0; i < 20; ++i)
        QVERIFY(dir.createFile("source/slow" + QByteArray::number(i)));
    const QByteArray fast = dir.bytes() + "fast/";
    // SlowMount may fail to mount; then only the fast folder is listed and `expected` starts
    // empty.
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 100);
    QStringList directories{platform::decodePath(fast)};
    QList<QByteArray> expected;
    if (mount.isMounted()) {
        directories.append(mount.path());
        expected = onDisk(mount.bytes());
    }
    DirectoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    bool burstDone = false;
    bool listingRan = false;
    // The handler runs its body at the first rowsInserted only, which comes before the listing
    // ends, and records whether the model was still loading.
    connect(&model, &QAbstractItemModel::rowsInserted, &model, [&] {
        if (burstDone)
            return;
        burstDone = true;
        listingRan = model.status() == DirectoryModel::Loading;
        // 200 new files are made and 200 old ones deleted: old0, old7, up to old1393 (199 × 7).
        // All are distinct, and all exist since 1393 < 3000.
        for (int i = 0; i < 200; ++i) {
            QVERIFY(dir.createFile("fast/new" + QByteArray::number(i), "x"));
            QCOMPARE(::unlink((fast + "old" + QByteArray::number(i * 7)).constData()), 0);
        }
    });
    model.setDirectories(directories);
    QTRY_VERIFY(burstDone);
    QVERIFY(listingRan);
    // The fast folder is read after the burst, so the expected names include its changes.
    expected += onDisk(fast);
    std::sort(expected.begin(), expected.end());
    QTRY_COMPARE_WITH_TIMEOUT(rowSet(model), expected, 30000);
    // (The slow folder's first check takes a while.)
    QTRY_COMPARE_WITH_TIMEOUT(model.status(), DirectoryModel::Ready, 30000);
    QCOMPARE(model.folderStatus(0).state, platform::FolderState::Listed);
    // 200 files were added and 200 removed, so the first folder's count is again 3000.
    QCOMPARE(model.folderStatus(0).count, 3000);
    QVERIFY(rowsFoundWhereTheyAre(model));
    // Still followed: a later change shows.
    QVERIFY(dir.createFile("fast/later"));
    QTRY_VERIFY(model.index(fast + "later").isValid());
}

void TestDirectoryModel::folderRemovedAndMadeAgain_data()
{
    QTest::addColumn<bool>("movedAway");
    QTest::addColumn<bool>("movedIn");
    QTest::newRow("removed, made again") << false << false;
    QTest::newRow("moved away, another moved in") << true << true;
}

void TestDirectoryModel::folderRemovedAndMadeAgain()
{
    // The listed folder goes: its rows go and the status says so. A folder
    // of the same path comes: its rows come.
    QFETCH(bool, movedAway);
    QFETCH(bool, movedIn);
    TestDir dir;
    QVERIFY(dir.createDir("listed") && dir.createFile("listed/one") && dir.createFile("listed/two"));
    const QByteArray listed = dir.bytes() + "listed/";
    DirectoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy states(&model, &DirectoryModel::folderStateChanged);
    model.setDirectory(dir.path() + "listed");
    WAIT_UNTIL_READ(model);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.status(), DirectoryModel::Ready);
    QCOMPARE(model.folderStatus().state, platform::FolderState::Listed);
    RowSignals rows(&model);

    // The folder is either renamed away whole, or emptied and removed with rmdir, which needs it
    // empty first.
    if (movedAway) {
        QVERIFY(renameEntry(dir.bytes() + "listed", dir.bytes() + "elsewhere"));
    } else {
        QCOMPARE(::unlink((listed + "one").constData()), 0);
        QCOMPARE(::unlink((listed + "two").constData()), 0);
        QCOMPARE(::rmdir(listed.constData()), 0);
    }
    // The folder's state, its rows and the model's status must all show that it is gone.
    QTRY_COMPARE(model.folderStatus().state, platform::FolderState::Gone);
    QTRY_COMPARE(model.rowCount(), 0);
    QCOMPARE(model.status(), DirectoryModel::Error);
    QVERIFY2(model.errorString().startsWith("The folder was removed"), qPrintable(model.errorString()));
    QVERIFY(!states.isEmpty());

    // A folder is either built under another name and renamed into place, or made at the path and
    // filled there.
    if (movedIn) {
        QVERIFY(dir.createDir("ready"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(dir.createFile("ready/f" + QByteArray::number(i)));
        QVERIFY(renameEntry(dir.bytes() + "ready", dir.bytes() + "listed"));
    } else {
        QVERIFY(dir.createDir("listed"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(dir.createFile("listed/f" + QByteArray::number(i)));
    }
    // The five new files must appear, with no reset at any point since the spies began.
    QTRY_COMPARE(rowSet(model), onDisk(listed));
    QTRY_COMPARE(model.status(), DirectoryModel::Ready);
    QCOMPARE(model.errorString(), QString());
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(rows.reset.count(), 0);
    // A file added afterwards shows that the new folder at that path is followed too.
    QVERIFY(dir.createFile("listed/later"));
    QTRY_COMPARE(rowSet(model), onDisk(listed));
}

void TestDirectoryModel::foldersWithoutNotices_data()
{
    // Where no notice comes, the folder is checked now and then.
    QTest::addColumn<bool>("mount");
    QTest::newRow("watches refused") << false;
    QTest::newRow("a mount changed on its server") << true;
}

void TestDirectoryModel::foldersWithoutNotices()
{
    QFETCH(bool, mount);
    // The watcher limits hold for the whole test.
    const WatcherLimits limits(0, !mount);
    TestDir dir;
    QVERIFY(dir.createDir("source") && dir.createDir("mnt"));
    QVERIFY(dir.createFile("source/a", "1") && dir.createFile("source/b", "2"));
    std::unique_ptr<SlowMount> slow;
    QByteArray listed = dir.bytes() + "source/";
    if (mount) {
        // Changes made in the source folder give no notice on the mount, as
        // on a network share changed on its server.
        slow = std::make_unique<SlowMount>(dir.path() + "source", dir.path() + "mnt", 0);
        SLOWMOUNT_OR_SKIP(*slow);
        // The model lists the mount's path, while the changes below are made in the source folder.
        listed = slow->bytes();
    }
    DirectoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDirectory(platform::decodePath(listed));
    WAIT_UNTIL_READ(model);
    QTRY_COMPARE(rowSet(model), split("a b"));
    // c is created, a is deleted and b is rewritten with "grown" (5 bytes), so both the names and
    // b's size must change.
    QVERIFY(dir.createFile("source/c", "33"));
    QCOMPARE(::unlink((dir.bytes() + "source/a").constData()), 0);
    QVERIFY(dir.createFile("source/b", "grown"));
    // The timeout is 15 seconds, since without notices these changes reach the model only at a
    // later check.
    QTRY_COMPARE_WITH_TIMEOUT(rowSet(model), split("b c"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(model.index(listed + "b").data(DirectoryModel::SizeRole).toLongLong(), 5, 15000);
    QCOMPARE(model.status(), DirectoryModel::Ready);
    QCOMPARE(model.folderStatus().state, platform::FolderState::Listed);
}

void TestDirectoryModel::folderStopsAnswering()
{
    // A folder on a mount that stops answering: the model says so (no
    // thread of it waits on the GUI thread), and lists it once it answers.
    TestDir dir;
    QVERIFY(dir.createDir("source") && dir.createDir("mnt"));
    QVERIFY(dir.createDir("source/sub") && dir.createFile("source/sub/a") && dir.createFile("source/sub/b"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);
    // The mount is made to stop answering before the model is given a folder on it.
    QVERIFY(mount.hang());
    DirectoryModel model;
    model.setDirectory(mount.path() + "sub");
    // The error must come within 15 seconds, while the folder still doesn't answer.
    QTRY_COMPARE_WITH_TIMEOUT(model.status(), DirectoryModel::Error, 15000);
    QVERIFY2(model.errorString().startsWith("The folder does not answer"), qPrintable(model.errorString()));
    QCOMPARE(model.folderStatus().state, platform::FolderState::NotAnswering);
    // Once the mount answers again, the model must list the folder and clear the error without a
    // new `setDirectory` call.
    QVERIFY(mount.resume());
    QTRY_COMPARE_WITH_TIMEOUT(model.status(), DirectoryModel::Ready, 15000);
    QCOMPARE(rowSet(model), split("a b"));
    QCOMPARE(model.errorString(), QString());
}

void TestDirectoryModel::liveUpdatesOff()
{
    TestDir dir;
    QVERIFY(dir.createFile("a.txt"));
    DirectoryModel model;
    // Live updates are turned off before the listing starts.
    model.setLiveUpdates(false);
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    QVERIFY(dir.createFile("b.txt"));
    // Turned on again, the model catches up with what happened meanwhile
    // (without a reset), and follows from then on.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Twenty turns of the event loop, each up to 10 ms, give any change a chance to show, and none
    // may.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCOMPARE(rowNames(model), split("a.txt"));
    model.setLiveUpdates(true);
    // Turning live updates on must bring in b.txt, made while they were off.
    QTRY_COMPARE(rowNames(model), split("a.txt b.txt"));
    QVERIFY(dir.createFile("c.txt"));
    QTRY_COMPARE(rowNames(model), split("a.txt b.txt c.txt"));
    // The catching up and the following changes come as row insertions, never a reset.
    QCOMPARE(reset.count(), 0);
}

void TestDirectoryModel::mimeDataCarriesExactUrls()
{
    TestDir dir;
    QVERIFY(dir.createFile("r\xe9sum\xe9") && dir.createFile("plain") && dir.createFile("other"));
    DirectoryModel model;
    model.setDirectory(dir.path());
    WAIT_UNTIL_READ(model);
    // The model offers only the URI list format.
    QCOMPARE(model.mimeTypes(), QStringList{"text/uri-list"});
    const QModelIndex latin = model.index(dir.bytes() + "r\xe9sum\xe9");
    const QModelIndex plain = model.index(dir.bytes() + "plain");
    // A view hands every column of a selected row: one URL per row.
    std::unique_ptr<QMimeData> data(model.mimeData({latin, plain, latin.siblingAtColumn(1), plain.siblingAtColumn(3)}));
    QVERIFY(data);
    // The URI list is trimmed and split by line, and each line is trimmed again, so line endings
    // don't matter.
    const QList<QByteArray> lines = data->data("text/uri-list").trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // The URLs come in the order of the indexes, with the Latin-1 bytes escaped as is.
    QCOMPARE(lines[0].trimmed(), "file://" + dir.bytes() + "r%E9sum%E9");
    QCOMPARE(lines[1].trimmed(), "file://" + dir.bytes() + "plain");
    QVERIFY(model.supportedDragActions() & Qt::CopyAction);
}

void TestDirectoryModel::qmlModule()
{
#ifndef FILELIST_QML_IMPORT_DIR
    QSKIP("built without Qt Qml: no QML module");
#else
    // `import FileList` from the build, or from where QML_IMPORT_PATH says
    // (an installed module); a QML delegate reads the roles by name.
    TestDir dir;
    QVERIFY(dir.createFile("small.txt", "1") && dir.createFile("big.txt", "12345"));
    QVERIFY(dir.createFile("skipped.md") && dir.createFile("r\xe9sum\xe9.txt"));
    QQmlEngine engine;
    // An import path set in the environment takes precedence; the build's module folder is added
    // only when none is set.
    if (qEnvironmentVariableIsEmpty("QML_IMPORT_PATH"))
        engine.addImportPath(QStringLiteral(FILELIST_QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    // The component lists .txt files by size, largest first. A Repeater makes a delegate per row
    // that reads roles by name, and `get()` reads a row's role directly.
    component.setData("import QtQuick\n"
                      "import FileList\n"
                      "Item {\n"
                      "    property alias model: files\n"
                      "    DirectoryModel { id: files; nameFilters: ['*.txt']\n"
                      "                     sortColumn: DirectoryModel.SizeColumn; sortOrder: Qt.DescendingOrder }\n"
                      "    Repeater { id: rows; model: files\n"
                      "        Item { property string rowName: name; property url rowUrl: fileUrl\n"
                      "               property bool folder: isDirectory; property var bytes: size } }\n"
                      "    function row(i) { var r = rows.itemAt(i); return [r.rowName, r.rowUrl.toString(), r.folder, r.bytes] }\n"
                      "    function viaGet(i) { return files.get(i, 'name') + ' ' + files.get(i, 'size') }\n"
                      "    function ready() { return files.status === DirectoryModel.Ready && rows.count === files.count }\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // The model is reached through the root item's alias property, as the QML object built above.
    auto *model = root->property("model").value<QAbstractItemModel *>();
    QVERIFY(model);
    // The folder is set through the property system, the same way a QML binding would set it.
    model->setProperty("directory", dir.path());
    // `ready()` is true once the model's status is Ready and the Repeater has made a delegate for
    // every row.
    const auto ready = [&root] {
        QVariant result;
        QMetaObject::invokeMethod(root.get(), "ready", Q_RETURN_ARG(QVariant, result));
        return result.toBool();
    };
    QTRY_VERIFY_WITH_TIMEOUT(ready(), 10000);
    // skipped.md is filtered out, so three .txt files remain.
    QCOMPARE(model->rowCount(), 3);
    const auto row = [&root](int i) {
        QVariant result;
        QMetaObject::invokeMethod(root.get(), "row", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, i));
        return result.toList();
    };
    // Sorted by size, largest first: big.txt (5 bytes) is row 0, small.txt (1 byte) row 1, and the
    // file with the Latin-1 name row 2.
    QCOMPARE(row(0).value(0).toString(), "big.txt");
    QCOMPARE(row(0).value(1).toString(), QString("file://" + dir.path() + "big.txt"));
    QCOMPARE(row(0).value(2).toBool(), false);
    QCOMPARE(row(0).value(3).toLongLong(), 5);
    // The URL string is percent-encoded ASCII, so it can be compared as Latin-1 bytes, with each
    // E9 byte as %E9.
    QCOMPARE(row(2).value(1).toString().toLatin1(), "file://" + dir.bytes() + "r%E9sum%E9.txt");
    QVariant viaGet;
    QMetaObject::invokeMethod(root.get(), "viaGet", Q_RETURN_ARG(QVariant, viaGet), Q_ARG(QVariant, 1));
    // `get()` reads the name and size roles of row 1, which is small.txt with 1 byte.
    QCOMPARE(viaGet.toString(), "small.txt 1");
#endif
}

// QTEST_MAIN supplies `main()` and runs every private slot above in declaration order, each test
// function after its `_data` slot.
QTEST_MAIN(TestDirectoryModel)
#include "tst_directorymodel.moc"
