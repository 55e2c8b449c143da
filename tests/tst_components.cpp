// The components the main window hosts: the directory tree, the path selector
// and the mask selector, over real directories made by the test.

#include "TestDir.h"

#include "components/DirTree.h"
#include "components/DirTreeModel.h"
#include "components/FilterComboBox.h"
#include "filelist/core/PathCodec.h"
#include "components/PathComboBox.h"
#include "components/Volumes.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace platform;
using namespace components;

namespace {

// Seven description|mask pairs joined by "|", where one mask may join several patterns with ";".
// The components tests count on exactly seven descriptions: filterUserPick's six Down presses
// reach the last one, and filterNoCurrentTakesLast expects index 6.
const char *const MainWindowFilter =
    "All files (*.*)|*.*|Pascal Sources (*.PAS)|*.PAS|Delphi Projects (*.DPR)|*.DPR|"
    "Delphi Sources (*.DPR,*.PAS)|*.DPR;*.PAS|Delphi Compiled Unit (*.DCU)|*.DCU|"
    "Delphi Forms (*.DFM)|*.DFM|Text Files (*.TXT)|*.TXT";

// The test directory's path decoded the way the components hold paths.
QString decoded(const TestDir &dir, const QByteArray &relative = {})
{
    // The raw bytes are joined first and decoded once. A name that is not UTF-8 then reaches
    // decodePath intact, and every expected path in these tests is built the same way as the paths
    // the components hold.
    return decodePath(dir.bytes() + relative);
}

// Creates every level of `relative` (a path of exact bytes, "/"-separated).
bool createDirs(const TestDir &dir, const QByteArray &relative)
{
    // Holds the levels made so far. For "one/two/three" it asks createDir for "one", then
    // "one/two", then "one/two/three", so each parent exists before its child.
    QByteArray path;
    for (const QByteArray &level : relative.split('/')) {
        // Empty pieces come from a leading, trailing or doubled "/". Skipping them makes "a//b/"
        // create just "a" and "a/b".
        if (level.isEmpty())
            continue;
        path += level;
        // Stops at the first level that cannot be made and reports false. The levels made before
        // it stay on disk.
        if (!dir.createDir(path))
            return false;
        // The separator is added only after its level exists, so the next prefix always names a
        // child of a directory already made.
        path += '/';
    }
    return true;
}

// The labels of the children of `parent`, in the model's order.
QStringList childLabels(const QAbstractItemModel *model, const QModelIndex &parent)
{
    // Labels come from column 0 with the default display role. A comparison against this list
    // therefore also checks the model's order of rows.
    QStringList labels;
    for (int row = 0; row < model->rowCount(parent); ++row)
        labels << model->index(row, 0, parent).data().toString();
    return labels;
}

// The text of every item in the box, in index order. pathItems and pathDesktopAndComputer compare
// slices or the whole of this list.
QStringList itemTexts(const PathComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.ItemText(i);
    return texts;
}

// Waits until the model's reads in the background have ended.
bool readsEnd(const DirTreeModel &model)
{
    // QTest::qWaitFor runs the event loop until the predicate holds and returns false once its
    // timeout passes. Callers turn false into a failed QVERIFY or an invalid index.
    return QTest::qWaitFor([&] { return !model.hasReadsPending(); });
}

// Waits until the tree's reads and its SelectPath() walk have ended.
void settle(DirTree &tree)
{
    // The view's layout pass can start reads for expanded nodes. Doing it before the wait means
    // those reads are pending by the time hasReadsPending is polled, rather than starting after
    // it.
    tree.doItemsLayout(); // a view fetches the nodes it expands as it lays them out
    // QTRY_VERIFY keeps the event loop running while it polls, so results from reads in the
    // background are delivered, and it fails the test after its timeout. The cast takes the tree's
    // model to be a DirTreeModel.
    QTRY_VERIFY(!tree.isSelecting() && !static_cast<DirTreeModel *>(tree.model())->hasReadsPending());
}

// The node of `relative` ("/"-separated exact bytes) below the model's root,
// reading the levels on the way.
QModelIndex nodeAt(DirTreeModel &model, const QByteArray &relative)
{
    // The walk starts at the model's root node, which treeModelIsConsistent expects to carry the
    // test directory's path. An empty `relative` returns this node unchanged, which
    // treeModelRereads uses for its top-level rows.
    QModelIndex node = model.rootNodeIndex();
    for (const QByteArray &level : relative.split('/')) {
        if (level.isEmpty())
            continue;
        // A level has to be read before childNamed can find the next name in it. So each step
        // starts a read and waits for it to end.
        model.readChildren(node);
        // A read that never ends yields an invalid index. Callers check for one with isValid.
        if (!readsEnd(model))
            return {};
        // A name missing from the read listing gives an invalid index, as treeModelIsConsistent
        // expects for "missing".
        node = model.childNamed(node, level);
    }
    return node;
}

// Restores the process's working directory when the test ends.
class CurrentDirectoryGuard
{
public:
    // Restoring in the destructor also covers a failed QCOMPARE, which returns from the test
    // function early. Later tests then still run in the original working directory.
    ~CurrentDirectoryGuard() { QDir::setCurrent(m_saved); }

private:
    // Captured when the guard is declared, so the guard has to be declared before QDir::setCurrent
    // is called.
    QString m_saved = QDir::currentPath();
};

} // namespace

// Qt Test runs each private slot as a test. A slot named X_data fills a table of rows, and X then
// runs once per row, reading the row with QFETCH.
class TestComponents : public QObject
{
    Q_OBJECT

private slots:
    // DirTree
    void treeHasNoSelectionAtFirst();
    void treeSelectsPath_data();
    void treeSelectsPath();
    void treeIgnoresPath_data();
    void treeIgnoresPath();
    void treeListsDirectoriesOnly();
    void treeUserMovesSelection();
    void treeClickButtons_data();
    void treeClickButtons();
    void treeDeepSelectionShowsName_data();
    void treeDeepSelectionShowsName();
    void treeSelectedNameInView_data();
    void treeSelectedNameInView();
    void treeScrollsSelectionToTop();
    void treeUserExpandsNode();
    void treeModelIsConsistent();
    void treeFollowsNewDirectory_data();
    void treeFollowsNewDirectory();
    void treeModelRereads_data();
    void treeModelRereads();
    void treeRereadKeepsNodes_data();
    void treeRereadKeepsNodes();
    void treeStopsAtLevelNotFound_data();
    void treeStopsAtLevelNotFound();
    void treeStopsAtUnreadableLevel();

    // PathComboBox
    void pathStartsAtCurrentDirectory();
    void pathItems_data();
    void pathItems();
    void pathSetSameIsSilent();
    void pathComparesLetterCase();
    void pathDesktopAndComputer_data();
    void pathDesktopAndComputer();
    void pathKeysCommit_data();
    void pathKeysCommit();
    void pathClosedMovesCommit_data();
    void pathClosedMovesCommit();
    void pathWheelDoesNotMove();
    void pathPickFromPopup();
    void pathItemTextOutOfRange();

    // FilterComboBox
    void filterListsDescriptions();
    void filterUserPick_data();
    void filterUserPick();
    void filterProgrammaticChangeIsSilent();
    void filterParsing_data();
    void filterParsing();
    void filterNoCurrentTakesLast();

    // Volumes
    void volumesRootFirst();
    void volumeFilter_data();
    void volumeFilter();
    void volumesFromMountTable_data();
    void volumesFromMountTable();
};

// --- DirTree ---------------------------------------------------------------

void TestComponents::treeHasNoSelectionAtFirst()
{
    DirTree tree;
    // A tree that has never been given a path reports "?" as its selected path.
    QCOMPARE(tree.SelectedPath(), QStringLiteral("?"));
}

