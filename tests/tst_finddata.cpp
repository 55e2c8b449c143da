// The find-data records of directory listings and single paths, on real files:
// attribute words, times, sizes, awkward names and paths, short names and the
// lossless path codec.

#include "TestDir.h"

#include "filelist/core/DirectoryEnumerator.h"
#include "filelist/core/DosAttributeMemo_p.h"
#include "filelist/core/FindData.h"
#include "filelist/core/PathCodec.h"
#include "filelist/core/ShortName.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <sys/inotify.h>

using platform::DirectoryEnumerator;
using platform::FindData;

namespace {

// Every entry of `directory`, by name; a name seen twice fails the test.
QMap<QByteArray, FindData> listDirectory(const QByteArray &directory, bool *opened = nullptr)
{
    QMap<QByteArray, FindData> entries;
    DirectoryEnumerator enumerator(directory);
    if (opened)
        *opened = enumerator.isOpen();
    FindData data;
    while (enumerator.next(data)) {
        if (entries.contains(data.name)) {
            qWarning() << "listed twice:" << data.name;
            return {};
        }
        entries.insert(data.name, data);
    }
    return entries;
}

enum class Kind { File, DotFile, ReadOnlyFile, Fifo, Socket, Directory, ReadOnlyDirectory, LinkToDirectory, LinkToFile, BrokenLink };

bool create(const TestDir &dir, Kind kind, const QByteArray &name)
{
    switch (kind) {
    case Kind::File:
    case Kind::DotFile:
        return dir.createFile(name, "data");
    case Kind::ReadOnlyFile:
        return dir.createFile(name, "data") && dir.setMode(name, 0444);
    case Kind::Fifo:
        return dir.createFifo(name);
    case Kind::Socket:
        return dir.createSocket(name);
    case Kind::Directory:
        return dir.createDir(name);
    case Kind::ReadOnlyDirectory:
        return dir.createDir(name) && dir.setMode(name, 0555);
    case Kind::LinkToDirectory:
        return dir.createDir("target-dir") && dir.createSymlink("target-dir", name);
    case Kind::LinkToFile:
        return dir.createFile("target-file", "0123456789") && dir.createSymlink("target-file", name);
    case Kind::BrokenLink:
        return dir.createSymlink("no-such-target", name);
    }
    return false;
}

// A file as the DOS attribute memo sees it: its identity, its ctime and the
// attribute word it carries (-1: none).
struct MemoFile
{
    char name;
    quint64 inode;
    qint64 ctime;
    int word;
    quint32 device = 1;
    quint32 nanoseconds = 0;
};

struct statx statxOf(const MemoFile &file)
{
    struct statx st{};
    st.stx_ino = file.inode;
    st.stx_dev_major = file.device;
    st.stx_ctime.tv_sec = file.ctime;
    st.stx_ctime.tv_nsec = file.nanoseconds;
    return st;
}

// Lists `files` through a memo of the made-up directory `directory`, the way
// describing them does: what the memo does not know is "read" from `files`
// and remembered; a listing not stopped early is complete. Returns, per file, whether the memo knew it; a wrong word
// from the memo fails the test.
QList<bool> listThroughMemo(const QList<MemoFile> &files, qsizetype stopAfter = -1, quint64 directory = 7)
{
    struct statx dir{};
    dir.stx_ino = directory;
    dir.stx_dev_major = 1;
    platform::detail::DosAttributeMemo memo(dir);
    QList<bool> known;
    for (const MemoFile &file : files) {
        if (known.size() == stopAfter)
            break;
        const struct statx st = statxOf(file);
        bool found = false;
        quint32 word = 0;
        const bool hit = memo.find(st, found, word);
        if (hit && (found != (file.word >= 0) || (found && word != quint32(file.word)))) {
            qWarning() << "memo gave a wrong word for" << file.name;
            return {};
        }
        if (!hit)
            memo.remember(st, file.word >= 0, file.word >= 0 ? quint32(file.word) : 0);
        known.append(hit);
    }
    // As the directory enumerator does once it has handed out every entry.
    if (known.size() == files.size())
        memo.setComplete();
    return known;
}

} // namespace

using platform::FileKind;

class TestFindData : public QObject
{
    Q_OBJECT

private slots:
    void attributes_data();
    void attributes();
    void fifoIsNeverOpened();
    void dosAttributes_data();
    void dosAttributes();
    void nameNotUtf8();
    void longestName();
    void sizeAbove4GiB();
    void times_data();
    void times();
    void dotEntries();
    void rootHasNoDotEntries_data();
    void rootHasNoDotEntries();
    void unopenableDirectory_data();
    void unopenableDirectory();
    void unreadableDirectory();
    void vanishedEntriesAreSkipped();
    void unsearchableDirectoryInShortRuns();
    void pathLongerThanPathMax();
    void describeMissing_data();
    void describeMissing();
    void describeName_data();
    void describeName();
    void shortNames_data();
    void shortNames();
    void shortNamesTellApart_data();
    void shortNamesTellApart();
    void pathCodec_data();
    void pathCodec();
    void largeDirectoryWithHelperThread();
    void dosAttributeMemo_data();
    void dosAttributeMemo();
    void dosAttributeMemoAfterAnUnfinishedListing();
    void dosAttributeMemoAnswersOfOtherThreads();
    void dosAttributesReadAgainAfterAChange();
};

