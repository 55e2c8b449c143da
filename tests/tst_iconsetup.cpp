// The icon theme as the first list view sets it up, in a program whose
// theme folders are its own: Adwaita is chosen only where Qt can find it.
// (A program of its own: the list sets the theme up once per process.)

#include "TestDir.h"

#include "filelist/model/SystemImageList.h"
#include "filelist/widgets/TFileListView.h"

#include <QIcon>
#include <QImage>
#include <QTest>

class tst_IconSetup : public QObject
{
    Q_OBJECT

private slots:
    void ownSearchPathsWithoutAdwaita();
};

void tst_IconSetup::ownSearchPathsWithoutAdwaita()
{
    // Only a hicolor icon, in the program's own theme folder; no theme named.
    TestDir dir;
    QVERIFY(dir.createDir("hicolor") && dir.createDir("hicolor/16x16") && dir.createDir("hicolor/16x16/apps"));
    QVERIFY(dir.createFile("hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n"
                                                  "[16x16/apps]\nSize=16\nType=Fixed\n"));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(dir.path() + QStringLiteral("hicolor/16x16/apps/own-icon.png")));
    QIcon::setThemeSearchPaths({dir.path().chopped(1)});
    QIcon::setThemeName(QString());

    const TFileListView list;
    platform::SystemImageList &icons = platform::SystemImageList::instance();
    QCOMPARE(QIcon::themeName(), QStringLiteral("hicolor"));
    QVERIFY(!QIcon::fromTheme(QStringLiteral("own-icon")).isNull());
    // The list's icon is the theme's, not its drawn stand-in.
    const int own = icons.indexForIconName(QStringLiteral("own-icon"));
    const int missing = icons.indexForIconName(QStringLiteral("no-such-icon-anywhere"));
    QVERIFY(icons.icon(own).cacheKey() != icons.icon(missing).cacheKey());
}

QTEST_MAIN(tst_IconSetup)
#include "tst_iconsetup.moc"
