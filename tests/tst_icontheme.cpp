// Telling missing theme icons from the icon caches: a "no" must be certain
// (Qt finds no icon either), and anything the caches cannot vouch for is a
// "maybe".

#include "TestDir.h"

#include "filelist/model/IconCache_p.h"
#include "filelist/model/IconThemeIndex.h"
#include "filelist/model/SystemImageList.h"

#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <QDateTime>

using platform::IconThemeIndex;

class tst_IconTheme : public QObject
{
    Q_OBJECT

private slots:
    void noOnlyWhereQtFindsNone_data();
    void noOnlyWhereQtFindsNone();
    void themeOfItsOwn();
    void parentsAsQtReadsThem_data();
    void parentsAsQtReadsThem();
    void staleOrDamagedCacheMeansMaybe();
    void craftedCaches_data();
    void craftedCaches();
};

namespace {

// An hour ago and an hour ahead, so that the times the tests set on folders
// and caches order them whatever the clock's grain.
qint64 hourAgo()
{
    return QDateTime::currentSecsSinceEpoch() - 3600;
}

qint64 hourAhead()
{
    return QDateTime::currentSecsSinceEpoch() + 3600;
}

QString cacheTool()
{
    return QStandardPaths::findExecutable(QStringLiteral("gtk-update-icon-cache"));
}

// A theme "Test" in `dir` with the icons `names` (16 px PNGs in apps/) and
// its cache, written by GTK's tool.
bool makeTheme(const TestDir &dir, const QList<QByteArray> &names)
{
    const QString tool = cacheTool();
    dir.createDir("Test");
    dir.createDir("Test/16x16");
    dir.createDir("Test/16x16/apps");
    dir.createFile("Test/index.theme", "[Icon Theme]\nName=Test\nDirectories=16x16/apps\n\n"
                                       "[16x16/apps]\nSize=16\nContext=Applications\nType=Fixed\n");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (const QByteArray &name : names)
        image.save(dir.path() + QStringLiteral("Test/16x16/apps/") + QString::fromUtf8(name) + QStringLiteral(".png"));
    // The cache must be newer than every folder it describes.
    for (const char *folder : {"Test", "Test/16x16", "Test/16x16/apps"})
        dir.setTimes(folder, hourAgo(), hourAgo());
    return QProcess::execute(tool, {QStringLiteral("--force"), QStringLiteral("--ignore-theme-index"),
                                    dir.path() + QStringLiteral("Test")})
        == 0;
}

// An icon theme cache written word by word: big-endian 32-bit words and
// NUL-terminated names padded to four bytes, at offsets the caller gives.
class CacheBytes
{
public:
    CacheBytes &word(quint32 value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.append(char((value >> shift) & 0xFF));
        return *this;
    }
    CacheBytes &name(const QByteArray &text)
    {
        m_bytes.append(text).append('\0');
        while (m_bytes.size() % 4 != 0)
            m_bytes.append('\0');
        return *this;
    }
    quint32 size() const { return quint32(m_bytes.size()); }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

constexpr quint32 EndOfChain = 0xFFFFFFFF;

// Version 1.0, the hash table at `hashOffset`, the folder list at `listOffset`.
CacheBytes header(quint32 hashOffset, quint32 listOffset)
{
    return CacheBytes().word(0x0001'0000).word(hashOffset).word(listOffset);
}

} // namespace

void tst_IconTheme::noOnlyWhereQtFindsNone_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"folder", "drive-harddisk", "text-x-generic", "text-x-c++src", "text-x-csrc",
                             "image-png", "application-x-executable", "go-up", "view-list-icons",
                             "view-list-details", "view-list-compact", "view-list-text", "no-such-icon-anywhere",
                             "x", ""})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_IconTheme::noOnlyWhereQtFindsNone()
{
    // The icon theme as the program sets it up.
    platform::SystemImageList::instance();
    QFETCH(QString, name);
    if (!platform::mayHaveThemeIcon(name))
        QVERIFY2(QIcon::fromTheme(name).isNull(), qPrintable(QIcon::themeName()));
    // The check is not idle where the system's caches are current.
    if (IconThemeIndex::current().isComplete() && name == QLatin1String("no-such-icon-anywhere"))
        QVERIFY(!platform::mayHaveThemeIcon(name));
}