void TestComponents::treeSelectsPath_data()
{
    // QFETCH reads each column back by name and type, so the names and types here must match the
    // QFETCH lines in treeSelectsPath.
    QTest::addColumn<QByteArray>("create");
    QTest::addColumn<QByteArray>("select"); // relative to the test directory
    QTest::addColumn<QByteArray>("expected");

    // The expected path always ends in "/", whether or not the requested path did, as the "no
    // final slash" row shows.
    QTest::newRow("nested") << QByteArray("one/two/three") << QByteArray("one/two/three/")
                            << QByteArray("one/two/three/");
    QTest::newRow("no final slash") << QByteArray("one/two") << QByteArray("one/two") << QByteArray("one/two/");
    QTest::newRow("hidden levels") << QByteArray(".config/.cache") << QByteArray(".config/.cache")
                                   << QByteArray(".config/.cache/");
    // A level whose name is not valid UTF-8. The tree must find it by its exact bytes, not by
    // decoded text.
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9/sub") << QByteArray("caf\xe9/sub")
                               << QByteArray("caf\xe9/sub/");
    QTest::newRow("spaces and unicode") << QByteArray("my docs/\xc3\xbc\x62\x65r") << QByteArray("my docs/\xc3\xbc\x62\x65r/")
                                        << QByteArray("my docs/\xc3\xbc\x62\x65r/");
}

void TestComponents::treeSelectsPath()
{
    QFETCH(QByteArray, create);
    QFETCH(QByteArray, select);
    QFETCH(QByteArray, expected);

    TestDir dir;
    QVERIFY(createDirs(dir, create));
    DirTree tree;
    // Counts every emission of Change from here on. The test expects exactly one however many
    // levels the walk passes.
    QSignalSpy changes(&tree, &DirTree::Change);
    QString seenByHandler;
    // Reads SelectedPath while Change is being handled. The test thereby checks that the new path
    // is already in place when the signal fires.
    connect(&tree, &DirTree::Change, this, [&] { seenByHandler = tree.SelectedPath(); });

    // The walk may finish in the background, so settle waits for it before any check.
    tree.SelectPath(decoded(dir, select));
    settle(tree);
    QCOMPARE(tree.SelectedPath(), decoded(dir, expected));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(seenByHandler, decoded(dir, expected));
    // No override cursor may be left once the walk has ended.
    QVERIFY(!QGuiApplication::overrideCursor());

    // The same node again, with or without the final "/": nothing happens.
    tree.SelectPath(decoded(dir, expected));
    settle(tree);
    // chopped(1) drops the final "/". The same directory without it must count as the node already
    // selected.
    tree.SelectPath(decoded(dir, expected.chopped(1)));
    settle(tree);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(tree.SelectedPath(), decoded(dir, expected));
}

void TestComponents::treeIgnoresPath_data()
{
    QTest::addColumn<QString>("path"); // "<dir>" stands for the test directory

    QTest::newRow("missing") << QStringLiteral("<dir>nowhere/");
    QTest::newRow("missing below existing") << QStringLiteral("<dir>a/nowhere");
    QTest::newRow("file") << QStringLiteral("<dir>a/file.txt");
    QTest::newRow("FIFO") << QStringLiteral("<dir>a/pipe");
    QTest::newRow("broken link") << QStringLiteral("<dir>a/dangling");
    QTest::newRow("other letter case") << QStringLiteral("<dir>A/");
    // An empty path is the Computer entry; the tree must leave its selection alone for it.
    QTest::newRow("empty (Computer)") << QString();
    // Has no leading "/", so it is relative. The tree must ignore it even though the test
    // directory holds a directory "a".
    QTest::newRow("relative") << QStringLiteral("a");
    QTest::newRow("selected one") << QStringLiteral("<dir>a/");
    // Names the already selected directory with a doubled separator. It must still count as the
    // same node and emit nothing.
    QTest::newRow("selected one, doubled separator") << QStringLiteral("<dir>a//");
}

