// The file list's vocabulary, column table and list-view behaviour: initial
// values, the columns that each ViewColumns set builds, the row makers and
// files dropped from other programs.

#include "TestDir.h"
#include "filelist/FileList.h"
#include "filelist/core/PathCodec.h"
#include "filelist/model/ShellInfo.h"
#include "filelist/model/SystemImageList.h"

#include <QMimeDatabase>
#include <QScopeGuard>

#include <QHeaderView>
#include <QMimeData>
#include "filelist/widgets/DetailsView.h"
#include <QUrl>
#include <QtTest>

// Qt Test cases for TFileList and TFileListView, driven through the same setters, row makers and
// events the widget serves. They cover the stored form of the type and column sets, the defaults
// of a new list, and the column table built once Loaded() has run and the report style is shown.
// They also cover the captions per list, rows made without reading the disk, and URL drops
// reaching OnFileDrop. Rows listed from real temporary folders are checked for their Type text,
// icon and modified time. The macro makes TFileInfos usable as a column of the data-driven tests.
Q_DECLARE_METATYPE(TFileInfos)

class TestFileList : public QObject
{
    Q_OBJECT
private slots:
    void setBits();
    void initialValues();
    void buildColumns_data();
    void buildColumns();
    void columnCaptions();
    void addFolderIgnoresPath();
    void addFileUsesDisplayNameAndIcon();
    void dropRaisesOnFileDropOnce();
    void dropWithoutHandlerOrWhenRefused();
    void entryKindsShowTheirTypes_data();
    void entryKindsShowTheirTypes();
    void listedRowsTypedAsTheirNames_data();
    void listedRowsTypedAsTheirNames();
    void timeTextsFollowZoneBetweenListings();
};

// The sizes pin the sets to one and two bytes, and bits() gives each member a single bit.
void TestFileList::setBits()
{
    // The stored forms of the sets are part of the component's interface.
    QCOMPARE(sizeof(TFileTypes), size_t(1));
    QCOMPARE(sizeof(TFileInfos), size_t(2));
    // Two members giving 3 means ftArchive and ftReadonly hold bits 0 and 1; ftAll alone is 0x20,
    // bit 5.
    QCOMPARE((TFileTypes{ftArchive, ftReadonly}.bits()), quint8(3));
    QCOMPARE(TFileTypes{ftAll}.bits(), quint8(0x20));
    // Four distinct members giving 15 puts fiName to fiModified on bits 0 to 3; fiAll has its own
    // bit 10 (0x400), yet IsColumnShown counts it as holding fiPath.
    QCOMPARE((TFileInfos{fiName, fiSize, fiType, fiModified}.bits()), quint16(15));
    QCOMPARE(TFileInfos{fiAll}.bits(), quint16(0x400));
    QVERIFY(IsColumnShown(TFileInfos{fiAll}, fiPath));
    QVERIFY(!IsColumnShown(TFileInfos{fiName}, fiPath));
}

void TestFileList::initialValues()
{
    TFileList list;
    QCOMPARE(list.Directory(), QString());
    QCOMPARE(list.FileTypes(), (TFileTypes{ftArchive, ftReadonly}));
    QVERIFY(list.DisplayDirectory());
    QVERIFY(list.DisplayParentDir());
    QCOMPARE(list.Mask(), QStringLiteral("*.*"));
    QCOMPARE(list.SortColumn(), fiName);
    QCOMPARE(list.ViewColumns(), (TFileInfos{fiName, fiSize, fiType, fiModified}));
    QCOMPARE(list.ViewStyle(), vsIcon);
    QVERIFY(!list.AcceptFiles());
    QVERIFY(!list.SortDescending());
    // Construction builds no columns and reads nothing.
    QCOMPARE(list.ColumnCount(), 0);
    QCOMPARE(list.Items()->count(), 0);
}

