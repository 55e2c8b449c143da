// What a program sets on a file list beyond its first round: each list's own
// column table and sort direction, the switches of the process-wide effects,
// the natural name order, the file filter, translated captions, deleting one
// row and the look properties.

#include "TestDir.h"
#include "filelist/FileList.h"
#include "filelist/widgets/FreeMemory_p.h"

#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QToolTip>
#include <QTranslator>
#include "filelist/widgets/DetailsView.h"
#include <QtTest>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>

namespace {

// Gathers each row's caption in row order, so a test can compare the whole list's content and
// order against one expected list.
QStringList captions(const TFileList &list)
{
    QStringList result;
    for (int row = 0; row < list.Items()->count(); ++row)
        result.append(list.Items()->at(row)->caption());
    return result;
}

// A list as a form has it: loaded, in the details view.
std::unique_ptr<TFileList> loadedList()
{
    // Loaded() comes before the view style is set, so the details view is chosen on a list that
    // already counts as loaded.
    auto list = std::make_unique<TFileList>();
    list->Loaded();
    list->SetViewStyle(vsReport);
    return list;
}

// True only when the compiler defines its address or thread sanitizer macro; freeMemorySwitch then
// skips, since mallopt and mallinfo2 describe the C library's heap, not the sanitizer's.
bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

} // namespace

// Each slot builds its own lists and directories; the two fields are recorded in initTestCase,
// before any list exists, and checked in iconThemeLeftAlone.
class TestListOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sortColumnProperty_data();
    void sortColumnProperty();
    void iconThemeLeftAlone();
    void freeMemorySwitch_data();
    void freeMemorySwitch();
    void twoListsKeepTheirOwnTables_data();
    void twoListsKeepTheirOwnTables();
    void naturalNameOrder_data();
    void naturalNameOrder();
    void fileFilter_data();
    void fileFilter();
    void translatedCaptions();
    void deleteItem_data();
    void deleteItem();
    void lookDefaults();
    void lookProperties_data();
    void lookProperties();
    void align_data();
    void align();
    void hintsFollowShowHint_data();
    void hintsFollowShowHint();
    void tabOrder_data();
    void tabOrder();

private:
    // The icon theme name and search paths as they were before the first list was made.
    QString m_themeBefore;
    QStringList m_searchPathsBefore;
};

void TestListOptions::initTestCase()
{
    // Before any list exists: the program keeps its own icon theme.
    m_themeBefore = QIcon::themeName();
    m_searchPathsBefore = QIcon::themeSearchPaths();
    // The switch is checked to be on by default, then turned off for the whole run, so every later
    // list must leave QIcon's theme and search paths as it found them.
    QVERIFY(TFileListView::PickIconTheme()); // on by default
    TFileListView::SetPickIconTheme(false);
}

void TestListOptions::sortColumnProperty_data()
{
    QTest::addColumn<int>("clickedColumn"); // header position, -1: the property written
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("expectedColumn");
    QTest::addColumn<bool>("expectedDescending");
    // How many times sortChanged must be emitted for the row: 0 when the write changes nothing.
    QTest::addColumn<int>("notices");
    // A header click changes the property by itself: its NOTIFY signal says so.
    QTest::newRow("click on Name reverses") << 0 << -1 << int(fiName) << true << 1;
    // Header position 2 is the Type column in the default layout, not the current Name column, so
    // sorting starts ascending on it and one notice follows.
    QTest::newRow("click on Type") << 2 << -1 << int(fiType) << false << 1;
    // Writing a column other than the current one switches to it ascending and notifies once.
    QTest::newRow("property: another column") << -1 << int(fiModified) << int(fiModified) << false << 1;
    // Written as a form writes it: the current column is not reversed.
    QTest::newRow("property: the current column") << -1 << int(fiName) << int(fiName) << false << 0;
    // Path is not among the shown columns, so the write is ignored: the sort stays on Name,
    // ascending, with no notice.
    QTest::newRow("property: a column not shown") << -1 << int(fiPath) << int(fiName) << false << 0;
}