void tst_IconTheme::themeOfItsOwn()
{
    TestDir dir;
    if (cacheTool().isEmpty())
        QSKIP("gtk-update-icon-cache is not installed");
    QVERIFY(makeTheme(dir, {"alpha", "beta-gamma"}));
    const IconThemeIndex index({QStringLiteral("Test")}, {dir.path().chopped(1)}, {});
    QVERIFY(index.isComplete());
    QVERIFY(index.mayHaveIcon(QStringLiteral("alpha")));
    QVERIFY(index.mayHaveIcon(QStringLiteral("beta-gamma")));
    // Qt falls back on the name cut at its dashes.
    QVERIFY(index.mayHaveIcon(QStringLiteral("alpha-one-two")));
    QVERIFY(!index.mayHaveIcon(QStringLiteral("beta")));
    QVERIFY(!index.mayHaveIcon(QStringLiteral("gamma")));
    QVERIFY(!index.mayHaveIcon(QStringLiteral("alphabet")));

    // An unthemed icon in a fallback folder is found by its file name.
    dir.createDir("pixmaps");
    dir.createFile("pixmaps/gamma.png", "not looked into");
    const IconThemeIndex withFallback({QStringLiteral("Test")}, {dir.path().chopped(1)},
                                      {dir.path() + QStringLiteral("pixmaps")});
    QVERIFY(withFallback.mayHaveIcon(QStringLiteral("gamma-ray")));
    QVERIFY(!withFallback.mayHaveIcon(QStringLiteral("delta")));
}

void tst_IconTheme::parentsAsQtReadsThem_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<bool>("certain"); // whether the index can say no

    const QByteArray head = "[Icon Theme]\nName=Child\nDirectories=16x16/apps\n";
    const QByteArray folder = "\n[16x16/apps]\nSize=16\nType=Fixed\n";
    QTest::newRow("plain") << head + "Inherits=Test\n" + folder << true;
    QTest::newRow("spaces around =") << head + "Inherits = Test\n" + folder << true;
    QTest::newRow("theme section second") << folder + "\n" + head + "Inherits=Test\n" << true;
    QTest::newRow("the last one counts") << head + "Inherits=Other\nInherits=Other,Test\n" + folder << true;
    QTest::newRow("quoted") << head + "Inherits=\"Test\"\n" + folder << false;
}

void tst_IconTheme::parentsAsQtReadsThem()
{
    // "Child" has the icon "beta"; its parent "Test" has "alpha".
    QFETCH(QByteArray, index);
    QFETCH(bool, certain);
    TestDir dir;
    if (cacheTool().isEmpty())
        QSKIP("gtk-update-icon-cache is not installed");
    QVERIFY(makeTheme(dir, {"alpha"}));
    QVERIFY(dir.createDir("Child") && dir.createDir("Child/16x16") && dir.createDir("Child/16x16/apps"));
    QVERIFY(dir.createFile("Child/index.theme", index));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(dir.path() + QStringLiteral("Child/16x16/apps/beta.png")));
    for (const char *folder : {"Child", "Child/16x16", "Child/16x16/apps"})
        QVERIFY(dir.setTimes(folder, hourAgo(), hourAgo()));
    QCOMPARE(QProcess::execute(cacheTool(), {QStringLiteral("--force"), QStringLiteral("--ignore-theme-index"),
                                             dir.path() + QStringLiteral("Child")}),
             0);

    const IconThemeIndex child({QStringLiteral("Child")}, {dir.path().chopped(1)}, {});
    QCOMPARE(child.isComplete(), certain);
    QVERIFY(child.mayHaveIcon(QStringLiteral("alpha")));
    QVERIFY(child.mayHaveIcon(QStringLiteral("beta")));
    QCOMPARE(child.mayHaveIcon(QStringLiteral("omega")), !certain);
    // Qt loads a path from its file, whatever the theme.
    QVERIFY(child.mayHaveIcon(dir.path() + QStringLiteral("Test/16x16/apps/alpha.png")));
}