void TestComponents::treeIgnoresPath()
{
    QFETCH(QString, path);

    TestDir dir;
    QVERIFY(dir.createDir("a"));
    // Beside the directory "a", each ignore row points at one of these: a regular file, a FIFO,
    // and a symlink whose target "missing" does not exist.
    QVERIFY(dir.createFile("a/file.txt", "x"));
    QVERIFY(dir.createFifo("a/pipe"));
    QVERIFY(dir.createSymlink("missing", "a/dangling"));
    DirTree tree;
    // A known selection to compare against after each row. It is given without the final "/" and
    // expected back with one.
    tree.SelectPath(decoded(dir, "a"));
    settle(tree);
    QCOMPARE(tree.SelectedPath(), decoded(dir, "a/"));

    QSignalSpy changes(&tree, &DirTree::Change);
    // replace works in place. Rows without "<dir>" (the empty and the relative path) pass through
    // unchanged.
    tree.SelectPath(path.replace(QLatin1String("<dir>"), decoded(dir)));
    settle(tree);
    QCOMPARE(tree.SelectedPath(), decoded(dir, "a/"));
    // An ignored path must not emit Change, and the selection must stay on "a/".
    QCOMPARE(changes.count(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestComponents::treeListsDirectoriesOnly()
{
    TestDir dir;
    for (const char *name : {"gamma", "alpha", ".hidden", "Beta"})
        QVERIFY(dir.createDir(name));
    QVERIFY(dir.createDir("bad\xff"));
    QVERIFY(dir.createFile("file.txt"));
    QVERIFY(dir.createFifo("pipe"));
    // "link" points at "alpha", a directory, so the tree lists it like one. "dangling" points at a
    // name that does not exist and is left out.
    QVERIFY(dir.createSymlink("alpha", "link"));
    QVERIFY(dir.createSymlink("missing", "dangling"));

    DirTree tree;
    // The test directory itself becomes the current node, and its children are what the comparison
    // below checks.
    tree.SelectPath(decoded(dir));
    settle(tree);
    const QModelIndex node = tree.currentIndex();
    QVERIFY(node.isValid());
    // Expanding starts the read of the children; settle waits for it.
    tree.expand(node);
    settle(tree);

    // Hidden directories and links to directories are listed; files, FIFOs
    // and broken links are not. Letter case does not split the order.
    QCOMPARE(childLabels(tree.model(), node),
             QStringList({".hidden", "alpha", displayText(decodePath("bad\xff")), "Beta", "gamma", "link"}));

    // The name that is not UTF-8 is walked to by its exact bytes.
    QSignalSpy changes(&tree, &DirTree::Change);
    // The walk has to match this entry by its bytes. The list above holds only its displayText,
    // which is for showing, not matching.
    tree.SelectPath(decoded(dir, "bad\xff"));
    settle(tree);
    QCOMPARE(changes.count(), 1);
    // encodePath turns the selected path back into bytes, so the check is on the exact name plus
    // the final "/".
    QCOMPARE(encodePath(tree.SelectedPath()), dir.bytes() + "bad\xff/");
}

void TestComponents::treeUserMovesSelection()
{
    TestDir dir;
    QVERIFY(dir.createDir("first"));
    QVERIFY(dir.createDir("second"));
    DirTree tree;
    // Key and mouse events need a shown widget; qWaitForWindowExposed returns false if the window
    // never appears.
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(decoded(dir, "first"));
    settle(tree);

    QSignalSpy changes(&tree, &DirTree::Change);
    // Sorted by name, "second" follows "first", so Down moves onto it.
    QTest::keyClick(&tree, Qt::Key_Down);
    // No settle before this check: a move by the user must emit Change straight away, because
    // "second" is already read.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(tree.SelectedPath(), decoded(dir, "second/"));

    // Ctrl+click or Ctrl+Space on the selected node does not leave the tree
    // without one.
    const QRect rect = tree.visualRect(tree.currentIndex());
    // Clicks 4 pixels inside the row's top-left corner so the point falls on the selected row.
    // Ctrl is held, which in a plain view would take the row out of the selection.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, rect.topLeft() + QPoint(4, 4));
    QCOMPARE(tree.SelectedPath(), decoded(dir, "second/"));
    QTest::keyClick(&tree, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(tree.SelectedPath(), decoded(dir, "second/"));
    // Neither the Ctrl+click nor Ctrl+Space adds a Change to the one from Down.
    QCOMPARE(changes.count(), 1);
}

void TestComponents::treeClickButtons_data()
{
    // Kept as an int column and cast back to Qt::MouseButton when used.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("selects");

    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
}

void TestComponents::treeClickButtons()
{
    QFETCH(int, button);
    QFETCH(bool, selects);

    TestDir dir;
    QVERIFY(dir.createDir("first"));
    QVERIFY(dir.createDir("second"));
    DirTree tree;
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(decoded(dir, "first"));
    settle(tree);
    const QModelIndex first = tree.currentIndex();
    // The next row under the same parent. The check on its label below guards the assumption that
    // it is "second".
    const QModelIndex second = first.sibling(first.row() + 1, 0);
    QCOMPARE(second.data().toString(), QStringLiteral("second"));
    QSignalSpy changes(&tree, &DirTree::Change);

    // A right click asks for a menu: it neither selects nor changes the
    // listed folder.
    const QRect rect = tree.visualRect(second);
    // A row scrolled to the left can start at a negative x, so its left edge is clamped to 0. The
    // point 24 pixels in, at the row's vertical centre, is taken to be on the name.
    const QPoint at(std::max(rect.left(), 0) + 24, rect.center().y()); // on the name
    // Makes sure the press lands inside the viewport, on the row, and not outside the widget.
    QVERIFY(tree.viewport()->rect().contains(at));
    // Sent as a separate press and release to the viewport, which is the widget that receives a
    // view's mouse events.
    QTest::mousePress(tree.viewport(), Qt::MouseButton(button), Qt::NoModifier, at);
    QTest::mouseRelease(tree.viewport(), Qt::MouseButton(button), Qt::NoModifier, at);
    QCOMPARE(changes.count(), selects ? 1 : 0);
    // A right click must leave the selection on "first/"; a left click moves it to "second/".
    QCOMPARE(tree.SelectedPath(), decoded(dir, selects ? "second/" : "first/"));
}

void TestComponents::treeDeepSelectionShowsName_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("byKeyboard"); // else SelectPath

    // Five levels of names 35 characters or more make the row wide through long names; fifteen
    // short levels make it wide through indentation.
    QTest::newRow("5 long levels") << 5 << QByteArray("a_fairly_long_folder_name_at_level_") << false;
    QTest::newRow("15 levels") << 15 << QByteArray("level") << false;
    QTest::newRow("15 levels, then Right and Down") << 15 << QByteArray("level") << true;
}

void TestComponents::treeDeepSelectionShowsName()
{
    QFETCH(int, levels);
    QFETCH(QByteArray, name);
    QFETCH(bool, byKeyboard);

    TestDir dir;
    QByteArray relative;
    // Builds "name0/name1/..." one level at a time. Afterwards `relative` ends in "/".
    for (int level = 0; level < levels; ++level) {
        relative += name + QByteArray::number(level);
        QVERIFY(dir.createDir(relative));
        relative += '/';
    }
    // One more level below the deepest, so the keyboard row has a child to move into.
    QVERIFY(dir.createDir(relative + "deepest"));
    // The main window's left pane, at its starting width.
    DirTree tree;
    // 169 pixels wide and 300 high.
    tree.resize(169, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(decoded(dir, relative));
    settle(tree);
    if (byKeyboard) {
        // Opens the node and moves into it, as a user walks down; the
        // node's children arrive from the background.
        QTest::keyClick(&tree, Qt::Key_Right);
        settle(tree);
        QTest::keyClick(&tree, Qt::Key_Down);
        QCOMPARE(tree.SelectedPath(), decoded(dir, relative + "deepest/"));
    }
    // Lets pending layout and scroll work run before the geometry is measured.
    QCoreApplication::processEvents();

    // The selected node's icon and the start of its name are inside the pane.
    const QModelIndex node = tree.currentIndex();
    const QRect rect = tree.visualRect(node);
    // Takes the name to start 8 pixels past the icon. For example, a 16-pixel icon on a row whose
    // left edge is at 100 puts the name at 124, and 144 must then lie inside the viewport.
    const int nameStart = rect.left() + tree.iconSize().width() + 8;
    QVERIFY2(rect.left() >= 0 && nameStart + 20 < tree.viewport()->width(),
             qPrintable(QStringLiteral("node at %1, pane %2 wide").arg(rect.left()).arg(tree.viewport()->width())));
}

void TestComponents::treeSelectedNameInView_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("widthAtSelection"); // the pane's width when the node is selected
    QTest::addColumn<int>("width");            // ... and afterwards

    QTest::newRow("shallow node, starting width") << 1 << 169 << 169;
    // Selected while the pane is 40 pixels wide, so any scrolling it forces happens then. After
    // widening to 400 pixels the check below allows only as much scrolling as still needed.
    QTest::newRow("selected in a narrow pane, then widened") << 1 << 40 << 400;
    QTest::newRow("deep node, starting width") << 8 << 169 << 169;
    QTest::newRow("deep node, pane narrowed") << 8 << 400 << 169;
    QTest::newRow("deep node, pane widened") << 8 << 169 << 600;
}

void TestComponents::treeSelectedNameInView()
{
    QFETCH(int, levels);
    QFETCH(int, widthAtSelection);
    QFETCH(int, width);

    TestDir dir;
    QByteArray relative;
    for (int level = 0; level < levels; ++level) {
        // Levels are named "usr0", "usr1" and so on.
        relative += "usr" + QByteArray::number(level);
        QVERIFY(dir.createDir(relative));
        relative += '/';
    }
    DirTree tree;
    tree.resize(widthAtSelection, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(decoded(dir, relative));
    settle(tree);
    // The pane is resized after the walk has settled, and processEvents lets the resize reach the
    // layout before anything is measured.
    tree.resize(width, 300);
    QCoreApplication::processEvents();

    // The whole name shows, and the tree scrolled no further than that
    // needs: the names above it keep as much room as they can.
    const QModelIndex node = tree.currentIndex();
    QCOMPARE(tree.SelectedPath(), decoded(dir, relative));
    const QRect rect = tree.visualRect(node);
    // The size hint's width is taken as the room the whole row needs, icon included.
    const int nameWidth = tree.sizeHintForIndex(node).width();
    const int viewWidth = tree.viewport()->width();
    const QString where = QStringLiteral("node at %1, name %2 wide, pane %3 wide, scrolled %4")
                              .arg(rect.left())
                              .arg(nameWidth)
                              .arg(viewWidth)
                              .arg(tree.horizontalScrollBar()->value());
    // Neither end of the name may be cut off: its left edge is at 0 or beyond, and its right edge
    // is inside the viewport.
    QVERIFY2(rect.left() >= 0 && rect.left() + nameWidth <= viewWidth, qPrintable(where));
    // Either the tree is not scrolled, or it is scrolled just far enough for the name to end
    // exactly at the viewport's right edge. For example, a 120-pixel name in a 169-pixel pane must
    // start at 49 pixels.
    QVERIFY2(tree.horizontalScrollBar()->value() == 0 || rect.left() + nameWidth == viewWidth, qPrintable(where));
}

void TestComponents::treeScrollsSelectionToTop()
{
    TestDir dir;
    // Sixty directories, "dir0" to "dir59", make the list far taller than the 200-pixel-high tree.
    for (int i = 0; i < 60; ++i)
        QVERIFY(dir.createDir(QByteArray("dir") + QByteArray::number(i)));
    DirTree tree;
    tree.resize(300, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(decoded(dir, "dir45"));
    settle(tree);
    QCOMPARE(tree.SelectedPath(), decoded(dir, "dir45/"));
    // After the walk, the selected row's top edge is at the top of the viewport.
    QCOMPARE(tree.visualRect(tree.currentIndex()).top(), 0);
}

void TestComponents::treeUserExpandsNode()
{
    TestDir dir;
    // "parent" holds one child and "empty" holds none, giving a read that finds something and a
    // read that finds nothing.
    QVERIFY(createDirs(dir, "parent/child"));
    QVERIFY(dir.createDir("empty"));
    DirTree tree;
    tree.SelectPath(decoded(dir));
    settle(tree);
    const QModelIndex node = tree.currentIndex();
    tree.expand(node);
    settle(tree);
    // indexOf gives the row of "parent" among the children read. If the label were absent, -1
    // would give an invalid index, which the next check catches.
    const QModelIndex parent = tree.model()->index(childLabels(tree.model(), node).indexOf("parent"), 0, node);
    QVERIFY(parent.isValid());

    // Not read yet: the node offers to expand, and expanding reads it.
    QVERIFY(tree.model()->hasChildren(parent));
    // Before its read, a node reports that it has children but holds zero rows, so a view shows it
    // as expandable.
    QCOMPARE(tree.model()->rowCount(parent), 0);
    QSignalSpy changes(&tree, &DirTree::Change);
    // Expanding by the user reads the node. The spy made just above checks that no Change comes of
    // it.
    tree.expand(parent);
    settle(tree);
    QCOMPARE(childLabels(tree.model(), parent), QStringList({"child"}));
    // Collapsing and expanding again must still show a single "child": a second expansion does not
    // add the names twice.
    tree.collapse(parent);
    tree.expand(parent);
    settle(tree);
    QCOMPARE(childLabels(tree.model(), parent), QStringList({"child"}));

    // An empty directory stops offering once read.
    const QModelIndex empty = tree.model()->index(childLabels(tree.model(), node).indexOf("empty"), 0, node);
    tree.expand(empty);
    settle(tree);
    // Once read and found empty, the node no longer reports that it has children.
    QVERIFY(!tree.model()->hasChildren(empty));
    // None of these expansions moved the selection, so Change never fired.
    QCOMPARE(changes.count(), 0);
}

void TestComponents::treeModelIsConsistent()
{
    TestDir dir;
    QVERIFY(createDirs(dir, "a/b/c"));
    QVERIFY(createDirs(dir, "x/y"));
    QVERIFY(dir.createDir("a/b2"));
    // A model built straight on the test directory's bytes, with no view to drive its reads.
    DirTreeModel model(dir.bytes());
    // QAbstractItemModelTester watches the model's signals and indexes as it changes, and reports
    // any breach of the model rules as a QTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QModelIndex root = model.rootNodeIndex();
    QCOMPARE(model.path(root), decoded(dir));
    const QModelIndex c = nodeAt(model, "a/b/c");
    QCOMPARE(model.pathBytes(c), dir.bytes() + "a/b/c/");
    // "a" holds "b" and "b2", hence two rows.
    QCOMPARE(model.rowCount(nodeAt(model, "a")), 2);
    // A name that no listing held gives an invalid index.
    QVERIFY(!model.childNamed(root, "missing").isValid());
    // No read may still be running after nodeAt's waits.
    QVERIFY(!model.isReading());
}

void TestComponents::treeFollowsNewDirectory_data()
{
    QTest::addColumn<QByteArrayList>("before"); // made before the tree reads
    QTest::addColumn<QByteArray>("first");      // selected and expanded first
    QTest::addColumn<QByteArrayList>("later");  // made after that
    QTest::addColumn<QByteArray>("select");
    QTest::addColumn<QByteArrayList>("siblings"); // of the selected node, in order

    // "late" sorts before "open", so the new node must be placed in front of the one read earlier.
    QTest::newRow("sibling of the selected")
        << QByteArrayList{"open"} << QByteArray("open") << QByteArrayList{"late"} << QByteArray("late")
        << QByteArrayList{"late", "open"};
    // "b" must land between "a" and "c" in the list read earlier, not at its end.
    QTest::newRow("in order among names read")
        << QByteArrayList{"a", "c", "d"} << QByteArray("a") << QByteArrayList{"b"} << QByteArray("b")
        << QByteArrayList{"a", "b", "c", "d"};
    // The new directories lie below a level read earlier; the walk must find "new" in "open" and
    // then read "new" to reach "deep".
    QTest::newRow("below a level read") << QByteArrayList{"open", "open/old"} << QByteArray("open")
                                        << QByteArrayList{"open/new", "open/new/deep"}
                                        << QByteArray("open/new/deep") << QByteArrayList{"deep"};
    // A directory read while empty later gains a child, and the walk has to find it.
    QTest::newRow("in a directory read empty") << QByteArrayList{"empty"} << QByteArray("empty")
                                               << QByteArrayList{"empty/sub"} << QByteArray("empty/sub")
                                               << QByteArrayList{"sub"};
    QTest::newRow("not UTF-8") << QByteArrayList{"open"} << QByteArray("open") << QByteArrayList{"caf\xe9"}
                               << QByteArray("caf\xe9") << QByteArrayList{"caf\xe9", "open"};
}

void TestComponents::treeFollowsNewDirectory()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, first);
    QFETCH(QByteArrayList, later);
    QFETCH(QByteArray, select);
    QFETCH(QByteArrayList, siblings);

    TestDir dir;
    for (const QByteArray &name : before)
        QVERIFY(dir.createDir(name));
    DirTree tree;
    tree.SelectPath(decoded(dir, first));
    settle(tree);
    tree.expand(tree.currentIndex()); // its sub-directories are read too
    settle(tree);
    // Made after the tree has read, so the model's lists lack these names until it reads again.
    for (const QByteArray &name : later)
        QVERIFY(dir.createDir(name));

    QSignalSpy changes(&tree, &DirTree::Change);
    // The model must not reset to pick up the new names; resets is expected to stay at zero.
    QSignalSpy resets(tree.model(), &QAbstractItemModel::modelReset);
    tree.SelectPath(decoded(dir, select));
    settle(tree);
    // The requested path has no final "/", and the selected one is expected with it.
    QCOMPARE(tree.SelectedPath(), decoded(dir, select + '/'));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(resets.count(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());

    // Labels are built with displayText of the decoded name, so a name that is not UTF-8 is
    // compared as the tree shows it.
    QStringList labels;
    for (const QByteArray &name : siblings)
        labels << displayText(decodePath(name));
    // Compares, in order, the children of the selected node's parent, that is the selected node
    // and its siblings.
    QCOMPARE(childLabels(tree.model(), tree.currentIndex().parent()), labels);
}

// How a node is read again.
enum class Reread { Directly, ExpandedAfterCollapse, LookUpNewName };
// Lets the enum serve as a QTest column type and as a QFETCH target.
Q_DECLARE_METATYPE(Reread)

void TestComponents::treeModelRereads_data()
{
    QTest::addColumn<QByteArrayList>("before"); // made and read
    QTest::addColumn<QByteArrayList>("removed"); // in this order
    QTest::addColumn<QByteArrayList>("added");
    QTest::addColumn<QByteArray>("node"); // the node read again
    QTest::addColumn<Reread>("how");
    QTest::addColumn<QStringList>("expected"); // its children after

    // The list for rows that remove or add nothing.
    const QByteArrayList none;
    // "c/deep" comes before "c" because rmdir only removes an empty directory; the list gives the
    // order in which they are removed.
    QTest::newRow("one out, two in") << QByteArrayList{"a", "a/deep", "c", "c/deep", "e"}
                                     << QByteArrayList{"c/deep", "c"}
                                     << QByteArrayList{"b", "d"} << QByteArray() << Reread::Directly
                                     << QStringList{"a", "b", "d", "e"};
    // New names sort both before and after those read earlier.
    QTest::newRow("runs at both ends") << QByteArrayList{"m", "n"} << none << QByteArrayList{"a", "b", "y", "z"}
                                       << QByteArray() << Reread::Directly
                                       << QStringList{"a", "b", "m", "n", "y", "z"};
    QTest::newRow("all replaced") << QByteArrayList{"a", "b"} << QByteArrayList{"a", "b"} << QByteArrayList{"c"}
                                  << QByteArray() << Reread::Directly << QStringList{"c"};
    // The expected order ignores letter case: "Alpha", "beta", "charlie", "Delta".
    QTest::newRow("letter case") << QByteArrayList{"beta", "Delta"} << none << QByteArrayList{"Alpha", "charlie"}
                                 << QByteArray() << Reread::Directly
                                 << QStringList{"Alpha", "beta", "charlie", "Delta"};
    // The node "a" loses all its children, so after the read hasChildren must be false.
    QTest::newRow("emptied") << QByteArrayList{"a", "a/x", "a/y"} << QByteArrayList{"a/x", "a/y"} << none
                             << QByteArray("a") << Reread::Directly << QStringList{};
    // Nothing changed on disk, so the read must insert and remove no rows.
    QTest::newRow("unchanged") << QByteArrayList{"a", "b"} << none << none << QByteArray() << Reread::Directly
                               << QStringList{"a", "b"};
    // "a" itself is gone from disk; read again, the node keeps the child "x" it read before.
    QTest::newRow("directory gone keeps what was read")
        << QByteArrayList{"a", "a/x"} << QByteArrayList{"a/x", "a"} << none << QByteArray("a") << Reread::Directly
        << QStringList{"x"};
    // The read only happens once the node is marked stale; the steps are spelled out in the
    // ExpandedAfterCollapse case below.
    QTest::newRow("expanded after collapse")
        << QByteArrayList{"a", "a/x", "a/y"} << QByteArrayList{"a/y"} << QByteArrayList{"a/w"} << QByteArray("a")
        << Reread::ExpandedAfterCollapse << QStringList{"w", "x"};
    // "b" was made after the first read, so childNamed finds it only after the node is read again.
    QTest::newRow("new name looked up") << QByteArrayList{"a", "c"} << QByteArrayList{"c"} << QByteArrayList{"b"}
                                        << QByteArray() << Reread::LookUpNewName << QStringList{"a", "b"};
}

void TestComponents::treeModelRereads()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, removed);
    QFETCH(QByteArrayList, added);
    QFETCH(QByteArray, node);
    QFETCH(Reread, how);
    QFETCH(QStringList, expected);

    TestDir dir;
    // Each name is made in list order, so a parent such as "a" exists before "a/deep".
    for (const QByteArray &name : before)
        QVERIFY(dir.createDir(name));
    DirTreeModel model(dir.bytes());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Every directory read, each held by a persistent index.
    QHash<QByteArray, QPersistentModelIndex> held;
    for (const QByteArray &name : before) {
        // nodeAt reads every level on the way down. The persistent index then follows its node
        // through later row changes, or turns invalid if the node is removed.
        held.insert(name, nodeAt(model, name));
        QVERIFY(held.value(name).isValid());
        // fetchMore reads the node's own children as well, so every held node has been read one
        // level below it.
        model.fetchMore(held.value(name));
        QVERIFY(readsEnd(model));
    }
    // An empty `node` yields the root node, whose children are the top-level rows.
    const QPersistentModelIndex parent = nodeAt(model, node);

    // rmdir is called directly, so the model learns of each removal only from the read below.
    for (const QByteArray &name : removed)
        QVERIFY(::rmdir((dir.bytes() + name).constData()) == 0);
    for (const QByteArray &name : added)
        QVERIFY(dir.createDir(name));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedRows(&model, &QAbstractItemModel::rowsRemoved);
    switch (how) {
    case Reread::Directly:
        model.rereadChildren(parent);
        QVERIFY(readsEnd(model));
        break;
    case Reread::ExpandedAfterCollapse:
        model.rereadIfStale(parent); // not marked: keeps what was read
        // Without the mark, no read is pending and no row moved.
        QVERIFY(!model.isReadPending(parent));
        QCOMPARE(inserted.count() + removedRows.count(), 0);
        // Flags the node so that the next rereadIfStale reads it.
        model.markStale(parent);
        QVERIFY(!model.canFetchMore(parent)); // a view never re-reads while laying out
        // Now the marked node is read again and the new listing is applied.
        model.rereadIfStale(parent);
        QVERIFY(readsEnd(model));
        break;
    case Reread::LookUpNewName: {
        // Not among the names read before; read again, the node has it.
        QVERIFY(!model.childNamed(parent, added.first()).isValid());
        model.rereadChildren(parent);
        QVERIFY(readsEnd(model));
        const QModelIndex found = model.childNamed(parent, added.first());
        // The node found must have its parent's path bytes plus the new name and "/".
        QCOMPARE(model.pathBytes(found), model.pathBytes(parent) + added.first() + '/');
        break;
    }
    }
    QVERIFY(!model.isReading());
    QCOMPARE(childLabels(&model, parent), expected);
    // hasChildren must agree with what was actually read: false only when the node ended up empty.
    QCOMPARE(model.hasChildren(parent), !expected.isEmpty());
    // Rows are only inserted or removed, never replaced through a reset or a layout change.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(layouts.count(), 0);
    // Only the "unchanged" row can promise no row changes; the others may insert and remove rows
    // in whatever steps the model takes.
    if (removed.isEmpty() && added.isEmpty()) {
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(removedRows.count(), 0);
    }

    // Names still listed keep their nodes and what was read below them;
    // names no longer listed lose theirs.
    const QByteArray prefix = node.isEmpty() ? QByteArray() : node + '/';
    // Checks every held node that lies below the node read again.
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        // With node "a" the prefix is "a/". Names outside it, and "a" itself, are skipped.
        if (!it.key().startsWith(prefix) || it.key() == node)
            continue;
        // The first level below the node: with an empty prefix, "c/deep" gives "c".
        const QByteArray child = it.key().mid(prefix.size()).split('/').first();
        const bool kept = expected.contains(QString::fromUtf8(child));
        // In "one out, two in", "c" and "c/deep" must turn invalid, while "a/deep" stays valid
        // because "a" is still listed.
        QVERIFY2(it.value().isValid() == kept, it.key().constData());
        // A node that is kept must still report the path bytes of its own name.
        if (kept)
            QCOMPARE(model.pathBytes(it.value()), dir.bytes() + it.key() + '/');
    }
}

void TestComponents::treeRereadKeepsNodes_data()
{
    QTest::addColumn<bool>("byExpanding"); // else by selecting the new directory
    QTest::addColumn<QByteArray>("expectedSelected");
    QTest::addColumn<int>("expectedChanges");

    QTest::newRow("expanded again") << true << QByteArray("a/keep/") << 0;
    QTest::newRow("new directory selected") << false << QByteArray("a/new/") << 1;
}

void TestComponents::treeRereadKeepsNodes()
{
    QFETCH(bool, byExpanding);
    QFETCH(QByteArray, expectedSelected);
    QFETCH(int, expectedChanges);

    TestDir dir;
    // "a" gets three children: "x" leading to "y" and "z", "gone" with "inner", and "keep".
    QVERIFY(createDirs(dir, "a/x/y/z"));
    QVERIFY(dir.createDir("a/gone"));
    QVERIFY(dir.createDir("a/gone/inner"));
    QVERIFY(dir.createDir("a/keep"));
    DirTree tree;
    tree.show(); // the view lays its rows out as the model changes
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QAbstractItemModel *model = tree.model();

    // Open a/x/y and a/gone, then leave a/keep selected.
    tree.SelectPath(decoded(dir, "a/x/y"));
    settle(tree);
    // A persistent index follows "y" through the row changes that come later.
    const QPersistentModelIndex y = tree.currentIndex();
    tree.expand(y);
    settle(tree);
    tree.SelectPath(decoded(dir, "a/gone"));
    settle(tree);
    const QPersistentModelIndex gone = tree.currentIndex();
    tree.expand(gone);
    settle(tree);
    // "gone" was read with its single child "inner".
    QCOMPARE(model->rowCount(gone), 1);
    const QPersistentModelIndex goneInner = model->index(0, 0, gone);
    tree.SelectPath(decoded(dir, "a/keep"));
    settle(tree);
    const QPersistentModelIndex keep = tree.currentIndex();
    const QPersistentModelIndex a = keep.parent();
    const QPersistentModelIndex x = y.parent();
    // The only child of "y", read when "y" was expanded.
    const QPersistentModelIndex z = model->index(0, 0, y);
    QVERIFY(z.isValid());

    // "inner" first, since rmdir only removes an empty directory.
    QVERIFY(::rmdir((dir.bytes() + "a/gone/inner").constData()) == 0);
    QVERIFY(::rmdir((dir.bytes() + "a/gone").constData()) == 0);
    // A new sibling is made next to "keep" and "x".
    QVERIFY(dir.createDir("a/new"));

    QSignalSpy changes(&tree, &DirTree::Change);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    if (byExpanding) {
        // Collapsing and expanding "a" is one of the two ways this test makes the tree read "a"
        // again.
        tree.collapse(a);
        tree.expand(a);
        settle(tree);
    } else {
        // Selecting a name the tree has not read makes it read "a" again to find "new".
        tree.SelectPath(decoded(dir, "a/new"));
        settle(tree);
    }

    // "gone" is dropped and "new" is slotted in by name order.
    QCOMPARE(childLabels(model, a), QStringList({"keep", "new", "x"}));
    QCOMPARE(tree.SelectedPath(), decoded(dir, expectedSelected));
    QCOMPARE(changes.count(), expectedChanges);
    // One row in, one row out, below a; nothing reset.
    QCOMPARE(inserted.count(), 1);
    // rowsInserted's first argument is the parent index, so the new row went under "a" and nowhere
    // else.
    QCOMPARE(inserted.first().at(0).value<QModelIndex>(), QModelIndex(a));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).value<QModelIndex>(), QModelIndex(a));
    QCOMPARE(resets.count(), 0);

    // The removed node is gone with what it held; the others kept their
    // nodes, the children read below them and their expanded state.
    QVERIFY(!gone.isValid());
    QVERIFY(!goneInner.isValid());
    QVERIFY(keep.isValid());
    QCOMPARE(keep.data().toString(), QStringLiteral("keep"));
    QVERIFY(tree.isExpanded(x));
    QVERIFY(tree.isExpanded(y));
    QCOMPARE(y.data().toString(), QStringLiteral("y"));
    QVERIFY(z.isValid());
    QCOMPARE(z.data().toString(), QStringLiteral("z"));
    // "z" still hangs below the same "y", so the read of "a" left the levels below its kept
    // children alone.
    QCOMPARE(z.parent(), QModelIndex(y));
}

