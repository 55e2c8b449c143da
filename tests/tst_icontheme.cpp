// Telling missing theme icons from the icon caches: a "no" must be certain
// (Qt finds no icon either), and anything the caches cannot vouch for is a
// "maybe".

#include "TestDir.h"

#include "platform/IconThemeIndex.h"
#include "platform/SystemImageList.h"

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

QTEST_MAIN(tst_IconTheme)
#include "tst_icontheme.moc"
