// The file list filling itself: the folder rules, the attribute and mask
// filters, which property writes re-read, the row details, sorting, and the
// error paths (odd entries, unreadable directories, throwing handlers, a
// re-read started inside another).

#include "TestDir.h"
#include "filelist/FileList.h"
#include "filelist/core/DirectoryEnumerator.h"
#include "filelist/core/PathCodec.h"
#include "filelist/model/ShellInfo.h"
#include "filelist/widgets/TFileList_p.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include "filelist/widgets/DetailsView.h"
#include <QtTest>

#include <functional>
#include <optional>
#include <stdexcept>

#include <sys/inotify.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TFileTypes)
Q_DECLARE_METATYPE(TFileInfos)
Q_DECLARE_METATYPE(TViewStyle)

namespace {

QStringList captions(const TFileList &list)
{
    QStringList out;
    for (int i = 0; i < list.Items()->count(); ++i)
        out << list.Items()->at(i)->caption();
    return out;
}

QStringList sortedCaptions(const TFileList &list)
{
    QStringList out = captions(list);
    out.sort();
    return out;
}

// A loaded file list in the details view, as a form would set it up.
struct LoadedList
{
    LoadedList()
    {
        list.Loaded();
        list.SetViewStyle(vsReport);
        list.resize(800, 400);
    }
    TFileList list;
};

} // namespace

class TestRefresh : public QObject
{
    Q_OBJECT
private slots:
    void folderRules_data();
    void folderRules();
    void rootHasNoParentRow();
    void attributeFilter_data();
    void attributeFilter();
    void masksApplyToFilesOnly_data();
    void masksApplyToFilesOnly();
    void nonAsciiNamesMatchTheirMasks_data();
    void nonAsciiNamesMatchTheirMasks();
    void propertyWritesThatReRead_data();
    void propertyWritesThatReRead();
    void directoryText();
    void subItemLayout_data();
    void subItemLayout();
    void detailTexts();
    void sortColumnRules();
    void sortByColumnClick();
    void sortsBySizeAndTimeValues();
    void sortColumnNoLongerShown();
    void sameNamesInTwoDirectories();
    void directoryWrittenTwice();
    void unreadableDirectoryAmongReadable();
    void throwingHandlerRunsEndSteps();
    void reReadInsideReRead();
    void reReadBetweenDirectories();
    void handlerStartsReRead_data();
    void handlerStartsReRead();
    void oddEntries();
    void byteOrderMarkNames();
    void vanishingEntries();
    void unsearchableFolderLetsTheEventLoopRun();
    void addFile();
    void liveUpdates();
    void rowsKnowTheirEntry_data();
    void rowsKnowTheirEntry();
    void columnsFollowRowsAfterOutsideChange_data();
    void columnsFollowRowsAfterOutsideChange();
    void largeDirectory();
    void rowsShownAsAppendedRuns_data();
    void rowsShownAsAppendedRuns();
};

void TestRefresh::folderRules_data()
{
    QTest::addColumn<bool>("displayDirectory");
    QTest::addColumn<bool>("displayParentDir");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("dirs and parent") << true << true << QStringList{"..", "file.txt", "sub"};
    QTest::newRow("dirs, no parent") << true << false << QStringList{"file.txt", "sub"};
    QTest::newRow("no dirs, parent") << false << true << QStringList{"file.txt"};
    QTest::newRow("no dirs") << false << false << QStringList{"file.txt"};
}

void TestRefresh::folderRules()
{
    QFETCH(bool, displayDirectory);
    QFETCH(bool, displayParentDir);
    QFETCH(QStringList, expected);
    TestDir dir;
    QVERIFY(dir.createFile("file.txt"));
    QVERIFY(dir.createDir("sub"));
    LoadedList l;
    l.list.SetDisplayDirectory(displayDirectory);
    l.list.SetDisplayParentDir(displayParentDir);
    l.list.SetDirectory(dir.path());
    QCOMPARE(sortedCaptions(l.list), expected); // "." never has a row
}

void TestRefresh::rootHasNoParentRow()
{
    TFileList list;
    list.SetFileTypes(TFileTypes{ftAll});
    list.SetMask(QStringLiteral("no-file-is-named-like-this"));
    list.SetDirectory(QStringLiteral("/"));
    QVERIFY(list.Items()->count() > 0);
    QVERIFY(!captions(list).contains(QStringLiteral("..")));
    QVERIFY(!captions(list).contains(QStringLiteral(".")));
}

void TestRefresh::attributeFilter_data()
{
    QTest::addColumn<TFileTypes>("types");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("archive+readonly") << TFileTypes{ftArchive, ftReadonly}
                                      << QStringList{"..", "plain.txt", "readonly.txt", "sub"};
    QTest::newRow("archive only") << TFileTypes{ftArchive} << QStringList{"..", "plain.txt", "sub"};
    QTest::newRow("hidden") << TFileTypes{ftHidden} << QStringList{"..", ".hiddendir", "sub"};
    QTest::newRow("hidden+archive") << TFileTypes{ftHidden, ftArchive}
                                    << QStringList{"..", ".hidden.txt", ".hiddendir", "plain.txt", "sub"};
    QTest::newRow("system+archive") << TFileTypes{ftSystem, ftArchive} << QStringList{"..", "fifo", "plain.txt", "sub"};
    QTest::newRow("empty") << TFileTypes{} << QStringList{"..", "sub"};
    QTest::newRow("all") << TFileTypes{ftAll}
                         << QStringList{"..", ".hidden.txt", ".hiddendir", "fifo", "plain.txt", "readonly.txt", "sub"};
}

void TestRefresh::attributeFilter()
{
    QFETCH(TFileTypes, types);
    QFETCH(QStringList, expected);
    TestDir dir;
    QVERIFY(dir.createFile("plain.txt"));
    QVERIFY(dir.createFile(".hidden.txt"));
    QVERIFY(dir.createFile("readonly.txt"));
    QVERIFY(dir.setMode("readonly.txt", 0444));
    QVERIFY(dir.createFifo("fifo"));
    QVERIFY(dir.createDir("sub"));
    QVERIFY(dir.createDir(".hiddendir"));
    TFileList list;
    list.SetMask(QString()); // every file, also "fifo" without a dot
    list.SetFileTypes(types);
    list.SetDirectory(dir.path());
    QCOMPARE(sortedCaptions(list), expected);
}

void TestRefresh::masksApplyToFilesOnly_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"README.TXT", "dir.d", "nodot", "notes.txt", "old.txt.txt", "txtfile.doc"};
    QTest::newRow("*.txt, also a name with .txt twice")
        << "*.txt" << QStringList{"README.TXT", "dir.d", "notes.txt", "old.txt.txt"};
    QTest::newRow("exact name, any case") << "readme.txt" << QStringList{"README.TXT", "dir.d"};
    QTest::newRow("*.* lists all, also without a dot") << "*.*" << all;
    QTest::newRow("*.* with another mask") << "*.txt;*.*" << all;
    QTest::newRow("empty lists all") << "" << all;
    QTest::newRow("bare word") << "txt" << QStringList{"README.TXT", "dir.d", "notes.txt", "old.txt.txt", "txtfile.doc"};
    QTest::newRow("two masks") << "*.doc, nod*" << QStringList{"dir.d", "nodot", "txtfile.doc"};
}

