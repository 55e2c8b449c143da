/*
 * A flat table view over the model's rows under rootIndex(), with its own horizontal QHeaderView
 * giving column order, widths and sideways offset, and one uniform row height, cached in
 * m_rowHeight, for every row. Row geometry comes from that height and the vertical scroll bar:
 * rowY() and rowAtY() convert between rows and viewport y, and visualRect(), indexAt(), scrolling,
 * selection and painting all build on them. Model changes do not repaint at once: they go through
 * scheduleRowsRepaint(), which repaints at most once per RepaintInterval. While a repaint waits on
 * m_repaintTimer, scroll-bar ranges are left stale under m_rangesDue and set by repaintRows() or
 * scrollTo().
 */
#include "DetailsView.h"

#include <QApplication>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace platform {

// The header is a child placed by updateGeometries() in the top viewport margin; the connections
// below keep the scroll ranges and the viewport in step with it.
DetailsView::DetailsView(QWidget *parent)
    : QAbstractItemView(parent)
    , m_header(new QHeaderView(Qt::Horizontal, this))
{
    // As a tree view's header: sections can be moved but the first, captions
    // sit on the left.
    m_header->setSectionsMovable(true);
    m_header->setFirstSectionMovable(false);
    m_header->setStretchLastSection(true);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setHorizontalScrollMode(ScrollPerPixel);

    // A resized section changes the header's length, hence the horizontal range.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    // Moving sections moves the cell an open editor sits on, but not the header's length.
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        updateEditorGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::geometriesChanged, this, [this] { updateGeometries(); });
    // The cached row height may come from the icon size (see rowHeight()), so it is measured
    // again.
    connect(this, &QAbstractItemView::iconSizeChanged, this, [this] {
        m_rowHeight = 0;
        updateGeometries();
    });
}

DetailsView::~DetailsView() = default;

bool DetailsView::isHeaderHidden() const
{
    return m_header->isHidden();
}

void DetailsView::setHeaderHidden(bool hide)
{
    m_header->setHidden(hide);
    updateGeometries();
}

void DetailsView::setModel(QAbstractItemModel *newModel)
{
    if (newModel == model())
        return;
    // Drops this view's connections to the old model, so its removals stop reaching rowsChanged().
    if (QAbstractItemModel *old = model())
        disconnect(old, nullptr, this, nullptr);
    // The header first: the view hands it its new selection model.
    m_header->setModel(newModel);
    QAbstractItemView::setModel(newModel);
    m_rowHeight = 0;
    if (newModel) {
        // Removals reach QAbstractItemView through a private slot only.
        connect(newModel, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent, int start) {
            // Only rows at the model's top level move the ranges, as in rowsInserted().
            if (parent.isValid())
                return;
            // Row 0 is the row whose size hints give the height, so the height is measured again.
            if (start == 0)
                m_rowHeight = 0;
            rowsChanged(start);
        });
    }
    updateGeometries();
}

void DetailsView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QAbstractItemView::setSelectionModel(selectionModel);
    m_header->setSelectionModel(selectionModel);
}

int DetailsView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int DetailsView::columnCount() const
{
    return model() ? model()->columnCount(rootIndex()) : 0;
}

// The height of every row: the tallest delegate size hint over row 0's columns, kept until
// something resets m_rowHeight to 0. With no rows or no hint, the font or icon height plus 2 (font
// 17, icon 16: 19).
int DetailsView::rowHeight() const
{
    if (m_rowHeight > 0)
        return m_rowHeight;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int height = 0;
    if (rowCount() > 0) {
        for (int column = 0; column < columnCount(); ++column) {
            const QModelIndex index = model()->index(0, column, rootIndex());
            if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
                height = std::max(height, delegate->sizeHint(option, index).height());
        }
    }
    if (height <= 0)
        height = std::max(fontMetrics().height(), iconSize().height()) + 2;
    m_rowHeight = height;
    return height;
}

