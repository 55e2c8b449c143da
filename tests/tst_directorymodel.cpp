// The item model over the listing core, for programs that use Qt's views
// without the file list widget.

#include "TestDir.h"

#include "filelist/model/DirectoryModel.h"
#include "filelist/FileList.h"
#include "filelist/core/PathCodec.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

class TestDirectoryModel : public QObject
{
    Q_OBJECT
private slots:
    void rolesOfOneEntry_data();
    void rolesOfOneEntry();
    void sameRowsAsTheFileList();
    void growsInBatchesUnderTheTester();
    void newDirectoryForgetsTheOld();
};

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
    QVERIFY(folder ? dir.createDir(name) : dir.createFile(name, "12345"));
    QVERIFY(dir.setTimes(name, 1'600'000'000, 1'700'000'000));
    DirectoryModel model;
    QSignalSpy finished(&model, &DirectoryModel::finished);
    model.setDirectory(dir.path());
    QVERIFY(model.isLoading());
    QVERIFY(finished.wait(10000));
    QVERIFY(!model.isLoading());
    QCOMPARE(model.rowCount(), 1); // "." and ".." left out

    const QModelIndex row = model.index(0);
    QCOMPARE(row.data(DirectoryModel::PathRole).toByteArray(), dir.bytes() + name);
    QCOMPARE(platform::encodePath(row.data(DirectoryModel::FilePathRole).toString()), dir.bytes() + name);
    QCOMPARE(row.data(Qt::DisplayRole).toString(), platform::displayText(platform::decodePath(name)));
    QCOMPARE(row.data(DirectoryModel::SizeRole).toLongLong(), folder ? 0 : 5);
    QCOMPARE(row.data(DirectoryModel::ModifiedRole).toDateTime().toSecsSinceEpoch(), 1'700'000'000);
    QCOMPARE(row.data(DirectoryModel::AccessedRole).toDateTime().toSecsSinceEpoch(), 1'600'000'000);
    QCOMPARE(row.data(DirectoryModel::IsDirectoryRole).toBool(), folder);
    QCOMPARE(bool(row.data(DirectoryModel::AttributesRole).toUInt() & platform::FileAttributeDirectory), folder);
    QVERIFY(!row.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!row.data(DirectoryModel::IconNameRole).toString().isEmpty());
    // QML reads the roles by these names.
    const QHash<int, QByteArray> roles = model.roleNames();
    for (const char *role : {"path", "filePath", "name", "size", "modified", "created", "accessed", "attributes",
                             "isDirectory", "iconName"})
        QVERIFY2(roles.values().contains(role), role);
}

void TestDirectoryModel::sameRowsAsTheFileList()
{
    // The widget and the model give the same entries for the same directory.
    TestDir dir;
    QVERIFY(dir.createDir("sub"));
    QVERIFY(dir.createFile(".hidden"));
    QVERIFY(dir.createFifo("pipe"));
    QVERIFY(dir.createSymlink("nowhere", "dangling"));
    for (int i = 0; i < 700; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    TFileList list;
    list.SetFileTypes(TFileTypes{ftAll});
    list.SetDisplayParentDir(false);
    list.SetDirectory(dir.path());
    QSet<QByteArray> fromList;
    for (int i = 0; i < list.Items()->count(); ++i)
        fromList.insert(list.Items()->at(i)->path());

    DirectoryModel model;
    QSignalSpy finished(&model, &DirectoryModel::finished);
    model.setDirectory(dir.path());
    QVERIFY(finished.wait(10000));
    QSet<QByteArray> fromModel;
    for (int i = 0; i < model.rowCount(); ++i)
        fromModel.insert(model.index(i).data(DirectoryModel::PathRole).toByteArray());
    QCOMPARE(fromModel.size(), 704);
    QCOMPARE(fromModel, fromList);
}

void TestDirectoryModel::growsInBatchesUnderTheTester()
{
    // Rows come in several insertions while views watch; the tester checks
    // every signal against the model's answers.
    TestDir dir;
    for (int i = 0; i < 2000; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    DirectoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QListView listView;
    listView.setModel(&model);
    QTreeView treeView;
    treeView.setModel(&model);
    listView.show();
    treeView.show();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy finished(&model, &DirectoryModel::finished);
    model.setDirectory(dir.path());
    QVERIFY(finished.wait(10000));
    QCOMPARE(model.rowCount(), 2000);
    QVERIFY(inserted.count() > 1);
    QCOMPARE(model.count(), 2000);
}

void TestDirectoryModel::newDirectoryForgetsTheOld()
{
    TestDir first;
    TestDir second;
    for (int i = 0; i < 3000; ++i)
        QVERIFY(first.createFile("first" + QByteArray::number(i)));
    QVERIFY(second.createFile("only"));
    DirectoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy finished(&model, &DirectoryModel::finished);
    model.setDirectory(first.path());
    model.setDirectory(second.path()); // before the first has finished
    QVERIFY(finished.wait(10000));
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0).data(DirectoryModel::PathRole).toByteArray(), second.bytes() + "only");
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(TestDirectoryModel)
#include "tst_directorymodel.moc"