void TestRefresh::masksApplyToFilesOnly()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);
    TestDir dir;
    for (const char *name : {"README.TXT", "nodot", "notes.txt", "old.txt.txt", "txtfile.doc"})
        QVERIFY(dir.createFile(name));
    QVERIFY(dir.createDir("dir.d"));
    TFileList list;
    list.SetDisplayParentDir(false);
    list.SetMask(mask);
    list.SetDirectory(dir.path());
    QCOMPARE(sortedCaptions(list), expected);
}

void TestRefresh::nonAsciiNamesMatchTheirMasks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");
    // Each file matches a mask that is its own name, whatever its letters.
    QTest::newRow("sharp s") << QString::fromUtf8("straße.txt") << QStringList{QString::fromUtf8("straße.txt")};
    QTest::newRow("sharp s, any case") << QString::fromUtf8("STRAßE.TXT") << QStringList{QString::fromUtf8("straße.txt")};
    QTest::newRow("final sigma, bare word") << QString::fromUtf8("λόγος")
                                            << QStringList{QString::fromUtf8("λόγος.txt")};
    QTest::newRow("final sigma, capitals") << QString::fromUtf8("ΛΌΓΟΣ") << QStringList{QString::fromUtf8("λόγος.txt")};
    QTest::newRow("accents") << QString::fromUtf8("*É*") << QStringList{QString::fromUtf8("café.txt")};
}

void TestRefresh::nonAsciiNamesMatchTheirMasks()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);
    TestDir dir;
    for (const char *name : {"straße.txt", "λόγος.txt", "café.txt", "plain.txt"})
        QVERIFY(dir.createFile(name));
    TFileList list;
    list.SetDisplayDirectory(false);
    list.SetMask(mask);
    list.SetDirectory(dir.path());
    QCOMPARE(sortedCaptions(list), expected);
}

enum class Write {
    SameDirectory, SameMask, SameFileTypes, OtherFileTypes, SameDisplayDirectory, OtherDisplayDirectory,
    ParentWithDirs, ParentWithoutDirs, SameColumnsReport, OtherColumnsReport, OtherColumnsIcon, OtherColumnsList,
    ViewStyle, SortColumn
};
Q_DECLARE_METATYPE(Write)

void TestRefresh::propertyWritesThatReRead_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<int>("reReads");
    QTest::newRow("Directory, same text") << Write::SameDirectory << 1;
    QTest::newRow("Mask, same text") << Write::SameMask << 1;
    QTest::newRow("FileTypes, same") << Write::SameFileTypes << 0;
    QTest::newRow("FileTypes, other") << Write::OtherFileTypes << 1;
    QTest::newRow("DisplayDirectory, same") << Write::SameDisplayDirectory << 0;
    QTest::newRow("DisplayDirectory, other") << Write::OtherDisplayDirectory << 1;
    QTest::newRow("DisplayParentDir, dirs shown") << Write::ParentWithDirs << 1;
    QTest::newRow("DisplayParentDir, dirs hidden") << Write::ParentWithoutDirs << 0;
    QTest::newRow("ViewColumns, same, details") << Write::SameColumnsReport << 0;
    QTest::newRow("ViewColumns, other, details") << Write::OtherColumnsReport << 1;
    QTest::newRow("ViewColumns, other, icons") << Write::OtherColumnsIcon << 0;
    QTest::newRow("ViewColumns, other, list") << Write::OtherColumnsList << 0;
    QTest::newRow("ViewStyle") << Write::ViewStyle << 0;
    QTest::newRow("SortColumn") << Write::SortColumn << 0;
}

void TestRefresh::propertyWritesThatReRead()
{
    QFETCH(Write, write);
    QFETCH(int, reReads);
    TestDir dir;
    QVERIFY(dir.createFile("only.txt"));
    LoadedList l;
    TFileList &list = l.list;
    list.SetDisplayDirectory(false); // one row per re-read: "only.txt"
    if (write == Write::ParentWithDirs) {
        list.SetDisplayDirectory(true);
        list.SetDisplayParentDir(false);
    }
    list.SetDirectory(dir.path());
    int rows = 0;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &fd) {
        rows += fd.name == "only.txt";
    };
    switch (write) {
    case Write::SameDirectory: list.SetDirectory(list.Directory()); break;
    case Write::SameMask: list.SetMask(list.Mask()); break;
    case Write::SameFileTypes: list.SetFileTypes(TFileTypes{ftArchive, ftReadonly}); break;
    case Write::OtherFileTypes: list.SetFileTypes(TFileTypes{ftAll}); break;
    case Write::SameDisplayDirectory: list.SetDisplayDirectory(false); break;
    case Write::OtherDisplayDirectory: list.SetDisplayDirectory(true); break;
    case Write::ParentWithDirs: list.SetDisplayParentDir(true); break;
    case Write::ParentWithoutDirs: list.SetDisplayParentDir(false); break;
    case Write::SameColumnsReport: list.SetViewColumns(TFileInfos{fiName, fiSize, fiType, fiModified}); break;
    case Write::OtherColumnsReport: list.SetViewColumns(TFileInfos{fiAll}); break;
    case Write::OtherColumnsIcon:
        list.SetViewStyle(vsIcon);
        list.SetViewColumns(TFileInfos{fiAll});
        QCOMPARE(list.ColumnCount(), 4); // columns untouched too
        break;
    case Write::OtherColumnsList:
        list.SetViewStyle(vsList);
        list.SetViewColumns(TFileInfos{fiName});
        break;
    case Write::ViewStyle: list.SetViewStyle(vsSmallIcon); break;
    case Write::SortColumn: list.SetSortColumn(fiSize); break;
    }
    QCOMPARE(rows, reReads);
}

void TestRefresh::directoryText()
{
    TestDir a, b;
    TFileList list;
    list.SetDirectory(b.path() + ";" + a.path().chopped(1)); // second one without its "/"
    const QStringList expected = QStringList{a.path(), b.path()};
    QStringList sorted = expected;
    std::sort(sorted.begin(), sorted.end(), [](const QString &x, const QString &y) {
        return QString::localeAwareCompare(x.toLower(), y.toLower()) < 0;
    });
    QCOMPARE(list.Directory(), sorted.join(';'));
    list.SetDirectory(";" + a.path() + ";;"); // empty segments are skipped
    QCOMPARE(list.Directory(), a.path());
    list.SetDirectory(QString());
    QCOMPARE(list.Directory(), QString());
    QCOMPARE(list.Items()->count(), 0);
}

