// The list-view base of the platform layer: its row model, the four view
// styles over one model and one selection, columns, the custom sort, the
// update brackets, in-place editing and file drops; the shell information
// and the shared icon list; the beep.

#include "TestDir.h"

#include "filelist/widgets/Beep.h"
#include "filelist/core/FileDrop.h"
#include "filelist/widgets/ListViewBase.h"
#include "filelist/core/PathCodec.h"
#include "filelist/model/ShellInfo.h"
#include "filelist/model/SystemImageList.h"
#include "filelist/widgets/TFileListView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QThread>
#include <QSignalSpy>
#include "filelist/widgets/DetailsView.h"
#include <QtTest>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>

using namespace platform;

Q_DECLARE_METATYPE(platform::TViewStyle)

namespace {

// A list view that records what its drops deliver.
class DropRecordingView : public ListViewBase
{
public:
    using ListViewBase::ListViewBase;
    using ListViewBase::SetFileDropsEnabled;

    struct Drop
    {
        QStringList paths;
        QPoint position;
    };
    QList<Drop> drops;
    bool throwOnDrop = false;

protected:
    void FilesDropped(const QStringList &paths, const QPoint &position) override
    {
        drops.append(Drop{paths, position});
        if (throwOnDrop)
            throw std::runtime_error("handler failed");
    }
};

void addRow(ListItemModel *model, const QString &caption, const QStringList &subItems = {})
{
    ListItem *item = model->add();
    item->setCaption(caption);
    for (const QString &text : subItems)
        item->appendSubItem(text);
}

QStringList captions(const ListItemModel *model)
{
    QStringList result;
    for (int row = 0; row < model->count(); ++row)
        result.append(model->at(row)->caption());
    return result;
}

// Sends a whole drag (enter, move, drop) of `mime` to `target` at `position`;
// returns whether the drop was accepted.
bool dragAndDrop(QWidget *target, QMimeData *mime, const QPoint &position)
{
    QDragEnterEvent enter(position, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(position, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(position), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A style that notes the caption of every item it draws, as it draws it.
class CaptionRecordingStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    mutable QHash<QString, QString> drawn; // the caption as drawn, by its first characters

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ItemViewItem) {
            const auto *item = static_cast<const QStyleOptionViewItem *>(option);
            drawn.insert(item->index.data().toString(), item->text);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QString mimeComment(const QString &fileName)
{
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).comment();
}

} // namespace

class TestListView : public QObject
{
    Q_OBJECT

private slots:
    // The icon theme as a widget program has it: the first list view
    // chooses one where the platform names none (a model alone does not).
    void initTestCase() { const TFileListView view; }
    // Row model
    void modelPassesTheModelTester();
    void rowPointersSurviveSortsAndKnowTheirRow();
    void largeClearsLeaveAConsistentModel();
    void largeReorderInStepsWithRowsChangedBetween_data();
    void largeReorderInStepsWithRowsChangedBetween();
    void freedMemoryGoesBackAfterTheAppending();
    void rowsAddedWhileALargeListIsFreed_data();
    void rowsAddedWhileALargeListIsFreed();
    void cellTexts();
    void subItemTextsStayTheRowsOwn();
    void editChangesOnlyTheCaption();

    // Views
    void viewStylesShowTheSameRows_data();
    void viewStylesShowTheSameRows();
    void switchingStylesKeepsRowsAndSelection();
    void iconCaptionsWrap_data();
    void iconCaptionsWrap();
    void columns_data();
    void columns();
    void columnWidthsSurviveUpdates();
    void columnClickRaisesOnColumnClick();
    void customSort_data();
    void customSort();
    void customSortInEveryStyle_data();
    void customSortInEveryStyle();
    void updatesNestAndResetOnce();
    void inPlaceEdit_data();
    void inPlaceEdit();

    // Drops
    void drops_data();
    void drops();
    void dropsIgnoredWhenDisabled();
    void dropHandlerExceptionStaysInside();
    void dropPathsFromSetUrls();

    // Shell information and icons
    void typeNames_data();
    void typeNames();
    void typesOfManyEndingsInTurns();
    void fifoDescribedByName();
    void iconIndexesShared();
    void directoryInfo();
    void nonUtf8NameDisplayed();
    void systemImageList();

    void beepCallsHandler();
};

void TestListView::modelPassesTheModelTester()
{
    ListItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    model.setColumns({{QStringLiteral("Name"), 100, Qt::AlignLeft},
                      {QStringLiteral("Size"), 60, Qt::AlignRight},
                      {QStringLiteral("Type"), 80, Qt::AlignLeft}});
    addRow(&model, QStringLiteral("b"), {QStringLiteral("2"), QStringLiteral("text")});
    addRow(&model, QStringLiteral("a"), {QStringLiteral("1")});
    addRow(&model, QStringLiteral("c"));
    model.at(2)->appendSubItem(QStringLiteral("3"));
    model.at(0)->setImageIndex(SystemImageList::instance().indexForIconName(QStringLiteral("text-plain")));

    model.setReadOnly(false);
    QVERIFY(model.setData(model.index(1, 0), QStringLiteral("a2")));

    model.sortRows([](const ListItem *a, const ListItem *b) { return a->caption() < b->caption(); });
    QCOMPARE(captions(&model), (QStringList{"a2", "b", "c"}));

    model.beginUpdate();
    model.clear();
    addRow(&model, QStringLiteral("x"), {QStringLiteral("9")});
    addRow(&model, QStringLiteral("w"));
    model.sortRows([](const ListItem *a, const ListItem *b) { return a->caption() < b->caption(); });
    model.at(0)->setCaption(QStringLiteral("v"));
    model.endUpdate();
    QCOMPARE(captions(&model), (QStringList{"v", "x"}));

    model.setColumns({});
    QCOMPARE(model.columnCount(), 1);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestListView::rowPointersSurviveSortsAndKnowTheirRow()
{
    ListItemModel model;
    QList<ListItem *> items;
    for (const char *caption : {"d", "b", "a", "c"}) {
        items.append(model.add());
        items.last()->setCaption(QString::fromLatin1(caption));
    }
    model.sortRows([](const ListItem *a, const ListItem *b) { return a->caption() < b->caption(); });

    QCOMPARE(items[0]->caption(), QStringLiteral("d"));
    QCOMPARE(items[0]->index(), 3);
    QCOMPARE(items[2]->index(), 0);
    for (int row = 0; row < model.count(); ++row)
        QCOMPARE(model.at(row)->index(), row);

    // Rows inserted, removed (alone and in runs) and moved one at a time, as
    // live updates do, with a sort now and then, and rows asked for their
    // position in between: each knows it, whether it is found near its old
    // number or the rows are numbered anew.
    std::mt19937 random(7);
    std::vector<ListItem *> shadow;
    for (int row = 0; row < model.count(); ++row)
        shadow.push_back(model.at(row));
    const auto pick = [&random](std::size_t size) { return std::size_t(random() % std::max<std::size_t>(size, 1)); };
    for (int step = 0; step < 6000; ++step) {
        const unsigned what = random() % 100;
        if (what < 40 || shadow.size() < 8) {
            ListItem *item = model.create();
            item->setCaption(QString::number(step));
            const std::size_t at = pick(shadow.size() + 1);
            model.insert(int(at), item);
            shadow.insert(shadow.begin() + std::ptrdiff_t(at), item);
        } else if (what < 70) {
            const std::size_t first = pick(shadow.size());
            const std::size_t count = std::min<std::size_t>(1 + random() % 3, shadow.size() - first);
            model.remove(QList<ListItem *>(shadow.begin() + std::ptrdiff_t(first),
                                           shadow.begin() + std::ptrdiff_t(first + count)));
            shadow.erase(shadow.begin() + std::ptrdiff_t(first), shadow.begin() + std::ptrdiff_t(first + count));
        } else if (what < 90) {
            const std::size_t from = pick(shadow.size());
            const std::size_t to = pick(shadow.size());
            ListItem *item = shadow[from];
            model.move(item, int(to));
            shadow.erase(shadow.begin() + std::ptrdiff_t(from));
            shadow.insert(shadow.begin() + std::ptrdiff_t(to), item);
        } else if (what == 99) {
            model.sortRows([](const ListItem *a, const ListItem *b) { return a->caption() < b->caption(); });
            std::stable_sort(shadow.begin(), shadow.end(),
                             [](const ListItem *a, const ListItem *b) { return a->caption() < b->caption(); });
        } else {
            const std::size_t row = pick(shadow.size());
            QCOMPARE(shadow[row]->index(), int(row));
        }
        QCOMPARE(model.count(), int(shadow.size()));
    }
    for (std::size_t row = 0; row < shadow.size(); ++row) {
        QCOMPARE(model.at(int(row)), shadow[row]);
        QCOMPARE(shadow[row]->index(), int(row));
    }
}

void TestListView::largeClearsLeaveAConsistentModel()
{
    // A large list's rows are freed by the event loop after clear(); the
    // model is empty at once, takes new rows, and survives a second large
    // clear while the first is still being freed, and its own end.
    auto model = std::make_unique<ListItemModel>();
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    const auto fill = [&model](int rows, const QString &prefix) {
        model->beginUpdate();
        for (int i = 0; i < rows; ++i) {
            ListItem *item = model->add();
            item->setCaption(prefix + QString::number(i));
            item->appendSubItem(QStringLiteral("text"));
        }
        model->endUpdate();
    };
    fill(50'000, QStringLiteral("first "));
    model->clear();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(resets.count(), 2); // the update's and the clear's
    fill(30'000, QStringLiteral("second "));
    QCOMPARE(model->at(29'999)->caption(), QStringLiteral("second 29999"));
    QCOMPARE(model->at(29'999)->index(), 29'999);
    QCOMPARE(model->at(29'999)->subItems(), QStringList{QStringLiteral("text")});
    QCoreApplication::processEvents(); // frees a slice of the first list
    model->clear();
    QCOMPARE(model->rowCount(), 0);
    fill(3, QStringLiteral("third "));
    QCOMPARE(captions(model.get()), (QStringList{"third 0", "third 1", "third 2"}));
    model->clear();
    fill(25'000, QStringLiteral("fourth "));
    model->clear(); // left to the event loop, and then to the destructor

    // A second large clear at each stage of freeing the first (its rows
    // going, its texts going, done), the first's texts all its own so that
    // they take more than one slice: the second list is freed at once, the
    // first goes on being freed, and the sanitizer build sees nothing of
    // either lost or freed twice.
    const auto fillOwnTexts = [&model](int rows, const QString &prefix) {
        model->beginUpdate();
        for (int i = 0; i < rows; ++i) {
            ListItem *item = model->add();
            item->setCaption(prefix + QString::number(i));
            item->appendSubItem(QString::number(i));
            item->appendSubItem(prefix);
        }
        model->endUpdate();
    };
    for (int turns = 0; turns < 6; ++turns) {
        fillOwnTexts(60'000, QStringLiteral("first "));
        model->clear();
        for (int turn = 0; turn < turns; ++turn)
            QCoreApplication::processEvents(); // a slice of the first list a turn
        fillOwnTexts(30'000, QStringLiteral("second "));
        QCOMPARE(model->at(29'999)->subItems(), (QStringList{QStringLiteral("29999"), QStringLiteral("second ")}));
        model->clear();
        QCOMPARE(model->rowCount(), 0);
        fill(2, QStringLiteral("third "));
        QCOMPARE(captions(model.get()), (QStringList{"third 0", "third 1"}));
        QCOMPARE(model->at(1)->subItems(), QStringList{QStringLiteral("text")});
        model->clear();
    }
    model.reset();
}

void TestListView::largeReorderInStepsWithRowsChangedBetween_data()
{
    QTest::addColumn<QString>("between"); // what a handler does after the first step
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("a row added") << "add";
    QTest::newRow("a row removed") << "remove";
}

void TestListView::largeReorderInStepsWithRowsChangedBetween()
{
    // A large order is checked in a step of its own and put in force in the
    // next, with the event loop (and its handlers) in between: a row added
    // meanwhile stays after the ordered rows; after a row removed the order
    // no longer fits the rows, and the handler's rows stand as they are.
    // Every row knows its position at the end.
    QFETCH(QString, between);
    const int rows = 70'000;
    ListItemModel model;
    std::vector<ListItem *> before;
    for (int i = 0; i < rows; ++i) {
        before.push_back(model.add());
        before.back()->setCaption(QString::number(i));
    }
    std::vector<int> order(static_cast<size_t>(rows));
    for (int k = 0; k < rows; ++k)
        order[size_t(k)] = rows - 1 - k; // the reverse

    model.beginUpdate();
    bool done = model.reorderRowsInSteps(order, QDeadlineTimer(QDeadlineTimer::Forever));
    std::vector<ListItem *> expected;
    if (between == "add") {
        ListItem *added = model.add();
        added->setCaption(QStringLiteral("added"));
        for (int k = 0; k < rows; ++k)
            expected.push_back(before[size_t(order[size_t(k)])]);
        expected.push_back(added);
    } else if (between == "remove") {
        model.remove(before[10]);
        expected = before;
        expected.erase(expected.begin() + 10);
    } else {
        for (int k = 0; k < rows; ++k)
            expected.push_back(before[size_t(order[size_t(k)])]);
    }
    QVERIFY(!done); // the check was a step of its own
    for (int steps = 0; !done && steps < rows; ++steps)
        done = model.reorderRowsInSteps(order, QDeadlineTimer(0));
    QVERIFY(done);
    model.endUpdate();

    QCOMPARE(model.count(), int(expected.size()));
    for (int row = 0; row < model.count(); ++row) {
        QCOMPARE(model.at(row), expected[size_t(row)]);
        QCOMPARE(model.at(row)->index(), row);
    }
}

void TestListView::freedMemoryGoesBackAfterTheAppending()
{
    // The rows of a large list that clear() hands to the event loop are
    // freed while new rows are appended: the memory goes back once the
    // appending ends (the new rows take it again meanwhile), once.
    ListItemModel model;
    int calls = 0;
    bool calledWhileAppending = false;
    model.setDiscardedFreedHook([&] {
        ++calls;
        calledWhileAppending |= model.isAppending();
    });
    model.beginUpdate();
    for (int i = 0; i < 25'000; ++i)
        model.add()->setCaption(QString::number(i));
    model.endUpdate();
    model.clear();
    model.beginAppending();
    model.add()->setCaption(QStringLiteral("new"));
    // A slice of at least a block of rows, or of texts, a turn.
    for (int turn = 0; turn < 1000; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    model.endAppending();
    QCOMPARE(calls, 1);
    QVERIFY(!calledWhileAppending);
    QCOMPARE(captions(&model), QStringList{QStringLiteral("new")});

    // Freed with no appending running: at once.
    for (int i = 0; i < 25'000; ++i)
        model.add();
    model.clear();
    QTRY_COMPARE(calls, 2);
}

void TestListView::rowsAddedWhileALargeListIsFreed_data()
{
    QTest::addColumn<int>("oldRows");
    QTest::addColumn<int>("newRows");
    QTest::addColumn<int>("turns"); // event-loop turns between the clear and the new rows
    QTest::addColumn<bool>("freedFirst"); // freeDiscarded() called before the new rows
    QTest::newRow("fewer new rows") << 30'000 << 1'000 << 0 << false;
    QTest::newRow("as many, in part of a block") << 30'001 << 30'001 << 0 << false;
    QTest::newRow("more new rows") << 25'000 << 40'000 << 0 << false;
    QTest::newRow("after slices were freed") << 60'000 << 60'000 << 2 << false;
    QTest::newRow("freed at once first") << 30'000 << 30'000 << 0 << true;
    QTest::newRow("freed in part first") << 300'000 << 1'000 << 0 << true;
}

void TestListView::rowsAddedWhileALargeListIsFreed()
{
    // Rows added while the event loop frees a large cleared list take the
    // old rows' places in memory: each new row is its own, with its own
    // caption, sub-items and position, none of the old rows' texts shows
    // through, and the freed hook comes once: after the appending, or when
    // freeDiscarded() freed everything before it.
    // (The sanitizer build sees a row destroyed twice or never.)
    QFETCH(int, oldRows);
    QFETCH(int, newRows);
    QFETCH(int, turns);
    QFETCH(bool, freedFirst);
    ListItemModel model;
    int freed = 0;
    model.setDiscardedFreedHook([&] { ++freed; });
    model.beginUpdate();
    for (int i = 0; i < oldRows; ++i) {
        ListItem *item = model.add();
        item->setCaption(QStringLiteral("old ") + QString::number(i));
        item->appendSubItem(QString::number(i));
        item->setSortValue(0, i);
        item->setImageIndex(7);
    }
    model.endUpdate();
    model.clear();
    for (int turn = 0; turn < turns; ++turn)
        QCoreApplication::processEvents();
    if (freedFirst)
        model.freeDiscarded(oldRows > 100'000 ? QDeadlineTimer(0) : QDeadlineTimer(QDeadlineTimer::Forever));
    model.beginAppending();
    std::set<const ListItem *> made;
    for (int i = 0; i < newRows; ++i) {
        ListItem *item = model.add();
        QVERIFY(item->caption().isNull());
        QCOMPARE(item->subItemCount(), 0);
        QCOMPARE(item->sortValue(0), 0);
        QCOMPARE(item->imageIndex(), -1);
        item->setCaption(QStringLiteral("new ") + QString::number(i));
        item->appendSubItem(QStringLiteral("n") + QString::number(i));
        made.insert(item);
    }
    QCOMPARE(int(made.size()), newRows);
    model.endAppending();
    QTRY_COMPARE(freed, 1);
    QTest::qWait(20); // the event loop's own slice, due now, finds nothing more
    QCOMPARE(freed, 1);
    QCOMPARE(model.count(), newRows);
    for (int row = 0; row < newRows; ++row) {
        const ListItem *item = model.at(row);
        QCOMPARE(item->caption(), QStringLiteral("new ") + QString::number(row));
        QCOMPARE(item->subItems(), QStringList{QStringLiteral("n") + QString::number(row)});
        QCOMPARE(item->index(), row);
    }
}

void TestListView::cellTexts()
{
    ListItemModel model;
    model.setColumns({{QStringLiteral("Name"), 100, Qt::AlignLeft},
                      {QStringLiteral("Size"), 60, Qt::AlignRight},
                      {QStringLiteral("Type"), 80, Qt::AlignHCenter}});
    addRow(&model, QStringLiteral("file.txt"), {QStringLiteral("12")});

    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("file.txt"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("12"));
    // A column without a sub-item shows nothing.
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString());
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type"));

    // Changing a sub-item's row tells the views about that one cell.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.at(0)->appendSubItem(QStringLiteral("Text"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, 2));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("Text"));
}

void TestListView::subItemTextsStayTheRowsOwn()
{
    // Rows hold their sub-items in the model's shared store: whatever the
    // order of appends and whoever else holds the strings, each row reads
    // back exactly what it was given.
    ListItemModel model;
    ListItem *a = model.add();
    ListItem *b = model.add();
    ListItem *c = model.add();
    QString shared = QStringLiteral("shared text").repeated(2); // on the heap, held by the caller too
    const char16_t raw[] = u"abcdef";
    const QString whole = QString::fromRawData(reinterpret_cast<const QChar *>(raw), 6);
    const QString part = QString::fromRawData(reinterpret_cast<const QChar *>(raw), 3); // the same address
    QStringList expectedA, expectedB;
    b->reserveSubItems(2);
    for (int i = 0; i < 40; ++i) {
        // Appends take turns, so a row's texts outgrow their room and move.
        const QString own = QString::number(i);
        a->appendSubItem(own);
        expectedA << own;
        const QString text = i % 4 == 0 ? shared : (i % 4 == 1 ? whole : (i % 4 == 2 ? part : QString()));
        b->appendSubItem(text);
        expectedB << text;
    }
    c->appendSubItem(QStringLiteral(""));
    c->appendSubItem(QString());
    shared.replace(0, 6, QStringLiteral("SHARED")); // the caller's copy changes, the rows' not

    QCOMPARE(a->subItems(), expectedA);
    QCOMPARE(b->subItems(), expectedB);
    QCOMPARE(b->subItem(0), QStringLiteral("shared textshared text"));
    QCOMPARE(b->subItem(1), QStringLiteral("abcdef"));
    QCOMPARE(b->subItem(2), QStringLiteral("abc"));
    QVERIFY(b->subItem(3).isNull());
    QVERIFY(!c->subItem(0).isNull() && c->subItem(0).isEmpty());
    QVERIFY(c->subItem(1).isNull());
    for (int outside : {-1, 2, 1000})
        QVERIFY(c->subItem(outside).isNull());

    // A row holds at most 65,535 sub-items; more are ignored.
    for (int i = 0; i < 70'000; ++i)
        c->appendSubItem(QStringLiteral("x"));
    QCOMPARE(c->subItemCount(), 65'535);
    QCOMPARE(a->subItems(), expectedA);

    // The store hands out room for texts from chunks of 65,536; a row whose
    // room ends where the first chunk ends (the row before takes 65,535)
    // cannot grow in place: its texts move, whole, and nothing is written
    // past the chunk (the sanitizer build would see it). One that ends a
    // little before it grows in place as far as the chunk allows.
    for (const auto &[before, room] : {std::pair{65'535, 1}, std::pair{65'530, 4}}) {
        ListItemModel fresh;
        ListItem *filler = fresh.add();
        filler->reserveSubItems(before);
        ListItem *edge = fresh.add();
        edge->reserveSubItems(room);
        ListItem *after = fresh.add();
        QStringList expected;
        for (int i = 0; i < 20; ++i) {
            expected << QStringLiteral("edge %1").arg(i);
            edge->appendSubItem(expected.last());
            if (i == 10)
                after->appendSubItem(QStringLiteral("after"));
        }
        filler->appendSubItem(QStringLiteral("filler"));
        QCOMPARE(edge->subItems(), expected);
        QCOMPARE(filler->subItems(), QStringList{QStringLiteral("filler")});
        QCOMPARE(after->subItems(), QStringList{QStringLiteral("after")});
    }
}

void TestListView::editChangesOnlyTheCaption()
{
    ListItemModel model;
    model.setColumns({{QStringLiteral("Name"), 100, Qt::AlignLeft}, {QStringLiteral("Size"), 60, Qt::AlignRight}});
    addRow(&model, QStringLiteral("old"), {QStringLiteral("5")});
    model.at(0)->setImageIndex(3);

    model.setReadOnly(true);
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("new")));
    QCOMPARE(model.at(0)->caption(), QStringLiteral("old"));

    model.setReadOnly(false);
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("6")));
    QVERIFY(model.setData(model.index(0, 0), QStringLiteral("new")));
    QCOMPARE(model.at(0)->caption(), QStringLiteral("new"));
    QCOMPARE(model.at(0)->subItems(), QStringList{QStringLiteral("5")});
    QCOMPARE(model.at(0)->imageIndex(), 3);
}

void TestListView::viewStylesShowTheSameRows_data()
{
    QTest::addColumn<TViewStyle>("style");
    QTest::addColumn<bool>("details");
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("flow");

    QTest::newRow("icon") << vsIcon << false << 32 << int(QListView::IconMode) << int(QListView::LeftToRight);
    QTest::newRow("small icon") << vsSmallIcon << false << 16 << int(QListView::ListMode) << int(QListView::LeftToRight);
    QTest::newRow("list") << vsList << false << 16 << int(QListView::ListMode) << int(QListView::TopToBottom);
    QTest::newRow("report") << vsReport << true << 16 << -1 << -1;
}

void TestListView::viewStylesShowTheSameRows()
{
    QFETCH(TViewStyle, style);
    QFETCH(bool, details);
    QFETCH(int, iconSize);
    QFETCH(int, viewMode);
    QFETCH(int, flow);

    ListViewBase view;
    view.resize(600, 400);
    view.AddColumn(QStringLiteral("Name"), 150, Qt::AlignLeft);
    view.AddColumn(QStringLiteral("Size"), 80, Qt::AlignRight);
    const QStringList names{"alpha.txt", "beta.png", "gamma"};
    for (const QString &name : names)
        addRow(view.Items(), name, {QStringLiteral("1")});
    view.SetViewStyle(style);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QCOMPARE(view.ViewStyle(), style);
    QAbstractItemView *current = view.CurrentView();
    QVERIFY(current->isVisible());
    QCOMPARE(current == view.ReportView(), details);
    QVERIFY(view.ReportView()->isVisible() == details);
    QVERIFY(view.IconView()->isVisible() == !details);
    QCOMPARE(current->iconSize(), QSize(iconSize, iconSize));
    if (!details) {
        QCOMPARE(int(view.IconView()->viewMode()), viewMode);
        QCOMPARE(int(view.IconView()->flow()), flow);
        QVERIFY(view.IconView()->isWrapping());
    } else {
        QVERIFY(!view.ReportView()->isHeaderHidden());
        // Captions begin at the left edge: no room for tree branches.
        QCOMPARE(view.ReportView()->visualRect(view.Items()->index(0, 0)).left(), 0);
    }

    // Every row is laid out where the view finds it again.
    for (int row = 0; row < names.size(); ++row) {
        const QModelIndex index = view.Items()->index(row, 0);
        QTRY_VERIFY(current->visualRect(index).isValid());
        QCOMPARE(current->indexAt(current->visualRect(index).center()), index);
        QCOMPARE(index.data().toString(), names.at(row));
    }
}

void TestListView::iconCaptionsWrap_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("wrapText");
    QTest::addColumn<int>("lines");   // lines drawn
    QTest::addColumn<bool>("elided"); // the last line ends in "…"

    QTest::newRow("short") << "a.txt" << true << 1 << false;
    QTest::newRow("one long word: broken inside it") << "Zebra_Findme_Longer.txt" << true << 2 << false;
    QTest::newRow("words: broken between them") << "notes for the meeting.txt" << true << 2 << false;
    QTest::newRow("longer than three lines: the third elided")
        << "A_very_long_file_name_that_no_icon_cell_could_ever_hold_in_three_lines.txt" << true << 3 << true;
    QTest::newRow("wrapping off: one line, for the style to elide") << "Zebra_Findme_Longer.txt" << false << 1 << false;
}

void TestListView::iconCaptionsWrap()
{
    QFETCH(QString, caption);
    QFETCH(bool, wrapText);
    QFETCH(int, lines);
    QFETCH(bool, elided);

    // A widget does not own the style it is given: this one outlives the view.
    const auto style = std::make_unique<CaptionRecordingStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    ListViewBase view;
    view.IconView()->setStyle(style.get());
    view.SetIconWrapText(wrapText);
    addRow(view.Items(), caption);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(style->drawn.contains(caption));

    const QString drawn = style->drawn.value(caption);
    const QStringList shown = drawn.split(QChar::LineSeparator);
    QCOMPARE(shown.size(), lines);
    QCOMPARE(shown.last().endsWith(QChar(0x2026)), elided);
    const QFontMetrics metrics(view.IconView()->font());
    const int cell = view.IconView()->visualRect(view.Items()->index(0, 0)).width();
    if (!wrapText) {
        // The whole caption, on one line too narrow for it.
        QCOMPARE(drawn, caption);
        QVERIFY(metrics.horizontalAdvance(caption) > cell);
        return;
    }
    // Every line fits the cell, and nothing of the name is lost but what an
    // elided last line leaves out.
    for (const QString &line : shown)
        QVERIFY2(metrics.horizontalAdvance(line) <= cell, qPrintable(line));
    QString joined = shown.join(QString());
    if (elided) {
        joined.chop(1);
        QVERIFY(QString(caption).remove(QLatin1Char(' ')).startsWith(QString(joined).remove(QLatin1Char(' '))));
    } else {
        QCOMPARE(joined.remove(QLatin1Char(' ')), QString(caption).remove(QLatin1Char(' ')));
    }
    // The cell holds the lines under the icon.
    QVERIFY(view.IconView()->visualRect(view.Items()->index(0, 0)).height()
            >= SystemImageList::LargeIconSize + lines * metrics.lineSpacing());
}

void TestListView::switchingStylesKeepsRowsAndSelection()
{
    ListViewBase view;
    for (const char *name : {"one", "two", "three"})
        addRow(view.Items(), QString::fromLatin1(name));
    const ListItem *second = view.Items()->at(1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.CurrentView()->setCurrentIndex(view.Items()->index(1, 0));

    QSignalSpy reset(view.Items(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(view.Items(), &QAbstractItemModel::rowsRemoved);
    for (TViewStyle style : {vsReport, vsList, vsSmallIcon, vsIcon, vsReport}) {
        view.SetViewStyle(style);
        QCOMPARE(view.Items()->count(), 3);
        QCOMPARE(view.Items()->at(1), second);
        QCOMPARE(view.CurrentView()->selectionModel(), view.IconView()->selectionModel());
        const QModelIndexList selected = view.CurrentView()->selectionModel()->selectedIndexes();
        QVERIFY(!selected.isEmpty());
        QCOMPARE(selected.first().row(), 1);
        QCOMPARE(view.CurrentView()->currentIndex().row(), 1);
    }
    QCOMPARE(reset.count(), 0);
    QCOMPARE(removed.count(), 0);
}

void TestListView::columns_data()
{
    QTest::addColumn<QStringList>("captionList");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("alignments");

    QTest::newRow("name only") << QStringList{"Name"} << QList<int>{200} << QList<int>{int(Qt::AlignLeft)};
    QTest::newRow("zero-width column in the middle")
        << QStringList{"Nome", "Dimensione", "Tipo"} << QList<int>{150, 0, 90}
        << QList<int>{int(Qt::AlignLeft), int(Qt::AlignRight), int(Qt::AlignLeft)};
    QTest::newRow("alignments") << QStringList{"Name", "Size", "Attr"} << QList<int>{120, 70, 40}
                                << QList<int>{int(Qt::AlignLeft), int(Qt::AlignRight), int(Qt::AlignHCenter)};
}

void TestListView::columns()
{
    QFETCH(QStringList, captionList);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, alignments);

    ListViewBase view;
    view.SetViewStyle(vsReport);
    // A column set made before is replaced whole.
    view.AddColumn(QStringLiteral("Old"), 50, Qt::AlignLeft);
    view.ClearColumns();
    QCOMPARE(view.ColumnCount(), 0);
    for (int i = 0; i < captionList.size(); ++i)
        view.AddColumn(captionList[i], widths[i], Qt::Alignment(alignments[i]));
    addRow(view.Items(), QStringLiteral("row"), {QStringLiteral("a"), QStringLiteral("b")});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QHeaderView *header = view.ReportView()->header();
    QCOMPARE(view.ColumnCount(), captionList.size());
    QCOMPARE(header->count(), captionList.size());
    for (int i = 0; i < captionList.size(); ++i) {
        QCOMPARE(view.Column(i).caption, captionList[i]);
        QCOMPARE(view.Column(i).width, widths[i]);
        QCOMPARE(header->sectionSize(i), qRound(widths[i] * view.ColumnWidthScale()));
        QVERIFY(!header->isSectionHidden(i));
        QCOMPARE(view.Items()->headerData(i, Qt::Horizontal).toString(), captionList[i]);
        const int headerAlignment = view.Items()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        QCOMPARE(headerAlignment & Qt::AlignHorizontal_Mask, alignments[i]);
        if (i > 0) {
            const int cellAlignment = view.Items()->index(0, i).data(Qt::TextAlignmentRole).toInt();
            QCOMPARE(cellAlignment & Qt::AlignHorizontal_Mask, alignments[i]);
        }
    }
}

void TestListView::columnWidthsSurviveUpdates()
{
    ListViewBase view;
    view.SetViewStyle(vsReport);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView *header = view.ReportView()->header();

    // Columns built while the rows are being replaced get their widths once
    // the views hear of them.
    view.BeginUpdate();
    view.ClearColumns();
    view.AddColumn(QStringLiteral("Name"), 180, Qt::AlignLeft);
    view.AddColumn(QStringLiteral("Size"), 0, Qt::AlignRight);
    view.AddColumn(QStringLiteral("Type"), 95, Qt::AlignLeft);
    addRow(view.Items(), QStringLiteral("row"));
    view.EndUpdate();
    const auto pixels = [&](int width) { return qRound(width * view.ColumnWidthScale()); };
    QCOMPARE(header->count(), 3);
    QCOMPARE(header->sectionSize(0), pixels(180));
    QCOMPARE(header->sectionSize(1), 0);
    QCOMPARE(header->sectionSize(2), pixels(95));

    // A width the user gives a column is the column's width from then on.
    header->resizeSection(2, pixels(120));
    QCOMPARE(view.Column(2).width, 120);
    view.BeginUpdate();
    view.Items()->clear();
    view.EndUpdate();
    QCOMPARE(header->sectionSize(0), pixels(180));
    QCOMPARE(header->sectionSize(1), 0);
    QCOMPARE(header->sectionSize(2), pixels(120));
}

void TestListView::columnClickRaisesOnColumnClick()
{
    ListViewBase view;
    view.SetViewStyle(vsReport);
    view.AddColumn(QStringLiteral("Name"), 100, Qt::AlignLeft);
    view.AddColumn(QStringLiteral("Size"), 100, Qt::AlignRight);
    QList<int> clicked;
    view.OnColumnClick = [&](ListViewBase *sender, int column) {
        QCOMPARE(sender, &view);
        clicked.append(column);
    };
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QHeaderView *header = view.ReportView()->header();
    const QPoint sizeHeader(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sizeHeader);
    QCOMPARE(clicked, QList<int>{1});
}

void TestListView::customSort_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("param");
    QTest::addColumn<QStringList>("expected");

    // The comparison looks at the first `param` characters only, so rows
    // with the same start are equal and must keep the order they had.
    QTest::newRow("equal keys keep insertion order")
        << QStringList{"b1", "a1", "b2", "a2", "c", "a3"} << 1 << QStringList{"a1", "a2", "a3", "b1", "b2", "c"};
    QTest::newRow("all equal") << QStringList{"x3", "x1", "x2"} << 1 << QStringList{"x3", "x1", "x2"};
    QTest::newRow("whole keys") << QStringList{"b1", "a2", "a1"} << 2 << QStringList{"a1", "a2", "b1"};
    // A negative parameter reverses the order of the comparison.
    QTest::newRow("reversed by the callback")
        << QStringList{"a1", "c", "b", "a2"} << -1 << QStringList{"c", "b", "a1", "a2"};
    QTest::newRow("empty") << QStringList{} << 1 << QStringList{};
    // Enough rows that a sort that is not stable shows it.
    QStringList many, manySorted;
    for (int i = 0; i < 200; ++i)
        many.append(QStringLiteral("%1-%2").arg(QChar(u'a' + (i * 7) % 5)).arg(i, 3, 10, QLatin1Char('0')));
    for (int key = 0; key < 5; ++key) {
        for (const QString &row : std::as_const(many)) {
            if (row.front() == QChar(u'a' + key))
                manySorted.append(row);
        }
    }
    QTest::newRow("200 rows, 5 keys") << many << 1 << manySorted;
}

void TestListView::customSort()
{
    QFETCH(QStringList, rows);
    QFETCH(int, param);
    QFETCH(QStringList, expected);

    ListViewBase view;
    for (const QString &row : rows)
        addRow(view.Items(), row);
    QList<int> params;
    view.CustomSort(
        [&params](const ListItem *a, const ListItem *b, int p) {
            params.append(p);
            const int length = std::abs(p);
            const int order = QString::compare(a->caption().left(length), b->caption().left(length));
            return p < 0 ? -order : order;
        },
        param);

    QCOMPARE(captions(view.Items()), expected);
    for (int p : params)
        QCOMPARE(p, param);
}

void TestListView::customSortInEveryStyle_data()
{
    QTest::addColumn<TViewStyle>("style");
    QTest::newRow("icon") << vsIcon;
    QTest::newRow("small icon") << vsSmallIcon;
    QTest::newRow("list") << vsList;
    QTest::newRow("report") << vsReport;
}

void TestListView::customSortInEveryStyle()
{
    QFETCH(TViewStyle, style);
    ListViewBase view;
    view.SetViewStyle(style);
    for (const char *name : {"c", "a", "b"})
        addRow(view.Items(), QString::fromLatin1(name));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.CurrentView()->setCurrentIndex(view.Items()->index(0, 0)); // "c"

    view.CustomSort([](const ListItem *a, const ListItem *b, int) { return QString::compare(a->caption(), b->caption()); },
                    0);

    QCOMPARE(captions(view.Items()), (QStringList{"a", "b", "c"}));
    // The current row moves with its row.
    QCOMPARE(view.CurrentView()->currentIndex().data().toString(), QStringLiteral("c"));
    const QModelIndex first = view.Items()->index(0, 0);
    QTRY_COMPARE(view.CurrentView()->indexAt(view.CurrentView()->visualRect(first).center()), first);
}

void TestListView::updatesNestAndResetOnce()
{
    ListViewBase view;
    addRow(view.Items(), QStringLiteral("before"));
    QSignalSpy aboutToReset(view.Items(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(view.Items(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(view.Items(), &QAbstractItemModel::rowsInserted);
    QSignalSpy layout(view.Items(), &QAbstractItemModel::layoutChanged);
    QSignalSpy changed(view.Items(), &QAbstractItemModel::dataChanged);

    view.BeginUpdate();
    view.BeginUpdate();
    QVERIFY(!view.CurrentView()->updatesEnabled());
    view.Items()->clear();
    addRow(view.Items(), QStringLiteral("b"), {QStringLiteral("1")});
    addRow(view.Items(), QStringLiteral("a"));
    view.CustomSort([](const ListItem *a, const ListItem *b, int) { return QString::compare(a->caption(), b->caption()); },
                    0);
    view.EndUpdate();
    QVERIFY(view.Items()->isUpdating());
    QVERIFY(!view.CurrentView()->updatesEnabled());
    QCOMPARE(reset.count(), 0);
    view.EndUpdate();

    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(layout.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!view.Items()->isUpdating());
    QVERIFY(view.CurrentView()->updatesEnabled());
    QCOMPARE(captions(view.Items()), (QStringList{"a", "b"}));
    QCOMPARE(view.Items()->at(1)->index(), 1);

    // One EndUpdate too many changes nothing.
    view.EndUpdate();
    QCOMPARE(reset.count(), 1);
    QVERIFY(view.CurrentView()->updatesEnabled());
}

void TestListView::inPlaceEdit_data()
{
    QTest::addColumn<TViewStyle>("style");
    QTest::addColumn<bool>("readOnly");
    for (const auto &[name, style] : {std::pair{"icon", vsIcon}, std::pair{"small icon", vsSmallIcon},
                                      std::pair{"list", vsList}, std::pair{"report", vsReport}}) {
        QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(", read-only"))) << style << true;
        QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(", editable"))) << style << false;
    }
}

void TestListView::inPlaceEdit()
{
    QFETCH(TViewStyle, style);
    QFETCH(bool, readOnly);

    ListViewBase view;
    QVERIFY(view.ReadOnly()); // the base starts read-only
    view.SetReadOnly(readOnly);
    QCOMPARE(view.ReadOnly(), readOnly);
    view.SetViewStyle(style);
    view.AddColumn(QStringLiteral("Name"), 100, Qt::AlignLeft);
    view.AddColumn(QStringLiteral("Size"), 100, Qt::AlignRight);
    addRow(view.Items(), QStringLiteral("old name"), {QStringLiteral("7")});
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QModelIndex caption = view.Items()->index(0, 0);
    QCOMPARE(bool(caption.flags() & Qt::ItemIsEditable), !readOnly);
    QVERIFY(!(view.Items()->index(0, 1).flags() & Qt::ItemIsEditable));

    QAbstractItemView *current = view.CurrentView();
    current->setFocus();
    current->setCurrentIndex(caption);
    QTest::keyClick(current, Qt::Key_F2);
    auto *editor = current->findChild<QLineEdit *>();
    if (readOnly) {
        QVERIFY(!editor || !editor->isVisible());
        return;
    }
    QVERIFY(editor);
    QTRY_VERIFY(editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("old name"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new name"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(view.Items()->at(0)->caption(), QStringLiteral("new name"));
    QCOMPARE(view.Items()->at(0)->subItems(), QStringList{QStringLiteral("7")});
}

void TestListView::drops_data()
{
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<QList<QByteArray>>("expected"); // relative to the test directory; empty: no drop

    QTest::newRow("three files in order")
        << QByteArray("file://$DIR/c.txt\r\nfile://$DIR/a.txt\r\nfile://$DIR/b%20two.txt\r\n")
        << QList<QByteArray>{"c.txt", "a.txt", "b two.txt"};
    QTest::newRow("duplicates kept") << QByteArray("file://$DIR/a.txt\nfile://$DIR/a.txt\n")
                                     << QList<QByteArray>{"a.txt", "a.txt"};
    QTest::newRow("name that is not UTF-8") << QByteArray("file://$DIR/caf%E9.txt\r\n")
                                            << QList<QByteArray>{"caf\xe9.txt"};
    QTest::newRow("UTF-8 name") << QByteArray("file://$DIR/%C3%A9t%C3%A9.txt\r\n")
                                << QList<QByteArray>{"\xc3\xa9t\xc3\xa9.txt"};
    QTest::newRow("localhost, comments and other hosts")
        << QByteArray("# a comment\r\nhttp://example.com/a.txt\r\nfile://otherhost$DIR/a.txt\r\n"
                      "file://localhost$DIR/b%20two.txt\r\n")
        << QList<QByteArray>{"b two.txt"};
    QTest::newRow("short form file:/path") << QByteArray("file:$DIR/a.txt\n") << QList<QByteArray>{"a.txt"};
    QTest::newRow("NUL byte names no file") << QByteArray("file://$DIR/a%00b.txt\r\nfile://$DIR/a.txt\r\n")
                                            << QList<QByteArray>{"a.txt"};
    QTest::newRow("only non-local URLs") << QByteArray("https://example.com/x\r\nsmb://server/share/y\r\n")
                                         << QList<QByteArray>{};
    QTest::newRow("percent-encoded hash and query marks")
        << QByteArray("file://$DIR/odd%23name%3F.txt\r\n") << QList<QByteArray>{"odd#name?.txt"};
}

void TestListView::drops()
{
    QFETCH(QByteArray, uriList);
    QFETCH(QList<QByteArray>, expected);

    TestDir dir;
    for (const QByteArray &name : expected)
        QVERIFY(dir.createFile(name));
    QByteArray encodedDir = dir.bytes().toPercentEncoding("/");
    encodedDir.chop(1); // the list adds its own "/"
    uriList.replace("$DIR", encodedDir);

    DropRecordingView view;
    view.SetFileDropsEnabled(true);
    for (const char *name : {"row 1", "row 2"})
        addRow(view.Items(), QString::fromLatin1(name));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), uriList);
    const QPoint position(37, 21);
    const bool accepted = dragAndDrop(view.CurrentView()->viewport(), &mime, position);

    if (expected.isEmpty()) {
        QVERIFY(!accepted);
        QVERIFY(view.drops.isEmpty());
        return;
    }
    QVERIFY(accepted);
    QCOMPARE(view.drops.size(), 1);
    QCOMPARE(view.drops.first().position, position);
    const QStringList paths = view.drops.first().paths;
    QCOMPARE(paths.size(), expected.size());
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(encodePath(paths[i]), dir.bytes() + expected[i]);
    // The drop adds no row by itself.
    QCOMPARE(view.Items()->count(), 2);
}

void TestListView::dropsIgnoredWhenDisabled()
{
    DropRecordingView view;
    view.SetViewStyle(vsReport);
    view.SetFileDropsEnabled(true);
    view.SetFileDropsEnabled(false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.CurrentView()->viewport()->acceptDrops());

    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), QByteArray("file:///tmp/a.txt\r\n"));
    QVERIFY(!dragAndDrop(view.CurrentView()->viewport(), &mime, QPoint(5, 5)));
    QVERIFY(view.drops.isEmpty());

    // Turned on again, at once, in whatever style is shown.
    view.SetFileDropsEnabled(true);
    QVERIFY(view.CurrentView()->viewport()->acceptDrops());
    QVERIFY(dragAndDrop(view.CurrentView()->viewport(), &mime, QPoint(5, 5)));
    QCOMPARE(view.drops.size(), 1);
}

void TestListView::dropHandlerExceptionStaysInside()
{
    DropRecordingView view;
    view.SetFileDropsEnabled(true);
    view.throwOnDrop = true;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), QByteArray("file:///tmp/a.txt\r\n"));
    dragAndDrop(view.CurrentView()->viewport(), &mime, QPoint(5, 5));
    QCOMPARE(view.drops.size(), 1);

    // The view still takes the next drop.
    view.throwOnDrop = false;
    QVERIFY(dragAndDrop(view.CurrentView()->viewport(), &mime, QPoint(6, 6)));
    QCOMPARE(view.drops.size(), 2);
}

void TestListView::dropPathsFromSetUrls()
{
    // Drag sources inside Qt programs fill the data with QMimeData::setUrls().
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x y.txt")), QUrl(QStringLiteral("http://example.com/z")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/\u00e9.txt"))});
    QCOMPARE(localPathsFromMimeData(&mime), (QStringList{"/tmp/x y.txt", "/tmp/\u00e9.txt"}));
    QCOMPARE(localPathsFromMimeData(nullptr), QStringList());
}

void TestListView::typeNames_data()
{
    QTest::addColumn<QString>("primer"); // looked up first, to fill the caches
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected"); // empty: what the MIME database says

    QTest::newRow("plain text") << QString() << "a.txt" << QString();
    QTest::newRow("path") << QString() << "/some/dir/b.txt" << QString();
    QTest::newRow("unknown extension") << QString() << "x.qqqzzz" << "QQQZZZ file";
    QTest::newRow("unknown extension, mixed case") << QString() << "x.QqQzZz" << "QQQZZZ file";
    QTest::newRow("no extension") << QString() << "plainname" << "File";
    QTest::newRow("hidden, unknown") << QString() << ".qqqzzz" << "File";
    QTest::newRow("ends in a dot") << QString() << "name." << "File";
    // Whole-name and prefix globs win over the extension, also when a name
    // with the same extension came first.
    QTest::newRow("Makefile") << "x" << "Makefile" << QString();
    QTest::newRow("README.md after a.md") << "a.md" << "README.md" << QString();
    QTest::newRow("CMakeLists.txt after a.txt") << "a.txt" << "CMakeLists.txt" << QString();
    QTest::newRow("core after a plain name") << "plainname" << "core" << QString();
    QTest::newRow("manual page") << "a.qqqzzz" << "ls.1" << QString();
    QTest::newRow("backup file") << "a.txt" << "a.txt~" << QString();
    QTest::newRow("shared library version") << "a.1" << "libz.so.1" << QString();
    // Globs that start with "*" and are no plain suffix: each is tried only
    // on names that end as it does and hold its plain characters, in any
    // letter case.
    QTest::newRow("shared library, longer version") << "a.2" << "libz.so.1.2" << QString();
    QTest::newRow("shared library, capitals") << "a.1" << "LIBZ.SO.1" << QString();
    QTest::newRow("revision file") << "a.v" << "notes.txt,v" << QString();
    QTest::newRow("animation, capitals") << "a.anim" << "intro.ANIM3" << QString();
    QTest::newRow("ends in percent") << "a.txt" << "draft%" << QString();
    // Suffixes with several dots see past the last extension.
    QTest::newRow("tar.gz after gz") << "b.gz" << "a.tar.gz" << QString();
    QTest::newRow("gz after tar.gz") << "a.tar.gz" << "b.gz" << QString();
    QTest::newRow("TAR.GZ") << "a.tar.gz" << "A.TAR.GZ" << QString();
    // The letter case of an extension can matter.
    QTest::newRow("C++ after C") << "a.c" << "b.C" << QString();
    QTest::newRow("C after C++") << "a.C" << "b.c" << QString();
    QTest::newRow("not UTF-8") << QString() << decodePath("caf\xe9.txt") << mimeComment(QStringLiteral("a.txt"));
}

void TestListView::typeNames()
{
    QFETCH(QString, primer);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);

    if (expected.isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName.section(u'/', -1),
                                                              QMimeDatabase::MatchExtension);
        QVERIFY2(!type.isDefault(), "the MIME database should know this name");
        expected = type.comment();
    }
    if (!primer.isEmpty())
        typeNameForFileName(primer);
    QCOMPARE(typeNameForFileName(fileName), expected);
    QCOMPARE(fileShellInfo(fileName).typeName, expected);
    if (!primer.isEmpty())
        typeNameForFileName(primer);
    QCOMPARE(fileShellInfo(fileName).typeName, expected);
}

void TestListView::typesOfManyEndingsInTurns()
{
    // A thread keeps the endings it typed last; names of more endings than
    // it keeps, met in turns, each get their own ending's type, as a thread
    // that has typed nothing yet gives it.
    const QStringList endings{".txt", ".cpp", ".h", ".png", ".jpg", ".pdf", ".tar.gz", ".gz", ".md", ".json",
                              ".c", ".C", ".hpp", ".py", ".xml", ".html", ".js", ".css", ".svg", ".mp3",
                              ".zip", ".doc", ".jpeg", ".JPG", ".o", ".so", ".rs", ".go", ".java", ".log",
                              ".csv", ".bak", ".qqqa", ".qqqb", ".qqqc", ".iso", ".deb", ".rpm", ".odt",
                              ".ods", ".wav", ".ogg", ".flac", ".mkv", ".mp4", ".avi", ".ts", ".sh",
                              ".pl", ".rb", ".php", ".sql", ".yaml", ".toml", ".ini", ".cfg", ".conf",
                              ".tex", ".bib", ".ps", ".eps", ".ttf", ".otf", ".woff", ".ico", ".gif",
                              ".bmp", ".tif", ".tiff", ".webp", ".7z", ".xz", ".bz2", ".lz", ".tar.xz", ""};
    QStringList names;
    for (const QString &ending : endings)
        names.append(QStringLiteral("file") + ending);
    QList<int> fresh;
    for (const QString &name : names) {
        int type = -2;
        std::unique_ptr<QThread> thread(QThread::create([&] { type = fileNameType(name); }));
        thread->start();
        QVERIFY(thread->wait());
        fresh.append(type);
    }
    // .txt, .cpp and .png are three types.
    QVERIFY(fresh.at(0) != fresh.at(1) && fresh.at(1) != fresh.at(3) && fresh.at(0) != fresh.at(3));
    std::mt19937 shuffle(7);
    for (int round = 0; round < 3; ++round) {
        QList<qsizetype> order(names.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), shuffle);
        for (qsizetype i : order)
            QVERIFY2(fileNameType(names.at(i)) == fresh.at(i), qPrintable(names.at(i)));
    }
}

void TestListView::fifoDescribedByName()
{
    TestDir dir;
    QVERIFY(dir.createFifo("pipe.txt"));
    // Opening the FIFO would block this test for good: the name alone must do.
    const ShellFileInfo info = fileShellInfo(dir.path() + QStringLiteral("pipe.txt"));
    QCOMPARE(info.displayName, QStringLiteral("pipe.txt"));
    QCOMPARE(info.typeName, mimeComment(QStringLiteral("a.txt")));
    QCOMPARE(info.iconIndex, fileShellInfo(QStringLiteral("/nowhere/b.txt")).iconIndex);
}

void TestListView::iconIndexesShared()
{
    const int before = SystemImageList::instance().count();
    const ShellFileInfo a = fileShellInfo(QStringLiteral("/x/a.txt"));
    const ShellFileInfo b = fileShellInfo(QStringLiteral("/y/b.txt"));
    const ShellFileInfo png = fileShellInfo(QStringLiteral("/y/c.png"));
    const ShellFileInfo unknown1 = fileShellInfo(QStringLiteral("/y/c.qqqzzz"));
    const ShellFileInfo unknown2 = fileShellInfo(QStringLiteral("/y/plainname"));

    QCOMPARE(a.iconIndex, b.iconIndex);
    QVERIFY(png.iconIndex != a.iconIndex);
    QCOMPARE(unknown1.iconIndex, unknown2.iconIndex);
    for (const ShellFileInfo &info : {a, png, unknown1}) {
        QVERIFY(info.iconIndex >= 0);
        QVERIFY(!SystemImageList::instance().icon(info.iconIndex).isNull());
    }
    // At most one new icon per new type.
    QVERIFY(SystemImageList::instance().count() <= before + 3);
    QCOMPARE(fileShellInfo(QStringLiteral("/y/d.png")).iconIndex, png.iconIndex);
}

void TestListView::directoryInfo()
{
    const QString directoryType = QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
    const ShellFileInfo folder = FolderShellInfo();
    QCOMPARE(folder.typeName, directoryType);
    QVERIFY(folder.iconIndex >= 0);
    QVERIFY(!SystemImageList::instance().icon(folder.iconIndex).isNull());
    QCOMPARE(&FolderShellInfo(), &FolderShellInfo());
    // Also without a desktop session the folder icon comes from the icon
    // theme, not from the drawn last resort.
    if (QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
        QCOMPARE(SystemImageList::instance().icon(folder.iconIndex).name(), QStringLiteral("folder"));

    const ShellFileInfo sub = directoryShellInfo(QStringLiteral("/tmp/some dir/"));
    QCOMPARE(sub.displayName, QStringLiteral("some dir"));
    QCOMPARE(sub.iconIndex, folder.iconIndex);
    QCOMPARE(sub.typeName, directoryType);
}

void TestListView::nonUtf8NameDisplayed()
{
    const ShellFileInfo info = fileShellInfo(decodePath("/tmp/caf\xe9.txt"));
    QCOMPARE(info.displayName, QStringLiteral("caf\ufffd.txt"));
    QCOMPARE(info.typeName, mimeComment(QStringLiteral("a.txt")));
}

void TestListView::systemImageList()
{
    SystemImageList &icons = SystemImageList::instance();
    const int folder = icons.indexForIconName(QStringLiteral("folder"), QStringLiteral("inode-directory"));
    QCOMPARE(icons.indexForIconName(QStringLiteral("folder")), folder);

    // A name no theme has still gets an icon, not an empty one.
    const int made = icons.indexForIconName(QStringLiteral("no-such-icon-qqqzzz"));
    QVERIFY(made >= 0 && made < icons.count());
    QVERIFY(!icons.icon(made).isNull());
    QVERIFY(!icons.icon(made).pixmap(SystemImageList::SmallIconSize).isNull());
    QVERIFY(!icons.icon(made).pixmap(SystemImageList::LargeIconSize).isNull());

    QVERIFY(icons.icon(-1).isNull());
    QVERIFY(icons.icon(icons.count()).isNull());
}

void TestListView::beepCallsHandler()
{
    int beeps = 0;
    setBeepHandler([&beeps] { ++beeps; });
    beep();
    beep();
    QCOMPARE(beeps, 2);
    setBeepHandler({});
    beep(); // the real beep: nothing to observe, must not call the old handler
    QCOMPARE(beeps, 2);
}

QTEST_MAIN(TestListView)
#include "tst_listview.moc"