void TestListOptions::sortColumnProperty()
{
    QFETCH(int, clickedColumn);
    QFETCH(int, written);
    QFETCH(int, expectedColumn);
    QFETCH(bool, expectedDescending);
    QFETCH(int, notices);
    TFileList list;
    list.Loaded();
    list.SetViewStyle(vsReport);
    // The property is found by name through the meta-object, the way a form loader or script would
    // reach it, and must be writable, enumerated and carry a NOTIFY signal.
    const QMetaProperty property = list.metaObject()->property(list.metaObject()->indexOfProperty("SortColumn"));
    QVERIFY(property.isValid() && property.isWritable() && property.hasNotifySignal() && property.isEnumType());
    QSignalSpy changed(&list, &TFileList::sortChanged);
    // The header's sectionClicked signal is emitted directly, so the list reacts as to a user's
    // click without any mouse event.
    if (clickedColumn >= 0)
        emit list.ReportView()->header()->sectionClicked(clickedColumn);
    else
        QVERIFY(list.setProperty("SortColumn", written));
    // The enumerated property is read back as a plain int to compare with the expected TFileInfo
    // value.
    QCOMPARE(list.property("SortColumn").toInt(), expectedColumn);
    QCOMPARE(list.SortColumn(), TFileInfo(expectedColumn));
    QCOMPARE(list.property("SortDescending").toBool(), expectedDescending);
    QCOMPARE(changed.count(), notices);
}

void TestListOptions::iconThemeLeftAlone()
{
    // Only when the platform names no theme, or just the fallback hicolor, would a list be tempted
    // to pick one, so only then does this test tell anything.
    if (!m_themeBefore.isEmpty() && m_themeBefore != QLatin1String("hicolor"))
        QSKIP("the platform names an icon theme: the list would leave it alone anyway");
    TFileList list;
    TestDir dir;
    QVERIFY(dir.createFile("a.txt"));
    // The one file and the parent entry give two rows, and filling them fetches icons, which is
    // where a theme would be picked.
    list.SetDirectory(dir.path()); // rows with icons
    QCOMPARE(list.Items()->count(), 2);
    QCOMPARE(QIcon::themeName(), m_themeBefore);
    QCOMPARE(QIcon::themeSearchPaths(), m_searchPathsBefore);
}

void TestListOptions::freeMemorySwitch_data()
{
    QTest::addColumn<bool>("release");
    QTest::newRow("off: the free memory stays") << false;
    QTest::newRow("on: the free memory goes back") << true;
}

// Builds a known amount of free memory at the top of the heap, then checks that releaseFreeMemory
// hands it back only while the process-wide switch is on.
void TestListOptions::freeMemorySwitch()
{
    QFETCH(bool, release);
#if defined(__GLIBC__)
    if (sanitized())
        QSKIP("the sanitizer's allocator is not the C library's");
    // The switch must be on by default.
    QVERIFY(TFileListView::ReleaseFreeMemory()); // on by default
    // Free memory stays at the top of the heap until handed back.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    std::vector<void *> blocks;
    // 4096 blocks of 4000 bytes are about 16 MB of heap.
    for (int i = 0; i < 4096; ++i)
        blocks.push_back(malloc(4000));
    // Freed newest first, so the free space gathers at the heap's top, where only a trim can
    // return it.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        free(*it);
    // mallinfo2().arena is the main heap's size as taken from the system, before the call under
    // test.
    const size_t heapBefore = mallinfo2().arena;

    TFileListView::SetReleaseFreeMemory(release);
    // With the switch off this call must leave the heap untouched; with it on it must trim.
    platform::releaseFreeMemory();
    const size_t heapAfter = mallinfo2().arena;
    // The switch goes back on and the trim threshold back to 128 KiB, so the later tests run with
    // the defaults.
    TFileListView::SetReleaseFreeMemory(true);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);

    // More than 4 MiB of the roughly 16 MB freed must have gone back to the system.
    if (release)
        QVERIFY2(heapAfter + 4 * 1024 * 1024 < heapBefore, qPrintable(QString("%1 -> %2").arg(heapBefore).arg(heapAfter)));
    else
        QCOMPARE(heapAfter, heapBefore);
#else
    QSKIP("only the GNU C library hands free memory back");
#endif
}