int DetailsView::topRow() const
{
    const QScrollBar *bar = verticalScrollBar();
    // Per item the scroll value is a row; per pixel it is divided (value 95, height 20: row 4).
    return verticalScrollMode() == ScrollPerItem ? bar->value() : bar->value() / rowHeight();
}

int DetailsView::verticalOffset() const
{
    const QScrollBar *bar = verticalScrollBar();
    return verticalScrollMode() == ScrollPerItem ? bar->value() * rowHeight() : bar->value();
}

int DetailsView::horizontalOffset() const
{
    return m_header->offset();
}

int DetailsView::rowY(int row) const
{
    // Row 5 with height 20 and offset 30 lies at y 70; rows above the screen give negative y.
    return row * rowHeight() - verticalOffset();
}

// -1 for a point above the first row or below the last one.
int DetailsView::rowAtY(int y) const
{
    const int contentY = y + verticalOffset();
    if (contentY < 0)
        return -1;
    const int row = contentY / rowHeight();
    return row < rowCount() ? row : -1;
}

QRect DetailsView::visualRect(const QModelIndex &index) const
{
    // An empty rect for indexes of another model or parent, or in a hidden column.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()
        || m_header->isSectionHidden(index.column()))
        return {};
    return QRect(m_header->sectionViewportPosition(index.column()), rowY(index.row()),
                 m_header->sectionSize(index.column()), rowHeight());
}

QModelIndex DetailsView::indexAt(const QPoint &point) const
{
    const int row = rowAtY(point.y());
    if (row < 0)
        return {};
    // -1 right of the last section.
    const int column = m_header->logicalIndexAt(point.x());
    if (column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

bool DetailsView::isIndexHidden(const QModelIndex &index) const
{
    return m_header->isSectionHidden(index.column());
}

void DetailsView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    if (m_rangesDue)
        updateScrollBars(); // a row that just came may lie past the last range
    const int row = index.row();
    const int viewHeight = viewport()->height();
    const int height = rowHeight();
    QScrollBar *vertical = verticalScrollBar();
    // Per item the scroll value counts rows, and the page step is the number of whole rows shown.
    if (verticalScrollMode() == ScrollPerItem) {
        const int top = vertical->value();
        const int bottom = top + vertical->pageStep();
        if (hint == EnsureVisible && row >= top && row < bottom) {
            // already whole on screen
        } else if (hint == PositionAtTop || (hint == EnsureVisible && row < top)) {
            vertical->setValue(row);
        } else {
            // At the bottom (or the centre, leaning to the top): as many rows
            // above it as fit.
            const int space = hint == PositionAtCenter ? viewHeight / 2 + height - 1 : viewHeight;
            vertical->setValue(space > height ? std::max(0, row - space / height + 1) : row);
        }
    } else {
        const int y = row * height;
        const int offset = vertical->value();
        // A row taller than the viewport is shown from its top.
        if (hint == PositionAtTop || (hint == EnsureVisible && (y < offset || viewHeight < height)))
            vertical->setValue(y);
        else if (hint == PositionAtBottom || (hint == EnsureVisible && y + height > offset + viewHeight))
            vertical->setValue(y + height - viewHeight);
        else if (hint == PositionAtCenter)
            vertical->setValue(y - (viewHeight - height) / 2);
    }

    // Sideways to the cell's column, as a tree view does.
    const int column = index.column();
    if (m_header->isSectionHidden(column))
        return;
    const int viewWidth = viewport()->width();
    const int x = m_header->sectionPosition(column);
    const int width = m_header->sectionSize(column);
    QScrollBar *horizontal = horizontalScrollBar();
    // Centred, or the left edge brought in when the column starts off screen or is wider than the
    // view, or the right edge when it ends past it.
    if (hint == PositionAtCenter) {
        horizontal->setValue(x - (viewWidth - width) / 2);
    } else if (x - m_header->offset() < 0 || width > viewWidth) {
        horizontal->setValue(x);
    } else if (x - m_header->offset() + width > viewWidth) {
        horizontal->setValue(x - viewWidth + width);
    }
}

QModelIndex DetailsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0 || columnCount() == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        // The first key only makes the first row current.
        return model()->index(0, m_header->logicalIndex(0), rootIndex());
    }
    const int column = current.column();
    int row = current.row();
    // The column never changes: up, down, page, home and end move within the current column.
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
    case MoveNext:
        row = std::min(rows - 1, row + 1);
        break;
    case MovePageUp: {
        // The row a viewport's height above, as a tree view pages.
        const int target = rowAtY(rowY(row) - viewport()->height());
        row = target < 0 ? 0 : target;
        break;
    }
    case MovePageDown: {
        const int target = rowAtY(rowY(row) + viewport()->height());
        row = target < 0 ? rows - 1 : target;
        break;
    }
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight: {
        // Whole rows are selected: the arrows scroll sideways instead.
        QScrollBar *bar = horizontalScrollBar();
        const int step = cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep();
        bar->setValue(bar->value() + step);
        // Returning the current index leaves current and selection as they were.
        return current;
    }
    }
    return model()->index(row, column, rootIndex());
}

