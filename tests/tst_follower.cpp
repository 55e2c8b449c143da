// Following listed folders: every change of the disk reaches the owner, so
// that a copy of the folder kept from a listing and the changes handed over
// ends equal to the folder, also after a lost notice, a folder removed and
// made again, watches refused, and on a mount that gives no notices.

#include "SlowMount.h"
#include "TestDir.h"
#include "WatcherLimits.h"

#include "filelist/core/DirectoryFollower.h"
#include "filelist/core/DirectoryLister.h"
#include "filelist/core/DirectoryWatcher.h"
#include "filelist/core/FindData.h"

#include <QDir>
#include <QMap>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <dirent.h>

using platform::DirectoryFollower;
using platform::DirectoryLister;
using platform::FindData;
using platform::FolderState;
using platform::FollowedChanges;

namespace {

// What a row shows of an entry, to compare a copy with the disk.
struct Shown
{
    quint64 size = 0;
    quint32 attributes = 0;
    qint64 written = 0;
    friend bool operator==(const Shown &, const Shown &) = default;
};

Shown shown(const FindData &data)
{
    return Shown{data.size, data.attributes, data.lastWriteTime.seconds * 1'000'000'000 + data.lastWriteTime.nanoseconds};
}

using Entries = QMap<QByteArray, Shown>;

// The folder as it is now ("." and ".." left out: their times change with
// every entry made).
Entries onDisk(const QByteArray &directory)
{
    Entries entries;
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        FindData data;
        if (name != "." && name != ".." && platform::describePath(directory + name, data))
            entries.insert(name, shown(data));
    }
    ::closedir(dir);
    return entries;
}

// A list's rows, as an owner of a listing and a follower keeps them.
class Copy
{
public:
    // Follows `directory`, lists it once its watches are in place and keeps
    // its entries; `whileListing` runs after the listing's first batch.
    bool listAndFollow(DirectoryFollower &follower, const QByteArray &directory,
                       const std::function<void()> &whileListing = {})
    {
        follower.follow({directory});
        if (!QTest::qWaitFor([&] { return follower.isReady(); }, 10000))
            return false;
        DirectoryLister lister;
        lister.start({directory});
        bool first = true;
        while (!lister.isFinished()) {
            platform::ListedBatch batch;
            while (lister.takeBatch(batch)) {
                for (const platform::ListedEntry &entry : batch.entries)
                    add(entry.data);
                if (first && whileListing) {
                    first = false;
                    whileListing();
                }
            }
            if (!lister.isFinished() && !lister.hasBatch())
                QSignalSpy(&lister, &DirectoryLister::batchesReady).wait(5000);
        }
        // Changes are applied after the listing, in their order.
        QObject::connect(&follower, &DirectoryFollower::changesReady, &follower, [this, &follower] { take(follower); });
        take(follower);
        return true;
    }

    void take(DirectoryFollower &follower)
    {
        FollowedChanges changes;
        while (follower.takeChanges(changes)) {
            ++m_taken;
            if (changes.directory != 0)
                m_wrongDirectory = true;
            if (changes.complete) {
                ++m_complete;
                m_entries.clear();
            }
            for (const QByteArray &name : std::as_const(changes.gone))
                m_entries.remove(name);
            for (const platform::ListedEntry &entry : changes.described)
                add(entry.data);
        }
    }

    const Entries &entries() const { return m_entries; }
    int completeChanges() const { return m_complete; }
    bool sawWrongDirectory() const { return m_wrongDirectory; }

private:
    void add(const FindData &data)
    {
        if (data.name != "." && data.name != "..")
            m_entries.insert(data.name, shown(data));
    }