// 0 makes a second list, 1 also reverses its sort, 2 also rebuilds its columns without Modified.
void TestListOptions::twoListsKeepTheirOwnTables_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("another list made") << 0;
    QTest::newRow("another list reversed") << 1;
    QTest::newRow("another list's columns built") << 2;
}

// If the lists shared one column table or sort state, whatever is done to the second list here
// would show up in the first.
void TestListOptions::twoListsKeepTheirOwnTables()
{
    QFETCH(int, action);
    TestDir dir;
    for (const char *name : {"b.txt", "a.txt", "c.txt"})
        QVERIFY(dir.createFile(name));

    auto first = std::make_unique<TFileList>();
    // The caption is set before Loaded(), as a form's stored properties would be.
    first->SetColumnCaption(fiName, QStringLiteral("Nome"));
    first->SetDisplayDirectory(false);
    first->Loaded();
    first->SetViewStyle(vsReport);
    first->SetDirectory(dir.path());
    // Created as b, a, c, the files come back sorted by name, ascending.
    QCOMPARE(captions(*first), (QStringList{"a.txt", "b.txt", "c.txt"}));

    std::unique_ptr<TFileList> second = loadedList();
    second->SetDirectory(dir.path());
    switch (action) {
    case 1:
        second->SetSortColumn(fiName); // the current column again: reversed
        QVERIFY(second->SortDescending());
        break;
    case 2:
        // Without Modified in the second list's columns its ListIndex is -1; the first list must
        // still have Modified at index 3.
        second->SetViewColumns(TFileInfos{fiName, fiPath, fiAttributes});
        QCOMPARE(second->ColumnTable().ColumnDefs[fiModified].ListIndex, -1);
        break;
    default:
        break;
    }

    // The first list is as it was: its captions, its direction, its columns.
    QVERIFY(!first->SortDescending());
    QCOMPARE(first->ColumnTable().ColumnDefs[fiName].Caption, QStringLiteral("Nome"));
    QCOMPARE(first->ColumnTable().ColumnDefs[fiModified].ListIndex, 3);
    QCOMPARE(first->ColumnTable().ListColumnInfo[3], fiModified);
    // Rebuilding the first list's columns must keep its own "Nome" caption and re-read its rows in
    // the same order.
    first->SetViewColumns(TFileInfos{fiName, fiSize, fiType, fiModified, fiPath}); // rebuilt and re-read
    QCOMPARE(first->Column(0).caption, QStringLiteral("Nome"));
    QCOMPARE(captions(*first), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

// By text "dir10" precedes "dir9" ('1' < '9') and "file007" precedes "file1" ('0' < '1');
// naturally, digit runs compare by value, so 9 < 10 and 7 < 10. "file007" and "file7" are both 7:
// ascending puts "file007" first, descending puts it after "file7", so descending is the exact
// reverse. Folders stay ahead of files in every row.
void TestListOptions::naturalNameOrder_data()
{
    QTest::addColumn<bool>("natural");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("by text (default)") << false << false
                                       << QStringList{"dir10", "dir9", "file007.txt", "file1.txt", "file10.txt",
                                                      "file2.txt", "file7.txt"};
    QTest::newRow("natural") << true << false
                             << QStringList{"dir9", "dir10", "file1.txt", "file2.txt", "file007.txt", "file7.txt",
                                            "file10.txt"};
    QTest::newRow("natural, descending") << true << true
                                         << QStringList{"dir10", "dir9", "file10.txt", "file7.txt", "file007.txt",
                                                        "file2.txt", "file1.txt"};
}

void TestListOptions::naturalNameOrder()
{
    QFETCH(bool, natural);
    QFETCH(bool, descending);
    QFETCH(QStringList, expected);
    TestDir dir;
    for (const char *name : {"file10.txt", "file2.txt", "file1.txt", "file7.txt", "file007.txt"})
        QVERIFY(dir.createFile(name));
    QVERIFY(dir.createDir("dir10") && dir.createDir("dir9"));

    std::unique_ptr<TFileList> list = loadedList();
    // Natural order must be off by default.
    QVERIFY(!list->NaturalNameOrder()); // off by default
    // The parent entry is hidden, so only the seven names are compared.
    list->SetDisplayParentDir(false);
    list->SetDirectory(dir.path());
    // Setting the current sort column again reverses it, as in sortColumnProperty.
    if (descending)
        list->SetSortColumn(fiName);
    // In the details view the rows are sorted again at once.
    list->SetNaturalNameOrder(natural);
    QCOMPARE(captions(*list), expected);
    // And a re-read sorts the same way.
    list->UpdateFileList();
    QCOMPARE(captions(*list), expected);
}

// The filter column names which filter the test installs, the empty string meaning none. With the
// mask "*.log;a*" the folder and ".." still come through while the filter drops "b.log". The
// find-data filter keeps only files with bytes, so ".", "sub" and the empty file go. Folders come
// before files in every row.
void TestListOptions::fileFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << "" << "*.*" << QStringList{"..", "sub", "a.txt", "b.log", "empty.txt"};
    QTest::newRow("not .log") << "no-log" << "*.*" << QStringList{"..", "sub", "a.txt", "empty.txt"};
    QTest::newRow("with the mask") << "no-log" << "*.log;a*" << QStringList{"..", "sub", "a.txt"};
    QTest::newRow("by find data: files with bytes") << "non-empty-files" << "*.*" << QStringList{"a.txt", "b.log"};
    QTest::newRow("the parent entry too") << "no-parent" << "*.*" << QStringList{"sub", "a.txt", "b.log", "empty.txt"};
}

void TestListOptions::fileFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);
    TestDir dir;
    QVERIFY(dir.createFile("a.txt", "text") && dir.createFile("b.log", "log") && dir.createFile("empty.txt"));
    QVERIFY(dir.createDir("sub"));

    TFileList list;
    list.Loaded();
    // Collects every name the filter is asked about, to check that folders and ".." reach it as
    // well as files.
    QStringList asked;
    if (filter == "no-log")
        list.FileFilter = [&](const QString &name, const platform::FindData &) {
            asked << name;
            return !name.endsWith(".log");
        };
    else if (filter == "non-empty-files")
        list.FileFilter = [](const QString &, const platform::FindData &fd) { return !fd.isDirectory() && fd.size > 0; };
    else if (filter == "no-parent")
        list.FileFilter = [](const QString &name, const platform::FindData &) { return name != ".."; };
    list.SetMask(mask);
    list.SetDirectory(dir.path());
    QCOMPARE(captions(list), expected);
    // The filter must also be asked about "..", the folder and the file it rejects, not only about
    // what it lets through.
    if (filter == "no-log")
        QVERIFY(asked.contains("..") && asked.contains("sub") && asked.contains("b.log"));
}

