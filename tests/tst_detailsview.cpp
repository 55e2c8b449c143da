// The details view's own geometry: rows found by arithmetic, so every
// answer (indexAt, visualRect, the scroll bars, the keys, the editor's place)
// has to follow rows inserted, removed and moved, and the header's sections
// moved, resized and hidden.

#include "filelist/model/SystemImageList.h"
#include "filelist/widgets/CellTextPainter_p.h"
#include "filelist/widgets/DetailsView.h"
#include "filelist/widgets/ListViewBase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace platform;

namespace {

// A shown details view of `rows` rows "row N" with two more columns, wide
// enough to scroll sideways.
struct Fixture
{
    ListViewBase list;

    explicit Fixture(int rows, bool multiSelect = false)
    {
        list.SetViewStyle(vsReport);
        list.AddColumn(QStringLiteral("Name"), 120, Qt::AlignLeft);
        list.AddColumn(QStringLiteral("Size"), 60, Qt::AlignRight);
        list.AddColumn(QStringLiteral("Type"), 120, Qt::AlignLeft);
        list.SetMultiSelect(multiSelect);
        for (int row = 0; row < rows; ++row)
            addRow(QStringLiteral("row %1").arg(row));
        list.resize(300, 240);
        list.show();
        QApplication::setActiveWindow(&list);
    }

    ListItem *addRow(const QString &caption)
    {
        ListItem *item = list.Items()->add();
        setTexts(item, caption);
        return item;
    }

    static void setTexts(ListItem *item, const QString &caption)
    {
        item->setCaption(caption);
        item->appendSubItem(QStringLiteral("1"));
        item->appendSubItem(QStringLiteral("text"));
    }

    // Makes the viewport exactly `rows` rows high.
    void fitRows(int rows)
    {
        list.resize(list.width(), list.height() - viewport()->height() + rows * rowHeight());
        QCoreApplication::processEvents();
    }

    DetailsView *view() const { return list.ReportView(); }
    QWidget *viewport() const { return view()->viewport(); }
    QModelIndex index(int row, int column = 0) const { return list.Items()->index(row, column); }
    int rowHeight() const { return view()->rowHeight(); }
    // Rows whole on screen.
    int page() const { return viewport()->height() / rowHeight(); }
    int topRow() const { return view()->indexAt(QPoint(2, 0)).row(); }

    // Every row on screen is where indexAt finds it, in every column.
    bool geometryAgrees() const
    {
        for (int y = 0; y < viewport()->height(); y += rowHeight()) {
            const QModelIndex shown = view()->indexAt(QPoint(2, y));
            if (!shown.isValid())
                break;
            for (int column = 0; column < list.Items()->columnCount(); ++column) {
                const QModelIndex cell = index(shown.row(), column);
                const QRect rect = view()->visualRect(cell);
                if (view()->header()->isSectionHidden(column) || rect.width() == 0)
                    continue;
                if (view()->indexAt(rect.center()) != cell)
                    return false;
            }
        }
        return true;
    }
};

QString captionAt(const DetailsView *view, const QPoint &point)
{
    return view->indexAt(point).data().toString();
}

} // namespace

class TestDetailsView : public QObject
{
    Q_OBJECT

private slots:
    void rowChangesKeepRowsAndSelection_data();
    void rowChangesKeepRowsAndSelection();
    void keys_data();
    void keys();
    void scrollToHints_data();
    void scrollToHints();
    void editorStaysOnItsCell();
    void headerSections_data();
    void headerSections();
    void clickBelowTheRowsClearsTheSelection();
    void changesArePainted();
    void cellsPaintedAsTheStylePaintsThem_data();
    void cellsPaintedAsTheStylePaintsThem();
};

void TestDetailsView::rowChangesKeepRowsAndSelection_data()
{
    QTest::addColumn<int>("insertAt");  // -1: none
    QTest::addColumn<int>("insertCount");
    QTest::addColumn<int>("removeFrom"); // -1: none
    QTest::addColumn<int>("removeCount");

    // The view shows rows from 100 on; 110 and 120 are selected, 120 current.
    QTest::newRow("inserted above the screen") << 10 << 5 << -1 << 0;
    QTest::newRow("inserted on screen") << 105 << 3 << -1 << 0;
    QTest::newRow("inserted below the screen") << 180 << 4 << -1 << 0;
    QTest::newRow("removed above the screen") << -1 << 0 << 20 << 7;
    QTest::newRow("removed on screen, not the selected") << -1 << 0 << 111 << 5;
    QTest::newRow("removed up to the end") << -1 << 0 << 150 << 50;
    QTest::newRow("removed and inserted above") << 0 << 12 << 30 << 12;
}