void DetailsView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // A selection always spans whole rows, from column 0 to the last, whatever columns the rect
    // touches.
    if (!selectionModel() || rect.isNull() || !model())
        return;
    const QRect area = rect.normalized();
    int top = rowAtY(area.top());
    int bottom = rowAtY(area.bottom());
    const bool topHit = top >= 0 && m_header->logicalIndexAt(area.left()) >= 0;
    const bool bottomHit = bottom >= 0 && m_header->logicalIndexAt(area.right()) >= 0;
    if (!topHit && !bottomHit) {
        // Empty space (below the last row, right of the last column).
        if (command & QItemSelectionModel::Clear)
            selectionModel()->clear();
        return;
    }
    const int rows = rowCount();
    // A corner off the rows is clamped by side: dragging from row 3 to below the last of 10 rows
    // gives bottom -1, which becomes 9, so rows 3 to 9 are selected.
    if (top < 0)
        top = area.top() + verticalOffset() < 0 ? 0 : rows - 1;
    if (bottom < 0)
        bottom = area.bottom() + verticalOffset() < 0 ? 0 : rows - 1;
    if (top > bottom)
        std::swap(top, bottom);
    const QItemSelection selection(model()->index(top, 0, rootIndex()),
                                   model()->index(bottom, columnCount() - 1, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion DetailsView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Whole rows, limited to what the viewport shows: a selection of a
    // million rows is one rectangle.
    const QRect shown = viewport()->rect();
    const int height = rowHeight();
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        // Clamped to a row beyond the viewport so range ends far off screen do not give huge
        // rects; the intersection then trims it to the viewport.
        const int top = std::max(rowY(range.top()), shown.top() - height);
        const int bottom = std::min(rowY(range.bottom()) + height, shown.bottom() + height);
        if (top < bottom)
            region += QRect(shown.left(), top, shown.width(), bottom - top) & shown;
    }
    return region;
}

void DetailsView::updateScrollBars()
{
    // Cleared first: whatever was deferred by rowsChanged() is now applied.
    m_rangesDue = false;
    const int rows = rowCount();
    const QSize view = viewport()->size();
    QScrollBar *vertical = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        // Per item: viewport 200 and height 20 give a page of 10, so 50 rows range over 0 to 40.
        const int page = std::max(1, view.height() / rowHeight());
        vertical->setSingleStep(1);
        vertical->setPageStep(page);
        vertical->setRange(0, std::max(0, rows - page));
    } else {
        vertical->setSingleStep(rowHeight());
        vertical->setPageStep(view.height());
        // Computed in 64 bits and capped at INT_MAX: rows times height can pass int's range.
        vertical->setRange(0, std::max(0, int(std::min<qint64>(qint64(rows) * rowHeight() - view.height(), INT_MAX))));
    }
    QScrollBar *horizontal = horizontalScrollBar();
    // Single step: viewport width over columns plus one, at least 2.
    horizontal->setSingleStep(std::max(view.width() / (columnCount() + 1), 2));
    horizontal->setPageStep(view.width());
    horizontal->setRange(0, std::max(0, m_header->length() - view.width()));
}

