// Drags: the selected rows dragged out as "file:" URLs (automatic or manual
// drag mode), the URLs keeping a name's exact bytes, and drags over a list
// reaching OnDragOver and OnDragDrop, and files dropped from another program
// taken in every view style.

#include "TestDir.h"
#include "filelist/FileList.h"
#include "filelist/core/FileDrop.h"
#include "filelist/core/PathCodec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest>

namespace {

// Builds a move with no button changing state but the left button held, so the viewport sees it as
// the pointer moving on after a press, which is how a drag begins.
void sendMove(QWidget *viewport, const QPoint &to)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(viewport->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the viewport rather than through the window system, so the drag check runs
    // at once without waiting for events.
    QCoreApplication::sendEvent(viewport, &move);
}

} // namespace

class TestDrag : public QObject
{
    Q_OBJECT
private slots:
    void urlsKeepExactBytes_data();
    void urlsKeepExactBytes();
    void dragSelectedRows_data();
    void dragSelectedRows();
    void rowPaths_data();
    void rowPaths();
    void dragOverAndDrop_data();
    void dragOverAndDrop();
    void filesDroppedInEveryStyle_data();
    void filesDroppedInEveryStyle();
};

// Each row is a path's raw bytes and whether it should come back from the mime data; blanks, hash,
// question mark and percent must be escaped in the URL and restored, and bytes that are not valid
// UTF-8 must still survive.
void TestDrag::urlsKeepExactBytes_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("kept");
    QTest::newRow("plain") << QByteArray("/tmp/a.txt") << true;
    QTest::newRow("blank, hash, question mark, percent") << QByteArray("/tmp/a b#c?d%e.txt") << true;
    QTest::newRow("UTF-8") << QByteArray("/tmp/\xc3\xa9t\xc3\xa9") << true;
    QTest::newRow("not UTF-8") << QByteArray("/tmp/\xff\xfe-latin1-\xe9") << true;
    QTest::newRow("relative: no file for another program") << QByteArray("a.txt") << false;
}

// Round trip: bytes become URLs, the URLs go into a QMimeData, the local paths are read back out,
// and encodePath turns the path back into bytes that must equal the input exactly.
void TestDrag::urlsKeepExactBytes()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, kept);
    QMimeData data;
    data.setUrls(platform::urlsOfLocalPaths({path}));
    const QStringList paths = platform::localPathsFromMimeData(&data);
    if (!kept) {
        // A relative name such as "a.txt" gives no local file, so the list read back is empty
        // rather than holding a guessed path.
        QVERIFY(paths.isEmpty());
        return;
    }
    QCOMPARE(paths.size(), 1);
    // Compared as bytes, not as strings, so a name like "\xff\xfe..." that cannot be decoded as
    // UTF-8 still has to come back unchanged.
    QCOMPARE(platform::encodePath(paths.first()), path);
}

void TestDrag::dragSelectedRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dragged");
    QTest::newRow("automatic") << int(platform::dmAutomatic) << true;
    QTest::newRow("manual") << int(platform::dmManual) << false;
}