void TestDetailsView::rowChangesKeepRowsAndSelection()
{
    QFETCH(int, insertAt);
    QFETCH(int, insertCount);
    QFETCH(int, removeFrom);
    QFETCH(int, removeCount);

    Fixture f(200, /*multiSelect=*/true);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    ListItemModel *model = f.list.Items();
    ListItem *selectedAbove = model->at(110);
    ListItem *current = model->at(120);
    f.list.SetSelected(current);
    f.list.SetItemSelected(selectedAbove, true);
    f.view()->verticalScrollBar()->setValue(100);
    QCOMPARE(f.topRow(), 100);

    if (removeFrom >= 0) {
        QList<ListItem *> gone;
        for (int row = removeFrom; row < removeFrom + removeCount; ++row)
            gone.append(model->at(row));
        model->remove(gone);
    }
    for (int k = 0; k < insertCount; ++k) {
        ListItem *item = model->create();
        Fixture::setTexts(item, QStringLiteral("new %1").arg(k));
        model->insert(insertAt + k, item);
    }
    QCoreApplication::processEvents();

    // The scroll bar counts rows: the top row is the row at its value, as
    // far down as the rows still reach. Changes that follow one another
    // closely set the range with their gathered repaint.
    QScrollBar *bar = f.view()->verticalScrollBar();
    QTRY_COMPARE(bar->maximum(), std::max(0, model->count() - f.page()));
    QCOMPARE(f.topRow(), bar->value());
    QCOMPARE(captionAt(f.view(), QPoint(2, 0)), model->at(bar->value())->caption());
    QVERIFY(f.geometryAgrees());

    // The selected rows and the current row stay on their items.
    QCOMPARE(f.list.ItemFocused(), current);
    QCOMPARE(f.list.SelectedItems(), (QList<ListItem *>{selectedAbove, current}));
    // Where the current row is drawn is where a click finds it.
    const QModelIndex currentIndex = f.index(current->index());
    QCOMPARE(f.view()->currentIndex().row(), current->index());
    QCOMPARE(f.view()->indexAt(f.view()->visualRect(currentIndex).center()), currentIndex);
}

void TestDetailsView::keys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("pagesDown"); // the new current row: start + pages * page + rows
    QTest::addColumn<int>("rowsDown");
    QTest::addColumn<int>("selected");  // rows selected after the key; -1: as many as the move covers
    QTest::addColumn<bool>("sideways"); // the rows scrolled to the right

    const int none = Qt::NoModifier;
    QTest::newRow("down") << 5 << int(Qt::Key_Down) << none << 0 << 1 << 1 << false;
    QTest::newRow("up at the first row stays") << 0 << int(Qt::Key_Up) << none << 0 << 0 << 1 << false;
    QTest::newRow("page down: a screen's rows on") << 5 << int(Qt::Key_PageDown) << none << 1 << 0 << 1 << false;
    QTest::newRow("page up: a screen's rows back") << 60 << int(Qt::Key_PageUp) << none << -1 << 0 << 1 << false;
    QTest::newRow("page up near the top: the first row") << 3 << int(Qt::Key_PageUp) << none << 0 << -3 << 1 << false;
    QTest::newRow("page down near the end: the last row") << 97 << int(Qt::Key_PageDown) << none << 0 << 2 << 1 << false;
    QTest::newRow("home") << 40 << int(Qt::Key_Home) << none << 0 << -40 << 1 << false;
    QTest::newRow("end") << 40 << int(Qt::Key_End) << none << 0 << 59 << 1 << false;
    QTest::newRow("shift page down selects the rows passed") << 5 << int(Qt::Key_PageDown) << int(Qt::ShiftModifier)
                                                             << 1 << 0 << -1 << false;
    QTest::newRow("shift end") << 90 << int(Qt::Key_End) << int(Qt::ShiftModifier) << 0 << 9 << 10 << false;
    QTest::newRow("ctrl down moves the current row only") << 5 << int(Qt::Key_Down) << int(Qt::ControlModifier)
                                                          << 0 << 1 << 1 << false;
    QTest::newRow("right scrolls sideways") << 5 << int(Qt::Key_Right) << none << 0 << 0 << 1 << true;
    QTest::newRow("left at the left edge stays") << 5 << int(Qt::Key_Left) << none << 0 << 0 << 1 << false;
}