void TestFileList::buildColumns_data()
{
    QTest::addColumn<TFileInfos>("columns");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("widths");
    // Position of each TFileInfo in the built list of columns, or -1 where it gets no column; ten
    // entries, one per info.
    QTest::addColumn<QList<int>>("listIndexes"); // by TFileInfo, fiName..fiPath

    QTest::newRow("initial") << TFileInfos{fiName, fiSize, fiType, fiModified}
                             << QStringList{"Name", "Size", "Type", "Modified"} << QList<int>{150, 60, 130, 100}
                             << QList<int>{0, 1, 2, 3, -1, -1, -1, -1, -1, -1};
    // Name and Size are built even when the set leaves them out, at width 0; an empty set gives
    // exactly those two zero-width columns.
    QTest::newRow("empty") << TFileInfos{} << QStringList{"Name", "Size"} << QList<int>{0, 0}
                           << QList<int>{0, 1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Path is the tenth info, so listIndexes[9] is 2: it follows the two built-in columns.
    QTest::newRow("path only") << TFileInfos{fiPath} << QStringList{"Name", "Size", "Path"}
                               << QList<int>{0, 0, 200} << QList<int>{0, 1, -1, -1, -1, -1, -1, -1, -1, 2};
    // Size asked for gets its real width of 60 instead of 0, and Attributes, the seventh info,
    // lands at list position 2.
    QTest::newRow("size and attributes")
        << TFileInfos{fiSize, fiAttributes} << QStringList{"Name", "Size", "Attributes"} << QList<int>{0, 60, 60}
        << QList<int>{0, 1, -1, -1, -1, -1, 2, -1, -1, -1};
    const QStringList all{"Name",     "Size",       "Type",     "Modified", "Created",
                          "Last Access", "Attributes", "Dos Name", "Dos Ext",  "Path"};
    const QList<int> allWidths{150, 60, 130, 100, 100, 85, 60, 130, 60, 200};
    const QList<int> identity{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("all") << TFileInfos{fiAll} << all << allWidths << identity;
    // Once fiAll is in the set, the other members change nothing: the table equals the plain fiAll
    // row.
    QTest::newRow("all with others") << TFileInfos{fiAll, fiPath, fiSize} << all << allWidths << identity;
}

void TestFileList::buildColumns()
{
    QFETCH(TFileInfos, columns);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, listIndexes);

    TFileList list;
    list.SetViewColumns(columns); // icon view: only stored
    QCOMPARE(list.ColumnCount(), 0);
    // The columns are built only after Loaded() and the switch to report style; showing the widget
    // lets the header take its section sizes.
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.resize(900, 300);
    list.show();

    QCOMPARE(list.ColumnCount(), captions.size());
    platform::DetailsView *view = list.ReportView();
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(list.Column(i).caption, captions[i]);
        QCOMPARE(list.Column(i).width, widths[i]);
        // The header sizes are the table widths times ColumnWidthScale, rounded; at a scale of
        // 1.5, Name's 150 becomes 225.
        QCOMPARE(view->header()->sectionSize(i), qRound(widths[i] * list.ColumnWidthScale()));
        QCOMPARE(list.Items()->headerData(i, Qt::Horizontal).toString(), captions[i]);
        // Only the column at position 1, Size, is right-aligned; every other built column is
        // left-aligned.
        const Qt::Alignment expected = i == 1 ? Qt::AlignRight : Qt::AlignLeft;
        QCOMPARE(list.Column(i).alignment & Qt::AlignHorizontal_Mask, expected);
    }
    // ColumnDefs (by info) and ListColumnInfo (by position) must map back to each other for every
    // info that got a column.
    for (int info = fiName; info < fiAll; ++info) {
        QCOMPARE(list.ColumnTable().ColumnDefs[size_t(info)].ListIndex, listIndexes[info]);
        if (listIndexes[info] >= 0)
            QCOMPARE(list.ColumnTable().ListColumnInfo[size_t(listIndexes[info])], TFileInfo(info));
    }
}

