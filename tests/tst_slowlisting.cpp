// Listings on a slow mount and on one that stops answering, through slowfs:
// the window's event loop keeps turning, rows show while a listing runs, and
// a hung listing is left by choosing another folder.

#include "SlowMount.h"
#include "TestDir.h"

#include "filelist/FileList.h"

#include <QTimer>
#include <QtTest>

class TestSlowListing : public QObject
{
    Q_OBJECT
private slots:
    void rowsShowWhileASlowListingRuns();
    void hungListingLeftForAnotherFolder();
};

namespace {

// Counts event-loop turns: a timer that fires at every turn at most once a
// millisecond.
struct TurnCounter
{
    QTimer timer;
    int turns = 0;
    TurnCounter()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++turns; });
        timer.start();
    }
};

} // namespace

void TestSlowListing::rowsShowWhileASlowListingRuns()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    for (int i = 0; i < 1000; ++i)
        QVERIFY(dir.createFile("source/f" + QByteArray::number(i) + ".txt"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 5);
    SLOWMOUNT_OR_SKIP(mount);

    TFileList list;
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.SetDisplayParentDir(false);
    list.show();
    // What the views know of while the listing runs.
    int shownDuringListing = 0;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { shownDuringListing = std::max(shownDuringListing, list.Items()->rowCount()); });
    sampler.start();
    TurnCounter counter;
    list.SetDirectory(mount.path());
    sampler.stop();
    QCOMPARE(list.Items()->count(), 1000);
    QVERIFY2(shownDuringListing > 0 && shownDuringListing < 1000, qPrintable(QString::number(shownDuringListing)));
    QVERIFY(counter.turns > 10);
}

void TestSlowListing::hungListingLeftForAnotherFolder()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    QVERIFY(dir.createFile("source/never-seen.txt"));
    TestDir other;
    QVERIFY(other.createFile("here.txt"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);
    QVERIFY(mount.hang());

    TFileList list;
    list.Loaded();
    list.SetDisplayParentDir(false);
    list.show();
    TurnCounter counter;
    // The user, seeing nothing come, picks another folder.
    int turnsWhileHung = -1;
    QTimer::singleShot(300, &list, [&] {
        turnsWhileHung = counter.turns;
        list.SetDirectory(other.path());
    });
    list.SetDirectory(mount.path()); // returns once the other folder has taken over
    QVERIFY(turnsWhileHung > 10);
    QCOMPARE(list.Directory(), other.path());
    QCOMPARE(list.Items()->count(), 1);
    QCOMPARE(list.Items()->at(0)->path(), other.bytes() + "here.txt");
    // The abandoned workers wait in the kernel; the mount goes all the same.
    QVERIFY(mount.unmount());
}

QTEST_MAIN(TestSlowListing)
#include "tst_slowlisting.moc"