void TestFindData::attributes_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<int>("mode"); // given to the entry once made; -1 keeps the one it has
    QTest::addColumn<int>("fileKind"); // what the record describes: a link's target
    QTest::addColumn<bool>("isLink");

    QTest::newRow("file") << Kind::File << QByteArray("plain.txt") << quint32(0x20) << -1 << int(FileKind::Regular) << false;
    QTest::newRow("dot file") << Kind::DotFile << QByteArray(".hidden") << quint32(0x22) << -1 << int(FileKind::Regular) << false;
    QTest::newRow("no write bits") << Kind::ReadOnlyFile << QByteArray("readonly.txt") << quint32(0x21) << -1 << int(FileKind::Regular) << false;
    // Read-only means that nobody may write: one write bit, whoever's, is enough.
    QTest::newRow("owner may write") << Kind::File << QByteArray("mine.txt") << quint32(0x20) << 0644 << int(FileKind::Regular) << false;
    QTest::newRow("only the group may write") << Kind::File << QByteArray("group.txt") << quint32(0x20) << 0464 << int(FileKind::Regular) << false;
    QTest::newRow("only others may write") << Kind::File << QByteArray("others.txt") << quint32(0x20) << 0446 << int(FileKind::Regular) << false;
    QTest::newRow("nobody may write, all may run") << Kind::File << QByteArray("tool") << quint32(0x21) << 0555 << int(FileKind::Regular) << false;
    QTest::newRow("fifo") << Kind::Fifo << QByteArray("pipe") << quint32(0x24) << -1 << int(FileKind::Fifo) << false;
    QTest::newRow("socket") << Kind::Socket << QByteArray("sock") << quint32(0x24) << -1 << int(FileKind::Socket) << false;
    QTest::newRow("directory") << Kind::Directory << QByteArray("folder") << quint32(0x10) << -1 << int(FileKind::Directory) << false;
    QTest::newRow("dot directory") << Kind::Directory << QByteArray(".config") << quint32(0x12) << -1 << int(FileKind::Directory) << false;
    QTest::newRow("directory without write bits") << Kind::ReadOnlyDirectory << QByteArray("locked") << quint32(0x11) << -1 << int(FileKind::Directory) << false;
    QTest::newRow("link to a directory") << Kind::LinkToDirectory << QByteArray("link") << quint32(0x10) << -1 << int(FileKind::Directory) << true;
    QTest::newRow("link to a file") << Kind::LinkToFile << QByteArray("link") << quint32(0x20) << -1 << int(FileKind::Regular) << true;
    QTest::newRow("broken link") << Kind::BrokenLink << QByteArray("dangling") << quint32(0x20) << -1 << int(FileKind::SymbolicLink) << true;
    QTest::newRow("hidden broken link") << Kind::BrokenLink << QByteArray(".dangling") << quint32(0x22) << -1 << int(FileKind::SymbolicLink) << true;
}

void TestFindData::attributes()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, name);
    QFETCH(quint32, attributes);
    QFETCH(int, mode);
    QFETCH(int, fileKind);
    QFETCH(bool, isLink);

    TestDir dir;
    QVERIFY(create(dir, kind, name));
    if (mode >= 0)
        QVERIFY(dir.setMode(name, mode_t(mode)));

    const auto entries = listDirectory(dir.bytes());
    QVERIFY(entries.contains(name));
    QCOMPARE(entries.value(name).attributes, attributes);
    QCOMPARE(int(entries.value(name).kind), fileKind);
    QCOMPARE(entries.value(name).isLink, isLink);

    FindData described;
    QVERIFY(platform::describePath(dir.bytes() + name, described));
    QCOMPARE(described.attributes, attributes);
    QCOMPARE(described.name, name);
    QCOMPARE(int(described.kind), fileKind);
    QCOMPARE(described.isLink, isLink);

    // A link is sized by its target; a broken one by itself (its target text).
    if (kind == Kind::LinkToFile)
        QCOMPARE(described.size, quint64(10));
    if (kind == Kind::BrokenLink)
        QCOMPARE(described.size, quint64(qstrlen("no-such-target")));
    if (described.isDirectory())
        QCOMPARE(described.size, quint64(0));
}

void TestFindData::fifoIsNeverOpened()
{
    // Opening a FIFO that has no writer would block; watching it shows that
    // describing it does not even try.
    TestDir dir;
    QVERIFY(dir.createFifo("pipe"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, (dir.bytes() + "pipe").constData(), IN_OPEN | IN_ACCESS) >= 0);

    QVERIFY(listDirectory(dir.bytes()).contains("pipe"));
    FindData data;
    QVERIFY(platform::describePath(dir.bytes() + "pipe", data));

    char events[4096];
    QCOMPARE(::read(watch, events, sizeof events), ssize_t(-1));
    QCOMPARE(errno, EAGAIN);
}

void TestFindData::dosAttributes_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<quint32>("attributes");

    // The stored word replaces what the mode and the name would give.
    QTest::newRow("hidden archive temporary over no write bits")
        << Kind::ReadOnlyFile << QByteArray("plain.txt") << QByteArray("0x122") << quint32(0x122);
    QTest::newRow("word without hidden on a dot file") << Kind::DotFile << QByteArray(".profile") << QByteArray("0x20")
                                                       << quint32(0x20);
    QTest::newRow("normal bit only") << Kind::File << QByteArray("normal.txt") << QByteArray("0x80") << quint32(0);
    QTest::newRow("upper-case hex, system") << Kind::File << QByteArray("sys.bin") << QByteArray("0X4") << quint32(0x4);
    // Samba writes the text, a NUL and a binary record.
    static const char sambaRecord[] = "0x21\0\3\0\3\0\0\0\x11\0\0\0\x20";
    const QByteArray samba(sambaRecord, sizeof sambaRecord - 1);
    QTest::newRow("samba record") << Kind::File << QByteArray("samba.doc")
                                  << samba << quint32(0x21);
    QTest::newRow("directory keeps its bit") << Kind::Directory << QByteArray("folder") << QByteArray("0x3")
                                             << quint32(0x13);
    QTest::newRow("directory bit in the word is ignored")
        << Kind::File << QByteArray("file") << QByteArray("0x30") << quint32(0x20);
    QTest::newRow("link takes its target's word") << Kind::LinkToFile << QByteArray("link") << QByteArray("0x1")
                                                  << quint32(0x1);
    QTest::newRow("not a word: mode rules") << Kind::DotFile << QByteArray(".junk") << QByteArray("junk")
                                            << quint32(0x22);
    QTest::newRow("no digits: mode rules") << Kind::File << QByteArray("empty") << QByteArray("0x") << quint32(0x20);
    QTest::newRow("too many digits: mode rules") << Kind::File << QByteArray("wide") << QByteArray("0x100000001")
                                                 << quint32(0x20);
}