// Rows 0 and 2 are selected, then a press on row 0 and a move past the drag distance; automatic
// mode should start and end exactly one drag, while manual mode should start none.
void TestDrag::dragSelectedRows()
{
    QFETCH(int, mode);
    QFETCH(bool, dragged);
    TestDir dir;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(dir.createFile(name));
    TFileList list;
    list.SetDisplayDirectory(false);
    list.SetMultiSelect(true);
    list.Loaded();
    list.SetViewStyle(vsReport);
    list.resize(500, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetDirectory(dir.path());
    // The count of 3 holds only with the directory row turned off, so each row here is one of the
    // created files.
    QCOMPARE(list.Items()->count(), 3);
    list.SetDragMode(platform::TDragMode(mode));
    list.SetItemSelected(list.Items()->at(0), true);
    list.SetItemSelected(list.Items()->at(2), true);

    QStringList carried;
    int starts = 0, ends = 0;
    // Starts as MoveAction so that the later check for IgnoreAction proves that OnEndDrag really
    // set it.
    Qt::DropAction endAction = Qt::MoveAction;
    list.OnStartDrag = [&](QObject *sender, QMimeData *data, bool &) {
        QVERIFY(sender == &list);
        ++starts;
        carried = platform::localPathsFromMimeData(data);
    };
    list.OnEndDrag = [&](QObject *, QObject *target, Qt::DropAction action) {
        ++ends;
        endAction = action;
        QVERIFY(target == nullptr); // nothing in this program took it
    };
    // dragEnded is counted apart from the OnEndDrag callback, so both ways of reporting the end
    // are checked.
    QSignalSpy ended(&list, &TFileList::dragEnded);

    // A press on a selected row and a move past the drag distance.
    QWidget *viewport = list.CurrentView()->viewport();
    const QPoint onA = list.CurrentView()->visualRect(list.Items()->index(0, 0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onA);
    // The press keeps both rows selected, for a drag.
    QCOMPARE(list.SelCount(), 2);
    // The x offset is the platform's drag distance plus 5, for example 10 + 5 = 15 pixels to the
    // right, so the move clearly passes the threshold.
    sendMove(viewport, onA + QPoint(QApplication::startDragDistance() + 5, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onA + QPoint(QApplication::startDragDistance() + 5, 0));

    QCOMPARE(starts, dragged ? 1 : 0);
    QCOMPARE(ends, dragged ? 1 : 0);
    QCOMPARE(ended.count(), dragged ? 1 : 0);
    if (dragged) {
        // The paths are in row order, a.txt then c.txt; building them by concatenation expects
        // dir.path() to end with a separator.
        QCOMPARE(carried, (QStringList{dir.path() + "a.txt", dir.path() + "c.txt"}));
        // No window took the drop, so the end reports IgnoreAction.
        QCOMPARE(endAction, Qt::IgnoreAction);
    }

    // Manual mode drags by BeginDrag(); a handler may refuse a drag.
    list.SetItemSelected(list.Items()->at(1), true);
    list.OnStartDrag = [&](QObject *, QMimeData *data, bool &allow) {
        ++starts;
        carried = platform::localPathsFromMimeData(data);
        allow = false;
    };
    // Counts are taken here because the first part leaves them at 1 (automatic) or 0 (manual).
    const int startsBefore = starts, endsBefore = ends;
    // Called the same way in both modes; the handler runs before any drag begins, and setting
    // allow to false stops the drag there.
    list.BeginDrag();
    QCOMPARE(starts, startsBefore + 1);
    QCOMPARE(ends, endsBefore); // refused: no drag, so no end
    QVERIFY(carried.contains(dir.path() + "b.txt"));
}

void TestDrag::rowPaths_data()
{
    QTest::addColumn<bool>("twoDirectories");
    QTest::addColumn<bool>("pathColumn");
    QTest::addColumn<bool>("known");
    // Every row expects its full path to be known, with or without a Path column; the known column
    // lets a row expect an empty list instead.
    QTest::newRow("one directory") << false << false << true;
    QTest::newRow("two directories, Path column shown") << true << true << true;
    QTest::newRow("two directories, no Path column") << true << false << true;
}

void TestDrag::rowPaths()
{
    QFETCH(bool, twoDirectories);
    QFETCH(bool, pathColumn);
    QFETCH(bool, known);
    TestDir one, two;
    QVERIFY(one.createFile("x.txt") && two.createFile("y.txt"));
    TFileList list;
    list.SetDisplayDirectory(false);
    list.SetMultiSelect(true);
    if (pathColumn)
        list.SetViewColumns(TFileInfos{fiName, fiSize, fiPath});
    list.Loaded();
    // With two directories the list shows rows from both, so each row's directory has to come from
    // the row itself.
    list.SetDirectoryList(twoDirectories ? QStringList{one.path(), two.path()} : QStringList{one.path()});
    QStringList expected;
    for (int row = 0; row < list.Items()->count(); ++row) {
        list.SetItemSelected(list.Items()->at(row), true);
        const QString caption = list.Items()->at(row)->caption();
        // The directory is picked by caption: x.txt was made in one and y.txt in two.
        expected << (caption == "x.txt" ? one.path() : two.path()) + caption;
    }
    QStringList carried;
    bool started = false;
    list.OnStartDrag = [&](QObject *, QMimeData *data, bool &allow) {
        started = true;
        carried = platform::localPathsFromMimeData(data);
        // Refusing keeps a real drag from running, while the carried paths are already recorded.
        allow = false;
    };
    list.BeginDrag();
    QVERIFY(started);
    QCOMPARE(carried, known ? expected : QStringList());
}

void TestDrag::dragOverAndDrop_data()
{
    QTest::addColumn<bool>("acceptDrags");
    QTest::addColumn<bool>("handlerAccepts");
    QTest::addColumn<bool>("dropped");
    // Drags are off by default, so the viewport takes no drops and the handler is never called,
    // even though it would accept.
    QTest::newRow("off (default): no events") << false << true << false;
    QTest::newRow("on, accepted") << true << true << true;
    QTest::newRow("on, refused") << true << false << false;
}

void TestDrag::dragOverAndDrop()
{
    QFETCH(bool, acceptDrags);
    QFETCH(bool, handlerAccepts);
    QFETCH(bool, dropped);
    TFileList list;
    list.resize(300, 200);
    list.show();
    list.SetAcceptDrags(acceptDrags);
    QWidget *viewport = list.CurrentView()->viewport();
    // SetAcceptDrags is expected to show up directly as the viewport's acceptDrops flag.
    QCOMPARE(viewport->acceptDrops(), acceptDrags);

    QList<platform::TDragState> states;
    QList<QPoint> points;
    list.OnDragOver = [&](QObject *, QObject *source, const QMimeData *data, int x, int y, platform::TDragState state,
                          bool &accept) {
        QVERIFY(source == nullptr); // from another program
        // Only the leave event comes with no mime data; enter and move both carry it.
        QCOMPARE(data != nullptr, state != platform::dsDragLeave);
        if (data)
            QCOMPARE(data->text(), QStringLiteral("some text"));
        states << state;
        points << QPoint(x, y);
        accept = handlerAccepts;
    };
    int drops = 0;
    QPoint dropPoint;
    list.OnDragDrop = [&](QObject *, QObject *, const QMimeData *data, int x, int y) {
        ++drops;
        dropPoint = QPoint(x, y);
        QCOMPARE(data->text(), QStringLiteral("some text"));
    };
    QSignalSpy signal(&list, &TFileList::dragDropped);

    QMimeData mime;
    // The text-only mime data holds no files, so only the OnDragOver and OnDragDrop path can
    // accept it.
    mime.setText(QStringLiteral("some text")); // no files: AcceptFiles would not take it
    QDragEnterEvent enter(QPoint(10, 11), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(QPoint(12, 13), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    // The move is accepted only when drags are on and the handler sets accept.
    QCOMPARE(move.isAccepted(), acceptDrags && handlerAccepts);
    QDropEvent drop(QPointF(12, 13), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    // The drop goes through only when the move before it was accepted, which is the same case as
    // the dropped column.
    QCOMPARE(drop.isAccepted(), dropped);
    QCOMPARE(drops, dropped ? 1 : 0);
    QCOMPARE(signal.count(), dropped ? 1 : 0);
    if (dropped)
        QCOMPARE(dropPoint, QPoint(12, 13));

    // A drag that leaves again.
    QCoreApplication::sendEvent(viewport, &enter);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    if (!acceptDrags) {
        QVERIFY(states.isEmpty());
        return;
    }
    if (!handlerAccepts) {
        // Qt sends no more of a drag that the list refused to take.
        QCOMPARE(states, (QList<platform::TDragState>{platform::dsDragEnter, platform::dsDragEnter}));
        return;
    }
    const QList<platform::TDragState> expected{platform::dsDragEnter, platform::dsDragMove, platform::dsDragEnter,
                                               platform::dsDragLeave};
    QCOMPARE(states, expected);
    // Index 1 is the move at (12, 13); index 3 is the leave, which reports the second enter's
    // point because no move came after it.
    QCOMPARE(points.at(1), QPoint(12, 13));
    QCOMPARE(points.at(3), QPoint(10, 11)); // where it last was
}

void TestDrag::filesDroppedInEveryStyle_data()
{
    // The styles chosen one after the other; the drop lands in the last.
    QTest::addColumn<QList<int>>("styles");
    // When true, AcceptDrags is turned on as well as AcceptFiles, to check that the two together
    // still let files through.
    QTest::addColumn<bool>("acceptDragsToo");
    QTest::newRow("large icons, as made") << QList<int>{} << false;
    QTest::newRow("large icons, chosen") << QList<int>{vsIcon} << false;
    QTest::newRow("small icons") << QList<int>{vsSmallIcon} << false;
    QTest::newRow("list") << QList<int>{vsList} << false;
    QTest::newRow("details") << QList<int>{vsReport} << false;
    QTest::newRow("details, then large icons") << QList<int>{vsReport, vsIcon} << false;
    // A long chain of styles, so that whichever view is rebuilt last still takes drops.
    QTest::newRow("every style, back to small icons")
        << QList<int>{vsIcon, vsSmallIcon, vsList, vsReport, vsIcon, vsList, vsSmallIcon} << false;
    QTest::newRow("list, with AcceptDrags on too") << QList<int>{vsReport, vsList} << true;
}

void TestDrag::filesDroppedInEveryStyle()
{
    QFETCH(QList<int>, styles);
    QFETCH(bool, acceptDragsToo);
    TestDir listed, elsewhere;
    QVERIFY(listed.createFile("listed.txt"));
    QVERIFY(elsewhere.createFile("one.txt") && elsewhere.createFile("two words.txt"));
    TFileList list;
    list.SetDisplayDirectory(false);
    // AcceptFiles alone must make the viewport take a drag of files, whatever view style is shown.
    list.SetAcceptFiles(true);
    list.SetAcceptDrags(acceptDragsToo);
    list.Loaded();
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetDirectory(listed.path());
    QCOMPARE(list.Items()->count(), 1);
    // As the explorer does: one row per dropped path.
    QPoint droppedAt;
    // The handler gets the decoded local paths and the drop point; each path is added as a new row
    // after the existing one.
    list.OnFileDrop = [&](const QStringList &files, int x, int y) {
        droppedAt = QPoint(x, y);
        for (const QString &file : files)
            list.AddFile(file);
    };
    for (int style : styles)
        list.SetViewStyle(TViewStyle(style));
    // Each style twice over: choosing the one shown again changes nothing.
    if (!styles.isEmpty())
        list.SetViewStyle(TViewStyle(styles.last()));

    // The events a drag from another program brings, sent through the
    // application as the platform delivers them: a viewport that does not
    // take drops never sees them.
    QWidget *viewport = list.CurrentView()->viewport();
    // The style changes must leave the current view's viewport visible, or the events below would
    // land on a hidden widget.
    QVERIFY(viewport->isVisible());
    QMimeData mime;
    // Two file URLs, one with a blank, so the decoding of escaped characters is checked along the
    // way.
    mime.setUrls({QUrl::fromLocalFile(elsewhere.path() + "one.txt"),
                  QUrl::fromLocalFile(elsewhere.path() + "two words.txt")});
    const QPoint at(30, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // Enter, move and drop must each be accepted in turn; a refused enter would mean the view
    // cannot take drops.
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());

    QStringList captions;
    for (int row = 0; row < list.Items()->count(); ++row)
        captions << list.Items()->at(row)->caption();
    // The listed file stays first and the dropped files follow in the order they were dropped.
    QCOMPARE(captions, (QStringList{"listed.txt", "one.txt", "two words.txt"}));
    QCOMPARE(droppedAt, at);
    // The row's path is kept as encoded bytes, so it is compared with encodePath of the original
    // path.
    QCOMPARE(list.Items()->at(2)->path(), platform::encodePath(elsewhere.path() + "two words.txt"));
}

// Creates the QApplication the widgets need and runs every slot with each of its data rows.
QTEST_MAIN(TestDrag)
#include "tst_drag.moc"