void TestComponents::treeStopsAtLevelNotFound_data()
{
    QTest::addColumn<QByteArray>("select"); // an existing directory

    // Levels that no listing holds: the node read once more still lacks them.
    QTest::newRow("dot-dot level") << QByteArray("open/../other");
    // Listings never hold "." or "..", so the walk stops at that level even though each path
    // reaches "other" on disk.
    QTest::newRow("dot level") << QByteArray("./other");
}

void TestComponents::treeStopsAtLevelNotFound()
{
    QFETCH(QByteArray, select);

    TestDir dir;
    // "open" gets a child so that expanding it reads a level below.
    QVERIFY(createDirs(dir, "open/inner"));
    QVERIFY(dir.createDir("other"));
    DirTree tree;
    tree.SelectPath(decoded(dir, "open"));
    settle(tree);
    tree.expand(tree.currentIndex());
    settle(tree);

    QSignalSpy changes(&tree, &DirTree::Change);
    QSignalSpy inserted(tree.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(tree.model(), &QAbstractItemModel::rowsRemoved);
    // The tree walks level by level by name, so it stops at "." or ".." and the selection stays on
    // "open/".
    tree.SelectPath(decoded(dir, select));
    settle(tree);
    QCOMPARE(tree.SelectedPath(), decoded(dir, "open/"));
    QCOMPARE(changes.count(), 0);
    // Reading a level again that has not changed moves no row.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestComponents::treeStopsAtUnreadableLevel()
{
    // Root passes the read permission check, so it could list "closed" and the stop would not be
    // tested.
    if (::geteuid() == 0)
        QSKIP("root reads every directory");
    TestDir dir;
    QVERIFY(createDirs(dir, "closed/inner"));
    QVERIFY(dir.createDir("open"));
    QVERIFY(dir.setMode("closed", 0300)); // can be entered, not listed
    DirTree tree;
    tree.SelectPath(decoded(dir, "open"));
    settle(tree);

    QSignalSpy changes(&tree, &DirTree::Change);
    // Reaching "inner" needs the listing of "closed", which mode 0300 forbids.
    tree.SelectPath(decoded(dir, "closed/inner"));
    settle(tree);
    QCOMPARE(tree.SelectedPath(), decoded(dir, "open/"));
    QCOMPARE(changes.count(), 0);
    // Gives back read permission afterwards; a failed check above returns before this line.
    QVERIFY(dir.setMode("closed", 0755));
}

// --- PathComboBox ----------------------------------------------------------

void TestComponents::pathStartsAtCurrentDirectory()
{
    TestDir dir;
    QVERIFY(createDirs(dir, "work/here"));
    // Declared before setCurrent, so it saves the working directory the test started in.
    CurrentDirectoryGuard guard;
    QVERIFY(QDir::setCurrent(decoded(dir, "work/here")));

    PathComboBox box;
    // A new box starts at the process's working directory, with a final "/" added.
    QCOMPARE(box.CurrentPath(), decoded(dir, "work/here/"));
    QCOMPARE(box.ItemText(box.ItemIndex()), box.CurrentPath());
    // The item just before the current one is its parent directory.
    QCOMPARE(box.ItemText(box.ItemIndex() - 1), decoded(dir, "work/"));
}

void TestComponents::pathItems_data()
{
    QTest::addColumn<QString>("path"); // "<dir>" stands for the test directory
    QTest::addColumn<QString>("expectedCurrent");
    QTest::addColumn<QString>("expectedParent");

    QTest::newRow("nested") << QStringLiteral("<dir>a/b/c/") << QStringLiteral("<dir>a/b/c/")
                            << QStringLiteral("<dir>a/b/");
    QTest::newRow("no final slash") << QStringLiteral("<dir>a/b") << QStringLiteral("<dir>a/b/")
                                    << QStringLiteral("<dir>a/");
    // "/" has no parent in the chain: the item before it is the Computer entry, whose text is
    // empty.
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/") << QString();
    // A directory that does not exist is still accepted, and its chain is built from the text of
    // the path.
    QTest::newRow("missing directory") << QStringLiteral("<dir>gone/") << QStringLiteral("<dir>gone/")
                                       << QStringLiteral("<dir>");
}

void TestComponents::pathItems()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedCurrent);
    QFETCH(QString, expectedParent);

    TestDir dir;
    QVERIFY(createDirs(dir, "a/b/c"));
    const QString base = decoded(dir);
    // Every "<dir>" is replaced by the test directory's path in the path and in both expected
    // values.
    path.replace(QLatin1String("<dir>"), base);
    expectedCurrent.replace(QLatin1String("<dir>"), base);
    expectedParent.replace(QLatin1String("<dir>"), base);

    PathComboBox box;
    QSignalSpy changes(&box, &PathComboBox::Change);
    box.SetPath(path);
    // The new box started at the working directory, so setting this path is a change and emits
    // once.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.CurrentPath(), expectedCurrent);

    const QStringList texts = itemTexts(box);
    // The first three items are the desktop path, the empty Computer entry and "/".
    QCOMPARE(texts.mid(0, 3), QStringList({PathComboBox::desktopPath(), QString(), QStringLiteral("/")}));

    // After "/": every ancestor top down, then the current path itself.
    QStringList chain;
    // Each "/" after the first character ends one prefix. With the test directory at "/t/",
    // "/t/a/b/c/" gives "/t/", "/t/a/", "/t/a/b/", "/t/a/b/c/". "/" alone gives an empty chain.
    for (qsizetype slash = expectedCurrent.indexOf('/', 1); slash >= 0; slash = expectedCurrent.indexOf('/', slash + 1))
        chain << expectedCurrent.left(slash + 1);
    QCOMPARE(texts.mid(3, chain.size()), chain);
    QCOMPARE(box.ItemText(box.ItemIndex()), expectedCurrent);
    QCOMPARE(box.ItemText(box.ItemIndex() - 1), expectedParent);

    // The other volumes follow, each once.
    QStringList volumes = Volumes::paths();
    volumes.removeFirst();
    for (const QString &volume : volumes)
        QCOMPARE(texts.count(volume), 1);
    // Counts the 3 fixed items, the chain, and the volumes not already in the chain. For example,
    // a chain of 4 plus two volumes outside it gives 9 items.
    QCOMPARE(texts.size(), 3 + chain.size() + int(std::count_if(volumes.begin(), volumes.end(), [&](const QString &v) {
                               return !chain.contains(v);
                           })));
}