void TestFindData::dosAttributes()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(quint32, attributes);

    TestDir dir;
    // Writing an attribute needs write permission: the bits go after it.
    QVERIFY(create(dir, kind == Kind::ReadOnlyFile ? Kind::File : kind, name));
    const QByteArray carrier = kind == Kind::LinkToFile ? QByteArray("target-file") : name;
    if (!dir.setDosAttributes(carrier, value)) {
        if (errno == ENOTSUP)
            QSKIP("the file system of the temporary directory keeps no user attributes");
        QFAIL(qPrintable(QString::fromLocal8Bit(strerror(errno))));
    }
    if (kind == Kind::ReadOnlyFile)
        QVERIFY(dir.setMode(name, 0444));

    const auto entries = listDirectory(dir.bytes());
    QVERIFY(entries.contains(name));
    QCOMPARE(entries.value(name).attributes, attributes);

    FindData described;
    QVERIFY(platform::describePath(dir.bytes() + name, described));
    QCOMPARE(described.attributes, attributes);
}

void TestFindData::nameNotUtf8()
{
    TestDir dir;
    const QByteArray name("caf\xe9.txt");
    QVERIFY(dir.createFile(name, "latin-1"));
    // QTemporaryDir removes only names that survive a round trip through its
    // own decoding.
    const auto removeFile = qScopeGuard([&] { ::unlink((dir.bytes() + name).constData()); });

    const auto entries = listDirectory(dir.bytes());
    QVERIFY(entries.contains(name));

    // The decoded text leads back to the exact bytes, and so to the file.
    const QString decoded = platform::decodePath(dir.bytes() + name);
    QVERIFY(decoded.endsWith(QStringLiteral("caf\xDCE9.txt")));
    QCOMPARE(platform::encodePath(decoded), dir.bytes() + name);
    QVERIFY(platform::displayText(decoded).endsWith(QStringLiteral("caf\uFFFD.txt")));

    FindData described;
    QVERIFY(platform::describePath(platform::encodePath(decoded), described));
    QCOMPARE(described.name, name);
    QCOMPARE(described.size, quint64(7));
    QVERIFY(platform::isLegalShortName(described.shortName));
}

void TestFindData::longestName()
{
    TestDir dir;
    const QByteArray name = QByteArray(NAME_MAX - 4, 'n') + ".txt";
    QCOMPARE(name.size(), 255);
    QVERIFY(dir.createFile(name, "x"));

    const auto entries = listDirectory(dir.bytes());
    QVERIFY(entries.contains(name));
    const FindData &listed = entries.value(name);
    QCOMPARE(listed.shortName.left(5), QByteArray("NNNN~"));
    QVERIFY(platform::isLegalShortName(listed.shortName));

    FindData described;
    QVERIFY(platform::describePath(dir.bytes() + name, described));
    QCOMPARE(described.name, name);
    QCOMPARE(described.shortName, listed.shortName);
}