void DetailsView::updateGeometries()
{
    // Setting the margins and the header's geometry can bring the header's geometriesChanged,
    // which is connected back here.
    if (m_inGeometryUpdate)
        return;
    m_inGeometryUpdate = true;
    // The header sits in the margin above the viewport, as wide as it.
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    // QHeaderView's updateGeometries() is not public, so it is reached by name through the
    // meta-object.
    QMetaObject::invokeMethod(m_header, "updateGeometries");
    updateScrollBars();
    // After the ranges are set, since setRange() may have clamped the scroll value the header must
    // follow.
    m_header->setOffset(horizontalScrollBar()->value());
    m_inGeometryUpdate = false;
    // Called after the guard is lifted, so the base class's own work runs at every call.
    QAbstractItemView::updateGeometries();
}

QSize DetailsView::viewportSizeHint() const
{
    const int rows = rowCount();
    if (rows == 0)
        return QAbstractItemView::viewportSizeHint();
    // Rows times height is plain int arithmetic here, unlike updateScrollBars().
    return QSize(m_header->length(), rows * rowHeight() + (m_header->isHidden() ? 0 : m_header->height()));
}

void DetailsView::scrollContentsBy(int dx, int dy)
{
    if (dx)
        m_header->setOffset(horizontalScrollBar()->value());
    // Per item dy counts rows; scrolling the viewport needs pixels.
    if (verticalScrollMode() == ScrollPerItem)
        dy *= rowHeight();
    // While drag-selecting the whole viewport is repainted rather than scrolled.
    if (state() == DragSelectingState || std::abs(dy) >= viewport()->height()) {
        // A jump of a whole page or more: nothing on screen stays.
        viewport()->update();
        return;
    }
    // The viewport's pixels and its children (an open editor) move along.
    viewport()->scroll(dx, dy);
}

void DetailsView::doItemsLayout()
{
    // Nothing is laid out per row: the ranges, and a repaint.
    m_rowHeight = 0;
    // The row height is measured again before the ranges are set from it.
    updateGeometries();
    scheduleRowsRepaint();
}

void DetailsView::reset()
{
    m_rowHeight = 0;
    QAbstractItemView::reset();
}

void DetailsView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Rows under an item are not shown, so they move nothing.
    if (parent.isValid())
        return;
    if (start == 0)
        m_rowHeight = 0;
    rowsChanged(start);
}

void DetailsView::rowsChanged(int first)
{
    // Setting a range repaints the scroll bar and lays the scroll area out
    // again: while a storm's repaints wait, the ranges wait with them.
    if (m_repaintTimer.isActive()) {
        // Picked up by repaintRows() when the timer fires, or by scrollTo() before it.
        m_rangesDue = true;
        return;
    }
    updateScrollBars();
    // Rows that come or go below the screen move nothing on it (a scroll
    // they cause repaints by itself).
    if (first <= lastShownRow())
        scheduleRowsRepaint();
}

int DetailsView::lastShownRow() const
{
    // Top row plus the rows a viewport holds, plus one for a partly shown row: top 4, viewport
    // 200, height 20 gives 15.
    return topRow() + viewport()->height() / rowHeight() + 1;
}

void DetailsView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Changes outside the shown level are ignored.
    if (!topLeft.isValid() || topLeft.parent() != rootIndex())
        return;
    // QAbstractItemView would repaint at once; it is asked only while an
    // editor is open, which takes the cell's new text from it.
    if (state() == EditingState)
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft.row() == 0)
        m_rowHeight = 0;
    // Repainted only when the changed rows overlap the rows from topRow() to lastShownRow().
    if (bottomRight.row() >= topRow() && topLeft.row() <= lastShownRow())
        scheduleRowsRepaint();
}

