// A directory of every odd thing a Linux directory can hold, listed by the
// file list in the details view with every column and every attribute, and
// each row checked against the entry itself, described again here with plain
// stat/lstat/getxattr calls: name bytes, caption, folder or file, size text,
// attribute letters, times, short name and directory. Nothing may be missing,
// nothing may be extra, no FIFO may be opened.
//
// Run as root, the same listing runs a second time as an unprivileged user,
// where unreadable and unsearchable directories really are closed.

#include "TestDir.h"

#include "filelist/FileList.h"
#include "filelist/core/PathCodec.h"
#include "filelist/model/ShellInfo.h"

#include <QHash>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The environment variable that tells a second run of this program that it
// is the unprivileged pass.
constexpr char UnprivilegedPassVariable[] = "BROVIA_TORTURE_UNPRIVILEGED";
constexpr char UnprivilegedPassBanner[] = "torture: unprivileged pass as uid ";

// A chain of 200-character directory names below `base`, longer than
// PATH_MAX, with "deep.txt" at the bottom. Returns the innermost directory's
// path; `cleanup` removes the chain.
QByteArray makeDeepChain(const QByteArray &base, std::function<void()> &cleanup)
{
    const QByteArray component(200, 'd');
    return makeDeepDirectory(base, component, PATH_MAX / int(component.size()) + 2, cleanup);
}

