// A dead network mount must never hold the window: with a mount that answers
// nothing (slowfs, hung), the tree expands its parent and the mount itself,
// the path selector rebuilds, the volume list is made and the main window is
// created, each call returning while the mount still holds every call made
// on it, and the event loop going on meanwhile.

#include "BroviaFrm.h"
#include "Forms.h"
#include "SlowMount.h"
#include "TestDir.h"

#include "components/DirTree.h"
#include "components/DirTreeModel.h"
#include "components/PathComboBox.h"
#include "components/Volumes.h"
#include "filelist/core/PathCodec.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace components;

namespace {

// Counts the turns of the event loop, by a timer that fires on every turn.
class LoopTicks
{
public:
    LoopTicks()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start(0);
    }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    int m_ticks = 0;
};

// The labels of a node's children.
QStringList childLabels(const QAbstractItemModel *model, const QModelIndex &parent)
{
    QStringList labels;
    for (int row = 0; row < model->rowCount(parent); ++row)
        labels << model->index(row, 0, parent).data().toString();
    return labels;
}

QModelIndex childLabelled(const QAbstractItemModel *model, const QModelIndex &parent, const QString &label)
{
    const int row = int(childLabels(model, parent).indexOf(label));
    return row < 0 ? QModelIndex() : model->index(row, 0, parent);
}

} // namespace

class TestHungMount : public QObject
{
    Q_OBJECT
private slots:
    void treeExpandsAroundHungMount();
    void treeOutlivesHungRead();
    void pathSelectorAndVolumesSkipHungMount();
    void mainWindowStartsWithHungMount();
    void headerAndStatusWhileReading();
};

// The parent of a hung mount, with a link into it (a link's target must be
// stat'ed to know it is a folder), expands at once with the rows the
// directory read gives; the link's row waits, on a worker, for the mount.
// The mount itself expands without rows until it answers.
void TestHungMount::treeExpandsAroundHungMount()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("source/inside"));
    QVERIFY(dir.createDir("top"));
    QVERIFY(dir.createDir("top/mnt"));
    QVERIFY(dir.createDir("top/plain"));
    QVERIFY(dir.createSymlink("mnt/inside", "top/into"));
    SlowMount mount(dir.path() + "source", dir.path() + "top/mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);

    DirTree tree;
    tree.show();
    tree.SelectPath(dir.path());
    QTRY_VERIFY(!tree.isSelecting());
    QCOMPARE(tree.SelectedPath(), dir.path());
    tree.expand(tree.currentIndex());
    tree.doItemsLayout(); // a view fetches the nodes it expands as it lays them out
    QTRY_VERIFY(childLabelled(tree.model(), tree.currentIndex(), QStringLiteral("top")).isValid());
    const QPersistentModelIndex top(childLabelled(tree.model(), tree.currentIndex(), QStringLiteral("top")));

    QVERIFY(mount.hang());
    LoopTicks loop;
    tree.expand(top);
    tree.doItemsLayout();
    // The link is stat'ed on a worker, which the mount holds...
    QTRY_VERIFY(mount.heldCalls() >= 1);
    // ...while the window goes on, with the rows the directory read gave.
    QTRY_VERIFY(loop.ticks() >= 3);
    QTRY_COMPARE(childLabels(tree.model(), top), (QStringList{"mnt", "plain"}));
    const QPersistentModelIndex mnt(childLabelled(tree.model(), top, QStringLiteral("mnt")));
    QVERIFY(mnt.isValid());

    // The mount point itself: its read waits, the window does not.
    tree.expand(mnt);
    tree.doItemsLayout();
    const int before = loop.ticks();
    QTRY_VERIFY(loop.ticks() >= before + 3);
    QCOMPARE(tree.model()->rowCount(mnt), 0);

    // A path through the hung mount waits for it, without holding anyone.
    QSignalSpy changes(&tree, &DirTree::Change);
    tree.SelectPath(mount.path() + QStringLiteral("inside/"));
    QVERIFY(tree.isSelecting());
    const int waiting = loop.ticks();
    QTRY_VERIFY(loop.ticks() >= waiting + 3);
    QCOMPARE(changes.count(), 0);

    // Once it answers, everything comes in, and the selection lands.
    QVERIFY(mount.resume());
    QTRY_COMPARE(childLabels(tree.model(), top), (QStringList{"into", "mnt", "plain"}));
    QTRY_COMPARE(tree.SelectedPath(), mount.path() + QStringLiteral("inside/"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A tree that goes while its reads are held by a dead mount leaves the
// workers behind; they end when the mount does, and touch nothing of the
// tree (the sanitizer builds check that no freed memory is touched).
void TestHungMount::treeOutlivesHungRead()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("source/a"));
    QVERIFY(dir.createDir("mnt"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);
    QVERIFY(mount.hang());
    {
        DirTreeModel model(mount.bytes());
        model.fetchMore(model.rootNodeIndex());
        QTRY_VERIFY(mount.heldCalls() >= 1);
        QVERIFY(model.hasReadsPending());
    }
    {
        // The same, with the mount answering again after the model went.
        DirTreeModel model(mount.bytes());
        model.fetchMore(model.rootNodeIndex());
        QTRY_VERIFY(mount.heldCalls() >= 2);
    }
    QVERIFY(mount.resume());
    QTRY_COMPARE(mount.heldCalls(), 0);
    // A new model reads the mount as usual.
    DirTreeModel model(mount.bytes());
    model.fetchMore(model.rootNodeIndex());
    QTRY_VERIFY(!model.hasReadsPending());
    QCOMPARE(childLabels(&model, model.rootNodeIndex()), QStringList{"a"});
    QVERIFY(mount.hang());
    DirTreeModel held(mount.bytes());
    held.fetchMore(held.rootNodeIndex());
    QTRY_VERIFY(mount.heldCalls() >= 1);
    QVERIFY(mount.unmount()); // the held read fails, and nothing waits for it
}

// The volume list and the path selector come from the mount table alone: a
// hung network share is listed, and asked nothing.
void TestHungMount::pathSelectorAndVolumesSkipHungMount()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("share"));
    SlowMount mount(dir.path() + "source", dir.path() + "share", 0, {QStringLiteral("subtype=sshfs")});
    SLOWMOUNT_OR_SKIP(mount);
    QVERIFY(mount.hang());

    QVERIFY(Volumes::paths().contains(mount.path()));
    PathComboBox box;
    box.SetPath(mount.path());
    box.SetPath(dir.path());
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.ItemText(i);
    QVERIFY(items.contains(mount.path()));
    QCOMPARE(mount.heldCallsOfThisProcess(), 0); // nothing was asked of the mount
}