void DetailsView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Both the old and the new current rows are repainted, since drawRow() frames a whole row.
    QAbstractItemView::currentChanged(current, previous);
    // The focus frame goes around the whole row.
    if (previous.isValid())
        updateRow(previous.row());
    if (current.isValid())
        updateRow(current.row());
}

void DetailsView::updateRow(int row)
{
    viewport()->update(QRect(0, rowY(row), viewport()->width(), rowHeight()));
}

void DetailsView::scheduleRowsRepaint()
{
    // The flag stays set from repaintRows() to the next paintEvent(), so calls in between queue
    // nothing more.
    if (m_repaintTimer.isActive() || m_repaintRequested)
        return; // a repaint is coming, and it paints the rows as they are then
    if (!isVisible())
        return; // painted whole when shown
    // An invalid timer (no repaint yet) counts as a full interval, so the first change repaints at
    // once.
    const qint64 since = m_sinceRowsRepaint.isValid() ? m_sinceRowsRepaint.elapsed() : RepaintInterval;
    if (since >= RepaintInterval) {
        repaintRows();
        return;
    }
    // Otherwise the repaint waits for the rest of the interval since the last one.
    m_repaintTimer.start(int(RepaintInterval - since), this);
}

void DetailsView::repaintRows()
{
    // Stopped here too, since a repaint that runs at once may find a timer started earlier.
    m_repaintTimer.stop();
    if (m_rangesDue)
        updateScrollBars();
    m_sinceRowsRepaint.start();
    m_repaintRequested = true;
    viewport()->update();
}

void DetailsView::timerEvent(QTimerEvent *event)
{
    // m_repaintTimer delivers its ticks as timer events to this view; other timers go to the base
    // class.
    if (event->timerId() == m_repaintTimer.timerId()) {
        repaintRows();
        return;
    }
    QAbstractItemView::timerEvent(event);
}