void TestComponents::pathSetSameIsSilent()
{
    TestDir dir;
    PathComboBox box;
    box.SetPath(decoded(dir));
    QSignalSpy changes(&box, &PathComboBox::Change);
    // The same path again, and then without its final "/": neither may emit Change.
    box.SetPath(decoded(dir));
    box.SetPath(decoded(dir).chopped(1));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(box.CurrentPath(), decoded(dir));
}

void TestComponents::pathComparesLetterCase()
{
    TestDir dir;
    // Two names that differ only in letter case. Both must be creatable, so the file system has to
    // tell them apart.
    QVERIFY(dir.createDir("Data"));
    QVERIFY(dir.createDir("data"));
    PathComboBox box;
    box.SetPath(decoded(dir, "Data"));
    QSignalSpy changes(&box, &PathComboBox::Change);
    // "data" must count as a different path from "Data" and emit Change.
    box.SetPath(decoded(dir, "data"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.CurrentPath(), decoded(dir, "data/"));
    QCOMPARE(box.ItemText(box.ItemIndex()), decoded(dir, "data/"));
}

void TestComponents::pathDesktopAndComputer_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("expectedIndex");

    // The desktop entry is item 0 and Computer is item 1.
    QTest::newRow("desktop") << true << 0;
    QTest::newRow("computer") << false << 1;
}