    Entries m_entries;
    int m_taken = 0;
    int m_complete = 0;
    bool m_wrongDirectory = false;
};

int countOf(const char *directory)
{
    return int(QDir(QString::fromLatin1(directory)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

bool rename(const QByteArray &from, const QByteArray &to)
{
    return std::rename(from.constData(), to.constData()) == 0;
}

} // namespace

class TestFollower : public QObject
{
    Q_OBJECT
private slots:
    void changeReachesTheCopy_data();
    void changeReachesTheCopy();
    void lostNoticesReadAgain_data();
    void lostNoticesReadAgain();
    void removedAndMadeAgain_data();
    void removedAndMadeAgain();
    void refusedWatchesChecked();
    void mountWithoutNoticesChecked();
    void longCheckThatAnswers();
    void changedNamesTakenInParts();
    void ownerGoneWhileWorkersRun();
};

void TestFollower::changeReachesTheCopy_data()
{
    QTest::addColumn<std::function<bool(const TestDir &)>>("change");
    QTest::newRow("file made") << std::function([](const TestDir &dir) { return dir.createFile("new", "x"); });
    QTest::newRow("file deleted") << std::function([](const TestDir &dir) { return ::unlink((dir.bytes() + "b").constData()) == 0; });
    QTest::newRow("file renamed") << std::function([](const TestDir &dir) { return rename(dir.bytes() + "a", dir.bytes() + "z"); });
    QTest::newRow("file grows") << std::function([](const TestDir &dir) {
        FILE *file = std::fopen((dir.bytes() + "a").constData(), "a");
        const bool ok = file && std::fputs("more and more", file) >= 0;
        return file && std::fclose(file) == 0 && ok;
    });
    QTest::newRow("made read-only") << std::function([](const TestDir &dir) { return ::chmod((dir.bytes() + "a").constData(), 0444) == 0; });
    QTest::newRow("two neighbours deleted") << std::function([](const TestDir &dir) {
        return ::unlink((dir.bytes() + "a").constData()) == 0 && ::unlink((dir.bytes() + "b").constData()) == 0;
    });
    QTest::newRow("folder made") << std::function([](const TestDir &dir) { return dir.createDir("sub"); });
}

void TestFollower::changeReachesTheCopy()
{
    QFETCH(std::function<bool(const TestDir &)>, change);
    TestDir dir;
    QVERIFY(dir.createFile("a", "1"));
    QVERIFY(dir.createFile("b", "22"));
    QVERIFY(dir.createFile("c", "333"));
    DirectoryFollower follower;
    Copy copy;
    QVERIFY(copy.listAndFollow(follower, dir.bytes()));
    QCOMPARE(copy.entries(), onDisk(dir.bytes()));
    QVERIFY(!follower.isChecked(0));
    QVERIFY(change(dir));
    QTRY_COMPARE(copy.entries(), onDisk(dir.bytes()));
    QCOMPARE(copy.completeChanges(), 0); // told by name, not read again
    QCOMPARE(follower.status(0).state, FolderState::Listed);
}

void TestFollower::lostNoticesReadAgain_data()
{
    QTest::addColumn<bool>("duringListing");
    QTest::newRow("during the listing") << true;
    QTest::newRow("while earlier changes are described") << false;
}

void TestFollower::lostNoticesReadAgain()
{
    // A queue of eight notices: a burst made while the owner does not turn
    // its event loop overflows it, and the notices past it are lost.
    QFETCH(bool, duringListing);
    const WatcherLimits limits(8, false);
    TestDir dir;
    for (int i = 0; i < 3000; ++i)
        QVERIFY(dir.createFile("old" + QByteArray::number(i)));
    const auto burst = [&dir] {
        for (int i = 0; i < 200; ++i) {
            QVERIFY(dir.createFile("new" + QByteArray::number(i), "x"));
            QCOMPARE(::unlink((dir.bytes() + "old" + QByteArray::number(i * 7)).constData()), 0);
        }
    };
    DirectoryFollower follower;
    Copy copy;
    QVERIFY(copy.listAndFollow(follower, dir.bytes(), duringListing ? std::function<void()>(burst) : nullptr));
    if (!duringListing) {
        // A change is being described when the burst comes.
        auto *watcher = follower.findChild<platform::DirectoryWatcher *>();
        QVERIFY(watcher);
        QSignalSpy told(watcher, &platform::DirectoryWatcher::entriesChanged);
        QVERIFY(dir.createFile("first", "1"));
        QVERIFY(told.wait(10000));
        burst();
    }
    QTRY_COMPARE_WITH_TIMEOUT(copy.entries(), onDisk(dir.bytes()), 20000);
    QVERIFY(copy.completeChanges() >= 1);
    QVERIFY(!copy.sawWrongDirectory());
    QTRY_COMPARE(follower.status(0).state, FolderState::Listed);
}

void TestFollower::removedAndMadeAgain_data()
{
    // How the folder goes, and how a folder of that name comes back.
    QTest::addColumn<bool>("movedAway");
    QTest::addColumn<bool>("movedIn");
    QTest::newRow("removed, made again") << false << false;
    QTest::newRow("moved away, made again") << true << false;
    QTest::newRow("removed, another moved in") << false << true;
}

void TestFollower::removedAndMadeAgain()
{
    QFETCH(bool, movedAway);
    QFETCH(bool, movedIn);
    TestDir dir;
    QVERIFY(dir.createDir("listed"));
    QVERIFY(dir.createFile("listed/one", "1"));
    QVERIFY(dir.createFile("listed/two", "2"));
    const QByteArray listed = dir.bytes() + "listed/";
    DirectoryFollower follower;
    Copy copy;
    QVERIFY(copy.listAndFollow(follower, listed));
    QCOMPARE(copy.entries().size(), 2);

    if (movedAway) {
        QVERIFY(rename(dir.bytes() + "listed", dir.bytes() + "elsewhere"));
    } else {
        QCOMPARE(::unlink((listed + "one").constData()), 0);
        QCOMPARE(::unlink((listed + "two").constData()), 0);
        QCOMPARE(::rmdir(listed.constData()), 0);
    }
    QTRY_COMPARE(follower.status(0).state, FolderState::Gone);
    QTRY_VERIFY(copy.entries().isEmpty());

    if (movedIn) {
        QVERIFY(dir.createDir("ready"));
        for (int i = 0; i < 8; ++i)
            QVERIFY(dir.createFile("ready/f" + QByteArray::number(i), "data"));
        QVERIFY(rename(dir.bytes() + "ready", dir.bytes() + "listed"));
    } else {
        QVERIFY(dir.createDir("listed"));
        for (int i = 0; i < 8; ++i)
            QVERIFY(dir.createFile("listed/f" + QByteArray::number(i), "data"));
    }
    QTRY_COMPARE(copy.entries(), onDisk(listed));
    QCOMPARE(copy.entries().size(), 8);
    QTRY_COMPARE(follower.status(0).state, FolderState::Listed);
    // Followed again: a change after the return shows.
    QVERIFY(dir.createFile("listed/later", "x"));
    QTRY_COMPARE(copy.entries(), onDisk(listed));
}

void TestFollower::refusedWatchesChecked()
{
    // No watch to be had (max_user_watches used up): the folder is checked
    // now and then, and its changes come all the same.
    const WatcherLimits limits(0, true);
    TestDir dir;
    QVERIFY(dir.createFile("a", "1"));
    QVERIFY(dir.createFile("b", "2"));
    DirectoryFollower follower;
    Copy copy;
    QVERIFY(copy.listAndFollow(follower, dir.bytes()));
    QVERIFY(follower.isChecked(0));
    QVERIFY(dir.createFile("c", "33"));
    QCOMPARE(::unlink((dir.bytes() + "a").constData()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(copy.entries(), onDisk(dir.bytes()), 15000);
    QVERIFY(dir.createFile("b", "grown"));
    QTRY_COMPARE_WITH_TIMEOUT(copy.entries(), onDisk(dir.bytes()), 15000);
    QCOMPARE(follower.status(0).state, FolderState::Listed);
}

void TestFollower::mountWithoutNoticesChecked()
{
    // Changes made in the source folder of a FUSE mount give no notice on
    // the mount, as on a network share changed on its server.
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    QVERIFY(dir.createFile("source/a", "1"));
    QVERIFY(dir.createFile("source/b", "2"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);
    DirectoryFollower follower;
    Copy copy;
    QVERIFY(copy.listAndFollow(follower, mount.bytes()));
    QVERIFY(follower.isChecked(0));
    QTRY_COMPARE_WITH_TIMEOUT(copy.entries(), onDisk(mount.bytes()), 15000);
    QVERIFY(dir.createFile("source/made on the server", "123"));
    QCOMPARE(::unlink((dir.bytes() + "source/a").constData()), 0);
    QVERIFY(dir.createFile("source/b", "grown on the server"));
    QTRY_COMPARE_WITH_TIMEOUT(copy.entries(), onDisk(mount.bytes()), 15000);
    QCOMPARE(copy.entries().size(), 2);
}

void TestFollower::longCheckThatAnswers()
{
    // Every call on this mount answers in 100 ms, so a check of its dozen
    // entries takes seconds: a slow folder, not one that stopped answering.
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    for (int i = 0; i < 12; ++i)
        QVERIFY(dir.createFile("source/f" + QByteArray::number(i), "1"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 100);
    SLOWMOUNT_OR_SKIP(mount);
    DirectoryFollower follower;
    Copy copy;
    QVERIFY(copy.listAndFollow(follower, mount.bytes()));
    QVERIFY(follower.isChecked(0));
    QList<FolderState> states;
    connect(&follower, &DirectoryFollower::folderStateChanged, this,
            [&] { states << follower.status(0).state; });
    QVERIFY(dir.createFile("source/made on the server", "123"));
    follower.readAgain(); // the next check at once, not after the long interval a slow check earns
    // The names on the server (a look through the mount would take seconds).
    const QList<QByteArray> names = onDisk(dir.bytes() + "source/").keys();
    QTRY_COMPARE_WITH_TIMEOUT(copy.entries().keys(), names, 30000);
    QVERIFY2(!states.contains(FolderState::NotAnswering), "a check that kept answering was told as not answering");
    QCOMPARE(follower.status(0).state, FolderState::Listed);
}

void TestFollower::changedNamesTakenInParts()
{
    // More changed names than a part, taken a part at a time while notices
    // are still being read: every name made is handed over, and a name taken
    // and then changed again comes again.
    TestDir dir;
    platform::DirectoryWatcher watcher;
    watcher.watch({dir.bytes()});
    QTRY_VERIFY(watcher.isReady());
    // (Names lost with notices the kernel could not keep are not the
    // watcher's to hand over: a machine too busy to read them skips.)
    QSignalSpy overflowed(&watcher, &platform::DirectoryWatcher::overflowed);
    const auto make = [&dir](const QByteArray &prefix, int count, QSet<QByteArray> &names) {
        for (int i = 0; i < count; ++i) {
            const QByteArray name = prefix + QByteArray::number(i);
            QVERIFY(dir.createFile(name, "x"));
            names.insert(name);
            if (i % 200 == 0)
                QCoreApplication::processEvents(); // the notices read, not overflowing the queue
        }
    };
    // Takes parts until every name of `expected` came.
    const auto takeUntil = [&watcher](const QSet<QByteArray> &expected) {
        QSet<QByteArray> taken;
        int parts = 0;
        QElapsedTimer clock;
        clock.start();
        while (!expected.isEmpty() && !taken.contains(expected) && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const QList<QByteArray> part = watcher.takeChangedNames(0, 1000);
            if (part.size() > 1000)
                return -1;
            taken.unite(QSet<QByteArray>(part.cbegin(), part.cend()));
            parts += !part.isEmpty();
        }
        return taken.contains(expected) ? parts : -1;
    };
    QSet<QByteArray> first;
    make("a", 10000, first);
    QTest::qWait(500); // every notice read: nothing comes again to make up for a name lost
    const int parts = takeUntil(first);
    if (!overflowed.isEmpty())
        QSKIP("the notice queue overflowed");
    QVERIFY2(parts > 1, "the names did not all come, in parts");

    QSet<QByteArray> second;
    make("b", 3000, second);
    for (int i = 0; i < 500; ++i) {
        QVERIFY(dir.createFile("a" + QByteArray::number(i), "again"));
        second.insert("a" + QByteArray::number(i));
    }
    const int partsAgain = takeUntil(second);
    if (!overflowed.isEmpty())
        QSKIP("the notice queue overflowed");
    QVERIFY2(partsAgain > 0, "names changed again after they were taken did not come again");
    QTRY_VERIFY((QCoreApplication::processEvents(), watcher.takeChangedNames(0, 100000), !watcher.hasChangedNames(0)));
}

void TestFollower::ownerGoneWhileWorkersRun()
{
    // Followers destroyed while their checks and readings run: their
    // workers end and touch nothing of them (run under the sanitizers).
    const WatcherLimits limits(0, true);
    TestDir dir;
    for (int i = 0; i < 3000; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    const int threadsBefore = countOf("/proc/self/task");
    const int descriptorsBefore = countOf("/proc/self/fd");
    for (int round = 0; round < 10; ++round) {
        auto *follower = new DirectoryFollower;
        QSignalSpy ready(follower, &DirectoryFollower::ready);
        follower->follow({dir.bytes(), dir.bytes()});
        QVERIFY(ready.wait(10000));
        QCoreApplication::processEvents(); // the checks are under way
        delete follower;
    }
    QTRY_VERIFY(countOf("/proc/self/task") <= threadsBefore);
    QTRY_VERIFY(countOf("/proc/self/fd") <= descriptorsBefore);
}

QTEST_GUILESS_MAIN(TestFollower)
#include "tst_follower.moc"
