// The slow file system the other tests mount (tests/slowfs with its fixture
// SlowMount.h): what goes through it is what the folder holds, its control
// file changes it at once, a hang holds a call until resumed, and a hung
// mount can still be undone.

#include "SlowMount.h"
#include "TestDir.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// One stat on a thread of its own; the test reads when it has returned.
// The thread is detached: a call held by a hung mount must not hold the test.
struct BackgroundStat
{
    std::atomic<bool> returned{false};
    std::atomic<int> result{1};

    static std::shared_ptr<BackgroundStat> start(const QByteArray &path)
    {
        auto call = std::make_shared<BackgroundStat>();
        std::thread([call, path] {
            struct stat st;
            call->result = ::stat(path.constData(), &st);
            call->returned = true;
        }).detach();
        return call;
    }
};

// The names of a directory and the types its reads give them.
QMap<QByteArray, int> readTypes(const QByteArray &path)
{
    QMap<QByteArray, int> types;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return types;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            types.insert(name, entry->d_type);
    }
    ::closedir(dir);
    return types;
}

// The contents of a file, by its exact bytes.
QByteArray readAll(const QByteArray &path)
{
    QByteArray contents;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(cannot open)";
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        contents.append(buffer, int(count));
    ::close(fd);
    return contents;
}

} // namespace

class TestSlowMount : public QObject
{
    Q_OBJECT
private slots:
    void passesTheFolderThrough_data();
    void passesTheFolderThrough();
    void entryTypes_data();
    void entryTypes();
    void delayChangesWhileMounted();
    void hangHoldsCallsUntilResumed();
    void hungMountIsUndone();
};

void TestSlowMount::passesTheFolderThrough_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("file") << QByteArray("file.txt");
    QTest::newRow("directory") << QByteArray("folder");
    QTest::newRow("link to a directory") << QByteArray("link");
    QTest::newRow("broken link") << QByteArray("broken");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9");
    QTest::newRow("read-only file") << QByteArray("locked");
}

// Every kind of entry reads through the mount as it is in the folder:
// attributes, link targets, contents, extended attributes.
void TestSlowMount::passesTheFolderThrough()
{
    QFETCH(QByteArray, name);
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    QVERIFY(dir.createFile("source/file.txt", "hello"));
    QVERIFY(dir.createDir("source/folder"));
    QVERIFY(dir.createSymlink("folder", "source/link"));
    QVERIFY(dir.createSymlink("missing", "source/broken"));
    QVERIFY(dir.createFile("source/caf\xe9", "x"));
    QVERIFY(dir.createFile("source/locked", "ro"));
    QVERIFY(dir.setMode("source/locked", 0444));
    const bool attributes = dir.setDosAttributes("source/file.txt", "0x22");

    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);
    const QByteArray inside = mount.bytes() + name;
    const QByteArray outside = dir.bytes() + "source/" + name;

    struct stat expected, seen;
    QCOMPARE(::lstat(outside.constData(), &expected), 0);
    QCOMPARE(::lstat(inside.constData(), &seen), 0);
    QCOMPARE(seen.st_mode, expected.st_mode);
    QCOMPARE(seen.st_size, expected.st_size);
    QCOMPARE(seen.st_mtim.tv_sec, expected.st_mtim.tv_sec);
    QCOMPARE(::stat(inside.constData(), &seen), ::stat(outside.constData(), &expected));

    if (S_ISLNK(expected.st_mode)) {
        char target[256] = {};
        QVERIFY(::readlink(inside.constData(), target, sizeof target - 1) > 0);
        char wanted[256] = {};
        QVERIFY(::readlink(outside.constData(), wanted, sizeof wanted - 1) > 0);
        QCOMPARE(QByteArray(target), QByteArray(wanted));
    } else if (S_ISREG(expected.st_mode)) {
        QCOMPARE(readAll(inside), readAll(outside));
        // Read-only: nothing can be written through the mount.
        QVERIFY(::open(inside.constData(), O_WRONLY) < 0);
    }
    if (attributes && name == "file.txt") {
        char value[32] = {};
        QCOMPARE(::lgetxattr(inside.constData(), "user.DOSATTRIB", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("0x22"));
        char names[256] = {};
        QVERIFY(QByteArray(names, int(::llistxattr(inside.constData(), names, sizeof names))).contains("user.DOSATTRIB"));
    }
}

