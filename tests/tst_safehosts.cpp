// A list in a host program that goes away while it reads, handlers that
// throw, and the directory set without waiting: the list never touches
// itself once deleted, ends its wait at once, and keeps the application's
// state (the cursor) balanced.

#include "SlowMount.h"
#include "TestDir.h"

#include "filelist/widgets/TFileList.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

class TestSafeHosts : public QObject
{
    Q_OBJECT

private slots:
    void deletedWhileReading_data();
    void deletedWhileReading();
    void throwingHandlers_data();
    void throwingHandlers();
    void asynchronousDirectory();
    void asynchronousWritesCoalesce();
};

namespace {

enum class Going { Delete, DeleteLater, CloseDeleteOnClose, ParentDeleted };

// How the host makes the list go; `window` is the list's window (its
// parent), or the list itself.
void makeGo(Going how, TFileList *list, QWidget *window)
{
    switch (how) {
    case Going::Delete:
        delete list;
        break;
    case Going::DeleteLater:
        list->deleteLater();
        break;
    case Going::CloseDeleteOnClose:
        window->close();
        break;
    case Going::ParentDeleted:
        delete window;
        break;
    }
}

} // namespace

void TestSafeHosts::deletedWhileReading_data()
{
    QTest::addColumn<Going>("how");
    QTest::addColumn<bool>("hungMount");
    const std::pair<const char *, Going> ways[] = {
        {"delete", Going::Delete},
        {"deleteLater", Going::DeleteLater},
        {"window closed (WA_DeleteOnClose)", Going::CloseDeleteOnClose},
        {"parent deleted", Going::ParentDeleted},
    };
    for (const auto &[name, how] : ways) {
        // A folder that never answers: the list certainly waits for rows.
        QTest::addRow("%s while waiting on a hung mount", name) << how << true;
        // Many entries: the list goes at its first event-loop turn, while it
        // reads, waits or sorts.
        QTest::addRow("%s while reading a large folder", name) << how << false;
    }
}

void TestSafeHosts::deletedWhileReading()
{
    QFETCH(Going, how);
    QFETCH(bool, hungMount);
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    const int files = hungMount ? 1 : 30000;
    for (int i = 0; i < files; ++i)
        QVERIFY(dir.createFile("source/f" + QByteArray::number(i) + ".txt"));
    std::unique_ptr<SlowMount> mount;
    QString folder = dir.path() + "source";
    if (hungMount) {
        mount = std::make_unique<SlowMount>(dir.path() + "source", dir.path() + "mnt", 0);
        SLOWMOUNT_OR_SKIP(*mount);
        QVERIFY(mount->hang());
        folder = mount->path();
    }

    auto *window = new QWidget;
    if (how == Going::CloseDeleteOnClose)
        window->setAttribute(Qt::WA_DeleteOnClose);
    auto *list = new TFileList(window);
    QPointer<TFileList> watched(list);
    QPointer<QWidget> watchedWindow(window);
    list->Loaded();
    list->SetViewStyle(vsReport);
    list->SetLiveUpdates(true);
    int rowsAdded = 0;
    list->OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &) { ++rowsAdded; };
    window->show();
    // The host's next event: the list is in the middle of its re-read then.
    QTimer::singleShot(0, window, [&] { makeGo(how, list, window); });
    list->SetDirectory(folder); // returns, and touches nothing of the list after it went
    QVERIFY(watched.isNull());
    if (how != Going::Delete && how != Going::DeleteLater)
        QVERIFY(watchedWindow.isNull());
    else
        delete window;
    QVERIFY(rowsAdded < files);
    // The wait cursor the re-read set is taken back.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    if (mount)
        QVERIFY(mount->unmount());
}

void TestSafeHosts::throwingHandlers_data()
{
    QTest::addColumn<bool>("filterThrows");
    QTest::addColumn<QStringList>("expected");
    // The filter that cannot judge an entry leaves it out; a row whose
    // OnFileAdd throws stays. The listing goes on either way.
    QTest::newRow("FileFilter") << true << QStringList{"a.txt", "c.txt"};
    QTest::newRow("OnFileAdd") << false << QStringList{"a.txt", "b.txt", "c.txt"};
}

void TestSafeHosts::throwingHandlers()
{
    QFETCH(bool, filterThrows);
    QFETCH(QStringList, expected);
    TestDir dir;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(dir.createFile(name));
    TFileList list;
    list.SetDisplayDirectory(false);
    int calls = 0;
    if (filterThrows) {
        list.FileFilter = [&](const QString &name, const platform::FindData &) {
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                return true;
            ++calls;
            if (name == QLatin1String("b.txt"))
                throw std::runtime_error("cannot judge");
            return true;
        };
    } else {
        list.OnFileAdd = [&](QObject *, TListItem *item, const QString &, const platform::FindData &) {
            ++calls;
            if (item->caption() == QLatin1String("b.txt"))
                throw std::runtime_error("handler failed");
        };
    }
    QSignalSpy finished(&list, &TFileList::listingFinished);
    list.SetDirectory(dir.path()); // does not throw
    QCOMPARE(calls, 3);
    QStringList names;
    for (int i = 0; i < list.Items()->count(); ++i)
        names.append(list.Items()->at(i)->caption());
    QCOMPARE(names, expected);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // AddFile asks OnFileAdd too.
    if (!filterThrows) {
        QVERIFY(list.AddFile(dir.path() + "b.txt"));
        QCOMPARE(list.Items()->count(), 4);
    }
}

void TestSafeHosts::asynchronousDirectory()
{
    TestDir dir;
    QVERIFY(dir.createFile("a.txt") && dir.createFile("b.txt"));
    TFileList list;
    list.SetDisplayDirectory(false);
    QSignalSpy finished(&list, &TFileList::listingFinished);
    // Nothing of the listing runs inside the call: no event-loop turn, no row.
    bool turned = false;
    QTimer::singleShot(0, &list, [&] { turned = true; });
    list.SetDirectoryAsync(dir.path());
    QVERIFY(!turned);
    QCOMPARE(list.Directory(), dir.path());
    QCOMPARE(list.Items()->count(), 0);
    QVERIFY(finished.wait(60000));
    QCOMPARE(list.Items()->count(), 2);
    QCOMPARE(finished.count(), 1);
}

void TestSafeHosts::asynchronousWritesCoalesce()
{
    TestDir first, second;
    QVERIFY(first.createFile("one.txt"));
    QVERIFY(second.createFile("two.txt") && second.createFile("three.txt"));
    TFileList list;
    list.SetDisplayDirectory(false);
    int rereads = 0;
    list.OnFileAdd = [&](QObject *, TListItem *, const QString &, const platform::FindData &) { ++rereads; };
    QSignalSpy finished(&list, &TFileList::listingFinished);
    list.SetDirectoryAsync(first.path());
    list.SetDirectoryAsync(second.path());
    QVERIFY(finished.wait(60000));
    // One listing, of the last directory written.
    QCOMPARE(rereads, 2);
    QCOMPARE(list.Items()->count(), 2);
    QTest::qWait(0);
    QCOMPARE(finished.count(), 1);

    // A synchronous write before the loop runs reads the list at once; the
    // pending one is not read again.
    list.SetDirectoryAsync(first.path());
    list.SetDirectory(second.path());
    QCOMPARE(list.Items()->count(), 2);
    QCOMPARE(finished.count(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 2);
    QCOMPARE(list.Directory(), second.path());
}

QTEST_MAIN(TestSafeHosts)
#include "tst_safehosts.moc"