// Captions follow the application's translator while a list is built; a caption the program sets
// stays its own, and a list made after the translator is removed is in English again.
void TestListOptions::translatedCaptions()
{
#ifndef FILELIST_TRANSLATIONS_DIR
    QSKIP("the translations are not built (Qt's lrelease missing)");
#else
    QTranslator italian;
    QVERIFY(italian.load(QStringLiteral("filelist_it"), QStringLiteral(FILELIST_TRANSLATIONS_DIR)));
    // Before the translator is installed the default caption is English.
    QCOMPARE(DefaultColumnCaption(fiName), QStringLiteral("Name"));
    QVERIFY(QCoreApplication::installTranslator(&italian));
    // The loop indexes this list by the TFileInfo value itself, so its order must follow the
    // enumeration from fiName up to fiAll.
    const QStringList expected{"Nome", "Dimensioni", "Tipo", "Modificato", "Creato", "Ultimo accesso",
                               "Attributi", "Nome Dos", "Est. Dos", "Cartella"};
    {
        TFileList list; // the captions in the application's language
        // fiAll asks for every column, so Column(info) reaches each one below fiAll.
        list.SetViewColumns(TFileInfos{fiAll});
        list.Loaded();
        for (int info = fiName; info < fiAll; ++info) {
            QCOMPARE(DefaultColumnCaption(TFileInfo(info)), expected.at(info));
            QCOMPARE(list.Column(info).caption, expected.at(info));
        }
        // A caption the program sets is its own.
        list.SetViewStyle(vsReport);
        // The program's caption is set before the columns are rebuilt, and the rebuild must keep
        // it rather than the translation.
        list.SetColumnCaption(fiName, QStringLiteral("File"));
        list.SetViewColumns(TFileInfos{fiName});
        QCOMPARE(list.Column(0).caption, QStringLiteral("File"));
    }
    // The translator lives on the stack, so it is removed before it goes out of scope.
    QVERIFY(QCoreApplication::removeTranslator(&italian));
    TFileList english;
    english.Loaded();
    QCOMPARE(english.Column(0).caption, QStringLiteral("Name"));
#endif
}

