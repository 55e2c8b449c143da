// The listing core: directories read and described on worker threads, handed
// to the owner in batches in the directory's order, abandoned at once.

#include "SlowMount.h"
#include "TestDir.h"

#include "filelist/core/DirectoryLister.h"
#include "filelist/core/FileSystemKind_p.h"
#include "filelist/core/PathCodec.h"

#include <QSignalSpy>
#include <QtTest>

#include <dirent.h>

using platform::DirectoryLister;
using platform::ListedBatch;

namespace {

// The names of a directory in the order readdir() gives them.
QList<QByteArray> readdirOrder(const QByteArray &path)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        names.append(QByteArray(entry->d_name));
    ::closedir(dir);
    return names;
}

struct Listing
{
    QList<QList<QByteArray>> names; // per directory, in the order handed out
    QList<int> directoryEnds;       // the directory of each end marker, in order
    bool ok = false;
};

// Runs the lister to its end through its signals, as a model would.
Listing listAll(DirectoryLister &lister, const QList<QByteArray> &directories)
{
    Listing result;
    result.names.resize(directories.size());
    QSignalSpy finished(&lister, &DirectoryLister::finished);
    QObject::connect(&lister, &DirectoryLister::batchesReady, &lister, [&] {
        ListedBatch batch;
        while (lister.takeBatch(batch)) {
            for (const platform::ListedEntry &entry : batch.entries) {
                result.names[batch.directory].append(entry.data.name);
                if (entry.decodedName != platform::decodePath(entry.data.name))
                    return; // a wrong name fails the comparison below
            }
            if (batch.directoryEnd)
                result.directoryEnds.append(batch.directory);
        }
    });
    lister.start(directories);
    result.ok = finished.wait(20000);
    QObject::disconnect(&lister, &DirectoryLister::batchesReady, &lister, nullptr);
    return result;
}

} // namespace

class TestLister : public QObject
{
    Q_OBJECT
private slots:
    void remoteFileSystemKinds_data();
    void remoteFileSystemKinds();
    void callsThatWaited_data();
    void callsThatWaited();
    void slowCallsVerdict_data();
    void slowCallsVerdict();
    void entriesInDirectoryOrder_data();
    void entriesInDirectoryOrder();
    void severalDirectoriesInTheirOrder();
    void describedAsAlone();
    void namesOutliveTheirListing_data();
    void namesOutliveTheirListing();
    void cancelledListingSaysNothingMore();
    void restartWhileListing();
    void destroyedWhileListing();
    void destroyedRightAfterItsEnd();
    void folderStates();
    void stuckFolderVisitedAgain();
    void listedAgainWhileReadingAnswers();
    void cancelledListingsLeaveNothing();
};

void TestLister::entriesInDirectoryOrder_data()
{
    QTest::addColumn<int>("files");
    QTest::newRow("empty") << 0;
    QTest::newRow("one batch") << 10;
    QTest::newRow("many batches, several workers") << 3000;
}