void TestComponents::pathDesktopAndComputer()
{
    QFETCH(bool, desktop);
    QFETCH(int, expectedIndex);

    TestDir dir;
    PathComboBox box;
    box.SetPath(decoded(dir)); // a chain to be dropped
    QSignalSpy changes(&box, &PathComboBox::Change);
    const QString path = desktop ? PathComboBox::desktopPath() : QString();
    // The desktop path or the empty Computer path replaces the directory chain.
    box.SetPath(path);

    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.CurrentPath(), path);
    QCOMPARE(box.ItemIndex(), expectedIndex);
    QCOMPARE(box.ItemText(box.ItemIndex()), path);
    // Desktop, Computer and the drive list, nothing more.
    QCOMPARE(itemTexts(box), QStringList({PathComboBox::desktopPath(), QString()}) + Volumes::paths());
}

void TestComponents::pathKeysCommit_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    // Escape also commits, like Return and Enter.
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestComponents::pathKeysCommit()
{
    QFETCH(int, key);

    TestDir dir;
    QVERIFY(createDirs(dir, "a/b"));
    PathComboBox box;
    box.SetPath(decoded(dir, "a/b"));
    QSignalSpy changes(&box, &PathComboBox::Change);

    // An item made current by a program is committed by the key.
    box.setCurrentIndex(box.findData(decoded(dir, "a/")));
    // Making an item current from code neither changes CurrentPath nor emits Change.
    QCOMPARE(box.CurrentPath(), decoded(dir, "a/b/"));
    QCOMPARE(changes.count(), 0);

    QString seenByHandler;
    // Reads CurrentPath while Change is being handled, to check that the new path is set before
    // the signal fires.
    connect(&box, &PathComboBox::Change, this, [&] { seenByHandler = box.CurrentPath(); });
    QTest::keyClick(&box, Qt::Key(key));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.CurrentPath(), decoded(dir, "a/"));
    QCOMPARE(seenByHandler, decoded(dir, "a/"));
    QCOMPARE(box.ItemText(box.ItemIndex()), decoded(dir, "a/"));

    // Committing the item that already is the current path changes nothing.
    QTest::keyClick(&box, Qt::Key(key));
    // The second key commits the item that is already the current path, so the count stays at 1.
    QCOMPARE(changes.count(), 1);
}