void TestDetailsView::keys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, pagesDown);
    QFETCH(int, rowsDown);
    QFETCH(int, selected);
    QFETCH(bool, sideways);

    Fixture f(100, /*multiSelect=*/true);
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    f.fitRows(10);
    f.view()->setFocus();
    f.list.SetSelected(f.list.Items()->at(start));
    const int page = f.page();
    QCOMPARE(page, 10);

    QTest::keyClick(f.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    const int expected = start + pagesDown * page + rowsDown;
    QCOMPARE(f.view()->currentIndex().row(), expected);
    QCOMPARE(f.list.ItemFocused(), f.list.Items()->at(expected));
    QCOMPARE(f.list.SelCount(), selected < 0 ? std::abs(expected - start) + 1 : selected);
    // The new current row is whole on screen.
    const QRect shown = f.view()->visualRect(f.index(expected));
    QVERIFY(f.viewport()->rect().contains(shown.adjusted(f.view()->horizontalScrollBar()->value(), 0, 0, 0)));
    QCOMPARE(f.view()->horizontalScrollBar()->value() > 0, sideways);
    QCOMPARE(f.view()->header()->offset(), f.view()->horizontalScrollBar()->value());
}

void TestDetailsView::scrollToHints_data()
{
    QTest::addColumn<int>("scrollMode");
    QTest::addColumn<int>("hint");
    QTest::addColumn<int>("row");

    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
        const char *name = mode == QAbstractItemView::ScrollPerItem ? "rows" : "pixels";
        for (const int row : {0, 37, 99}) {
            QTest::addRow("%s, ensure visible, row %d", name, row) << int(mode) << int(QAbstractItemView::EnsureVisible) << row;
            QTest::addRow("%s, at top, row %d", name, row) << int(mode) << int(QAbstractItemView::PositionAtTop) << row;
            QTest::addRow("%s, at bottom, row %d", name, row) << int(mode) << int(QAbstractItemView::PositionAtBottom) << row;
            QTest::addRow("%s, at centre, row %d", name, row) << int(mode) << int(QAbstractItemView::PositionAtCenter) << row;
        }
    }
}

void TestDetailsView::scrollToHints()
{
    QFETCH(int, scrollMode);
    QFETCH(int, hint);
    QFETCH(int, row);

    Fixture f(100);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    DetailsView *view = f.view();
    view->setVerticalScrollMode(QAbstractItemView::ScrollMode(scrollMode));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const int before = view->verticalScrollBar()->value();
    const bool wasShown = f.viewport()->rect().contains(view->visualRect(f.index(row)));

    view->scrollTo(f.index(row), QAbstractItemView::ScrollHint(hint));

    const QRect area = f.viewport()->rect();
    const QRect rect = view->visualRect(f.index(row));
    QVERIFY2(area.contains(rect), qPrintable(QStringLiteral("row at %1").arg(rect.top())));
    QCOMPARE(view->indexAt(rect.center()).row(), row);
    const int height = f.rowHeight();
    const QScrollBar *bar = view->verticalScrollBar();
    switch (hint) {
    case QAbstractItemView::EnsureVisible:
        if (wasShown)
            QCOMPARE(bar->value(), before);
        break;
    case QAbstractItemView::PositionAtTop:
        // At the top unless the rows end before the screen does.
        if (bar->value() < bar->maximum())
            QCOMPARE(rect.top(), 0);
        break;
    case QAbstractItemView::PositionAtBottom:
        // The next row would not fit below it.
        if (bar->value() > 0)
            QVERIFY(rect.bottom() + height > area.bottom());
        break;
    case QAbstractItemView::PositionAtCenter:
        if (bar->value() > 0 && bar->value() < bar->maximum())
            QVERIFY(std::abs(rect.center().y() - area.center().y()) <= height);
        break;
    }
}

void TestDetailsView::editorStaysOnItsCell()
{
    Fixture f(100);
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    f.list.SetReadOnly(false);
    DetailsView *view = f.view();
    view->setFocus();
    f.list.SetSelected(f.list.Items()->at(20));
    view->scrollTo(f.index(20), QAbstractItemView::PositionAtTop);
    ListItem *edited = f.list.Items()->at(20);
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = f.viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());

    const auto onCaptionCell = [&] {
        const QRect cell = view->visualRect(f.index(edited->index(), 0));
        const QRect place = editor->geometry();
        // On the caption cell: its row, within its column.
        return place.center().y() >= cell.top() && place.center().y() <= cell.bottom()
            && place.left() >= cell.left() - 2 && place.right() <= cell.right() + 2;
    };
    QVERIFY(onCaptionCell());

    // Scrolled by two rows, the editor moves with its cell.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 2);
    QVERIFY(onCaptionCell());
    // Sideways too, with the header.
    view->horizontalScrollBar()->setValue(15);
    QCOMPARE(view->header()->offset(), 15);
    QVERIFY(onCaptionCell());
    // Rows inserted above push the cell, and the editor with it, down.
    for (int k = 0; k < 3; ++k) {
        ListItem *item = f.list.Items()->create();
        Fixture::setTexts(item, QStringLiteral("new"));
        f.list.Items()->insert(0, item);
    }
    QCoreApplication::processEvents();
    QCOMPARE(edited->index(), 23);
    QVERIFY(onCaptionCell());

    editor->setText(QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(edited->caption(), QStringLiteral("renamed"));
}