void TestFileList::columnCaptions()
{
    TFileList list;
    // A caption set before Loaded() is used by the first build.
    list.SetColumnCaption(fiName, QStringLiteral("Nome"));
    list.Loaded();
    QCOMPARE(list.Column(0).caption, QStringLiteral("Nome"));

    // A caption set later shows from the next build only.
    list.SetViewStyle(vsReport);
    list.SetColumnCaption(fiSize, QStringLiteral("Dimensioni"));
    QCOMPARE(list.Column(1).caption, QStringLiteral("Size"));
    // Setting the columns again in report view rebuilds them, which is when the later caption
    // appears.
    list.SetViewColumns(TFileInfos{fiName, fiSize});
    QCOMPARE(list.Column(1).caption, QStringLiteral("Dimensioni"));

    // Each list has its own table: a new file list has the defaults, and
    // the captions of the first stay.
    TFileList other;
    QCOMPARE(other.ColumnTable().ColumnDefs[fiName].Caption, QStringLiteral("Name"));
    QCOMPARE(other.ColumnTable().ColumnDefs[fiSize].Caption, QStringLiteral("Size"));
    QCOMPARE(list.ColumnTable().ColumnDefs[fiName].Caption, QStringLiteral("Nome"));
    QCOMPARE(list.ColumnTable().ColumnDefs[fiSize].Caption, QStringLiteral("Dimensioni"));
}

void TestFileList::addFolderIgnoresPath()
{
    TFileList list;
    // AddFolder gives every path the same fixed caption and the folder icon, with no sub-items;
    // the paths need not exist.
    TListItem *a = list.AddFolder(QStringLiteral("/one"));
    TListItem *b = list.AddFolder(QStringLiteral("/two/three"));
    QCOMPARE(a->caption(), QStringLiteral("????"));
    QCOMPARE(b->caption(), QStringLiteral("????"));
    QCOMPARE(a->imageIndex(), b->imageIndex());
    QCOMPARE(a->imageIndex(), platform::FolderShellInfo().iconIndex);
    QVERIFY(a->subItems().isEmpty());
    QCOMPARE(list.Items()->count(), 2);
}

void TestFileList::addFileUsesDisplayNameAndIcon()
{
    TestDir dir;
    QVERIFY(dir.createFile("notes.txt"));
    TFileListView view;
    // Unlike AddFolder, AddFile reads the file: the caption is its name and the icon comes from
    // fileShellInfo of the full path.
    TListItem *item = view.AddFile(dir.path() + QStringLiteral("notes.txt"));
    QCOMPARE(item->caption(), QStringLiteral("notes.txt"));
    QCOMPARE(item->imageIndex(), platform::fileShellInfo(dir.path() + QStringLiteral("notes.txt")).iconIndex);
    QVERIFY(item->imageIndex() >= 0);
    QVERIFY(item->subItems().isEmpty()); // the base adds no details
}

// Replays a drag as enter, move and drop sent straight to the viewport, so every handler has run
// before this returns; all three events carry the same mime data and point.
static void dropOn(QWidget *viewport, const QList<QUrl> &urls, const QPoint &pos)
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
}

void TestFileList::dropRaisesOnFileDropOnce()
{
    TestDir dir;
    // The order is not alphabetical and one name has blanks, so the handler must get the paths as
    // given and as local paths.
    const QStringList names{"b.txt", "a.txt", "c with blank.txt"};
    QList<QUrl> urls;
    QStringList paths;
    for (const QString &n : names) {
        QVERIFY(dir.createFile(n.toUtf8()));
        paths << dir.path() + n;
        urls << QUrl::fromLocalFile(dir.path() + n);
    }

    TFileList list;
    list.SetAcceptFiles(true);
    list.resize(400, 300);
    list.show();
    int calls = 0;
    QStringList got;
    QPoint at;
    list.OnFileDrop = [&](const QStringList &files, int x, int y) {
        ++calls;
        got = files;
        at = QPoint(x, y);
    };
    // Three URLs make one call, with the point passed on unchanged in viewport coordinates.
    dropOn(list.CurrentView()->viewport(), urls, QPoint(37, 42));
    QCOMPARE(calls, 1);
    QCOMPARE(got, paths);
    QCOMPARE(at, QPoint(37, 42));
    QCOMPARE(list.Items()->count(), 0); // the view adds no row by itself

    // The same in the details view.
    list.SetViewStyle(vsReport);
    dropOn(list.CurrentView()->viewport(), urls.mid(0, 1), QPoint(5, 6));
    QCOMPARE(calls, 2);
    QCOMPARE(got, paths.mid(0, 1));
}