void TestLister::entriesInDirectoryOrder()
{
    QFETCH(int, files);
    TestDir dir;
    for (int i = 0; i < files; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    DirectoryLister lister;
    const Listing listing = listAll(lister, {dir.bytes()});
    QVERIFY(listing.ok);
    QCOMPARE(listing.names.at(0), readdirOrder(dir.bytes()));
    QCOMPARE(listing.directoryEnds, QList<int>{0});
    QVERIFY(lister.isFinished());
}

void TestLister::severalDirectoriesInTheirOrder()
{
    TestDir a;
    TestDir b;
    for (int i = 0; i < 600; ++i)
        QVERIFY(a.createFile("a" + QByteArray::number(i)));
    QVERIFY(b.createFile("only"));
    // A missing directory and the root ("." and ".." left out) among them.
    const QList<QByteArray> directories{b.bytes(), a.bytes() + "missing/", "/", a.bytes()};
    DirectoryLister lister;
    const Listing listing = listAll(lister, directories);
    QVERIFY(listing.ok);
    QCOMPARE(listing.directoryEnds, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(listing.names.at(0), readdirOrder(b.bytes()));
    QVERIFY(listing.names.at(1).isEmpty());
    QList<QByteArray> root = readdirOrder("/");
    root.removeAll(".");
    root.removeAll("..");
    QCOMPARE(listing.names.at(2), root);
    QCOMPARE(listing.names.at(3), readdirOrder(a.bytes()));
}

void TestLister::describedAsAlone()
{
    // Each record is what describing the one path gives, short name included.
    // The listed folder sits in a parent of the test's own, so that its ".."
    // (described twice, once by the listing and once alone) does not change
    // in between when something else writes in the temporary folder.
    TestDir parent;
    QVERIFY(parent.createDir("listed"));
    const QByteArray listed = parent.bytes() + "listed/";
    QVERIFY(::mkdir((listed + "sub").constData(), 0755) == 0);
    for (const char *name : {"a long file name.text", "caf\xe9" /* not UTF-8 */}) {
        const int fd = ::open((listed + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "12345", 5), ssize_t(5));
        ::close(fd);
    }
    QVERIFY(::mkfifo((listed + "pipe").constData(), 0644) == 0);
    QVERIFY(::symlink("nowhere", (listed + "dangling").constData()) == 0);
    DirectoryLister lister;
    QSignalSpy finished(&lister, &DirectoryLister::finished);
    lister.start({listed});
    int seen = 0;
    ListedBatch batch;
    while (!lister.isFinished()) {
        while (lister.takeBatch(batch)) {
            for (const platform::ListedEntry &entry : batch.entries) {
                platform::FindData alone;
                QVERIFY(platform::describePath(listed + entry.data.name, alone));
                if (entry.data.name == "." || entry.data.name == "..")
                    alone.name = entry.data.name;
                QCOMPARE(entry.data.attributes, alone.attributes);
                QCOMPARE(entry.data.size, alone.size);
                QCOMPARE(entry.data.lastWriteTime, alone.lastWriteTime);
                QCOMPARE(entry.data.name, alone.name);
                if (entry.data.name != "." && entry.data.name != "..")
                    QCOMPARE(entry.data.shortName, alone.shortName);
                ++seen;
            }
        }
        if (!lister.isFinished())
            QVERIFY(QSignalSpy(&lister, &DirectoryLister::batchesReady).wait(5000) || lister.hasBatch()
                    || lister.isFinished());
    }
    QCOMPARE(seen, 7);
}

void TestLister::namesOutliveTheirListing_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("ASCII") << QByteArray("notes.txt");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.txt");
    QTest::newRow("beyond 16 bits") << QByteArray("\xf0\x9f\x98\x80 smile");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9");
    QTest::newRow("byte-order mark first") << QByteArray("\xef\xbb\xbfnotes");
    QTest::newRow("longest name") << QByteArray(255, 'n');
}

void TestLister::namesOutliveTheirListing()
{
    // The names of a batch share their memory: each name and decoded name
    // must stay itself, ended by a NUL, after the lister is gone and when a
    // neighbour's name is changed.
    QFETCH(QByteArray, name);
    TestDir dir;
    QVERIFY(dir.createFile(name));
    for (int i = 0; i < 600; ++i)
        QVERIFY(dir.createFile("neighbour " + QByteArray::number(i)));
    std::vector<platform::ListedEntry> kept;
    {
        DirectoryLister lister;
        QSignalSpy finished(&lister, &DirectoryLister::finished);
        lister.start({dir.bytes()});
        ListedBatch batch;
        while (!lister.isFinished()) {
            while (lister.takeBatch(batch))
                kept.insert(kept.end(), batch.entries.begin(), batch.entries.end());
            if (!lister.isFinished())
                QVERIFY(QSignalSpy(&lister, &DirectoryLister::batchesReady).wait(5000) || lister.hasBatch()
                        || lister.isFinished());
        }
    }
    QCOMPARE(qsizetype(kept.size()), readdirOrder(dir.bytes()).size());
    // Every other entry's texts grow in place where nothing else holds them.
    for (platform::ListedEntry &entry : kept) {
        if (entry.data.name != name) {
            entry.data.name.append("++");
            entry.decodedName.append(u"++");
        }
    }
    int found = 0;
    for (const platform::ListedEntry &entry : kept) {
        const QByteArray expected = entry.data.name == name ? name : entry.data.name.chopped(2);
        QCOMPARE(entry.decodedName, platform::decodePath(entry.data.name));
        QCOMPARE(entry.data.name.constData()[entry.data.name.size()], '\0');
        QCOMPARE(entry.decodedName.utf16()[entry.decodedName.size()], u'\0');
        if (expected == name) {
            QCOMPARE(entry.data.name, name);
            ++found;
        }
    }
    QCOMPARE(found, 1);
}

void TestLister::cancelledListingSaysNothingMore()
{
    TestDir dir;
    for (int i = 0; i < 2000; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    DirectoryLister lister;
    QSignalSpy ready(&lister, &DirectoryLister::batchesReady);
    QSignalSpy finished(&lister, &DirectoryLister::finished);
    lister.start({dir.bytes()});
    lister.cancel();
    QVERIFY(lister.isFinished());
    ListedBatch batch;
    QVERIFY(!lister.takeBatch(batch));
    // Whatever the workers still finish goes nowhere.
    QTest::qWait(200);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void TestLister::restartWhileListing()
{
    // A second start() abandons the first listing: only the second's
    // entries come, once each.
    TestDir first;
    TestDir second;
    for (int i = 0; i < 2000; ++i)
        QVERIFY(first.createFile("first" + QByteArray::number(i)));
    for (int i = 0; i < 700; ++i)
        QVERIFY(second.createFile("second" + QByteArray::number(i)));
    DirectoryLister lister;
    lister.start({first.bytes()});
    const Listing listing = listAll(lister, {second.bytes()});
    QVERIFY(listing.ok);
    QCOMPARE(listing.names.at(0), readdirOrder(second.bytes()));
}

void TestLister::destroyedWhileListing()
{
    // The workers outlive the lister and touch nothing of it (run under the
    // sanitizers).
    TestDir dir;
    for (int i = 0; i < 3000; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    for (int round = 0; round < 20; ++round) {
        auto *lister = new DirectoryLister;
        lister->start({dir.bytes()});
        QCoreApplication::processEvents();
        delete lister;
    }
    QTest::qWait(100);
}

void TestLister::destroyedRightAfterItsEnd()
{
    // The owner takes the last batch and deletes the lister at once, while
    // the worker that described it may still be about to tell the lister
    // (run under the sanitizers: a late word would reach freed memory).
    TestDir dir;
    for (int i = 0; i < 600; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    for (int round = 0; round < 100; ++round) {
        auto *lister = new DirectoryLister;
        lister->start({dir.bytes()});
        ListedBatch batch;
        int taken = 0;
        QDeadlineTimer deadline(20000);
        while (!lister->isFinished() && !deadline.hasExpired()) {
            while (lister->takeBatch(batch))
                taken += int(batch.entries.size());
            QCoreApplication::processEvents();
        }
        QCOMPARE(taken, 602); // with "." and ".."
        delete lister;
    }
    QTest::qWait(100);
}

// The file systems whose calls go to another machine or a daemon, by the
// type statfs() gives; local and in-memory ones are not among them.
void TestLister::remoteFileSystemKinds_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("remote");
    QTest::newRow("ext4") << qint64(0xEF53) << false;
    QTest::newRow("tmpfs") << qint64(0x01021994) << false;
    QTest::newRow("btrfs") << qint64(0x9123683E) << false;
    QTest::newRow("xfs") << qint64(0x58465342) << false;
    QTest::newRow("overlay") << qint64(0x794C7630) << false;
    QTest::newRow("FUSE (sshfs)") << qint64(0x65735546) << true;
    QTest::newRow("NFS") << qint64(0x6969) << true;
    QTest::newRow("CIFS") << qint64(0xFF534D42) << true;
    QTest::newRow("SMB2") << qint64(0xFE534D42) << true;
    QTest::newRow("9p") << qint64(0x01021997) << true;
    QTest::newRow("Ceph") << qint64(0x00C36400) << true;
}

void TestLister::remoteFileSystemKinds()
{
    QFETCH(qint64, type);
    QFETCH(bool, remote);
    QCOMPARE(platform::detail::isRemoteFileSystem(long(type)), remote);
}

// Calls count as waiting on their file system by their time off the
// processor with the thread asleep, never by their time on the clock: a
// worker preempted on a busy machine keeps a local listing local.
void TestLister::callsThatWaited_data()
{
    QTest::addColumn<qint64>("wallUs");
    QTest::addColumn<qint64>("cpuUs");
    QTest::addColumn<int>("sleeps");
    QTest::addColumn<int>("calls");
    QTest::addColumn<qint64>("slowUs");
    QTest::addColumn<bool>("waited");
    QTest::newRow("network: every call slept") << qint64(20'000) << qint64(200) << 4 << 4 << qint64(300) << true;
    QTest::newRow("preempted on a busy machine, never asleep") << qint64(20'000) << qint64(1'000) << 0 << 4 << qint64(300) << false;
    QTest::newRow("preempted, asleep once on a lock") << qint64(20'000) << qint64(1'000) << 1 << 32 << qint64(300) << false;
    QTest::newRow("busy on the processor") << qint64(20'000) << qint64(19'900) << 4 << 4 << qint64(300) << false;
    QTest::newRow("a fast disk's short sleeps") << qint64(600) << qint64(100) << 4 << 4 << qint64(300) << false;
    QTest::newRow("an open that waited") << qint64(5'000) << qint64(100) << 1 << 1 << qint64(2'000) << true;
    QTest::newRow("no calls") << qint64(5'000) << qint64(0) << 1 << 0 << qint64(300) << false;
}

void TestLister::callsThatWaited()
{
    QFETCH(qint64, wallUs);
    QFETCH(qint64, cpuUs);
    QFETCH(int, sleeps);
    QFETCH(int, calls);
    QFETCH(qint64, slowUs);
    QFETCH(bool, waited);
    const platform::detail::CallCost cost{wallUs * 1000, cpuUs * 1000, sleeps};
    QCOMPARE(platform::detail::callsWaited(cost, calls, slowUs * 1000), waited);
}

// A file system is found slow by two runs of calls in a row that waited: a
// first listing's second worker, asleep while the first filled the type
// table, leaves a local listing local.
void TestLister::slowCallsVerdict_data()
{
    QTest::addColumn<QList<bool>>("runsWaited");
    QTest::addColumn<int>("slowFrom"); // the run after which it is slow, -1: never
    QTest::newRow("every run waited") << QList{true, true, true} << 1;
    QTest::newRow("one run waited, as behind a lock") << QList{false, true, false, false} << -1;
    QTest::newRow("waits apart") << QList{true, false, true, false, true} << -1;
    QTest::newRow("waits that begin late") << QList{false, false, true, true} << 3;
    QTest::newRow("slow stays slow") << QList{true, true, false, false} << 1;
    QTest::newRow("no wait") << QList{false, false, false} << -1;
}

void TestLister::slowCallsVerdict()
{
    QFETCH(QList<bool>, runsWaited);
    QFETCH(int, slowFrom);
    platform::detail::SlowCallsVerdict verdict;
    for (int run = 0; run < runsWaited.size(); ++run)
        QCOMPARE(verdict.runEnded(runsWaited.at(run)), slowFrom >= 0 && run >= slowFrom);
}

void TestLister::folderStates()
{
    // Each directory of one listing gets its own state: entries counted,
    // and the error of the one that cannot be opened.
    TestDir dir;
    QVERIFY(dir.createDir("three"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(dir.createFile("three/f" + QByteArray::number(i)));
    QVERIFY(dir.createDir("many"));
    for (int i = 0; i < 700; ++i) // several batches
        QVERIFY(dir.createFile("many/f" + QByteArray::number(i)));
    QVERIFY(dir.createFile("plain"));
    const QList<QByteArray> directories{dir.bytes() + "three/", dir.bytes() + "missing/", dir.bytes() + "many/",
                                        dir.bytes() + "plain/"};
    DirectoryLister lister;
    QSignalSpy changed(&lister, &DirectoryLister::folderStateChanged);
    QSignalSpy finished(&lister, &DirectoryLister::finished);
    QVERIFY(listAll(lister, directories).ok);
    // The end is told once, however often the owner looks again.
    ListedBatch batch;
    QVERIFY(!lister.takeBatch(batch));
    QVERIFY(!lister.takeBatch(batch));
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    using platform::FolderState;
    using platform::FolderStatus;
    QCOMPARE(lister.status(0), (FolderStatus{FolderState::Listed, 5, 0})); // ".", ".." and three files
    QCOMPARE(lister.status(1), (FolderStatus{FolderState::NotReadable, 0, ENOENT}));
    QCOMPARE(lister.status(2), (FolderStatus{FolderState::Listed, 702, 0}));
    QCOMPARE(lister.status(3), (FolderStatus{FolderState::NotReadable, 0, ENOTDIR}));
    QSet<int> told;
    for (const QList<QVariant> &arguments : std::as_const(changed))
        told.insert(arguments.at(0).toInt());
    QCOMPARE(told, (QSet<int>{0, 1, 2, 3}));
}

namespace {

int countOf(const char *directory)
{
    return int(QDir(QString::fromLatin1(directory)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

void TestLister::stuckFolderVisitedAgain()
{
    // A folder on a share that stopped answering, visited again and again:
    // each visit says at once that it does not answer and starts no thread;
    // the last one takes the answer when it comes.
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    for (int i = 0; i < 5; ++i)
        QVERIFY(dir.createFile("source/f" + QByteArray::number(i)));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);
    QVERIFY(mount.hang());
    const int threadsBefore = countOf("/proc/self/task");
    DirectoryLister lister;
    lister.start({mount.bytes()});
    QTRY_VERIFY(mount.heldCalls() >= 1);
    QTRY_COMPARE(lister.status(0).state, platform::FolderState::NotAnswering);
    for (int visit = 0; visit < 20; ++visit) {
        lister.start({mount.bytes()});
        QCOMPARE(lister.status(0).state, platform::FolderState::NotAnswering);
        QCoreApplication::processEvents();
    }
    // The one call that waits, and no thread per visit.
    QVERIFY2(countOf("/proc/self/task") <= threadsBefore + 3,
             qPrintable(QString::number(countOf("/proc/self/task") - threadsBefore)));
    QVERIFY(mount.resume());
    qsizetype entries = 0;
    const auto drain = [&] {
        ListedBatch batch;
        while (lister.takeBatch(batch))
            entries += qsizetype(batch.entries.size());
        return lister.isFinished();
    };
    QTRY_VERIFY_WITH_TIMEOUT(drain(), 20000);
    QCOMPARE(entries, 7); // ".", ".." and five files
    QCOMPARE(lister.status(0), (platform::FolderStatus{platform::FolderState::Listed, 7, 0}));
}

void TestLister::listedAgainWhileReadingAnswers()
{
    // A healthy folder listed again while its listing runs (F5, a mask
    // changed) may find a call of the abandoned listing not yet returned:
    // that call has not owed its answer for long, so the folder is read,
    // not "not answering".
    TestDir dir;
    for (int i = 0; i < 20000; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    DirectoryLister lister;
    for (int round = 0; round < 20; ++round) {
        QSignalSpy batches(&lister, &DirectoryLister::batchesReady);
        lister.start({dir.bytes()});
        QVERIFY(batches.wait(20000));
        lister.start({dir.bytes()});
        QVERIFY2(lister.status(0).state != platform::FolderState::NotAnswering, qPrintable(QString::number(round)));
    }
    const Listing listing = listAll(lister, {dir.bytes()});
    QVERIFY(listing.ok);
    QCOMPARE(listing.names.at(0).size(), 20002); // "." and ".." too
}

void TestLister::cancelledListingsLeaveNothing()
{
    // Listings abandoned while their workers wait for the owner to take
    // what they read ahead: every worker ends and every directory closes.
    TestDir dir;
    for (int i = 0; i < 20000; ++i)
        QVERIFY(dir.createFile("f" + QByteArray::number(i)));
    const int threadsBefore = countOf("/proc/self/task");
    const int descriptorsBefore = countOf("/proc/self/fd");
    std::vector<std::unique_ptr<DirectoryLister>> listers;
    for (int i = 0; i < 10; ++i) {
        listers.push_back(std::make_unique<DirectoryLister>());
        QSignalSpy ready(listers.back().get(), &DirectoryLister::batchesReady);
        listers.back()->start({dir.bytes()});
        QVERIFY(ready.wait(10000));
    }
    // The workers read ahead as far as they may, then wait.
    QTest::qWait(300);
    for (const std::unique_ptr<DirectoryLister> &lister : listers)
        lister->cancel();
    QTRY_VERIFY2(countOf("/proc/self/task") <= threadsBefore,
                 qPrintable(QString::number(countOf("/proc/self/task") - threadsBefore)));
    QTRY_VERIFY2(countOf("/proc/self/fd") <= descriptorsBefore,
                 qPrintable(QString::number(countOf("/proc/self/fd") - descriptorsBefore)));
}

QTEST_GUILESS_MAIN(TestLister)
#include "tst_lister.moc"