void TestRefresh::subItemLayout_data()
{
    QTest::addColumn<TFileInfos>("columns");
    QTest::addColumn<QStringList>("fileSubItems"); // for "Long file name.txt", 5 bytes
    const QString time = FormatFileTime(platform::FileTime{1000000000, 0, true});
    const QString type = platform::typeNameForFileName("Long file name.txt");
    QTest::newRow("name and size") << TFileInfos{fiName, fiSize} << QStringList{"         5"};
    QTest::newRow("dos ext without dos name")
        << TFileInfos{fiDosExt, fiPath} << QStringList{"         5", ".TXT", "<dir>"};
    QTest::newRow("dos name without dos ext")
        << TFileInfos{fiDosName} << QStringList{"         5", "<short>"};
    QTest::newRow("all") << TFileInfos{fiAll}
                         << QStringList{"         5", type, time, "<created>", time, "AR", "<short>", ".TXT", "<dir>"};
}

void TestRefresh::subItemLayout()
{
    QFETCH(TFileInfos, columns);
    QFETCH(QStringList, fileSubItems);
    TestDir dir;
    QVERIFY(dir.createFile("Long file name.txt", "12345"));
    QVERIFY(dir.setMode("Long file name.txt", 0444));
    QVERIFY(dir.setTimes("Long file name.txt", 1000000000, 1000000000));
    QVERIFY(dir.createDir("sub"));
    LoadedList l;
    l.list.SetViewColumns(columns);
    l.list.SetDisplayParentDir(false);
    platform::FindData fileData;
    l.list.OnFileAdd = [&](QObject *sender, TListItem *item, const QString &path, const platform::FindData &fd) {
        QCOMPARE(sender, &l.list);
        QCOMPARE(path, dir.path());
        QCOMPARE(item->subItems().size(), fileSubItems.size()); // all texts are in place
        if (!fd.isDirectory())
            fileData = fd;
    };
    l.list.SetDirectory(dir.path());
    QCOMPARE(l.list.Items()->count(), 2);
    const TListItem *folder = l.list.Items()->at(0);
    const TListItem *file = l.list.Items()->at(1);
    QCOMPARE(folder->caption(), QStringLiteral("sub"));
    QCOMPARE(file->caption(), QStringLiteral("Long file name.txt"));

    for (QString &text : fileSubItems) {
        text.replace("<dir>", dir.path());
        text.replace("<short>", QString::fromLatin1(fileData.shortName));
        text.replace("<created>", FormatFileTime(fileData.creationTime));
    }
    QCOMPARE(file->subItems(), fileSubItems);
    QVERIFY(fileData.shortName.contains('~'));
    // The folder row has the same number of texts, an empty size first.
    QCOMPARE(folder->subItems().size(), fileSubItems.size());
    QCOMPARE(folder->subItems().first(), QString());
    // Each text stands under its own header.
    QCOMPARE(l.list.ColumnCount(), fileSubItems.size() + 1);
    for (int k = 1; k < l.list.ColumnCount(); ++k)
        QCOMPARE(l.list.Items()->data(l.list.Items()->index(1, k)).toString(), fileSubItems[k - 1]);
}

void TestRefresh::detailTexts()
{
    TestDir dir;
    QVERIFY(dir.createFile("README.TXT", QByteArray(1234, 'x')));
    QVERIFY(dir.createFile("noext"));
    QVERIFY(dir.createDir("folder"));
    LoadedList l;
    l.list.SetViewColumns(TFileInfos{fiAll});
    l.list.SetMask(QString());
    l.list.SetDirectory(dir.path());
    QCOMPARE(captions(l.list), (QStringList{"..", "folder", "noext", "README.TXT"}));
    const TListItem *parent = l.list.Items()->at(0);
    const TListItem *folder = l.list.Items()->at(1);
    const TListItem *noext = l.list.Items()->at(2);
    const TListItem *readme = l.list.Items()->at(3);
    const QString folderType = platform::FolderShellInfo().typeName;
    QVERIFY(!folderType.isEmpty());
    QCOMPARE(parent->subItems().at(1), folderType); // ".." shows the folder type too
    QCOMPARE(folder->subItems().at(1), folderType);
    QCOMPARE(folder->subItems().at(5), QStringLiteral("D"));
    QCOMPARE(readme->subItems().at(0), QStringLiteral("      1234"));
    QCOMPARE(readme->subItems().at(5), QStringLiteral("A"));
    QCOMPARE(readme->subItems().at(6), QStringLiteral("README.TXT")); // legal short name: the long name
    QCOMPARE(readme->subItems().at(7), QStringLiteral(".TXT"));
    QCOMPARE(noext->subItems().at(7), QString());
    QVERIFY(!noext->subItems().at(1).isEmpty()); // some type name, even without an extension
}

void TestRefresh::sortColumnRules()
{
    TestDir dir;
    LoadedList l;
    TFileList &list = l.list;
    list.SetDirectory(dir.path());
    // The current column again toggles the direction, also outside the details view.
    list.SetSortColumn(fiName);
    QVERIFY(list.SortDescending());
    list.SetViewStyle(vsIcon);
    list.SetSortColumn(fiName);
    QVERIFY(!list.SortDescending());
    // Another shown column keeps the direction.
    list.SetSortColumn(fiSize);
    QCOMPARE(list.SortColumn(), fiSize);
    QVERIFY(!list.SortDescending());
    // A column not shown, and fiAll, change nothing.
    list.SetSortColumn(fiPath);
    list.SetSortColumn(fiAll);
    QCOMPARE(list.SortColumn(), fiSize);
    QVERIFY(!list.SortDescending());
    // With fiAll in the set, every real column is accepted.
    list.SetViewColumns(TFileInfos{fiAll});
    list.SetSortColumn(fiPath);
    QCOMPARE(list.SortColumn(), fiPath);
}

void TestRefresh::sortByColumnClick()
{
    TestDir dir;
    QVERIFY(dir.createFile("b.txt", QByteArray(1000, 'x')));
    QVERIFY(dir.createFile("a.txt", QByteArray(999, 'x')));
    QVERIFY(dir.createFile("C.txt", QByteArray(5000, 'x')));
    QVERIFY(dir.setTimes("a.txt", 1000000000, 1000000000));
    QVERIFY(dir.setTimes("b.txt", 1100000000, 1100000000));
    QVERIFY(dir.setTimes("C.txt", 1200000000, 1200000000));
    QVERIFY(dir.createDir("-dir"));
    QVERIFY(dir.createDir("zdir"));
    LoadedList l;
    TFileList &list = l.list;
    list.SetDirectory(dir.path());
    QCOMPARE(captions(list), (QStringList{"-dir", "..", "zdir", "a.txt", "b.txt", "C.txt"}));

    int clicks = 0;
    list.OnColumnClick = [&](platform::ListViewBase *, int column) {
        ++clicks;
        QCOMPARE(column, 0);
        QCOMPARE(captions(list).first(), QStringLiteral("zdir")); // already sorted when raised
    };
    list.ReportView()->header()->sectionClicked(0); // Name again: descending, folders still first
    QCOMPARE(clicks, 1);
    QCOMPARE(captions(list), (QStringList{"zdir", "..", "-dir", "C.txt", "b.txt", "a.txt"}));
    list.OnColumnClick = nullptr;

    list.ReportView()->header()->sectionClicked(1); // Size, direction kept (descending)
    QCOMPARE(captions(list), (QStringList{"zdir", "..", "-dir", "C.txt", "b.txt", "a.txt"}));
    list.ReportView()->header()->sectionClicked(1); // Size ascending: 999 before 1000
    QCOMPARE(captions(list), (QStringList{"-dir", "..", "zdir", "a.txt", "b.txt", "C.txt"}));

    // Modified while ascending: the time column runs the other way, newest first.
    list.ReportView()->header()->sectionClicked(3);
    QCOMPARE(list.SortColumn(), fiModified);
    QCOMPARE(captions(list).mid(3), (QStringList{"C.txt", "b.txt", "a.txt"}));
    list.ReportView()->header()->sectionClicked(3); // descending: oldest first
    QCOMPARE(captions(list).mid(3), (QStringList{"a.txt", "b.txt", "C.txt"}));
}