// The program starts with a dead share mounted and its current directory
// inside it: nothing at start-up asks the mount.
void TestHungMount::mainWindowStartsWithHungMount()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createDir("share"));
    SlowMount mount(dir.path() + "source", dir.path() + "share", 0, {QStringLiteral("subtype=sshfs")});
    SLOWMOUNT_OR_SKIP(mount);
    const QByteArray saved = QFile::encodeName(QDir::currentPath());
    QCOMPARE(::chdir(mount.bytes().constData()), 0);
    QVERIFY(mount.hang());

    CreateForms();
    Brovia->show();
    LoopTicks loop;
    QTRY_VERIFY(loop.ticks() >= 3);
    QCOMPARE(Brovia->PathComboBox1->CurrentPath(), mount.path());
    QCOMPARE(mount.heldCallsOfThisProcess(), 0);
    DestroyForms();
    QCOMPARE(::chdir(saved.constData()), 0);
}

// While a folder on a mount that does not answer is read, the header names
// it and the status line says that it is being read (or, after a while, that
// it does not answer), with the count so far; once the mount answers, the
// count of the rows.
void TestHungMount::headerAndStatusWhileReading()
{
    TestDir dir;
    QVERIFY(dir.createDir("source"));
    QVERIFY(dir.createFile("source/a.txt"));
    QVERIFY(dir.createDir("mnt"));
    QVERIFY(dir.createDir("before"));
    SlowMount mount(dir.path() + "source", dir.path() + "mnt", 0);
    SLOWMOUNT_OR_SKIP(mount);

    CreateForms();
    Brovia->show();
    Brovia->DirTree1->SelectPath(dir.path() + QStringLiteral("before/"));
    QTRY_VERIFY(!Brovia->DirTree1->isSelecting());
    QCOMPARE(Brovia->FileList1->Directory(), dir.path() + QStringLiteral("before/"));
    QVERIFY(mount.hang());

    // The listing of the mount lets the event loop run while it waits:
    // what the window shows meanwhile is taken down, and the mount let go
    // once the listing has shown itself (or after a bound, should it never).
    QStringList seen;
    int ticks = 0;
    QTimer sampler;
    sampler.setInterval(20);
    connect(&sampler, &QTimer::timeout, &sampler, [&] {
        const QString shown = Brovia->LabelPanelRight->text() + QLatin1Char('|') + Brovia->StatusPanelText();
        if (shown.contains(QStringLiteral("reading")) || shown.contains(QStringLiteral("does not answer"))
            || ++ticks > 500) {
            seen << shown;
            sampler.stop();
            mount.resume();
        }
    });
    sampler.start();
    Brovia->DirTree1->SelectPath(mount.path());
    QTRY_VERIFY(!Brovia->DirTree1->isSelecting());
    QTRY_COMPARE(Brovia->FileList1->Items()->count(), 1);

    const QString folder = mount.path();
    // Reading, or, should a busy machine let the wait grow long before the
    // first look, not answering: both say why the list is empty.
    QCOMPARE(seen.size(), 1);
    const QString header = QStringLiteral("[%1] ( *.* )|%1    0 file(s) so far, ").arg(folder);
    QVERIFY2(seen.first() == header + QStringLiteral("reading...")
                 || seen.first() == header + QStringLiteral("the folder does not answer"),
             qPrintable(seen.first()));
    QTRY_COMPARE(Brovia->StatusPanelText(), folder + QStringLiteral("    1 file(s)"));
    DestroyForms();
}

QTEST_MAIN(TestHungMount)
#include "tst_hungmount.moc"