// -1 passes an item that belongs to another list, which must leave both lists as they are.
void TestListOptions::deleteItem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("first") << 0 << QStringList{"b", "c"};
    QTest::newRow("middle") << 1 << QStringList{"a", "c"};
    QTest::newRow("last") << 2 << QStringList{"a", "b"};
    QTest::newRow("not a row of the list") << -1 << QStringList{"a", "b", "c"};
}

void TestListOptions::deleteItem()
{
    QFETCH(int, row);
    QFETCH(QStringList, left);
    TFileList list;
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.show();
    // The rows are added by hand, with no folder behind them.
    for (const char *caption : {"a", "b", "c"})
        list.Items()->add()->setCaption(QString::fromLatin1(caption));
    // "c" is selected, to check that the selection stays with its row.
    list.SetSelected(list.Items()->at(2)); // "c"
    TFileList other;
    // This item belongs to the other list; deleting it through this list must change neither list.
    TListItem *stranger = other.Items()->add();

    QStringList deleted;
    // The handler runs before the item is freed, with the list as sender, so the caption can still
    // be read.
    list.OnDeletion = [&](QObject *sender, TListItem *item) {
        QVERIFY(sender == &list);
        deleted << item->caption(); // still readable
    };
    QSignalSpy signal(&list, &TFileList::itemDeleting);
    list.DeleteItem(row >= 0 ? list.Items()->at(row) : stranger);
    // A null item must be ignored: the notice counts below allow only the first call's.
    list.DeleteItem(nullptr);

    QCOMPARE(captions(list), left);
    // The model's row count must follow the deletion, or the views would show a stale row.
    QCOMPARE(list.Items()->rowCount(), int(left.size())); // the views hear of it
    // The rows after the deleted one are renumbered, so every index matches its position.
    for (int i = 0; i < list.Items()->count(); ++i)
        QCOMPARE(list.Items()->at(i)->index(), i);
    QCOMPARE(deleted.size(), row >= 0 ? 1 : 0);
    QCOMPARE(signal.count(), row >= 0 ? 1 : 0);
    QCOMPARE(other.Items()->count(), 1);
    // The selection stays on its row while it exists, and goes with it.
    if (row != 2)
        QCOMPARE(list.Selected()->caption(), QStringLiteral("c"));
    else
        QVERIFY(!list.Selected() || list.Selected()->caption() != QStringLiteral("c"));
}

// An AllocBy of 0 leaves the icon view's batch size at 2000, and the default Color is the
// palette's Base colour.
void TestListOptions::lookDefaults()
{
    TFileList list;
    QCOMPARE(list.property("Align").toInt(), int(platform::alNone));
    QCOMPARE(list.property("BorderStyle").toInt(), int(platform::bsSingle));
    QCOMPARE(list.property("Ctl3D").toBool(), true);
    QCOMPARE(list.property("ParentShowHint").toBool(), true);
    QCOMPARE(list.property("ShowHint").toBool(), true);
    QCOMPARE(list.property("TabStop").toBool(), true);
    QCOMPARE(list.property("Visible").toBool(), true);
    QCOMPARE(list.property("IconArrangement").toInt(), int(platform::iaTop));
    QCOMPARE(list.property("IconAutoArrange").toBool(), true);
    QCOMPARE(list.property("IconWrapText").toBool(), true);
    QCOMPARE(list.property("AllocBy").toInt(), 0);
    QCOMPARE(list.property("DragMode").toInt(), int(platform::dmManual));
    QCOMPARE(list.property("AcceptDrags").toBool(), false);
    QCOMPARE(list.property("NaturalNameOrder").toBool(), false);
    QCOMPARE(list.property("Color").value<QColor>(), list.palette().color(QPalette::Base));
    QCOMPARE(list.IconView()->batchSize(), 2000);
    QCOMPARE(list.IconView()->frameShape(), QFrame::StyledPanel);
}