// Sizes of ten digits and more, and dates whose texts order differently
// from the days ("9 Jan" after "10 Jan" as text), sort by their values; a
// row added later sorts among them at the next sort.
void TestRefresh::sortsBySizeAndTimeValues()
{
    TestDir dir;
    const auto sparseFile = [&dir](const QByteArray &name, qint64 size) {
        return dir.createFile(name) && ::truncate((dir.bytes() + name).constData(), off_t(size)) == 0;
    };
    QVERIFY(sparseFile("twelve.gb", 12'000'000'000));
    QVERIFY(sparseFile("two.gb", 2'000'000'000));
    QVERIFY(sparseFile("nine.digits", 9'999'999'999));
    QVERIFY(dir.createFile("one.kb", QByteArray(1024, 'x')));
    const qint64 ninthJan = QDateTime(QDate(2021, 1, 9), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 tenthJan = QDateTime(QDate(2021, 1, 10), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 lastYear = QDateTime(QDate(2020, 12, 31), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    QVERIFY(dir.setTimes("twelve.gb", ninthJan, ninthJan));
    QVERIFY(dir.setTimes("two.gb", tenthJan, tenthJan));
    QVERIFY(dir.setTimes("nine.digits", lastYear, lastYear));
    QVERIFY(dir.setTimes("one.kb", ninthJan + 30, ninthJan + 30)); // same minute as twelve.gb, later

    LoadedList l;
    TFileList &list = l.list;
    list.SetDisplayDirectory(false);
    list.SetDirectory(dir.path());
    list.SetSortColumn(fiSize);
    QCOMPARE(captions(list), (QStringList{"one.kb", "two.gb", "nine.digits", "twelve.gb"}));

    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString added = other.filePath(QStringLiteral("ten.digits"));
    QVERIFY(QFile(added).open(QIODevice::WriteOnly));
    QVERIFY(QFile(added).resize(10'000'000'000));
    QVERIFY(list.AddFile(added));
    QCOMPARE(captions(list).last(), QStringLiteral("ten.digits")); // appended, not sorted in
    list.SetSortColumn(fiSize); // descending
    list.SetSortColumn(fiSize); // ascending again
    QCOMPARE(captions(list), (QStringList{"one.kb", "two.gb", "nine.digits", "ten.digits", "twelve.gb"}));

    QVERIFY(QFile::remove(added));
    list.SetDirectory(dir.path());
    list.SetSortColumn(fiModified); // newest first
    QCOMPARE(captions(list), (QStringList{"two.gb", "one.kb", "twelve.gb", "nine.digits"}));
    list.SetSortColumn(fiModified); // oldest first
    QCOMPARE(captions(list), (QStringList{"nine.digits", "twelve.gb", "one.kb", "two.gb"}));
}

void TestRefresh::sortColumnNoLongerShown()
{
    TestDir dir;
    QVERIFY(dir.createFile("a.zip"));
    QVERIFY(dir.createFile("b.txt"));
    QVERIFY(CompareTexts(platform::typeNameForFileName("b.txt"), platform::typeNameForFileName("a.zip")) < 0);
    LoadedList l;
    TFileList &list = l.list;
    list.SetDisplayDirectory(false);
    list.SetSortColumn(fiType);
    list.SetDirectory(dir.path());
    QCOMPARE(captions(list), (QStringList{"b.txt", "a.zip"})); // by type
    list.SetViewColumns(TFileInfos{fiName, fiModified});       // Type gone: by name
    QCOMPARE(list.ColumnTable().ColumnDefs[fiType].ListIndex, -1);
    QCOMPARE(list.SortColumn(), fiType);
    QCOMPARE(captions(list), (QStringList{"a.zip", "b.txt"}));
    list.SetSortColumn(fiAttributes); // not shown: nothing
    QCOMPARE(list.SortColumn(), fiType);
}

void TestRefresh::sameNamesInTwoDirectories()
{
    TestDir a, b;
    QVERIFY(a.createFile("same.txt"));
    QVERIFY(a.createFile("z.txt"));
    QVERIFY(b.createFile("same.txt"));
    QVERIFY(b.createFile("m.txt"));
    TFileList list;
    list.SetDisplayDirectory(false);
    list.SetViewColumns({fiName, fiSize, fiPath});
    QStringList paths;
    QStringList shownPaths;
    list.OnFileAdd = [&](QObject *, TListItem *item, const QString &path, const platform::FindData &) {
        paths << path;
        shownPaths << item->subItems().last();
    };
    list.SetDirectory(a.path() + ";" + b.path());
    QCOMPARE(captions(list), (QStringList{"m.txt", "same.txt", "same.txt", "z.txt"})); // sorted together
    QCOMPARE(paths.count(a.path()), 2);
    QCOMPARE(paths.count(b.path()), 2);
    QCOMPARE(shownPaths, paths); // each row's Path column shows its own directory
}

void TestRefresh::directoryWrittenTwice()
{
    TestDir a;
    QVERIFY(a.createFile("x.txt"));
    TFileList list;
    list.SetDisplayDirectory(false);
    int rows = 0;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &) { ++rows; };
    list.SetDirectory(a.path() + ";" + a.path().chopped(1) + ";" + a.path());
    QCOMPARE(rows, 1);
    QCOMPARE(list.Directory(), a.path());
}

void TestRefresh::unreadableDirectoryAmongReadable()
{
    TestDir a, b;
    QVERIFY(a.createFile("a.txt"));
    QVERIFY(b.createFile("b.txt"));
    QVERIFY(b.createDir("locked"));
    QVERIFY(b.createFile("locked/secret.txt"));
    QVERIFY(b.setMode("locked", 0));
    const QString missing = a.path() + "does-not-exist/";
    const QString notADirectory = a.path() + "a.txt";
    TFileList list;
    list.SetDisplayDirectory(false);
    QSignalSpy told(&list, &TFileList::FolderStateChanged);
    list.SetDirectory(QStringList{a.path(), missing, notADirectory, b.path() + "locked", b.path()}.join(';'));
    QStringList expected{"a.txt", "b.txt"};
    if (geteuid() == 0) // root reads the locked directory anyway
        expected << "secret.txt";
    QCOMPARE(sortedCaptions(list), expected);
    // Each directory says how its reading ended, by its place in the list.
    using platform::FolderState;
    using platform::FolderStatus;
    const QStringList entries = list.DirectoryList().Entries();
    QCOMPARE(list.FolderStatus(int(entries.indexOf(a.path()))), (FolderStatus{FolderState::Listed, 3, 0}));
    QCOMPARE(list.FolderStatus(int(entries.indexOf(missing))), (FolderStatus{FolderState::NotReadable, 0, ENOENT}));
    QCOMPARE(list.FolderStatus(int(entries.indexOf(notADirectory + "/"))), (FolderStatus{FolderState::NotReadable, 0, ENOTDIR}));
    QCOMPARE(list.FolderStatus(int(entries.indexOf(b.path() + "locked/"))),
             (geteuid() == 0 ? FolderStatus{FolderState::Listed, 3, 0} : FolderStatus{FolderState::NotReadable, 0, EACCES}));
    QSet<int> toldIndexes;
    for (const QList<QVariant> &arguments : std::as_const(told))
        toldIndexes.insert(arguments.at(0).toInt());
    QCOMPARE(toldIndexes.size(), 5);
    QVERIFY(b.setMode("locked", 0755));
}

void TestRefresh::throwingHandlerRunsEndSteps()
{
    TestDir dir;
    for (const char *name : {"c.txt", "a.txt", "b.txt", "d.txt"})
        QVERIFY(dir.createFile(name));
    LoadedList l;
    TFileList &list = l.list;
    list.SetDisplayDirectory(false);
    list.show();
    int calls = 0;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &) {
        if (++calls == 3)
            throw std::runtime_error("handler failed");
    };
    bool thrown = false;
    try {
        list.SetDirectory(dir.path());
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(!thrown);                                      // stopped at its call ...
    QCOMPARE(calls, 4);
    QCOMPARE(list.Items()->count(), 4);                    // ... and the listing went on
    QStringList rows = captions(list);
    QStringList sorted = rows;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(rows, sorted);                                // ... sorted
    QCOMPARE(list.ViewStyle(), vsReport);                  // view style restored
    QCOMPARE(list.CurrentView(), static_cast<QAbstractItemView *>(list.ReportView()));
    QVERIFY(!list.Items()->isUpdating());                  // repainting resumed
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);  // cursor back
    // The list works normally afterwards.
    list.OnFileAdd = nullptr;
    list.SetDirectory(dir.path());
    QCOMPARE(list.Items()->count(), 4);
}

void TestRefresh::reReadInsideReRead()
{
    TestDir a, b;
    for (int i = 0; i < 50; ++i)
        QVERIFY(a.createFile(QByteArray("a") + QByteArray::number(i) + ".txt"));
    QVERIFY(b.createFile("b1.txt"));
    QVERIFY(b.createFile("b2.txt"));
    LoadedList l;
    TFileList &list = l.list;
    list.SetDisplayDirectory(false);
    list.show();
    // A user action handled while the first listing yields to the event loop.
    bool fired = false;
    QTimer::singleShot(0, &list, [&] {
        fired = true;
        list.SetDirectory(b.path());
    });
    list.SetDirectory(a.path() + ";" + a.path() + "x/"); // two directories: it yields in between
    QVERIFY(fired);
    QCOMPARE(sortedCaptions(list), (QStringList{"b1.txt", "b2.txt"})); // never mixed
    QCOMPARE(list.Directory(), b.path());
    QCOMPARE(list.ViewStyle(), vsReport);
    QCOMPARE(list.CurrentView(), static_cast<QAbstractItemView *>(list.ReportView()));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!list.Items()->isUpdating());

    // A view style chosen while a listing runs is the one shown after it.
    QTimer::singleShot(0, &list, [&] { list.SetViewStyle(vsList); });
    list.SetDirectory(a.path());
    QCOMPARE(list.ViewStyle(), vsList);
    QCOMPARE(list.Items()->count(), 50);
}

void TestRefresh::reReadBetweenDirectories()
{
    // The turn of the event loop between two directories: a newer re-read
    // started there takes over before the second directory is read, and no row
    // of it may join the newer listing. The second directory is a link to "/",
    // which lists no "." first: its very first entry would be a row. (The
    // directory list is sorted, so "first" and "second" are named to keep
    // this order.)
    TestDir base, b;
    QVERIFY(base.createDir("1-first"));
    QVERIFY(base.createFile("1-first/a.txt"));
    QVERIFY(base.createSymlink("/", "2-root"));
    QVERIFY(b.createFile("b.txt"));
    LoadedList l;
    TFileList &list = l.list;
    list.SetFileTypes(TFileTypes{ftAll});
    list.SetMask(QStringLiteral("*"));
    list.SetViewColumns(TFileInfos{fiName, fiSize, fiPath});

    // The listing closes the first directory right before that turn: the
    // check runs at every turn and acts on the first one after the close.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, (base.bytes() + "1-first").constData(), IN_CLOSE_NOWRITE) >= 0);
    const auto firstDirectoryClosed = [watch] {
        alignas(inotify_event) char events[4096];
        const ssize_t length = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if ((event->mask & IN_CLOSE_NOWRITE) && event->len == 0) // the directory itself
                return true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        return false;
    };
    QObject turns; // ends the checks with the test
    bool started = false;
    QStringList interrupted;
    std::function<void()> check = [&] {
        if (!firstDirectoryClosed()) {
            QTimer::singleShot(0, &turns, check);
            return;
        }
        started = true;
        interrupted = list.DirectoryList().Entries();
        list.SetDirectory(b.path());
    };
    QTimer::singleShot(0, &turns, check);
    list.SetDirectoryList({base.path() + "1-first", base.path() + "2-root"});

    // (The check may first run only after the first directory is closed:
    // when its one batch was ready before the list first waited, the first
    // turn is the one after that directory, which is the turn this needs.)
    QVERIFY(started);
    QCOMPARE(interrupted, (QStringList{base.path() + "1-first/", base.path() + "2-root/"}));
    QCOMPARE(list.Directory(), b.path());
    QCOMPARE(sortedCaptions(list), (QStringList{"..", "b.txt"}));
    for (int i = 0; i < list.Items()->count(); ++i)
        QCOMPARE(list.Items()->at(i)->subItems().at(1), b.path()); // each row's directory
    QCOMPARE(list.ViewStyle(), vsReport);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestRefresh::handlerStartsReRead_data()
{
    // The row whose OnFileAdd starts the newer listing: a file row, or a
    // folder row, which gets its caption only after the handler returns (the
    // older listing must not set it on a row that is gone); also a folder
    // row made by AddFile during the listing.
    QTest::addColumn<QByteArray>("trigger");
    QTest::addColumn<bool>("byAddFile");
    QTest::newRow("at a file") << QByteArray("a3.txt") << false;
    QTest::newRow("at the parent row") << QByteArray("..") << false;
    QTest::newRow("at a folder") << QByteArray("sub") << false;
    QTest::newRow("at a folder added by path") << QByteArray("other") << true;
}

void TestRefresh::handlerStartsReRead()
{
    QFETCH(QByteArray, trigger);
    QFETCH(bool, byAddFile);
    TestDir a, b, c;
    for (int i = 0; i < 10; ++i)
        QVERIFY(a.createFile(QByteArray("a") + QByteArray::number(i) + ".txt"));
    QVERIFY(a.createDir("sub"));
    QVERIFY(b.createFile("b.txt"));
    QVERIFY(c.createDir("other"));
    TFileList list;
    bool reRead = false;
    bool added = false;
    std::optional<TListItem *> addedRow; // what AddFile gave, once it has
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &fd) {
        if (reRead)
            return;
        if (byAddFile && !added) {
            added = true;
            addedRow = list.AddFile(c.path() + "other");
            return;
        }
        if (fd.name == trigger) {
            reRead = true;
            list.SetDirectory(b.path()); // from inside the first listing
        }
    };
    list.SetDirectory(a.path());
    QVERIFY(reRead);
    if (byAddFile) {
        QVERIFY(addedRow.has_value());
        QCOMPARE(*addedRow, nullptr); // its row went with the older listing
    }
    QCOMPARE(sortedCaptions(list), (QStringList{"..", "b.txt"}));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestRefresh::oddEntries()
{
    TestDir dir;
    QVERIFY(dir.createFifo("pipe.txt"));
    QVERIFY(dir.createSymlink("nowhere", "broken.txt"));
    QVERIFY(dir.createFile("caf\xe9.txt"));
    QVERIFY(dir.createFile(QByteArray(250, 'n') + ".txt"));
    QVERIFY(dir.createFile("normal.txt"));
    LoadedList l;
    l.list.SetFileTypes(TFileTypes{ftAll});
    l.list.SetDisplayDirectory(false);
    l.list.SetViewColumns(TFileInfos{fiAll});
    QStringList names;
    l.list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &fd) {
        names << QString::fromLatin1(fd.name.toPercentEncoding());
    };
    l.list.SetDirectory(dir.path()); // a FIFO without a writer would block an open(): none happens
    QCOMPARE(l.list.Items()->count(), 5);
    QVERIFY(names.contains("caf%E9.txt")); // the exact bytes reach the handler
    QVERIFY(captions(l.list).contains(QString::fromUtf8("caf\xef\xbf\xbd.txt"))); // shown readable
    const int fifo = captions(l.list).indexOf("pipe.txt");
    QVERIFY(fifo >= 0);
    QVERIFY(l.list.Items()->at(fifo)->subItems().at(5).contains('S'));
}

void TestRefresh::byteOrderMarkNames()
{
    // A byte-order mark at the start of a name is part of the name: it tells
    // two folders apart, and a name of nothing else is no empty name (which
    // every mask would take).
    const QByteArray bom("\xef\xbb\xbf");
    TestDir dir;
    QVERIFY(dir.createDir("secret"));
    QVERIFY(dir.createDir(bom + "secret"));
    QVERIFY(dir.createFile(bom));
    QVERIFY(dir.createFile(bom + bom));
    QVERIFY(dir.createFile("notes.txt"));
    LoadedList l;
    TFileList &list = l.list;
    QList<QByteArray> names;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &fd) { names << fd.name; };

    list.SetMask(QStringLiteral("*.TXT"));
    list.SetDirectory(dir.path());
    QCOMPARE(sortedCaptions(list), (QStringList{"..", "notes.txt", "secret", QStringLiteral("\uFEFFsecret")}));

    names.clear();
    list.SetMask(QStringLiteral("*"));
    QCOMPARE(sortedCaptions(list), (QStringList{"..", "notes.txt", "secret", QStringLiteral("\uFEFF"),
                                                QStringLiteral("\uFEFFsecret"), QStringLiteral("\uFEFF\uFEFF")}));
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (QList<QByteArray>{"..", "notes.txt", "secret", bom, bom + "secret", bom + bom}));

    // Given back as a relative name, it still names its file.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    names.clear();
    TListItem *row = list.AddFile(QStringLiteral("\uFEFF"));
    QVERIFY(QDir::setCurrent(cwd));
    QVERIFY(row);
    QCOMPARE(row->caption(), QStringLiteral("\uFEFF"));
    QCOMPARE(names, QList<QByteArray>{bom});
}

void TestRefresh::vanishingEntries()
{
    TestDir dir;
    for (int i = 0; i < 20; ++i)
        QVERIFY(dir.createFile(QByteArray("f") + QByteArray::number(i) + ".txt"));
    TFileList list;
    list.SetDisplayDirectory(false);
    bool removed = false;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &fd) {
        if (removed)
            return;
        removed = true;
        // Every other file disappears while the listing is under way.
        for (int i = 0; i < 20; ++i) {
            const QByteArray name = QByteArray("f") + QByteArray::number(i) + ".txt";
            if (name != fd.name)
                ::unlink((dir.bytes() + name).constData());
        }
    };
    list.SetDirectory(dir.path());
    QVERIFY(list.Items()->count() >= 1);
    QVERIFY(list.Items()->count() <= 20);
    for (int i = 0; i < list.Items()->count(); ++i)
        QVERIFY(list.Items()->at(i)->caption().startsWith('f'));
}

void TestRefresh::unsearchableFolderLetsTheEventLoopRun()
{
    // A folder that can be read but not searched: its names come, but none
    // of its entries can be described, so it has no rows. Skipping them takes
    // as long as listing them, and the event loop runs meanwhile, not only
    // once the folder is done. Root meets the folder's mode too here: the
    // listing runs on this thread without the capabilities that pass it.
    TestDir dir;
    QVERIFY(dir.createDir("closed"));
    for (int i = 0; i < 3000; ++i) // more than the enumerator reads at once
        QVERIFY(dir.createFile("closed/f" + QByteArray::number(i) + ".txt"));
    QVERIFY(dir.setMode("closed", 0444));
    const auto reopen = qScopeGuard([&dir] { dir.setMode("closed", 0755); });
    const PermissionChecksForRoot checks;
    if (canDescribe(dir.bytes() + "closed/f0.txt"))
        QSKIP("this process passes the file system's permission checks, also without CAP_DAC_OVERRIDE");

    // The listing closes the folder when it has read it, before the turn of
    // the event loop that always follows a folder: turns are counted until then.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, (dir.bytes() + "closed").constData(), IN_CLOSE_NOWRITE) >= 0);
    bool closed = false;
    const auto folderClosed = [watch, &closed] {
        alignas(inotify_event) char events[4096];
        const ssize_t length = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            closed = closed || ((event->mask & IN_CLOSE_NOWRITE) && event->len == 0);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        return closed;
    };

    LoadedList l;
    TFileList &list = l.list;
    list.show();
    int turnsWhileOpen = 0;
    QTimer timer;
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, &list, [&] {
        if (!folderClosed())
            ++turnsWhileOpen;
    });
    timer.start();
    list.SetDirectory(dir.path() + "closed");
    timer.stop();
    QVERIFY(folderClosed());
    QCOMPARE(list.Items()->count(), 0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY2(turnsWhileOpen >= 1, "the event loop did not run while the folder was read");
}

void TestRefresh::addFile()
{
    TestDir dir;
    QVERIFY(dir.createFile("b.txt"));
    QVERIFY(dir.createFile(".hidden"));
    QVERIFY(dir.createDir("folder"));
    LoadedList l;
    TFileList &list = l.list;
    list.SetDirectory(dir.path());
    QCOMPARE(captions(list), (QStringList{"..", "folder", "b.txt"}));

    QString seenPath;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &path, const platform::FindData &) { seenPath = path; };
    // No filter, appended at the end, unsorted.
    TListItem *hidden = list.AddFile(dir.path() + ".hidden");
    QVERIFY(hidden);
    QCOMPARE(seenPath, dir.path());
    TListItem *folder = list.AddFile(dir.path() + "folder/");
    QVERIFY(folder);
    QCOMPARE(folder->caption(), QStringLiteral("folder"));
    QCOMPARE(folder->subItems().first(), QString());
    QCOMPARE(captions(list), (QStringList{"..", "folder", "b.txt", ".hidden", "folder"}));
    QCOMPARE(list.AddFile(dir.path() + "missing"), nullptr);
    QCOMPARE(list.AddFile(QString()), nullptr);
    QCOMPARE(list.Items()->count(), 5);

    // A bare name is found in the current directory.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    TListItem *bare = list.AddFile("b.txt");
    QVERIFY(QDir::setCurrent(cwd));
    QVERIFY(bare);
    QCOMPARE(seenPath, dir.path());
    // Repeated slashes name the same directory, and the row says it once.
    QVERIFY(list.AddFile(dir.path() + "/b.txt"));
    QCOMPARE(seenPath, dir.path());

    // With the current directory deleted, a bare name is taken from "/".
    {
        TestDir gone;
        QVERIFY(QDir::setCurrent(gone.path()));
        QVERIFY(::rmdir(gone.bytes().constData()) == 0);
        TListItem *tmp = list.AddFile("tmp");
        QVERIFY(QDir::setCurrent(cwd));
        QVERIFY(tmp);
        QCOMPARE(tmp->caption(), QStringLiteral("tmp"));
        QCOMPARE(seenPath, QStringLiteral("/"));
    }

    // The root, however many slashes name it, is a folder row of its own.
    for (const QString &root : {QStringLiteral("/"), QStringLiteral("//")}) {
        TListItem *rootRow = list.AddFile(root);
        QVERIFY2(rootRow, qPrintable(root));
        QCOMPARE(rootRow->caption(), QStringLiteral("/"));
        QCOMPARE(rootRow->subItems().first(), QString()); // a folder: no size
        QCOMPARE(seenPath, QStringLiteral("/"));
        QCOMPARE(list.Items()->at(list.Items()->count() - 1), rootRow);
    }

    // The next re-read drops what AddFile added.
    list.OnFileAdd = nullptr;
    list.SetDirectory(dir.path());
    QCOMPARE(captions(list), (QStringList{"..", "folder", "b.txt"}));
}

void TestRefresh::liveUpdates()
{
    // With LiveUpdates on, the rows follow the directory without a re-read:
    // new, changed, renamed and deleted entries, sorted in, the selection of
    // the rows kept.
    TestDir dir;
    QVERIFY(dir.createFile("b.txt"));
    QVERIFY(dir.createFile("d.txt"));
    QVERIFY(dir.createFile("gone.txt"));
    LoadedList l;
    TFileList &list = l.list;
    QVERIFY(!list.LiveUpdates());
    list.SetLiveUpdates(true);
    list.SetDisplayParentDir(false);
    list.SetDirectory(dir.path());
    QCOMPARE(captions(list), (QStringList{"b.txt", "d.txt", "gone.txt"}));
    TListItem *selected = list.Items()->at(1); // d.txt
    list.SetSelected(selected);
    QSet<QByteArray> described;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &fd) { described << fd.name; };

    QVERIFY(dir.createFile("a.txt"));
    QVERIFY(dir.createFile("c.txt", "12345"));
    QVERIFY(::unlink((dir.bytes() + "gone.txt").constData()) == 0);
    QTRY_COMPARE(captions(list), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    QVERIFY(::rename((dir.bytes() + "c.txt").constData(), (dir.bytes() + "e.txt").constData()) == 0);
    QTRY_COMPARE(captions(list), (QStringList{"a.txt", "b.txt", "d.txt", "e.txt"}));
    QVERIFY(dir.createFile("b.txt", "1234567"));
    QTRY_COMPARE(list.Items()->at(1)->subItem(0), FormatFileSize(7, platform::FileAttributeArchive));
    // Only the changed entries were described again, never the whole list.
    QCOMPARE(described, (QSet<QByteArray>{"a.txt", "b.txt", "c.txt", "e.txt"}));
    QCOMPARE(list.Selected(), selected);
    QCOMPARE(selected->path(), dir.bytes() + "d.txt");

    // Off again: the list stays as it is.
    list.SetLiveUpdates(false);
    QVERIFY(dir.createFile("f.txt"));
    QTest::qWait(600);
    QCOMPARE(list.Items()->count(), 4);
}

void TestRefresh::rowsKnowTheirEntry_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("folder");
    QTest::newRow("plain file") << QByteArray("notes.txt") << false;
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9.txt") << false;
    QTest::newRow("control character") << QByteArray("line\nbreak") << false;
    QTest::newRow("folder") << QByteArray("sub") << true;
    QTest::newRow("folder not UTF-8") << QByteArray("d\xff") << true;
}

void TestRefresh::rowsKnowTheirEntry()
{
    // Each row gives its entry's exact bytes back, whatever its caption
    // shows, made by a listing or by AddFile, and after its caption changed.
    QFETCH(QByteArray, name);
    QFETCH(bool, folder);
    TestDir dir;
    QVERIFY(folder ? dir.createDir(name) : dir.createFile(name));
    LoadedList l;
    TFileList &list = l.list;
    list.SetDisplayParentDir(false);
    list.SetDirectory(dir.path());
    QCOMPARE(list.Items()->count(), 1);
    TListItem *listed = list.Items()->at(0);
    QCOMPARE(listed->path(), dir.bytes() + name);
    listed->setCaption(QStringLiteral("renamed on screen only"));
    QCOMPARE(listed->path(), dir.bytes() + name);
    listed->setUserData(42);

    TListItem *added = list.AddFile(platform::decodePath(dir.bytes() + name));
    QVERIFY(added);
    QCOMPARE(added->path(), dir.bytes() + name);
    QCOMPARE(platform::encodePath(added->filePath()), dir.bytes() + name);
    QCOMPARE(listed->userData().toInt(), 42);
    QVERIFY(!added->userData().isValid());

    // A row that stands for no entry has no path.
    TListItem *bare = list.Items()->add();
    QVERIFY(bare->path().isEmpty());
}

void TestRefresh::columnsFollowRowsAfterOutsideChange_data()
{
    QTest::addColumn<TViewStyle>("otherStyle");
    QTest::addColumn<bool>("readAgainFirst");
    QTest::newRow("icons") << vsIcon << false;
    QTest::newRow("small icons") << vsSmallIcon << false;
    QTest::newRow("list") << vsList << false;
    QTest::newRow("icons, read again before coming back") << vsIcon << true;
}

// Columns chosen in another view style show, each text under its own
// header, as soon as the details view comes back.
void TestRefresh::columnsFollowRowsAfterOutsideChange()
{
    QFETCH(TViewStyle, otherStyle);
    QFETCH(bool, readAgainFirst);
    TestDir dir;
    QVERIFY(dir.createFile("a.txt", "abc"));
    LoadedList l;
    TFileList &list = l.list;
    list.SetDisplayDirectory(false);
    list.SetDirectory(dir.path());
    list.SetViewStyle(otherStyle);
    list.SetViewColumns(TFileInfos{fiName, fiSize, fiAttributes, fiPath});
    QCOMPARE(list.ColumnCount(), 4); // nothing visible changes yet
    QCOMPARE(list.Items()->at(0)->subItems().size(), 3);
    if (readAgainFirst)
        list.SetDirectory(dir.path());
    list.SetViewStyle(vsReport);
    QCOMPARE(list.ViewStyle(), vsReport);
    QCOMPARE(list.ColumnCount(), 4);
    QCOMPARE(list.Column(2).caption, QStringLiteral("Attributes"));
    QCOMPARE(list.Column(3).caption, QStringLiteral("Path"));
    const platform::ListItemModel &model = *list.Items();
    QCOMPARE(model.count(), 1);
    QCOMPARE(model.data(model.index(0, 1)).toString().trimmed(), QStringLiteral("3"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("A"));
    QCOMPARE(model.data(model.index(0, 3)).toString(), dir.path());
}

void TestRefresh::largeDirectory()
{
    // A directory large enough for the helper thread to describe entries and
    // for the final sort to run in steps with the event loop in between.
    TestDir big, small;
    const int files = 24'000;
    for (int i = 0; i < files; ++i)
        QVERIFY(big.createFile("f" + QByteArray::number(i * 7919 % 100'003) + ".txt", QByteArray(i % 13, 'x')));
    QVERIFY(small.createFile("only.txt"));
    LoadedList l;
    TFileList &list = l.list;
    list.SetDisplayDirectory(false);
    list.show();

    // OnFileAdd once per row, in the order of the directory.
    QList<QByteArray> added;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &fd) { added << fd.name; };
    list.SetDirectory(big.path());
    list.OnFileAdd = nullptr;
    QList<QByteArray> listed;
    platform::DirectoryEnumerator enumerator(big.bytes());
    enumerator.setHelperThread(false);
    for (platform::FindData fd; enumerator.next(fd);)
        if (!fd.isDirectory())
            listed << fd.name;
    QCOMPARE(added, listed);

    const auto isSorted = [&list](int rows) {
        for (int i = 1; i < rows; ++i)
            if (CompareItems(list.Items()->at(i - 1), list.Items()->at(i),
                             list.ColumnTable().ColumnDefs[list.SortColumn()].ListIndex, list.ColumnTable())
                > 0)
                return false;
        return true;
    };
    QCOMPARE(list.Items()->count(), files);
    QVERIFY(isSorted(files));

    // Something a user does while the rows are sorted: runs once every row
    // is read, at the second turn of the event loop after that.
    const auto whileSorting = [&](const std::function<void()> &action) {
        int turns = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, &list, [&] {
            if (list.Items()->count() == files && ++turns == 2) {
                timer.stop();
                action();
            }
        });
        timer.start();
        list.SetDirectory(big.path());
        return turns >= 2;
    };
    // Another sort column: the rows come out in its order.
    QVERIFY(whileSorting([&] { list.SetSortColumn(fiSize); }));
    QCOMPARE(list.SortColumn(), fiSize);
    QVERIFY(isSorted(files));
    // A row added by path stays at the end, after the sorted rows.
    QVERIFY(whileSorting([&] { list.AddFile(small.path() + "only.txt"); }));
    QCOMPARE(list.Items()->count(), files + 1);
    QCOMPARE(list.Items()->at(files)->caption(), QStringLiteral("only.txt"));
    QVERIFY(isSorted(files));
    // A handler that sorts the rows its own way: the sort stops, and the
    // handler's order stands.
    const auto byNameDescending = [](const TListItem *a, const TListItem *b) {
        return CompareTexts(a->caption(), b->caption()) > 0;
    };
    QVERIFY(whileSorting([&] { list.Items()->sortRows(byNameDescending); }));
    QCOMPARE(list.Items()->count(), files);
    for (int i = 1; i < files; ++i)
        QVERIFY(!byNameDescending(list.Items()->at(i), list.Items()->at(i - 1)));
    // One that deletes the rows: the list stays empty.
    QVERIFY(whileSorting([&] { list.Items()->clear(); }));
    QCOMPARE(list.Items()->count(), 0);
    QVERIFY(!list.Items()->isUpdating());
    // A newer re-read: its rows alone.
    QVERIFY(whileSorting([&] { list.SetDirectory(small.path()); }));
    QCOMPARE(captions(list), QStringList{"only.txt"});
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!list.Items()->isUpdating());
    QCOMPARE(list.CurrentView(), static_cast<QAbstractItemView *>(list.ReportView()));
}

// The views hear of a re-read's rows as runs appended at the end, never as a
// reset or a run they knew already. A listing that ends before the first
// showing tells them once, with every row; one that runs past it shows what
// it has and then the rest.
void TestRefresh::rowsShownAsAppendedRuns_data()
{
    QTest::addColumn<qint64>("firstShownAfterMs");
    QTest::addColumn<bool>("showsOnce");
    QTest::newRow("ends before the first showing") << qint64(24 * 3600 * 1000) << true;
    QTest::newRow("shown while it runs") << qint64(0) << false;
}

void TestRefresh::rowsShownAsAppendedRuns()
{
    QFETCH(qint64, firstShownAfterMs);
    QFETCH(bool, showsOnce);
    TestDir dir;
    const int files = 3000; // a dozen batches, so the re-read waits for some
    for (int i = 0; i < files; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    platform::detail::setFirstRowsShownAfter(firstShownAfterMs);
    const auto restore = qScopeGuard([] { platform::detail::setFirstRowsShownAfter(150); });
    LoadedList l;
    TFileList &list = l.list;
    list.show();
    QSignalSpy inserted(list.Items(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(list.Items(), &QAbstractItemModel::modelReset);
    QList<int> seenCounts; // rows the views know of when each run comes
    connect(list.Items(), &QAbstractItemModel::rowsAboutToBeInserted, &list,
            [&] { seenCounts << list.Items()->rowCount(); });
    list.SetDirectory(dir.path());
    QCOMPARE(list.Items()->count(), files + 1); // and ".."
    QCOMPARE(reset.count(), 0);
    QVERIFY(!inserted.isEmpty());
    int next = 0;
    for (int i = 0; i < inserted.count(); ++i) {
        const int first = inserted.at(i).at(1).toInt();
        const int last = inserted.at(i).at(2).toInt();
        QCOMPARE(first, next); // appended after what the views know, nothing twice
        QCOMPARE(seenCounts.at(i), first);
        QVERIFY(last >= first);
        next = last + 1;
    }
    QCOMPARE(next, files + 1);
    if (showsOnce)
        QCOMPARE(inserted.count(), 1);
}

QTEST_MAIN(TestRefresh)
#include "tst_refresh.moc"