// Opens a directory of any path length for reading, one component at a
// time: the test's own way, apart from the program's. Only the directory
// itself is opened for reading; the way to it needs search permission alone.
int openDirectoryStepwise(const QByteArray &path)
{
    QList<QByteArray> components = path.split('/');
    components.removeAll(QByteArray());
    if (components.isEmpty())
        return ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 0; i < components.size() && fd >= 0; ++i) {
        const bool last = i == components.size() - 1;
        const int next = ::openat(fd, components.at(i).constData(),
                                  (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

// What a row must show for one entry, worked out from the entry alone.
struct Expected
{
    QByteArray name;
    bool folder = false;
    QString sizeText;
    QString letters;
    QString modified;
    QString lastAccess;
};

// The attribute word stored in "user.DOSATTRIB": "0x" or "0X", one to eight
// hex digits, and no further hex digit; anything may follow (Samba writes a
// NUL and a binary record).
bool storedWord(const QByteArray &value, quint32 &word)
{
    static const QRegularExpression form(QStringLiteral("^0[xX]([0-9A-Fa-f]{1,8})(?![0-9A-Fa-f])"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return false;
    word = match.captured(1).toUInt(nullptr, 16);
    return true;
}

QString timeText(const struct timespec &t)
{
    return FormatFileTime(platform::FileTime{qint64(t.tv_sec), quint32(t.tv_nsec), true});
}

// Describes the entry `name` of the open directory `dirFd` as a row must
// show it; false when the entry cannot be described (then no row may show it).
bool describeEntry(int dirFd, const QByteArray &name, Expected &out)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, 0) != 0 && ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    out.name = name;
    out.folder = S_ISDIR(st.st_mode);
    out.sizeText = out.folder ? QString() : QStringLiteral("%1").arg(quint64(st.st_size), 10);

    quint32 word = 0;
    bool stored = false;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        char path[64 + NAME_MAX];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d/%s", dirFd, name.constData());
        QByteArray value(4096, '\0');
        const ssize_t length = ::getxattr(path, "user.DOSATTRIB", value.data(), size_t(value.size()));
        stored = length >= 0 && storedWord(value.left(length), word);
    }
    const bool hidden = name.startsWith('.') && name != "." && name != "..";
    const bool system = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    const bool archive = !out.folder;
    const bool temporary = false;
    struct Letter
    {
        char letter;
        bool fromMode;
        quint32 bit;
    };
    const Letter letters[] = {{'D', out.folder, 0x10}, {'A', archive, 0x20}, {'R', readOnly, 0x1},
                              {'S', system, 0x4},      {'H', hidden, 0x2},   {'T', temporary, 0x100}};
    for (const Letter &l : letters) {
        const bool set = l.letter == 'D' ? out.folder : (stored ? (word & l.bit) != 0 : l.fromMode);
        if (set)
            out.letters += QLatin1Char(l.letter);
    }
    out.modified = timeText(st.st_mtim);
    out.lastAccess = timeText(st.st_atim);
    return true;
}

// Every entry of the directory `path` (exact bytes) that can be described,
// "." left out, by name; empty when the directory cannot be read.
QHash<QByteArray, Expected> expectedRows(const QByteArray &path)
{
    QHash<QByteArray, Expected> rows;
    const int fd = openDirectoryStepwise(path);
    if (fd < 0)
        return rows;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return rows;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        Expected expected;
        if (name != "." && describeEntry(fd, name, expected))
            rows.insert(name, expected);
    }
    ::closedir(dir);
    return rows;
}

// An 8.3 name as the Dos Name column may show it: a legal name as it is, or
// a made one (upper case, "~" and three hex digits, an extension of at most
// three characters).
bool isShortNameForm(const QString &text)
{
    static const QString legal = QStringLiteral("[A-Za-z0-9!#$%&'()@^_`{}~-]");
    static const QRegularExpression asIs(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.\\.?|%1{1,8}(\\.%1{1,3})?").arg(legal)));
    static const QRegularExpression made(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9!#$%&'()@^_`{}~-]{1,4}~[0-9A-F]{3}(\\.[A-Z0-9!#$%&'()@^_`{}~-]{1,3})?")));
    return asIs.match(text).hasMatch() || made.match(text).hasMatch();
}

struct Fixture
{
    TestDir dir;
    QByteArray deep;
    std::function<void()> removeDeep;
    QStringList notMade; // what this file system or user could not make
    ~Fixture()
    {
        for (const char *locked : {"closed", "unreadable", "unsearchable"})
            dir.setMode(locked, 0755);
        if (removeDeep)
            removeDeep();
    }
};

void fillTortureDirectory(Fixture &f)
{
    const TestDir &d = f.dir;
    const QByteArray bom("\xef\xbb\xbf");
    QVERIFY(d.createFifo("fifo"));
    QVERIFY(d.createFifo(".hidden-fifo"));
    QVERIFY(d.createSocket("socket"));
    QVERIFY(d.createSymlink("no-such-target", "broken"));
    QVERIFY(d.createSymlink("loop-b", "loop-a"));
    QVERIFY(d.createSymlink("loop-a", "loop-b"));
    QVERIFY(d.createDir("dir"));
    QVERIFY(d.createFile("dir/inside.txt", "inside"));
    QVERIFY(d.createSymlink("dir", "link-to-dir"));
    QVERIFY(d.createSymlink("dir/inside.txt", "link-to-file"));
    const QList<QByteArray> oddNames{
        "new\nline", "tab\there", "back\\slash", "-leading-dash", "   ", "semi;colon", "star*and?", "...",
        "caf\xe9", "\xed\xa0\x80", bom + "bom", bom, bom + bom, QByteArray(255, 'x'),
        QByteArray("\xc3\xa9").repeated(127), "A.", "x.y.", ".hidden",
    };
    for (const QByteArray &name : oddNames)
        QVERIFY2(d.createFile(name, name), name.toPercentEncoding().constData());
    QVERIFY(d.createFile("readonly.txt", "r"));
    QVERIFY(d.setMode("readonly.txt", 0444));
    QVERIFY(d.createFile("group-writable.txt", "g"));
    QVERIFY(d.setMode("group-writable.txt", 0464));

    QVERIFY(d.createFile("sparse.img"));
    const int fd = ::open((d.bytes() + "sparse.img").constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    if (::ftruncate(fd, off_t(5) << 30) != 0)
        f.notMade << QStringLiteral("a 5 GiB sparse file");
    ::close(fd);

    static const char samba[] = "0x21\0\3\0\3\0\0\0\x11\0\0\0\x20\xff\xfe";
    const QList<std::pair<QByteArray, QByteArray>> dosValues{
        {"dos-garbage", "garbage"},           {"dos-0x", "0x"},  {"dos-too-many-digits", "0x100000001"},
        {"dos-hidden", "0x2"},                {"dos-samba", QByteArray(samba, sizeof samba - 1)},
        {"dos-upper", "0X1"},                 {"dos-dir", "0x6"},
    };
    for (const auto &[name, value] : dosValues) {
        QVERIFY(name == "dos-dir" ? d.createDir(name) : d.createFile(name, "dos"));
        if (!d.setDosAttributes(name, value)) {
            f.notMade << QStringLiteral("user.DOSATTRIB values (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
            break;
        }
    }

    // Closed directories: as entries they are folders like any other; listed
    // themselves, they give what their permissions let the user see.
    for (const char *name : {"closed", "unreadable", "unsearchable"}) {
        QVERIFY(d.createDir(name));
        QVERIFY(d.createFile(QByteArray(name) + "/inside.txt", "x"));
    }
    QVERIFY(d.setMode("closed", 0));
    QVERIFY(d.setMode("unreadable", 0311));
    QVERIFY(d.setMode("unsearchable", 0644));

    QVERIFY(d.createDir("chain"));
    f.deep = makeDeepChain(d.bytes() + "chain", f.removeDeep);
    QVERIFY(!f.deep.isEmpty());
    QVERIFY(f.deep.size() > PATH_MAX);
}

// Lists the torture directory, its locked sub-directories and the bottom of
// the deep chain, and checks every row against the entries.
void listAndCheck()
{
    Fixture f;
    fillTortureDirectory(f);
    if (QTest::currentTestFailed())
        return;
    for (const QString &what : std::as_const(f.notMade))
        qInfo("not made here, so not checked: %s", qPrintable(what));

    const QList<QByteArray> directories{f.dir.bytes(), f.dir.bytes() + "closed/", f.dir.bytes() + "unreadable/",
                                        f.dir.bytes() + "unsearchable/", f.deep + '/'};
    QHash<QString, QHash<QByteArray, Expected>> expected; // by directory text, then by name
    QStringList directoryTexts;
    for (const QByteArray &directory : directories) {
        const QString text = platform::decodePath(directory);
        directoryTexts << text;
        expected.insert(text, expectedRows(directory));
    }
    QVERIFY(expected.value(f.dir.path()).size() > 40);
    QVERIFY(expected.value(platform::decodePath(f.deep + '/')).contains("deep.txt"));

    // FIFOs are described, never opened.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    for (const char *fifo : {"fifo", ".hidden-fifo"})
        QVERIFY(::inotify_add_watch(watch, (f.dir.bytes() + fifo).constData(), IN_OPEN | IN_ACCESS) >= 0);

    TFileList list;
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.SetViewColumns(TFileInfos{fiAll});
    list.SetFileTypes(TFileTypes{ftAll});
    list.SetMask(QStringLiteral("*"));
    struct Source
    {
        QString directory;
        QByteArray name;
    };
    QHash<const TListItem *, Source> sources;
    list.OnFileAdd = [&](QObject *, TListItem *item, const QString &path, const platform::FindData &data) {
        sources.insert(item, Source{path, data.name});
    };
    list.SetDirectoryList(directoryTexts);

    char events[4096];
    QCOMPARE(::read(watch, events, sizeof events), ssize_t(-1));

    QHash<QString, QSet<QByteArray>> seen;
    const QString folderType = platform::FolderShellInfo().typeName;
    for (int i = 0; i < list.Items()->count(); ++i) {
        const TListItem *row = list.Items()->at(i);
        QVERIFY(sources.contains(row));
        const Source &source = sources.value(row);
        const QByteArray printable = source.name.toPercentEncoding();
        QVERIFY2(expected.contains(source.directory), qPrintable(source.directory));
        const QHash<QByteArray, Expected> &inDirectory = expected[source.directory];
        QVERIFY2(inDirectory.contains(source.name), printable.constData()); // nothing extra
        QVERIFY2(!seen[source.directory].contains(source.name), printable.constData()); // nothing twice
        seen[source.directory].insert(source.name);
        const Expected &e = inDirectory[source.name];

        const QString decoded = platform::decodePath(source.name);
        QCOMPARE(platform::encodePath(decoded), source.name); // every byte survives
        QVERIFY2(!row->caption().isEmpty(), printable.constData());
        QCOMPARE(row->caption(), platform::displayText(decoded));

        const QStringList &texts = row->subItems();
        QCOMPARE(texts.size(), 9);
        QCOMPARE(texts.at(0), e.sizeText); // empty exactly for folders
        QCOMPARE(texts.at(1) == folderType, e.folder);
        // The times of ".." belong to a directory others use too (the
        // temporary directory's parent), and reading a directory may move its
        // access time: those are left out.
        if (source.name != "..")
            QCOMPARE(texts.at(2), e.modified);
        if (!e.folder)
            QCOMPARE(texts.at(4), e.lastAccess);
        QCOMPARE(texts.at(5), e.letters);
        QVERIFY2(isShortNameForm(texts.at(6)), qPrintable(texts.at(6) + " for " + printable));
        const qsizetype dot = texts.at(6).lastIndexOf(QLatin1Char('.'));
        QCOMPARE(texts.at(7), dot < 0 ? QString() : texts.at(6).mid(dot));
        QCOMPARE(texts.at(8), platform::displayText(source.directory));
    }
    // Nothing missing.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        for (const QByteArray &name : it.value().keys())
            QVERIFY2(seen.value(it.key()).contains(name), (it.key().toUtf8() + " lacks " + name.toPercentEncoding()).constData());
    }
    if (::geteuid() != 0) {
        // Closed for real: nothing inside can be listed, but a file in a
        // directory that may be searched, not read, can still be added.
        QVERIFY(expected.value(f.dir.path() + "closed/").isEmpty());
        QVERIFY(expected.value(f.dir.path() + "unreadable/").isEmpty());
        QVERIFY(expected.value(f.dir.path() + "unsearchable/").isEmpty());
        QVERIFY(list.AddFile(f.dir.path() + "unreadable/inside.txt"));
        QCOMPARE(list.AddFile(f.dir.path() + "unsearchable/inside.txt"), nullptr);
        QCOMPARE(list.AddFile(f.dir.path() + "closed/inside.txt"), nullptr);
    }
}

} // namespace

class TestTorture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyEntryAsItIs();
    void everyEntryAsItIsUnprivileged();
};

void TestTorture::initTestCase()
{
    if (qEnvironmentVariableIsSet(UnprivilegedPassVariable))
        qInfo("%s%u", UnprivilegedPassBanner, unsigned(::geteuid()));
}

void TestTorture::everyEntryAsItIs()
{
    listAndCheck();
}

void TestTorture::everyEntryAsItIsUnprivileged()
{
    if (qEnvironmentVariableIsSet(UnprivilegedPassVariable))
        QSKIP("this is the unprivileged pass itself");
    if (::geteuid() != 0)
        QSKIP("not running as root: the listing above already ran without privileges");

    // The same listing again as "nobody", by this very program.
    const QString self = QCoreApplication::applicationFilePath();
    QProcess pass;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(UnprivilegedPassVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    pass.setProcessEnvironment(environment);
    pass.setProcessChannelMode(QProcess::MergedChannels);
    pass.setWorkingDirectory(QStringLiteral("/"));
    pass.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                           QStringLiteral("--clear-groups"), QStringLiteral("--"), self,
                                           QStringLiteral("everyEntryAsItIs")});
    if (!pass.waitForStarted())
        QSKIP("setpriv cannot be started, so there is no unprivileged pass");
    QVERIFY(pass.waitForFinished(240'000));
    const QByteArray output = pass.readAll();
    if (!output.contains(UnprivilegedPassBanner)) {
        // The program never ran as the user: most likely a folder on the way
        // to it is closed to others. Say why, instead of failing.
        const QByteArray reason = "no unprivileged pass: " + output.trimmed().left(400);
        QSKIP(reason.constData());
    }
    qInfo("%s", output.constData());
    QCOMPARE(pass.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pass.exitCode(), 0);
}

QTEST_MAIN(TestTorture)
#include "tst_torture.moc"