bool DetailsView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        // Styles that show the row under the mouse show the whole row.
        QModelIndex hovered;
        // The hovered row is held as its column-0 index, so moving between cells of one row
        // repaints nothing.
        if (event->type() != QEvent::HoverLeave) {
            hovered = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
            if (hovered.isValid())
                hovered = hovered.sibling(hovered.row(), 0);
        }
        if (hovered != m_hovered) {
            if (m_hovered.isValid())
                updateRow(m_hovered.row());
            m_hovered = hovered;
            if (hovered.isValid())
                updateRow(hovered.row());
        }
        break;
    }
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void DetailsView::changeEvent(QEvent *event)
{
    // Font and style change the size hints the row height comes from.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeight = 0;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

void DetailsView::paintEvent(QPaintEvent *event)
{
    // Cleared so the next change schedules a repaint again.
    m_repaintRequested = false;
    QPainter painter(viewport());
    const int rows = rowCount();
    const int columns = m_header->count();
    const QRect area = event->rect();
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const int height = rowHeight();
    if (rows > 0 && columns > 0) {
        // visualIndexAt() gives -1 outside the sections; the exposed area is then clamped to the
        // first or last column.
        int firstVisual = m_header->visualIndexAt(area.left());
        int lastVisual = m_header->visualIndexAt(area.right());
        if (firstVisual < 0)
            firstVisual = 0;
        if (lastVisual < 0)
            lastVisual = columns - 1;
        // Painting starts at the first row the exposed area reaches and stops at the first row
        // below it.
        const int firstRow = std::max(0, (area.top() + verticalOffset()) / height);
        for (int row = firstRow; row < rows; ++row) {
            const int y = rowY(row);
            if (y > area.bottom())
                break;
            drawRow(&painter, base, row, y, firstVisual, lastVisual);
        }
    }
    // Alternating colours go on below the last row.
    if (alternatingRowColors() && height > 0) {
        // Starts after the last model row, or at the exposed top if lower, and skips bands wholly
        // above the area.
        int row = std::max(rows, std::max(0, (area.top() + verticalOffset()) / height));
        QStyleOptionViewItem option = base;
        for (int y = rowY(row); y <= area.bottom(); y += height, ++row) {
            if (y + height <= area.top())
                continue;
            option.rect = QRect(0, y, viewport()->width(), height);
            // Parity follows the row number, so the stripes continue the rows' pattern.
            option.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        }
    }
}

void DetailsView::drawRow(QPainter *painter, const QStyleOptionViewItem &base, int row, int y, int firstVisual,
                          int lastVisual) const
{
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() && current.isValid() && current.row() == row;
    const bool alternate = alternatingRowColors() && (row & 1);
    const bool hovered = m_hovered.isValid() && m_hovered.row() == row;
    const int columns = m_header->count();
    // Where the row begins and ends, for styles that draw a selection across
    // a row as one piece.
    int firstShown = -1;
    int lastShown = -1;
    // Found over all sections, not only those repainted, so a partly repainted row keeps its
    // Beginning and End cells: three shown columns give Beginning, Middle, End; one gives OnlyOne.
    for (int visual = 0; visual < columns; ++visual) {
        if (!m_header->isSectionHidden(m_header->logicalIndex(visual))) {
            if (firstShown < 0)
                firstShown = visual;
            lastShown = visual;
        }
    }
    QStyle::State rowState = base.state;
    if (isEnabled())
        rowState |= QStyle::State_Enabled;
    // Sections are walked in visual order and drawn at their logical columns' positions.
    for (int visual = firstVisual; visual <= lastVisual; ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(column))
            continue;
        const int width = m_header->sectionSize(column);
        if (width <= 0)
            continue;
        const QModelIndex index = model()->index(row, column, rootIndex());
        QStyleOptionViewItem option = base;
        option.state = rowState;
        option.rect = QRect(m_header->sectionViewportPosition(column), y, width, rowHeight());
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        // The base option's hover flag is replaced by this view's own row-wide hover.
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        else
            option.state &= ~QStyle::State_MouseOver;
        if (firstShown == lastShown)
            option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
        else if (visual == firstShown)
            option.viewItemPosition = QStyleOptionViewItem::Beginning;
        else if (visual == lastShown)
            option.viewItemPosition = QStyleOptionViewItem::End;
        else
            option.viewItemPosition = QStyleOptionViewItem::Middle;
        option.features.setFlag(QStyleOptionViewItem::Alternate, alternate);
        // The row's background (alternating colours); the delegate draws the
        // rest, the selection included.
        QStyleOptionViewItem background = option;
        // The panel is drawn unselected; the selection is left to the delegate.
        background.state &= ~QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &background, painter, this);
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
            delegate->paint(painter, option, index);
    }
    if (focused) {
        // The focus frame around the whole row.
        QStyleOptionFocusRect frame;
        // Copies only the QStyleOption part of the base option: state, palette, font metrics,
        // direction.
        frame.QStyleOption::operator=(base);
        frame.state |= QStyle::State_KeyboardFocusChange;
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
        const bool selected = selectionModel() && selectionModel()->isSelected(current);
        frame.backgroundColor = base.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        // From the header's scrolled start across its whole length, so the frame spans all columns
        // even when scrolled sideways.
        frame.rect = QRect(-m_header->offset(), y, m_header->length(), rowHeight());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter);
    }
}

void DetailsView::keyboardSearch(const QString &search)
{
    // Type-ahead looks at the captions (the first column), whichever cell is
    // current.
    const QModelIndex current = currentIndex();
    // NoUpdate moves the current index to column 0 without touching the selection.
    if (current.isValid() && current.column() != 0 && selectionModel())
        selectionModel()->setCurrentIndex(current.sibling(current.row(), 0), QItemSelectionModel::NoUpdate);
    QAbstractItemView::keyboardSearch(search);
}

} // namespace platform