void TestFindData::sizeAbove4GiB()
{
    TestDir dir;
    QVERIFY(dir.createFile("sparse.img"));
    const quint64 size = 5ull << 30;
    {
        const int fd = ::open((dir.bytes() + "sparse.img").constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const int result = ::ftruncate(fd, off_t(size));
        ::close(fd);
        if (result != 0)
            QSKIP("the file system of the temporary directory cannot hold a 5 GiB sparse file");
    }

    QCOMPARE(listDirectory(dir.bytes()).value("sparse.img").size, size);
    FindData described;
    QVERIFY(platform::describePath(dir.bytes() + "sparse.img", described));
    QCOMPARE(described.size, size);
}

void TestFindData::times_data()
{
    QTest::addColumn<qint64>("accessSeconds");
    QTest::addColumn<quint32>("accessNanoseconds");
    QTest::addColumn<qint64>("writeSeconds");
    QTest::addColumn<quint32>("writeNanoseconds");

    QTest::newRow("whole seconds") << qint64(1'000'000'000) << 0u << qint64(1'234'567'890) << 0u;
    QTest::newRow("nanoseconds") << qint64(1'600'000'000) << 123'456'789u << qint64(1'500'000'000) << 999'999'999u;
    QTest::newRow("before 1970") << qint64(-86'400) << 0u << qint64(-1) << 500'000'000u;
    QTest::newRow("after 2038") << qint64(4'102'444'800) << 0u << qint64(4'102'444'801) << 1u;
}

void TestFindData::times()
{
    QFETCH(qint64, accessSeconds);
    QFETCH(quint32, accessNanoseconds);
    QFETCH(qint64, writeSeconds);
    QFETCH(quint32, writeNanoseconds);

    TestDir dir;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QVERIFY(dir.createFile("timed.txt"));
    const struct timespec times[2] = {{time_t(accessSeconds), long(accessNanoseconds)},
                                      {time_t(writeSeconds), long(writeNanoseconds)}};
    QVERIFY(::utimensat(AT_FDCWD, (dir.bytes() + "timed.txt").constData(), times, 0) == 0);

    FindData described;
    QVERIFY(platform::describePath(dir.bytes() + "timed.txt", described));
    const FindData listed = listDirectory(dir.bytes()).value("timed.txt");
    for (const FindData &data : {described, listed}) {
        QCOMPARE(data.lastAccessTime, (platform::FileTime{accessSeconds, accessNanoseconds, true}));
        QCOMPARE(data.lastWriteTime, (platform::FileTime{writeSeconds, writeNanoseconds, true}));
        // A birth time, where the file system keeps one, is when the file was made.
        if (data.creationTime.isSet) {
            QVERIFY(data.creationTime.seconds >= before - 1);
            QVERIFY(data.creationTime.seconds <= QDateTime::currentSecsSinceEpoch() + 1);
        } else {
            QCOMPARE(data.creationTime, platform::FileTime{});
        }
    }
}

void TestFindData::dotEntries()
{
    TestDir dir;
    QVERIFY(dir.createFile("file.txt"));
    const auto entries = listDirectory(dir.bytes());
    QCOMPARE(entries.keys(), (QList<QByteArray>{".", "..", "file.txt"}));
    // Neither counts as hidden, and both are folders with a legal short name.
    QCOMPARE(entries.value(".").attributes, quint32(0x10));
    QCOMPARE(entries.value("..").attributes, quint32(0x10));
    QCOMPARE(entries.value(".").shortName, QByteArray());
    QCOMPARE(entries.value("..").shortName, QByteArray());
}

void TestFindData::rootHasNoDotEntries_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("/") << QByteArray("/");
    QTest::newRow("//") << QByteArray("//");
    QTest::newRow("/tmp/..") << QByteArray("/tmp/..");
}

void TestFindData::rootHasNoDotEntries()
{
    QFETCH(QByteArray, path);
    bool opened = false;
    const auto entries = listDirectory(path, &opened);
    QVERIFY(opened);
    QVERIFY(entries.contains("tmp"));
    QVERIFY(!entries.contains("."));
    QVERIFY(!entries.contains(".."));
}

void TestFindData::unopenableDirectory_data()
{
    // The error tells a folder that is gone (followed folders: ENOENT,
    // ENOTDIR) from one that cannot be read.
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << QByteArray("no-such-dir/") << ENOENT;
    QTest::newRow("a file") << QByteArray("file.txt") << ENOTDIR;
    QTest::newRow("a file with a slash") << QByteArray("file.txt/") << ENOTDIR;
    QTest::newRow("below a file") << QByteArray("file.txt/sub") << ENOTDIR;
    QTest::newRow("a fifo") << QByteArray("pipe") << ENOTDIR;
    QTest::newRow("a broken link") << QByteArray("dangling") << ENOENT;
}

void TestFindData::unopenableDirectory()
{
    QFETCH(QByteArray, relative);
    QFETCH(int, error);
    TestDir dir;
    QVERIFY(dir.createFile("file.txt"));
    QVERIFY(dir.createFifo("pipe"));
    QVERIFY(dir.createSymlink("no-such-target", "dangling"));

    DirectoryEnumerator enumerator(dir.bytes() + relative);
    QVERIFY(!enumerator.isOpen());
    QCOMPARE(enumerator.openError(), error);
    FindData data;
    QVERIFY(!enumerator.next(data));
    QVERIFY(!enumerator.next(data));
}

void TestFindData::unreadableDirectory()
{
    if (::geteuid() == 0)
        QSKIP("permissions do not stop the superuser from reading a directory");
    TestDir dir;
    QVERIFY(dir.createDir("closed"));
    QVERIFY(dir.createFile("closed/inside.txt"));
    QVERIFY(dir.setMode("closed", 0));
    const auto reopen = qScopeGuard([&dir] { dir.setMode("closed", 0755); });

    bool opened = true;
    QVERIFY(listDirectory(dir.bytes() + "closed", &opened).isEmpty());
    QVERIFY(!opened);
}

void TestFindData::vanishedEntriesAreSkipped()
{
    TestDir dir;
    QList<QByteArray> names;
    for (int i = 0; i < 50; ++i) {
        names.append("file" + QByteArray::number(i));
        QVERIFY(dir.createFile(names.last()));
    }
    DirectoryEnumerator enumerator(dir.bytes());
    FindData data;
    // The first read fetches a batch of names; the files go before they are described.
    QVERIFY(enumerator.next(data));
    for (const QByteArray &name : names)
        QVERIFY(::unlink((dir.bytes() + name).constData()) == 0);
    QList<QByteArray> rest;
    while (enumerator.next(data))
        rest.append(data.name);
    for (const QByteArray &name : rest)
        QVERIFY2(name == "." || name == "..", name.constData());
}

void TestFindData::unsearchableDirectoryInShortRuns()
{
    // Read but not searched: every name comes, no entry can be described.
    // step() hands back each run of skipped entries instead of walking the
    // whole directory in one call; next() walks it and finds nothing.
    TestDir dir;
    const int files = 1500; // the helper thread starts, and cannot describe either
    QVERIFY(dir.createDir("closed"));
    for (int i = 0; i < files; ++i)
        QVERIFY(dir.createFile("closed/f" + QByteArray::number(i)));
    QVERIFY(dir.setMode("closed", 0444));
    const auto reopen = qScopeGuard([&dir] { dir.setMode("closed", 0755); });
    const PermissionChecksForRoot checks;
    if (canDescribe(dir.bytes() + "closed/f0"))
        QSKIP("this process passes the file system's permission checks, also without CAP_DAC_OVERRIDE");

    for (const bool helper : {false, true}) {
        DirectoryEnumerator enumerator(dir.bytes() + "closed");
        enumerator.setHelperThread(helper);
        QVERIFY(enumerator.isOpen());
        FindData data;
        QString name;
        int skippedRuns = 0;
        DirectoryEnumerator::Step step;
        while ((step = enumerator.step(data, name)) == DirectoryEnumerator::Step::Skipped)
            ++skippedRuns;
        QCOMPARE(step, DirectoryEnumerator::Step::End);
        // "." and ".." cannot be described either.
        QCOMPARE(skippedRuns, (files + 2) / DirectoryEnumerator::SkipsPerStep);
        QCOMPARE(enumerator.step(data, name), DirectoryEnumerator::Step::End);
    }
    DirectoryEnumerator enumerator(dir.bytes() + "closed");
    FindData data;
    QVERIFY(!enumerator.next(data));
}

void TestFindData::pathLongerThanPathMax()
{
    TestDir dir;
    std::function<void()> cleanup;
    const QByteArray component(200, 'd');
    const int depth = PATH_MAX / component.size() + 2;
    QVERIFY(dir.createDir("chain"));
    const QByteArray deep = makeDeepDirectory(dir.bytes() + "chain", component, depth, cleanup);
    const auto removeChain = qScopeGuard([&cleanup] { if (cleanup) cleanup(); });
    QVERIFY(!deep.isEmpty());
    QVERIFY(deep.size() > PATH_MAX);

    bool opened = false;
    const auto entries = listDirectory(deep, &opened);
    QVERIFY(opened);
    QCOMPARE(entries.keys(), (QList<QByteArray>{".", "..", "deep.txt"}));
    QCOMPARE(entries.value("deep.txt").size, quint64(4));

    // The same with a final slash, and the file described by its long path.
    QVERIFY(listDirectory(deep + '/').contains("deep.txt"));
    FindData described;
    QVERIFY(platform::describePath(deep + "/deep.txt", described));
    QCOMPARE(described.name, QByteArray("deep.txt"));
    QCOMPARE(described.size, quint64(4));
    QVERIFY(platform::describePath(deep, described));
    QCOMPARE(described.name, component);
    QCOMPARE(described.attributes, quint32(0x10));
    QVERIFY(!platform::describePath(deep + "/missing.txt", described));
}

void TestFindData::describeMissing_data()
{
    QTest::addColumn<QByteArray>("relative");
    QTest::newRow("missing") << QByteArray("missing.txt");
    QTest::newRow("in a missing directory") << QByteArray("nowhere/file.txt");
    QTest::newRow("below a file") << QByteArray("file.txt/more");
    QTest::newRow("a file with a slash") << QByteArray("file.txt/");
    QTest::newRow("a NUL inside") << QByteArray("file.txt\0other", 14);
}

void TestFindData::describeMissing()
{
    QFETCH(QByteArray, relative);
    TestDir dir;
    QVERIFY(dir.createFile("file.txt"));

    FindData untouched;
    untouched.attributes = 0xDEAD;
    untouched.size = 42;
    untouched.name = "sentinel";
    FindData data = untouched;
    QVERIFY(!platform::describePath(dir.bytes() + relative, data));
    QCOMPARE(data.attributes, untouched.attributes);
    QCOMPARE(data.size, untouched.size);
    QCOMPARE(data.name, untouched.name);
}

void TestFindData::describeName_data()
{
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<quint32>("attributes");
    QTest::newRow("file") << QByteArray("file.txt") << QByteArray("file.txt") << quint32(0x20);
    QTest::newRow("directory with a slash") << QByteArray("sub/") << QByteArray("sub") << quint32(0x10);
    QTest::newRow("directory with slashes") << QByteArray("sub//") << QByteArray("sub") << quint32(0x10);
    QTest::newRow("through ..") << QByteArray("sub/../file.txt") << QByteArray("file.txt") << quint32(0x20);
}

void TestFindData::describeName()
{
    QFETCH(QByteArray, relative);
    QFETCH(QByteArray, name);
    QFETCH(quint32, attributes);
    TestDir dir;
    QVERIFY(dir.createFile("file.txt"));
    QVERIFY(dir.createDir("sub"));

    FindData data;
    QVERIFY(platform::describePath(dir.bytes() + relative, data));
    QCOMPARE(data.name, name);
    QCOMPARE(data.attributes, attributes);

    QVERIFY(platform::describePath("/", data));
    QCOMPARE(data.name, QByteArray("/"));
    QVERIFY(data.isDirectory());
}

void TestFindData::shortNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("pattern"); // of the whole short name; "^$" for none

    const QString none = QStringLiteral("^$");
    QTest::newRow("upper-case 8.3") << QByteArray("README.TXT") << none;
    QTest::newRow("lower-case 8.3") << QByteArray("readme.txt") << none;
    QTest::newRow("no extension") << QByteArray("Makefile") << none;
    QTest::newRow("punctuation") << QByteArray("a~1{x}.b-_") << none;
    QTest::newRow(".") << QByteArray(".") << none;
    QTest::newRow("..") << QByteArray("..") << none;

    QTest::newRow("long with spaces") << QByteArray("A very long name.txt") << QStringLiteral("^AVER~[0-9A-F]{3}\\.TXT$");
    QTest::newRow("dot file") << QByteArray(".bashrc") << QStringLiteral("^BASH~[0-9A-F]{3}$");
    QTest::newRow("two extensions") << QByteArray("archive.tar.gz") << QStringLiteral("^ARCH~[0-9A-F]{3}\\.GZ$");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9.txt") << QStringLiteral("^CAF_~[0-9A-F]{3}\\.TXT$");
    QTest::newRow("not utf-8") << QByteArray("caf\xe9.txt") << QStringLiteral("^CAF_~[0-9A-F]{3}\\.TXT$");
    QTest::newRow("cyrillic") << QByteArray("\xd0\xb4\xd0\xb0.doc") << QStringLiteral("^____~[0-9A-F]{3}\\.DOC$");
    QTest::newRow("long extension") << QByteArray("page.html") << QStringLiteral("^PAGE~[0-9A-F]{3}\\.HTM$");
    QTest::newRow("nine characters") << QByteArray("ninechars") << QStringLiteral("^NINE~[0-9A-F]{3}$");
    QTest::newRow("illegal character") << QByteArray("a+b.txt") << QStringLiteral("^A_B~[0-9A-F]{3}\\.TXT$");
    QTest::newRow("space") << QByteArray("a b.txt") << QStringLiteral("^AB~[0-9A-F]{3}\\.TXT$");
    QTest::newRow("only dots") << QByteArray("...") << QStringLiteral("^_~[0-9A-F]{3}$");
    QTest::newRow("empty base") << QByteArray(" .txt") << QStringLiteral("^TXT~[0-9A-F]{3}\\.TXT$");
    // A final dot is no empty extension: the short form has none either.
    QTest::newRow("final dot") << QByteArray("notes.") << QStringLiteral("^NOTE~[0-9A-F]{3}$");
    QTest::newRow("one letter and a dot") << QByteArray("A.") << QStringLiteral("^A~[0-9A-F]{3}$");
    // Exact values: the Dos Name column shows them and references may be kept
    // to them, so a change of the suffix's hash is a change users see.
    QTest::newRow("pinned: long with spaces") << QByteArray("A very long name.txt") << QStringLiteral("^AVER~4F1\\.TXT$");
    QTest::newRow("pinned: same start, 001") << QByteArray("photograph-001.jpeg") << QStringLiteral("^PHOT~67D\\.JPE$");
    QTest::newRow("pinned: same start, 002") << QByteArray("photograph-002.jpeg") << QStringLiteral("^PHOT~4AD\\.JPE$");
    QTest::newRow("pinned: dot file") << QByteArray(".bashrc") << QStringLiteral("^BASH~27D$");
    QTest::newRow("dot in the extension's place") << QByteArray("x.y.") << QStringLiteral("^XY~[0-9A-F]{3}$");
}