void TestFileList::dropWithoutHandlerOrWhenRefused()
{
    TestDir dir;
    QVERIFY(dir.createFile("a.txt"));
    const QList<QUrl> urls{QUrl::fromLocalFile(dir.path() + "a.txt")};
    TFileList list;
    list.resize(300, 200);
    list.show();
    int calls = 0;
    list.OnFileDrop = [&](const QStringList &, int, int) { ++calls; };
    // AcceptFiles starts false, so the handler is not reached.
    dropOn(list.CurrentView()->viewport(), urls, QPoint(1, 1)); // not accepting
    QCOMPARE(calls, 0);
    // Turning acceptance on and off again must leave the list refusing drops as before.
    list.SetAcceptFiles(true);
    list.SetAcceptFiles(false);
    dropOn(list.CurrentView()->viewport(), urls, QPoint(1, 1));
    QCOMPARE(calls, 0);

    // Accepting with no handler set must neither fail nor add rows for the dropped files.
    list.SetAcceptFiles(true);
    list.OnFileDrop = nullptr;
    dropOn(list.CurrentView()->viewport(), urls, QPoint(1, 1)); // read and released, nothing else
    QCOMPARE(list.Items()->count(), 0);
}

// Lists `path` in the details view with the name, size and type columns;
// gives the row captioned `caption`, if any.
static TListItem *listWithTypes(TFileList &list, const QString &path, const QString &caption)
{
    // Every file type is asked for, so no entry is left out for its kind.
    list.SetFileTypes(TFileTypes{ftAll});
    // With these columns the name is the caption and Size is subItem(0), so subItem(1) is the Type
    // text.
    list.SetViewColumns(TFileInfos{fiName, fiSize, fiType});
    list.Loaded();
    list.SetViewStyle(vsReport);
    // SetDirectory lists at once; the first row with the caption is returned, and nullptr makes
    // the caller's QVERIFY fail.
    list.SetDirectory(path);
    for (int i = 0; i < list.Items()->count(); ++i) {
        if (list.Items()->at(i)->caption() == caption)
            return list.Items()->at(i);
    }
    return nullptr;
}

void TestFileList::entryKindsShowTheirTypes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("linkTo");   // the entry is a link to this; "" makes it by `make`
    QTest::addColumn<QString>("make");        // "file", "dir", "fifo" or "socket"
    QTest::addColumn<QString>("mimeType");    // the type named in the Type column; "" for the name's type
    QTest::addColumn<QString>("icon");        // "name": as the name's type; "kind": its own; "linked": with the emblem

    QTest::newRow("file") << QByteArray("notes.txt") << QByteArray() << "file" << "" << "name";
    QTest::newRow("folder") << QByteArray("Folder") << QByteArray() << "dir" << "inode/directory" << "name";
    QTest::newRow("FIFO") << QByteArray("pipe") << QByteArray() << "fifo" << "inode/fifo" << "kind";
    QTest::newRow("FIFO named like a text") << QByteArray("pipe.txt") << QByteArray() << "fifo" << "inode/fifo" << "kind";
    QTest::newRow("socket") << QByteArray("sock") << QByteArray() << "socket" << "inode/socket" << "kind";
    // A link whose target is missing is typed as a link and gets an icon of its own kind.
    QTest::newRow("broken link") << QByteArray("dangling.txt") << QByteArray("no-such-target") << "" << "inode/symlink" << "kind";
    QTest::newRow("link to a file") << QByteArray("link.txt") << QByteArray("notes.txt") << "" << "" << "linked";
    QTest::newRow("link to a folder") << QByteArray("LinkedFolder") << QByteArray("Folder") << "" << "inode/directory" << "linked";
    // A link to a device outside the folder must show the device's type, and the link emblem over
    // the device's icon.
    QTest::newRow("link to a character device") << QByteArray("null") << QByteArray("/dev/null") << "" << "inode/chardevice" << "linked";
}