// Each row writes one property of the list and names the widget and Qt property that must show it;
// "list" falls through to the list itself.
void TestListOptions::lookProperties_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("view"); // "icon" or "report": the inner view that shows it
    QTest::addColumn<QString>("qtProperty");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("BorderStyle none") << "BorderStyle" << QVariant(int(platform::bsNone)) << "report"
                                      << "frameShape" << QVariant(int(QFrame::NoFrame));
    QTest::newRow("Ctl3D off") << "Ctl3D" << QVariant(false) << "icon" << "frameShadow" << QVariant(int(QFrame::Plain));
    QTest::newRow("Color") << "Color" << QVariant(QColor(Qt::yellow)) << "report" << "base"
                           << QVariant(QColor(Qt::yellow));
    QTest::newRow("Font") << "Font" << QVariant(QFont(QStringLiteral("Sans"), 23)) << "icon" << "pointSize"
                          << QVariant(23);
    QTest::newRow("TabStop off") << "TabStop" << QVariant(false) << "report" << "focusPolicy"
                                 << QVariant(int(Qt::ClickFocus));
    QTest::newRow("IconArrangement left") << "IconArrangement" << QVariant(int(platform::iaLeft)) << "icon" << "flow"
                                          << QVariant(int(QListView::TopToBottom));
    QTest::newRow("IconAutoArrange off") << "IconAutoArrange" << QVariant(false) << "icon" << "resizeMode"
                                         << QVariant(int(QListView::Fixed));
    QTest::newRow("IconWrapText off") << "IconWrapText" << QVariant(false) << "icon" << "wordWrap" << QVariant(false);
    QTest::newRow("AllocBy") << "AllocBy" << QVariant(50) << "icon" << "batchSize" << QVariant(50);
    QTest::newRow("Visible off") << "Visible" << QVariant(false) << "list" << "hidden" << QVariant(true);
}

void TestListOptions::lookProperties()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, view);
    QFETCH(QString, qtProperty);
    QFETCH(QVariant, expected);

    // The list sits in a shown parent, so Visible off must show as the list being hidden
    // explicitly.
    QWidget parent;
    auto *list = new TFileList(&parent);
    parent.show();
    // Written and read back by name through the meta-object, as a form would set it.
    QVERIFY(list->setProperty(property.toLatin1(), value));
    QVariant read = list->property(property.toLatin1());
    // An enumerated property comes back as its enumeration type, so it is turned into an int when
    // an int was written.
    if (value.metaType() == QMetaType::fromType<int>())
        read = read.toInt(); // an enumeration's value
    QCOMPARE(read, value);
    QWidget *shown = view == "icon" ? static_cast<QWidget *>(list->IconView())
                   : view == "report" ? static_cast<QWidget *>(list->ReportView())
                                      : list;
    QVariant actual;
    // Base colour, point size and hidden are not plain Qt properties and are read through the
    // palette, the font and isHidden.
    if (qtProperty == "base")
        actual = shown->palette().color(QPalette::Base);
    else if (qtProperty == "pointSize")
        actual = shown->font().pointSize();
    else if (qtProperty == "hidden")
        actual = shown->isHidden();
    else
        actual = shown->property(qtProperty.toLatin1());
    // Qt's enumerated properties such as frameShape or flow come back as enumeration values and
    // are turned into ints to match the expected value.
    if (actual.metaType() != expected.metaType() && expected.metaType() == QMetaType::fromType<int>())
        actual = actual.toInt();
    QCOMPARE(actual, expected);
}