void TestFindData::shortNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, pattern);

    const QByteArray shortName = platform::makeShortName(name);
    QVERIFY2(QRegularExpression(pattern).match(QString::fromLatin1(shortName)).hasMatch(), shortName.constData());
    QCOMPARE(platform::isLegalShortName(name), shortName.isEmpty());
    if (!shortName.isEmpty()) {
        QVERIFY(platform::isLegalShortName(shortName));
        QCOMPARE(shortName.toUpper(), shortName);
    }
    // The same on every listing.
    QCOMPARE(platform::makeShortName(name), shortName);
}

void TestFindData::shortNamesTellApart_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("numbered reports") << QByteArray("Quarterly report 2023.xlsx") << QByteArray("Quarterly report 2024.xlsx");
    QTest::newRow("letter case") << QByteArray("Long Document.txt") << QByteArray("long document.txt");
    QTest::newRow("same start") << QByteArray("photograph-001.jpeg") << QByteArray("photograph-002.jpeg");
    QTest::newRow("space or not") << QByteArray("my file.txt") << QByteArray("myfile.text");
}

void TestFindData::shortNamesTellApart()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    const QByteArray a = platform::makeShortName(first);
    const QByteArray b = platform::makeShortName(second);
    QVERIFY(!a.isEmpty());
    QVERIFY(!b.isEmpty());
    QVERIFY2(a != b, a.constData());
}