void TestDetailsView::headerSections_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("moved") << QStringLiteral("move");
    QTest::newRow("resized") << QStringLiteral("resize");
    QTest::newRow("hidden") << QStringLiteral("hide");
    QTest::newRow("zero width") << QStringLiteral("zero");
    QTest::newRow("scrolled sideways") << QStringLiteral("scroll");
}

void TestDetailsView::headerSections()
{
    QFETCH(QString, change);

    Fixture f(30);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    DetailsView *view = f.view();
    QHeaderView *header = view->header();
    if (change == "move")
        header->moveSection(2, 1); // Type before Size
    else if (change == "resize")
        header->resizeSection(0, header->sectionSize(0) + 70);
    else if (change == "hide")
        header->hideSection(1);
    else if (change == "zero")
        header->resizeSection(1, 0);
    else if (change == "scroll")
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();

    // The cells lie under their sections, in the sections' order, and a
    // point finds the cell that is drawn there.
    QCOMPARE(view->horizontalScrollBar()->maximum(), std::max(0, header->length() - f.viewport()->width()));
    QCOMPARE(header->offset(), view->horizontalScrollBar()->value());
    for (int column = 0; column < 3; ++column) {
        const QRect rect = view->visualRect(f.index(4, column));
        if (header->isSectionHidden(column)) {
            QVERIFY(!rect.isValid());
            continue;
        }
        QCOMPARE(rect.left(), header->sectionViewportPosition(column));
        QCOMPARE(rect.width(), header->sectionSize(column));
        if (rect.width() > 0 && rect.right() >= 0 && rect.left() < f.viewport()->width())
            QCOMPARE(view->indexAt(rect.center()), f.index(4, column));
    }
    QVERIFY(f.geometryAgrees());
    // Right of the last section there is no cell.
    const int end = header->length() - header->offset();
    if (end < f.viewport()->width())
        QVERIFY(!view->indexAt(QPoint(end + 2, 5)).isValid());
}

void TestDetailsView::clickBelowTheRowsClearsTheSelection()
{
    Fixture f(3, /*multiSelect=*/true);
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, f.view()->visualRect(f.index(0)).center());
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.view()->visualRect(f.index(2, 1)).center());
    QCOMPARE(f.list.SelCount(), 3);
    // Whole rows are selected, whichever cell was clicked.
    QVERIFY(f.view()->selectionModel()->isRowSelected(1, {}));

    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, f.viewport()->height() - 3));
    QCOMPARE(f.list.SelCount(), 0);
}

void TestDetailsView::changesArePainted()
{
    Fixture f(50);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    // What each paint showed at the top: the view's geometry when painting.
    int paints = 0;
    QString paintedTop;
    struct Counter : QObject
    {
        std::function<void()> painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            return false;
        }
    } counter;
    counter.painted = [&] {
        ++paints;
        paintedTop = captionAt(f.view(), QPoint(2, 0));
    };
    f.viewport()->installEventFilter(&counter);
    ListItemModel *model = f.list.Items();
    const auto insertAtTop = [&](const QString &caption) {
        ListItem *item = model->create();
        Fixture::setTexts(item, caption);
        model->insert(0, item);
    };

    // After a quiet while a change shows at once: the next turn paints it.
    QTest::qWait(DetailsView::RepaintInterval + 20);
    paints = 0;
    insertAtTop(QStringLiteral("first"));
    QTRY_COMPARE(paintedTop, QStringLiteral("first"));

    // Changes that keep coming, a turn apart, are gathered; the last of
    // them is painted all the same once they stop.
    for (int k = 0; k < 20; ++k) {
        insertAtTop(QStringLiteral("storm %1").arg(k));
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(paintedTop, QStringLiteral("storm 19"));
    // A row changed, added or removed below the screen paints nothing.
    QTest::qWait(DetailsView::RepaintInterval + 20);
    paints = 0;
    model->at(model->count() - 1)->setCaption(QStringLiteral("changed below"));
    ListItem *below = model->create();
    Fixture::setTexts(below, QStringLiteral("added below"));
    model->insert(model->count() - 5, below);
    model->remove(model->count() - 2);
    QCoreApplication::processEvents();
    QTest::qWait(DetailsView::RepaintInterval + 20);
    QCOMPARE(paints, 0);
}

