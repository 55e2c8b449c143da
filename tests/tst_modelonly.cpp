// A program that uses the model alone, as a QML or item-view program does:
// linked against the model's part only (see tests/CMakeLists.txt), it lists
// a folder with icons and leaves the application as it found it: Qt Widgets
// never loaded, the icon theme and its search folders untouched.

#include "TestDir.h"

#include "filelist/model/DirectoryModel.h"

#include <QFile>
#include <QIcon>
#include <QTest>

class tst_ModelOnly : public QObject
{
    Q_OBJECT

private slots:
    void iconsWithoutTouchingTheApplication_data();
    void iconsWithoutTouchingTheApplication();
    void noWidgetsLoaded();
};

void tst_ModelOnly::iconsWithoutTouchingTheApplication_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("no theme named") << QString();
    QTest::newRow("a bare hicolor") << QStringLiteral("hicolor");
    QTest::newRow("the program's own theme") << QStringLiteral("Adwaita");
}

void tst_ModelOnly::iconsWithoutTouchingTheApplication()
{
    QFETCH(QString, theme);
    // No theme and a bare "hicolor" are what a list view would change.
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(QString());
    const QStringList searchPaths = QIcon::themeSearchPaths();

    TestDir dir;
    QVERIFY(dir.createFile("a.txt") && dir.createFile("b.png") && dir.createDir("sub"));
    DirectoryModel model;
    model.setDirectory(dir.path());
    QTRY_COMPARE(model.rowCount(), 3);
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY(!model.data(model.index(row, 0), Qt::DecorationRole).value<QIcon>().isNull());

    QCOMPARE(QIcon::themeName(), theme);
    QCOMPARE(QIcon::fallbackThemeName(), QString());
    QCOMPARE(QIcon::themeSearchPaths(), searchPaths);
}

void tst_ModelOnly::noWidgetsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt6Gui")); // the check reads the right list
    QVERIFY2(!mapped.contains("libQt6Widgets"), "a model-only program loaded Qt Widgets");
}

QTEST_MAIN(tst_ModelOnly)
#include "tst_modelonly.moc"