void TestFindData::pathCodec_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("display");

    QTest::newRow("ascii") << QByteArray("/tmp/plain.txt") << QStringLiteral("/tmp/plain.txt") << QStringLiteral("/tmp/plain.txt");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9") << QStringLiteral("caf\u00e9");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80.png") << QStringLiteral("\U0001F600.png")
                                << QStringLiteral("\U0001F600.png");
    // A real character whose low surrogate lies in the escapes' range.
    QTest::newRow("U+10080") << QByteArray("\xf0\x90\x82\x80") << QStringLiteral("\U00010080") << QStringLiteral("\U00010080");
    QTest::newRow("latin-1 byte") << QByteArray("caf\xe9.txt") << QStringLiteral("caf\xDCE9.txt") << QStringLiteral("caf\uFFFD.txt");
    QTest::newRow("cut sequence") << QByteArray("\xe2\x82" "A") << QStringLiteral("\xDCE2\xDC82" "A")
                                  << QStringLiteral("\uFFFD\uFFFD" "A");
    QTest::newRow("cut at the end") << QByteArray("a\xe2\x82") << QStringLiteral("a\xDCE2\xDC82") << QStringLiteral("a\uFFFD\uFFFD");
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QStringLiteral("\xDCC0\xDCAF") << QStringLiteral("\uFFFD\uFFFD");
    // Overlong forms of every length are not UTF-8: a decoder that took one
    // would write back the character's shortest form, another file's name.
    QTest::newRow("overlong, three bytes") << QByteArray("\xe0\x82\x80") << QStringLiteral("\xDCE0\xDC82\xDC80")
                                           << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("overlong, four bytes") << QByteArray("\xf0\x82\x82\xac")
                                          << QStringLiteral("\xDCF0\xDC82\xDC82\xDCAC")
                                          << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    // A byte-order mark is three bytes of the name like any others, also at
    // its start, where text decoders like to drop it.
    QTest::newRow("byte-order mark alone") << QByteArray("\xef\xbb\xbf") << QStringLiteral("\uFEFF")
                                           << QStringLiteral("\uFEFF");
    QTest::newRow("byte-order mark twice") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf") << QStringLiteral("\uFEFF\uFEFF")
                                           << QStringLiteral("\uFEFF\uFEFF");
    QTest::newRow("byte-order mark first") << QByteArray("\xef\xbb\xbfsecret") << QStringLiteral("\uFEFFsecret")
                                           << QStringLiteral("\uFEFFsecret");
    QTest::newRow("byte-order mark, then no utf-8") << QByteArray("\xef\xbb\xbf\xff") << QStringLiteral("\uFEFF\xDCFF")
                                                    << QStringLiteral("\uFEFF\uFFFD");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\x80") << QStringLiteral("\xDCED\xDCB3\xDC80")
                                       << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\xDCF4\xDC90\xDC80\xDC80")
                                    << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("stray continuation then utf-8") << QByteArray("\x80\xc3\xa9") << QStringLiteral("\xDC80\u00e9")
                                                   << QStringLiteral("\uFFFD\u00e9");
    QTest::newRow("byte after a pair") << QByteArray("\xf0\x90\x82\x80\xff") << QStringLiteral("\U00010080\xDCFF")
                                       << QStringLiteral("\U00010080\uFFFD");
    QTest::newRow("empty") << QByteArray() << QString() << QString();
}