void TestSlowMount::entryTypes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("folderType");
    QTest::addColumn<int>("linkType");
    QTest::newRow("types") << QStringList() << int(DT_REG) << int(DT_DIR) << int(DT_LNK);
    QTest::newRow("unknown_types") << QStringList{QStringLiteral("unknown_types")} << int(DT_UNKNOWN)
                                   << int(DT_UNKNOWN) << int(DT_UNKNOWN);
}

// Directory reads give the names of the folder, the types where asked, and
// never the control file.
void TestSlowMount::entryTypes()
{
    QFETCH(QStringList, options);
    QFETCH(int, fileType);
    QFETCH(int, folderType);
    QFETCH(int, linkType);
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    QVERIFY(dir.createFile("source/file"));
    QVERIFY(dir.createDir("source/folder"));
    QVERIFY(dir.createSymlink("folder", "source/link"));

    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0, options);
    SLOWMOUNT_OR_SKIP(mount);
    const QMap<QByteArray, int> types = readTypes(mount.bytes());
    QCOMPARE(types.keys(), (QList<QByteArray>{"file", "folder", "link"}));
    QCOMPARE(types.value("file"), fileType);
    QCOMPARE(types.value("folder"), folderType);
    QCOMPARE(types.value("link"), linkType);
    // Not listed, yet there.
    QVERIFY(QFileInfo::exists(mount.path() + ".slowfs-control"));
}

// The delay can be set at mount time and changed while mounted; the control
// file tells what is in force.
void TestSlowMount::delayChangesWhileMounted()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 7);
    SLOWMOUNT_OR_SKIP(mount);
    QFile control(mount.path() + ".slowfs-control");
    QVERIFY(control.open(QIODevice::ReadOnly));
    QVERIFY(control.readAll().startsWith("delay=7 hung=0"));
    control.close();

    QVERIFY(mount.setDelay(0));
    QVERIFY(control.open(QIODevice::ReadOnly));
    QVERIFY(control.readAll().startsWith("delay=0 hung=0"));
    control.close();

    // An unknown command is refused, and changes nothing.
    const int fd = ::open((mount.bytes() + ".slowfs-control").constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    QVERIFY(::write(fd, "slower\n", 7) < 0);
    ::close(fd);
    QCOMPARE(mount.heldCalls(), 0);
}

// A stat made on a worker thread while the mount is hung is held by the
// daemon (so it cannot have returned), and returns, with the file's
// attributes, once the mount is resumed.
void TestSlowMount::hangHoldsCallsUntilResumed()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    QVERIFY(dir.createFile("source/file"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);

    QVERIFY(mount.hang());
    const auto first = BackgroundStat::start(mount.bytes() + "file");
    const auto second = BackgroundStat::start(mount.bytes() + "missing");
    // The kernel may hold the second lookup in the same directory back until
    // the first is answered, so it need not have reached the daemon yet; it
    // cannot return before either way.
    QTRY_VERIFY(mount.heldCalls() >= 1);
    QVERIFY(!first->returned);
    QVERIFY(!second->returned);

    QVERIFY(mount.resume());
    QTRY_VERIFY(first->returned && second->returned);
    QCOMPARE(first->result.load(), 0);
    QCOMPARE(second->result.load(), -1);
    QCOMPARE(mount.heldCalls(), 0);
}

// Undoing a hung mount returns, takes it out of the mount table, and ends
// the calls it held.
void TestSlowMount::hungMountIsUndone()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("mnt"));
    QVERIFY(dir.createFile("source/file"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);
    QVERIFY(SlowMount::isMountPoint(mount.path()));

    QVERIFY(mount.hang());
    const auto held = BackgroundStat::start(mount.bytes() + "file");
    QTRY_COMPARE(mount.heldCallsOfThisProcess(), 1);
    QVERIFY(mount.unmount());
    QVERIFY(!SlowMount::isMountPoint(mount.path()));
    QTRY_VERIFY(held->returned);
    QCOMPARE(held->result.load(), -1);
}

QTEST_GUILESS_MAIN(TestSlowMount)
#include "tst_slowmount.moc"