void TestComponents::pathClosedMovesCommit_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QByteArray>("expected"); // relative to the test directory
    QTest::addColumn<int>("changes");

    // Up moves from "a/b/" to "a/"; a second Up reaches the test directory itself (an empty
    // relative path).
    QTest::newRow("Up") << QList<int>{Qt::Key_Up} << QByteArray("a/") << 1;
    QTest::newRow("Up twice") << QList<int>{Qt::Key_Up, Qt::Key_Up} << QByteArray("") << 2;
}

void TestComponents::pathClosedMovesCommit()
{
    QFETCH(QList<int>, keys);
    QFETCH(QByteArray, expected);
    QFETCH(int, changes);

    TestDir dir;
    QVERIFY(createDirs(dir, "a/b"));
    PathComboBox box;
    box.SetPath(decoded(dir, "a/b"));
    QSignalSpy changed(&box, &PathComboBox::Change);

    // The closed selector shows only what it has committed: each move
    // commits the item it lands on, so the tree and the list can follow.
    for (const int key : keys) {
        QTest::keyClick(&box, Qt::Key(key));
        // After every key, the item shown is the one committed.
        QCOMPARE(box.ItemText(box.ItemIndex()), box.CurrentPath());
    }
    QCOMPARE(box.CurrentPath(), decoded(dir, expected));
    QCOMPARE(changed.count(), changes);
}

void TestComponents::pathWheelDoesNotMove()
{
    TestDir dir;
    QVERIFY(createDirs(dir, "a/b"));
    PathComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.SetPath(decoded(dir, "a/b"));
    const int item = box.ItemIndex();
    QSignalSpy changes(&box, &PathComboBox::Change);

    // 120 is one wheel notch in angle-delta units of an eighth of a degree; one notch up and one
    // down.
    for (const int delta : {120, -120}) {
        const QPoint at = box.rect().center();
        // Vertical angle delta only, no pixel delta, no buttons or modifiers, no scroll phase, not
        // inverted.
        QWheelEvent wheel(at, box.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &wheel);
        // The wheel must not move the box to another item.
        QCOMPARE(box.ItemIndex(), item);
    }
    QCOMPARE(box.CurrentPath(), decoded(dir, "a/b/"));
    QCOMPARE(changes.count(), 0);
}

void TestComponents::pathPickFromPopup()
{
    TestDir dir;
    QVERIFY(createDirs(dir, "a/b"));
    PathComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.SetPath(decoded(dir, "a/b"));
    QSignalSpy changes(&box, &PathComboBox::Change);

    // Escape commits the current item, not the one highlighted in the open
    // list.
    QTest::keyClick(&box, Qt::Key_Up);
    // The Up on the closed box has already committed "a/"; the popup then opens with it current.
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    // Only highlights the item above in the open list.
    QTest::keyClick(box.view(), Qt::Key_Up);
    QTest::keyClick(box.view(), Qt::Key_Escape);
    QTRY_VERIFY(!box.view()->isVisible());
    // Escape closed the list without committing the highlighted item; the one Change comes from
    // the earlier Up.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.CurrentPath(), decoded(dir, "a/"));

    // Picking an item commits it.
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    // Up and Return pick the item above "a/", the test directory, and commit it.
    QTest::keyClick(box.view(), Qt::Key_Up);
    QTest::keyClick(box.view(), Qt::Key_Return);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(box.CurrentPath(), decoded(dir));
}

void TestComponents::pathItemTextOutOfRange()
{
    PathComboBox box;
    // An index before the first item or past the last gives an empty string.
    QCOMPARE(box.ItemText(-1), QString());
    QCOMPARE(box.ItemText(box.count()), QString());
}

// --- FilterComboBox --------------------------------------------------------

void TestComponents::filterListsDescriptions()
{
    FilterComboBox box;
    QCOMPARE(box.Mask(), QStringLiteral("*.*")); // no entries yet
    box.SetFilter(QString::fromLatin1(MainWindowFilter));

    QStringList descriptions;
    for (int i = 0; i < box.count(); ++i)
        descriptions << box.itemText(i);
    QCOMPARE(descriptions, QStringList({"All files (*.*)", "Pascal Sources (*.PAS)", "Delphi Projects (*.DPR)",
                                        "Delphi Sources (*.DPR,*.PAS)", "Delphi Compiled Unit (*.DCU)",
                                        "Delphi Forms (*.DFM)", "Text Files (*.TXT)"}));
    // After SetFilter, the first pair is current.
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.Mask(), QStringLiteral("*.*"));
    // Filter hands back the whole string exactly as it was set.
    QCOMPARE(box.Filter(), QString::fromLatin1(MainWindowFilter));
}

void TestComponents::filterUserPick_data()
{
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("expectedMask");

    QTest::newRow("second") << 1 << QStringLiteral("*.PAS");
    // The fourth pair's mask keeps both patterns, joined by ";".
    QTest::newRow("fourth") << 3 << QStringLiteral("*.DPR;*.PAS");
    QTest::newRow("last") << 6 << QStringLiteral("*.TXT");
}

void TestComponents::filterUserPick()
{
    QFETCH(int, downPresses);
    QFETCH(QString, expectedMask);

    FilterComboBox box;
    box.SetFilter(QString::fromLatin1(MainWindowFilter));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changes(&box, &FilterComboBox::Change);

    // Picked from the open list.
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(box.view(), Qt::Key_Down);
    // Return picks the highlighted item and closes the list, which emits Change once.
    QTest::keyClick(box.view(), Qt::Key_Return);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.Mask(), expectedMask);
}

void TestComponents::filterProgrammaticChangeIsSilent()
{
    FilterComboBox box;
    QSignalSpy changes(&box, &FilterComboBox::Change);
    box.SetFilter(QString::fromLatin1(MainWindowFilter));
    // Changing the current item from code emits no Change.
    box.setCurrentIndex(3);
    QCOMPARE(box.Mask(), QStringLiteral("*.DPR;*.PAS"));
    // A new filter replaces the items, and its first pair becomes current.
    box.SetFilter(QStringLiteral("Text Files (*.TXT)|*.TXT"));
    QCOMPARE(box.Mask(), QStringLiteral("*.TXT"));
    QCOMPARE(changes.count(), 0);
}