// In the 400 x 300 parent, bottom puts the list at y 300 - 50 = 250 and right at x 400 - 100 =
// 300; after the parent becomes 500 x 200 these become 150 and 400, while top, left and client
// take the new width or height.
void TestListOptions::align_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QRect>("placed");    // in a 400 x 300 parent
    QTest::addColumn<QRect>("afterResize"); // the parent made 500 x 200
    QTest::newRow("none") << int(platform::alNone) << QRect(10, 20, 100, 50) << QRect(10, 20, 100, 50);
    QTest::newRow("top") << int(platform::alTop) << QRect(0, 0, 400, 50) << QRect(0, 0, 500, 50);
    QTest::newRow("bottom") << int(platform::alBottom) << QRect(0, 250, 400, 50) << QRect(0, 150, 500, 50);
    QTest::newRow("left") << int(platform::alLeft) << QRect(0, 0, 100, 300) << QRect(0, 0, 100, 200);
    QTest::newRow("right") << int(platform::alRight) << QRect(300, 0, 100, 300) << QRect(400, 0, 100, 200);
    QTest::newRow("client") << int(platform::alClient) << QRect(0, 0, 400, 300) << QRect(0, 0, 500, 200);
}

void TestListOptions::align()
{
    QFETCH(int, align);
    QFETCH(QRect, placed);
    QFETCH(QRect, afterResize);
    QWidget parent;
    parent.resize(400, 300);
    auto *list = new TFileList(&parent);
    parent.show(); // a hidden parent hears of its resizes only when shown
    // The geometry is set before the alignment, so "none" must keep it as it is.
    list->setGeometry(10, 20, 100, 50);
    list->SetAlign(platform::TAlign(align));
    QCOMPARE(list->geometry(), placed);
    parent.resize(500, 200);
    QCOMPARE(list->geometry(), afterResize);
}

// With no ShowHint on the parent and ParentShowHint on, hints show, as in Qt. An own SetShowHint
// wins over the parent's value and turns ParentShowHint off.
void TestListOptions::hintsFollowShowHint_data()
{
    QTest::addColumn<QVariant>("parentShowHint"); // the parent's ShowHint property, if any
    QTest::addColumn<int>("own");                 // -1: ParentShowHint stays on; else SetShowHint(own)
    QTest::addColumn<bool>("shown");
    QTest::newRow("Qt's habit") << QVariant() << -1 << true;
    QTest::newRow("off") << QVariant() << 0 << false;
    QTest::newRow("the parent's off") << QVariant(false) << -1 << false;
    QTest::newRow("its own over the parent's") << QVariant(false) << 1 << true;
}

void TestListOptions::hintsFollowShowHint()
{
    QFETCH(QVariant, parentShowHint);
    QFETCH(int, own);
    QFETCH(bool, shown);
    QWidget parent;
    if (parentShowHint.isValid())
        parent.setProperty("ShowHint", parentShowHint);
    auto *list = new TFileList(&parent);
    list->resize(200, 100);
    list->setToolTip(QStringLiteral("a hint"));
    if (own >= 0)
        list->SetShowHint(own == 1);
    parent.show();
    // The window must be exposed before the tooltip can appear.
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(list->ShowHint(), shown);
    QCOMPARE(list->ParentShowHint(), own < 0);

    // Clears any tooltip left by an earlier row, so isVisible reflects only this event.
    QToolTip::hideText();
    QWidget *viewport = list->CurrentView()->viewport();
    // The tooltip event goes to the current view's viewport at (5, 5), where the view hands it on
    // to the list's hint.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(viewport, &help);
    QCOMPARE(QToolTip::isVisible(), shown);
    if (shown)
        QCOMPARE(QToolTip::text(), QStringLiteral("a hint"));
    QToolTip::hideText();
}

void TestListOptions::tabOrder_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("first") << 0;
    QTest::newRow("second") << 1;
    QTest::newRow("last") << 3;
}

// Four children are made in order a, b, list, c, so the list starts at tab position 2 and can be
// moved to any of positions 0 to 3.
void TestListOptions::tabOrder()
{
    QFETCH(int, position);
    QWidget parent;
    auto *a = new QLineEdit(&parent);
    auto *b = new QLineEdit(&parent);
    auto *list = new TFileList(&parent);
    auto *c = new QLineEdit(&parent);
    Q_UNUSED(a);
    Q_UNUSED(b);
    Q_UNUSED(c);
    QCOMPARE(list->TabOrder(), 2); // in the order of making
    // The new position must read back both through TabOrder() and through the "TabOrder" property.
    list->SetTabOrder(position);
    QCOMPARE(list->TabOrder(), position);
    QCOMPARE(list->property("TabOrder").toInt(), position);
}

QTEST_MAIN(TestListOptions)
#include "tst_listoptions.moc"