void TestFindData::pathCodec()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);
    QFETCH(QString, display);

    QCOMPARE(platform::decodePath(bytes), decoded);
    QCOMPARE(platform::encodePath(decoded), bytes);
    // A whole string and a part of one give the same text.
    QCOMPARE(platform::displayText(decoded), display);
    QCOMPARE(platform::displayText(QStringView(decoded)), display);
}

void TestFindData::largeDirectoryWithHelperThread()
{
    // Enough entries for the helper thread to describe some of them, of every
    // kind, DOS attribute words included: the records, their order and the
    // short names are those of a listing by the calling thread alone.
    TestDir dir;
    bool dosAttributes = true;
    for (int i = 0; i < 2500; ++i) {
        const QByteArray number = QByteArray::number(i);
        switch (i % 8) {
        case 0: QVERIFY(dir.createFile("plain " + number + ".txt", QByteArray(i % 50, 'x'))); break;
        case 1: QVERIFY(dir.createFile(".hidden" + number)); break;
        case 2: QVERIFY(dir.createFile("read-only" + number) && dir.setMode("read-only" + number, 0444)); break;
        case 3: QVERIFY(dir.createDir("folder" + number)); break;
        case 4: QVERIFY(dir.createFifo("fifo" + number)); break;
        case 5: QVERIFY(dir.createSymlink("nowhere", "broken" + number)); break;
        case 6: QVERIFY(dir.createFile("caf\xe9 " + number)); break;
        default:
            QVERIFY(dir.createFile("dos" + number + ".doc"));
            dosAttributes = dosAttributes && dir.setDosAttributes("dos" + number + ".doc", "0x" + QByteArray::number(i % 0x40, 16));
            break;
        }
    }
    const auto list = [&dir](bool helper, bool shortNames, int stopAfter = -1) {
        QList<FindData> records;
        DirectoryEnumerator enumerator(dir.bytes());
        enumerator.setHelperThread(helper);
        enumerator.setShortNames(shortNames);
        FindData data;
        while (records.size() != stopAfter && enumerator.next(data))
            records.append(data);
        return records;
    };
    // The times of "..", and folders' access times, are left out: other
    // programs and the listing itself may move them meanwhile.
    const auto same = [](const FindData &a, const FindData &b) {
        const bool parent = a.name == "..";
        return a.name == b.name && a.attributes == b.attributes && a.size == b.size && a.shortName == b.shortName
            && (parent || a.lastWriteTime == b.lastWriteTime)
            && (parent || a.isDirectory() || a.lastAccessTime == b.lastAccessTime)
            && (parent || a.creationTime == b.creationTime);
    };

    // Following a new link reads it, which moves its access time once.
    list(false, false);
    const QList<FindData> alone = list(false, true);
    QCOMPARE(alone.size(), 2502); // with "." and ".."
    if (dosAttributes) {
        const auto dos = std::find_if(alone.begin(), alone.end(), [](const FindData &d) { return d.name == "dos7.doc"; });
        QVERIFY(dos != alone.end());
        QCOMPARE(dos->attributes, quint32(0x7));
    }
    for (int run = 0; run < 3; ++run) {
        const QList<FindData> helped = list(true, true);
        QCOMPARE(helped.size(), alone.size());
        for (qsizetype i = 0; i < alone.size(); ++i)
            QVERIFY2(same(helped.at(i), alone.at(i)), alone.at(i).name.constData());
    }
    // Without short names there are none, whichever thread made the record.
    const QList<FindData> unnamed = list(true, false);
    QCOMPARE(unnamed.size(), alone.size());
    QVERIFY(std::all_of(unnamed.begin(), unnamed.end(), [](const FindData &d) { return d.shortName.isEmpty(); }));

    // Given up half-way while the helper reads ahead: it is stopped, and the
    // next listing is whole.
    QCOMPARE(list(true, true, 700).size(), 700);
    const QList<FindData> again = list(true, true);
    QCOMPARE(again.size(), alone.size());
    for (qsizetype i = 0; i < alone.size(); ++i)
        QVERIFY2(same(again.at(i), alone.at(i)), alone.at(i).name.constData());
}

void TestFindData::dosAttributeMemo_data()
{
    // The first listing: A and B carry words, C none; all changed long ago.
    const qint64 old = 1'600'000'000;
    const MemoFile a{'A', 11, old, 0x21}, b{'B', 12, old, 0x2}, c{'C', 13, old, -1};
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    QTest::addColumn<QList<MemoFile>>("first");
    QTest::addColumn<QList<MemoFile>>("second");
    QTest::addColumn<QList<bool>>("known"); // in the second listing
    QTest::addColumn<QList<bool>>("knownAgain"); // in a third, of the same files

    const QList<bool> all3{true, true, true};
    QTest::newRow("unchanged") << QList{a, b, c} << QList{a, b, c} << all3 << all3;
    QTest::newRow("ctime moved")
        << QList{a, b, c} << QList{a, MemoFile{'B', 12, old + 1, -1}, c} << QList{true, false, true} << all3;
    // The ctime is kept to the nanosecond, in one number with the seconds.
    QTest::newRow("ctime moved by a nanosecond")
        << QList{a, b, c} << QList{a, MemoFile{'B', 12, old, 0x2, 1, 1}, MemoFile{'C', 13, old, -1, 1, 999'999'999}}
        << QList{true, false, false} << all3;
    // A ctime that does not fit that number is not remembered.
    QTest::newRow("ctime before 1970") << QList{a, b, MemoFile{'C', 13, -5, -1}}
                                       << QList{a, b, MemoFile{'C', 13, -5, -1}} << QList{true, true, false}
                                       << QList{true, true, false};
    QTest::newRow("file removed") << QList{a, b, c} << QList{a, c} << QList{true, true} << QList{true, true};
    QTest::newRow("file added") << QList{a, b, c} << QList{a, MemoFile{'D', 14, old, 0x4}, b, c}
                                << QList{true, false, true, true} << QList{true, true, true, true};
    QTest::newRow("inode reused") << QList{a, b, c} << QList{a, MemoFile{'E', 12, old + 5, 0x100}, c}
                                  << QList{true, false, true} << all3;
    // A listing takes the answers in the order of the last one where it
    // can; another order, or a change on the way, finds them all the same.
    QTest::newRow("another order") << QList{a, b, c} << QList{c, a, b} << all3 << all3;
    QTest::newRow("another order, one changed")
        << QList{a, b, c} << QList{b, MemoFile{'C', 13, old + 1, 0x1}, a}
        << QList{true, false, true} << all3;
    QTest::newRow("other device") << QList{a, b, c} << QList{MemoFile{'A', 11, old, -1, 2}, b, c}
                                  << QList{false, true, true} << QList{false, true, true};
    // A file changed just now may change again within the same clock tick.
    QTest::newRow("recent change not kept")
        << QList{a, MemoFile{'B', 12, now, 0x2}, c} << QList{a, MemoFile{'B', 12, now, -1}, c}
        << QList{true, false, true} << QList{true, false, true};
}