void TestComponents::filterParsing_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QString>("firstMask");

    // With no pairs at all, Mask falls back to "*.*".
    QTest::newRow("empty") << QString() << QStringList() << QStringLiteral("*.*");
    QTest::newRow("one pair") << QStringLiteral("Texts|*.txt") << QStringList({"Texts"}) << QStringLiteral("*.txt");
    // A description with no mask is still listed, and its mask is empty.
    QTest::newRow("description without mask") << QStringLiteral("Texts") << QStringList({"Texts"}) << QString();
    // A trailing description without a mask is listed after the complete pair.
    QTest::newRow("trailing description") << QStringLiteral("Texts|*.txt|Other") << QStringList({"Texts", "Other"})
                                          << QStringLiteral("*.txt");
}

void TestComponents::filterParsing()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, descriptions);
    QFETCH(QString, firstMask);

    FilterComboBox box;
    // An old filter is set first, so the test checks that SetFilter replaces items rather than
    // appending to them.
    box.SetFilter(QStringLiteral("Old|*.old"));
    box.SetFilter(filter);
    QStringList listed;
    for (int i = 0; i < box.count(); ++i)
        listed << box.itemText(i);
    QCOMPARE(listed, descriptions);
    QCOMPARE(box.Mask(), firstMask);
}

void TestComponents::filterNoCurrentTakesLast()
{
    FilterComboBox box;
    box.SetFilter(QString::fromLatin1(MainWindowFilter));
    // With no item current, the box takes the last one, index 6.
    box.setCurrentIndex(-1);
    QCOMPARE(box.Mask(), QStringLiteral("*.TXT"));
    QCOMPARE(box.currentIndex(), 6);
}

// --- Volumes ---------------------------------------------------------------

void TestComponents::volumesRootFirst()
{
    const QStringList paths = Volumes::paths();
    QVERIFY(!paths.isEmpty());
    QCOMPARE(paths.first(), QStringLiteral("/"));
    QCOMPARE(paths.count(QStringLiteral("/")), 1);
    // Everything after "/" must already be sorted.
    QStringList rest = paths.mid(1);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(rest, sorted);
    // Every path ends in "/".
    for (const QString &path : paths)
        QVERIFY2(path.endsWith('/'), qPrintable(path));
}

void TestComponents::volumeFilter_data()
{
    QTest::addColumn<QString>("rootPath");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("listed");

    QTest::newRow("disk") << "/home" << QByteArray("/dev/sda2") << QByteArray("ext4") << true;
    QTest::newRow("USB stick") << "/media/me/STICK" << QByteArray("/dev/sdb1") << QByteArray("vfat") << true;
    QTest::newRow("NFS share") << "/mnt/nas" << QByteArray("nas:/export") << QByteArray("nfs4") << true;
    QTest::newRow("SMB share") << "/mnt/smb" << QByteArray("//server/share") << QByteArray("cifs") << true;
    QTest::newRow("sshfs") << "/mnt/ssh" << QByteArray("me@host:") << QByteArray("fuse.sshfs") << true;
    // The root is not counted as a user volume; volumesRootFirst shows it listed first in its own
    // right.
    QTest::newRow("root") << "/" << QByteArray("/dev/sda1") << QByteArray("ext4") << false;
    QTest::newRow("snap") << "/snap/core/123" << QByteArray("/dev/loop3") << QByteArray("squashfs") << false;
    QTest::newRow("squashfs elsewhere") << "/opt/app" << QByteArray("/dev/loop4") << QByteArray("squashfs") << false;
    QTest::newRow("proc") << "/proc" << QByteArray("proc") << QByteArray("proc") << false;
    QTest::newRow("tmpfs") << "/run" << QByteArray("tmpfs") << QByteArray("tmpfs") << false;
    QTest::newRow("devtmpfs") << "/dev" << QByteArray("udev") << QByteArray("devtmpfs") << false;
    QTest::newRow("overlay") << "/var/lib/docker/x" << QByteArray("overlay") << QByteArray("overlay") << false;
    QTest::newRow("fuse other") << "/run/user/1000/doc" << QByteArray("portal") << QByteArray("fuse.portal") << false;
    // A single file bind-mounted from the container's disk is not a volume.
    QTest::newRow("container's file") << "/etc/hosts" << QByteArray("/dev/vda1") << QByteArray("ext4") << false;
}

void TestComponents::volumeFilter()
{
    QFETCH(QString, rootPath);
    QFETCH(QByteArray, device);
    QFETCH(QByteArray, type);
    QFETCH(bool, listed);

    QCOMPARE(Volumes::isUserVolume(rootPath, device, type), listed);
}

void TestComponents::volumesFromMountTable_data()
{
    QTest::addColumn<QByteArray>("table"); // lines of /proc/self/mountinfo
    QTest::addColumn<QStringList>("expected");

    // A mountinfo line: mount ID, parent ID, major:minor, root within the file system, mount
    // point, options, optional fields, "-", type, source and super options.
    const QByteArray root = "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n";
    QTest::newRow("root alone") << root << QStringList{"/"};
    // Even an empty table yields "/".
    QTest::newRow("empty table") << QByteArray() << QStringList{"/"};
    // Disks are sorted by mount point, with a final "/" added; the proc, tmpfs and cgroup2 mounts
    // are left out.
    QTest::newRow("disks sorted, pseudo left out")
        << root + "30 27 8:17 / /srv rw - ext4 /dev/sdb1 rw\n"
                  "21 27 0:20 / /proc rw - proc proc rw\n"
                  "31 27 8:2 / /home rw shared:2 master:1 - xfs /dev/sda2 rw\n"
                  "25 23 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
                  "40 31 0:38 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
        << QStringList{"/", "/home/", "/srv/"};
    // Mount points in mountinfo escape space, tab and backslash as octal codes; the expected paths
    // hold the plain characters.
    QTest::newRow("escaped space, tab, backslash")
        << root + "50 27 8:33 / /media/me/MY\\040STICK rw - vfat /dev/sdc1 rw\n"
                  "51 27 8:34 / /media/me/tab\\011and\\134slash rw - vfat /dev/sdc2 rw\n"
        << QStringList{"/", "/media/me/MY STICK/", "/media/me/tab\tand\\slash/"};
    QTest::newRow("network shares")
        << root + "60 27 0:50 / /mnt/nas rw - nfs4 nas:/export rw\n"
                  "61 27 0:51 / /mnt/smb rw - cifs //server/share rw\n"
                  "62 27 0:52 / /mnt/ssh rw - fuse.sshfs me@host: rw\n"
                  "63 27 0:53 / /run/user/1000/doc rw - fuse.portal portal rw\n"
        << QStringList{"/", "/mnt/nas/", "/mnt/smb/", "/mnt/ssh/"};
    QTest::newRow("snaps and container files")
        << root + "70 27 7:3 / /snap/core/123 ro - squashfs /dev/loop3 ro\n"
                  "71 27 254:0 /var/lib/docker/containers/x/hosts /etc/hosts rw - ext4 /dev/vda rw\n"
        << QStringList{"/"};
    // Two mounts on the same mount point give one entry.
    QTest::newRow("stacked mounts listed once")
        << root + "80 27 8:49 / /mnt/usb rw - ext4 /dev/sdd1 rw\n"
                  "81 80 8:50 / /mnt/usb rw - ext4 /dev/sdd2 rw\n"
        << QStringList{"/", "/mnt/usb/"};
    // A line too short, a line without the "-" separator and a blank line are dropped, and the
    // good line after them is still read.
    QTest::newRow("malformed lines left out")
        << root + "90 27 8:1 / /mnt/short rw\n"
                  "91 27 8:2 / /mnt/nodash rw ext4 /dev/sde1 rw x y\n"
                  "\n"
                  "92 27 8:3 / /mnt/fine rw - ext4 /dev/sde3 rw\n"
        << QStringList{"/", "/mnt/fine/"};
    // A mount point that is not UTF-8 is decoded the same way the components decode paths.
    QTest::newRow("not UTF-8") << root + "95 27 8:5 / /mnt/caf\xe9 rw - ext4 /dev/sdf1 rw\n"
                               << QStringList{"/", decodePath("/mnt/caf\xe9/")};
}

// The drive list as the mount table gives it, read without asking any mount.
void TestComponents::volumesFromMountTable()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, expected);
    // userVolumes is given the table text directly, so the result does not depend on the machine's
    // own mounts.
    QCOMPARE(Volumes::userVolumes(table), expected);
}

// QTEST_MAIN builds main, which makes the application object and runs every private slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"