void TestFileList::entryKindsShowTheirTypes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, linkTo);
    QFETCH(QString, make);
    QFETCH(QString, mimeType);
    QFETCH(QString, icon);

    TestDir dir;
    QVERIFY(dir.createFile("notes.txt", "some text"));
    QVERIFY(dir.createDir("Folder"));
    // Links are made first; "dir" and "file" rows named Folder or notes.txt reuse the entries made
    // above instead of making them twice.
    if (!linkTo.isEmpty())
        QVERIFY(dir.createSymlink(linkTo, name));
    else if (make == QLatin1String("fifo"))
        QVERIFY(dir.createFifo(name));
    else if (make == QLatin1String("socket"))
        QVERIFY(dir.createSocket(name));
    else if (make == QLatin1String("dir") && name != "Folder")
        QVERIFY(dir.createDir(name));
    else if (make == QLatin1String("file") && name != "notes.txt")
        QVERIFY(dir.createFile(name));

    TFileList list;
    TListItem *row = listWithTypes(list, dir.path(), QString::fromUtf8(name));
    QVERIFY(row);

    // The Type column names the kind of entry as the desktop does.
    const QString expectedType = mimeType.isEmpty() ? platform::typeNameForFileName(QString::fromUtf8(name))
                                                    : QMimeDatabase().mimeTypeForName(mimeType).comment();
    QVERIFY(!expectedType.isEmpty());
    QCOMPARE(row->subItem(1), expectedType);

    // The icon: a FIFO, a socket or a broken link never looks like a plain
    // file; a link carries the link emblem over its target's icon.
    const bool isFolder = mimeType == QLatin1String("inode/directory");
    // Folders are compared with the folder icon, everything else with the icon for the name alone.
    const int byName = isFolder ? platform::FolderShellInfo().iconIndex
                                : platform::fileNameShellInfo(QString::fromUtf8(name)).iconIndex;
    platform::SystemImageList &icons = platform::SystemImageList::instance();
    if (icon == QLatin1String("name")) {
        QCOMPARE(row->imageIndex(), byName);
    } else if (icon == QLatin1String("kind")) {
        QVERIFY(row->imageIndex() != byName);
        QVERIFY(row->imageIndex() != platform::fileNameShellInfo(QStringLiteral("notes.txt")).iconIndex);
        QVERIFY(!icons.icon(row->imageIndex()).isNull());
    } else if (mimeType.startsWith(QLatin1String("inode/chardevice"))) {
        platform::FindData device;
        device.kind = platform::FileKind::CharacterDevice;
        QCOMPARE(row->imageIndex(), icons.linkedIconIndex(platform::entryIconIndex(byName, device)));
    } else {
        // For links to a file or a folder, the emblem must change the icon away from the plain
        // one.
        QCOMPARE(row->imageIndex(), icons.linkedIconIndex(byName));
        QVERIFY(row->imageIndex() != byName);
    }
}

void TestFileList::listedRowsTypedAsTheirNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("neighbour"); // listed in the same folder, typed by the same worker
    QTest::addColumn<QString>("expected");     // the Type column; "" for what the MIME database says

    // Each pair puts two names in one folder, so a row typed with its neighbour's look-up shows
    // up, e.g. NOTES.TXT next to notes.txt.
    QTest::newRow("plain") << QByteArray("a.txt") << QByteArray("b.txt") << QString();
    QTest::newRow("capitals") << QByteArray("NOTES.TXT") << QByteArray("notes.txt") << QString();
    QTest::newRow("many dots") << QByteArray("a.tar.gz") << QByteArray("b.gz") << QString();
    QTest::newRow("last of many dots") << QByteArray("b.gz") << QByteArray("a.tar.gz") << QString();
    QTest::newRow("many dots, capitals") << QByteArray("A.TAR.GZ") << QByteArray("b.gz") << QString();
    QTest::newRow("another many-dot ending") << QByteArray("b.pdf.gz") << QByteArray("a.tar.gz") << QString();
    QTest::newRow("many dots beside another") << QByteArray("a.tar.gz") << QByteArray("b.pdf.gz") << QString();
    QTest::newRow("letter case of the ending") << QByteArray("b.C") << QByteArray("a.c") << QString();
    QTest::newRow("whole name") << QByteArray("Makefile") << QByteArray("makefile.txt") << QString();
    QTest::newRow("version after the ending") << QByteArray("libz.so.1") << QByteArray("a.1") << QString();
    QTest::newRow("no extension") << QByteArray("plainname") << QByteArray("other") << "File";
    // A name that starts with a dot has no extension for the type text, so it stays "File".
    QTest::newRow("hidden") << QByteArray(".qqqzzz") << QByteArray("a.qqqzzz") << "File";
    QTest::newRow("unknown extension") << QByteArray("a.qqqzzz") << QByteArray(".qqqzzz") << "QQQZZZ file";
    // Bytes that are not UTF-8 go through decodePath, and the row caption is the displayText of
    // the result.
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9.txt") << QByteArray("cafe.txt") << QString();
    QTest::newRow("not UTF-8, no extension") << QByteArray("\xff\xfe") << QByteArray("plain") << "File";
    QTest::newRow("not UTF-8 extension") << QByteArray("a.\xe9x") << QByteArray("b.txt") << QString();
}

void TestFileList::listedRowsTypedAsTheirNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, neighbour);
    QFETCH(QString, expected);

    // The listing's workers type the names; a row shows what the name's
    // own look-up on this thread gives.
    const QString decoded = platform::decodePath(name);
    if (expected.isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(decoded, QMimeDatabase::MatchExtension);
        // The MIME database is matched by extension only; its default type gives "File".
        expected = type.isDefault() ? QStringLiteral("File") : type.comment();
    }
    // Worked example: "a.qqqzzz" is unknown, so it gives "File", then "QQQZZZ file"; ".qqqzzz"
    // starts with a dot and stays "File".
    if (expected == QLatin1String("File") && decoded.contains(u'.') && !decoded.startsWith(u'.'))
        expected = platform::displayText(decoded.section(u'.', -1)).toUpper() + QStringLiteral(" file");
    TestDir dir;
    QVERIFY(dir.createFile(name));
    QVERIFY(dir.createFile(neighbour));

    TFileList list;
    TListItem *row = listWithTypes(list, dir.path(), platform::displayText(decoded));
    QVERIFY(row);
    QCOMPARE(row->subItem(1), expected);
    // The row's type and icon must equal what this thread's look-up by name gives, whichever
    // worker typed it.
    QCOMPARE(row->subItem(1), platform::typeNameForFileName(decoded));
    QCOMPARE(row->imageIndex(), platform::fileNameShellInfo(decoded).iconIndex);
}

void TestFileList::timeTextsFollowZoneBetweenListings()
{
    // The expected texts are in the C locale's format, so other locales skip the test.
    if (QLocale::system().name() != QLatin1String("C"))
        QSKIP("expects the C locale (LC_ALL=C.UTF-8, as CTest runs it)");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray oldZone = qgetenv("TZ");
    // TZ is put back, or removed if it was unset, however the test ends, so later tests see the
    // zone they started with.
    const auto restoreZone = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", oldZone);
        else
            qunsetenv("TZ");
    });
    TestDir dir;
    QVERIFY(dir.createFile("a.txt"));
    // 10:00 UTC on 1 July; Europe/Rome is on summer time then (UTC+2), hence 12:00 in the second
    // listing.
    const qint64 summer = QDateTime(QDate(2021, 7, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
    QVERIFY(dir.setTimes("a.txt", summer, summer));

    TFileList list;
    list.SetViewColumns(TFileInfos{fiName, fiSize, fiModified});
    list.Loaded();
    list.SetViewStyle(vsReport);
    // The zone changes between two listings (no call of tzset() here): each
    // listing's texts are in the zone TZ names when it runs.
    const struct
    {
        const char *zone;
        const char *text;
    } listings[] = {{"UTC", "1 Jul 2021  10:00"}, {"Europe/Rome", "1 Jul 2021  12:00"}, {"UTC", "1 Jul 2021  10:00"}};
    for (const auto &listing : listings) {
        qputenv("TZ", listing.zone);
        // The first pass lists the folder; the later ones list it again without changing the
        // directory.
        if (list.Directory() == dir.path())
            list.UpdateFileList();
        else
            list.SetDirectory(dir.path());
        TListItem *row = nullptr;
        for (int i = 0; i < list.Items()->count(); ++i)
            if (list.Items()->at(i)->caption() == QLatin1String("a.txt"))
                row = list.Items()->at(i);
        QVERIFY(row);
        // With Name, Size and Modified shown, subItem(1) is the Modified text.
        QCOMPARE(row->subItem(1), QString::fromLatin1(listing.text));
    }
}

// QTEST_MAIN makes a full application, as the tests show widgets and send them drag events.
QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