void tst_IconTheme::staleOrDamagedCacheMeansMaybe()
{
    TestDir dir;
    if (cacheTool().isEmpty())
        QSKIP("gtk-update-icon-cache is not installed");
    QVERIFY(makeTheme(dir, {"alpha"}));
    const QStringList paths{dir.path().chopped(1)};

    // An icon added after the cache was written: its folder is newer.
    QVERIFY(dir.createFile("Test/16x16/apps/later.png", "new"));
    QVERIFY(dir.setTimes("Test/16x16/apps", hourAhead(), hourAhead()));
    QVERIFY(!IconThemeIndex({QStringLiteral("Test")}, paths, {}).isComplete());
    QVERIFY(IconThemeIndex({QStringLiteral("Test")}, paths, {}).mayHaveIcon(QStringLiteral("later")));

    // A cache cut short, or made of garbage: no certainty, no crash.
    const QByteArray cachePath = dir.bytes() + "Test/icon-theme.cache";
    QFile cache(QString::fromLocal8Bit(cachePath));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    const QByteArray whole = cache.readAll();
    cache.close();
    const QList<QByteArray> damaged{whole.left(20), whole.left(whole.size() / 2), QByteArray(64, '\xff'),
                                    QByteArray::fromHex("0001000000000010ffffffff00000000")};
    for (qsizetype i = 0; i < damaged.size(); ++i) {
        QVERIFY(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cache.write(damaged.at(i));
        cache.close();
        // Newer than every folder again.
        QVERIFY(dir.setTimes("Test/icon-theme.cache", hourAhead() + 3600, hourAhead() + 3600));
        const IconThemeIndex index({QStringLiteral("Test")}, paths, {});
        index.mayHaveIcon(QStringLiteral("alpha"));
        if (i != 1) // half a cache may still read as one
            QVERIFY(index.mayHaveIcon(QStringLiteral("later")));
    }
}

void tst_IconTheme::craftedCaches_data()
{
    // Caches made by hand, each damaged in one place the fuzzer found worth
    // guarding: whether the cache reads as valid, its folders, and whether it
    // lists "alpha" and "beta". A damaged part met in a look-up says "listed"
    // (a maybe), never "not listed", and never reads past the data or loops.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<QByteArray>>("directories");
    QTest::addColumn<bool>("listsAlpha");
    QTest::addColumn<bool>("listsBeta");

    // 12: one bucket, 20: one folder, 28: the icon "beta", 40: the names.
    const auto intact = [](quint32 chain) {
        return header(12, 20).word(1).word(28).word(1).word(40).word(chain).word(52).word(0)
            .name("16x16/apps").name("beta").bytes();
    };
    QTest::newRow("intact") << intact(EndOfChain) << true << QList<QByteArray>{"16x16/apps"} << false << true;
    // The folder list is the file's last word: read whole, nothing past it.
    const QByteArray listAtEnd = header(12, 20).word(1).word(EndOfChain).word(0).bytes();
    QTest::newRow("folder list in the last four bytes")
        << listAtEnd << true << QList<QByteArray>{} << false << false;
    const QByteArray listAtEndClaimsOne = header(12, 20).word(1).word(EndOfChain).word(1).bytes();
    QTest::newRow("folder list in the last four bytes, a folder claimed")
        << listAtEndClaimsOne << false << QList<QByteArray>{} << true << true;
    const QByteArray listPastEnd = header(12, 20).word(1).word(EndOfChain).bytes();
    QTest::newRow("folder list at the end") << listPastEnd << false << QList<QByteArray>{} << true << true;
    const QByteArray noBuckets = header(12, 16).word(0).word(1).word(24).name("16x16/apps").bytes();
    QTest::newRow("hash table of zero buckets")
        << noBuckets << true << QList<QByteArray>{"16x16/apps"} << true << true;
    // The icon at 28 is its own successor; "beta" is found before the loop
    // shows, "alpha" would be looked for in it forever.
    QTest::newRow("icon chain that loops") << intact(28) << true << QList<QByteArray>{"16x16/apps"} << true << true;
    // 12: one bucket, 20: one folder, 28 and 40: two icons that lead to each
    // other, 52: the names.
    const QByteArray twoIconLoop = header(12, 20).word(1).word(28).word(1).word(52)
        .word(40).word(64).word(0).word(28).word(64).word(0).name("16x16/apps").name("beta").bytes();
    QTest::newRow("icon chain that loops through two icons")
        << twoIconLoop << true << QList<QByteArray>{"16x16/apps"} << true << true;
}

void tst_IconTheme::craftedCaches()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, valid);
    QFETCH(QList<QByteArray>, directories);
    QFETCH(bool, listsAlpha);
    QFETCH(bool, listsBeta);

    const platform::detail::IconCache cache(data);
    QCOMPARE(cache.isValid(), valid);
    QCOMPARE(cache.directories(), directories);
    QCOMPARE(cache.lists("alpha"), listsAlpha);
    QCOMPARE(cache.lists("beta"), listsBeta);
}

QTEST_MAIN(tst_IconTheme)
#include "tst_icontheme.moc"