void TestDetailsView::cellsPaintedAsTheStylePaintsThem_data()
{
    QTest::addColumn<bool>("alternating");
    QTest::addColumn<int>("nameWidth"); // narrow: long captions elided
    QTest::addColumn<bool>("boldFont");
    QTest::addColumn<bool>("styleOfItsOwn");

    QTest::newRow("plain") << false << 160 << false << false;
    QTest::newRow("alternating colours") << true << 160 << false << false;
    QTest::newRow("elided captions") << false << 50 << false << false;
    QTest::newRow("another font") << true << 70 << true << false;
    QTest::newRow("a style that draws texts its own way") << false << 160 << false << true;
}

// One-line cells have their texts laid out once and kept between paints;
// what the view shows is what the style paints, pixel for pixel: captions
// with and without icons, elided or not, right-aligned sizes, the selected
// and current rows (active and not), and the texts after a rename and after
// a font change. The texts are drawn as the common style draws them (here
// unchecked); a style that draws them otherwise is found out by comparing
// the first cell of each look, and draws them itself.
void TestDetailsView::cellsPaintedAsTheStylePaintsThem()
{
    QFETCH(bool, alternating);
    QFETCH(int, nameWidth);
    QFETCH(bool, boldFont);
    QFETCH(bool, styleOfItsOwn);

    // A style whose item views show their texts in capitals.
    struct CapitalsStyle : QProxyStyle
    {
        CapitalsStyle()
            : QProxyStyle(QStringLiteral("fusion"))
        {
        }
        void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                         const QWidget *widget) const override
        {
            if (const auto *cell = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
                QStyleOptionViewItem upper = *cell;
                upper.text = upper.text.toUpper();
                QProxyStyle::drawControl(element, &upper, painter, widget);
                return;
            }
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    };
    CapitalsStyle capitals;

    Fixture f(0, /*multiSelect=*/true);
    if (styleOfItsOwn)
        f.view()->setStyle(&capitals);
    const int fileIcon = SystemImageList::instance().indexForIconName(QStringLiteral("text-x-generic"));
    const QStringList captions{QStringLiteral("a"), QStringLiteral("Report of the year 2026 (final).pdf"),
                               QStringLiteral("naïve café"), QStringLiteral("x"), QStringLiteral("Makefile")};
    for (int row = 0; row < 12; ++row) {
        ListItem *item = f.addRow(captions.at(row % captions.size()) + QString::number(row));
        if (row % 3 != 2)
            item->setImageIndex(fileIcon);
    }
    f.view()->setAlternatingRowColors(alternating);
    f.view()->header()->resizeSection(0, nameWidth);
    f.list.SetSelected(f.list.Items()->at(4));
    f.list.SetItemSelected(f.list.Items()->at(7), true);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));

    const auto shown = [&](detail::CellTextPainting painting) {
        detail::setCellTextPainting(painting);
        QImage image(f.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        f.viewport()->render(&image);
        detail::setCellTextPainting(detail::CellTextPainting::Checked);
        return image;
    };
    const auto compare = [&](const char *when) {
        const QImage kept = shown(styleOfItsOwn ? detail::CellTextPainting::Checked
                                                : detail::CellTextPainting::Unchecked);
        if (kept != shown(detail::CellTextPainting::Off))
            QFAIL(qPrintable(QStringLiteral("painted otherwise than the style %1").arg(QLatin1String(when))));
    };
    compare("at first");
    f.view()->setFocus();
    QApplication::setActiveWindow(nullptr);
    compare("in an inactive window");
    QApplication::setActiveWindow(&f.list);
    f.list.Items()->at(4)->setCaption(QStringLiteral("renamed to something else entirely.txt"));
    compare("after a rename");
    if (boldFont) {
        // Texts of the same widths in another font are laid out again.
        QList<int> widths;
        for (int column = 0; column < f.view()->header()->count(); ++column)
            widths.append(f.view()->header()->sectionSize(column));
        QFont font = f.view()->font();
        font.setBold(true);
        font.setPointSize(font.pointSize() + 3);
        f.view()->setFont(font);
        for (int column = 0; column < widths.size(); ++column)
            f.view()->header()->resizeSection(column, widths.at(column));
        QCoreApplication::processEvents();
        compare("after a font change");
    }
}

QTEST_MAIN(TestDetailsView)
#include "tst_detailsview.moc"