void TestFindData::dosAttributeMemo()
{
    QFETCH(QList<MemoFile>, first);
    QFETCH(QList<MemoFile>, second);
    QFETCH(QList<bool>, known);
    QFETCH(QList<bool>, knownAgain);

    platform::detail::DosAttributeMemo::forgetAll();
    QCOMPARE(listThroughMemo(first), QList<bool>(first.size(), false));
    QCOMPARE(listThroughMemo(second), known);
    // What the second listing found again and what it read are both kept.
    QCOMPARE(listThroughMemo(second), knownAgain);
    // Another directory knows nothing of these files.
    QCOMPARE(listThroughMemo(second, -1, 8), QList<bool>(second.size(), false));
}

void TestFindData::dosAttributeMemoAfterAnUnfinishedListing()
{
    const qint64 old = 1'600'000'000;
    const QList<MemoFile> files{{'A', 11, old, 0x21}, {'B', 12, old, 0x2}, {'C', 13, old, -1}};
    platform::detail::DosAttributeMemo::forgetAll();
    QCOMPARE(listThroughMemo(files), (QList<bool>{false, false, false}));
    QCOMPARE(listThroughMemo(files, 1), (QList<bool>{true}));
    // What the unfinished listing did not reach is still known.
    QCOMPARE(listThroughMemo(files), (QList<bool>{true, true, true}));
}

void TestFindData::dosAttributeMemoAnswersOfOtherThreads()
{
    // A listing's workers other than the thread that made the memo keep
    // their answers in lists of their own. Each listing's memo is made by a
    // thread of its own at the same address, and this thread and another
    // describe the files: what both read must be known to the next listing,
    // and this thread's list of an earlier memo is never written again.
    const qint64 old = 1'600'000'000;
    const QList<MemoFile> first{{'A', 11, old, 0x21}, {'B', 12, old, 0x2}, {'C', 13, old, -1}, {'D', 14, old, 0x4}};
    QList<MemoFile> second = first;
    second[1].ctime = old + 1; // changed, and read again by this thread
    second[1].word = 0x1;

    struct statx dir{};
    dir.stx_ino = 7;
    dir.stx_dev_major = 1;
    std::optional<platform::detail::DosAttributeMemo> memo;
    const auto list = [&](const QList<MemoFile> &files) {
        std::thread([&] { memo.emplace(dir); }).join();
        QList<bool> known(files.size());
        const auto describe = [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                const struct statx st = statxOf(files[i]);
                bool found = false;
                quint32 word = 0;
                known[i] = memo->find(st, found, word);
                if (known[i] && (found != (files[i].word >= 0) || (found && word != quint32(files[i].word))))
                    known[i] = false; // a wrong word: the comparison below fails
                if (!known[i])
                    memo->remember(st, files[i].word >= 0, files[i].word >= 0 ? quint32(files[i].word) : 0);
            }
        };
        std::thread other(describe, files.size() / 2, files.size());
        describe(0, files.size() / 2);
        other.join();
        memo->setComplete();
        memo.reset();
        return known;
    };

    platform::detail::DosAttributeMemo::forgetAll();
    QCOMPARE(list(first), QList<bool>(first.size(), false));
    QCOMPARE(list(second), (QList<bool>{true, false, true, true}));
    QCOMPARE(list(second), QList<bool>(second.size(), true));
}

void TestFindData::dosAttributesReadAgainAfterAChange()
{
    // Listing, changing the word, listing again: the second listing shows the
    // new word, also when the first one remembered the old.
    TestDir dir;
    QVERIFY(dir.createFile("doc.txt"));
    if (!dir.setDosAttributes("doc.txt", "0x21")) {
        if (errno == ENOTSUP)
            QSKIP("the file system of the temporary directory keeps no user attributes");
        QFAIL(qPrintable(QString::fromLocal8Bit(strerror(errno))));
    }
    QCOMPARE(listDirectory(dir.bytes()).value("doc.txt").attributes, quint32(0x21));
    QVERIFY(dir.setDosAttributes("doc.txt", "0x2"));
    QCOMPARE(listDirectory(dir.bytes()).value("doc.txt").attributes, quint32(0x2));
    QVERIFY(::removexattr((dir.bytes() + "doc.txt").constData(), "user.DOSATTRIB") == 0);
    QCOMPARE(listDirectory(dir.bytes()).value("doc.txt").attributes, quint32(0x20));
}

QTEST_GUILESS_MAIN(TestFindData)
#include "tst_finddata.moc"
