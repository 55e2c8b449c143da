#pragma once

#include "filelist/core/PlatformExport.h"

#include <QAbstractItemView>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPersistentModelIndex>

class QHeaderView;

namespace platform {

// The details view: the rows of a table model whose rows are all one height,
// one row a line, with a horizontal header over the columns. Its geometry is
// arithmetic (row r lies at r * rowHeight() less the scroll offset) and it
// keeps nothing per row, so rows inserted, removed or moved cost it the same
// whatever the row count: the scroll bars' ranges and one repaint. While
// changes keep coming the repaints they cause are gathered, at most one every
// RepaintInterval milliseconds, and the scroll bars' ranges are set with
// them; the first change after a quiet while paints at once.
//
// It behaves as a QTreeView of a flat model with uniform row heights,
// all columns showing the focus and whole rows selected: the vertical scroll
// bar counts rows (ScrollPerItem, the default) or pixels, the horizontal one
// pixels and moves the header with the rows; Left and Right scroll
// sideways; a click below the last row clears the selection.
class PLATFORM_EXPORT DetailsView : public QAbstractItemView
{
    Q_OBJECT
public:
    // The shortest time between two repaints caused by changes of rows.
    static constexpr int RepaintInterval = 50;

    explicit DetailsView(QWidget *parent = nullptr);
    ~DetailsView() override;

    QHeaderView *header() const { return m_header; }
    bool isHeaderHidden() const;
    void setHeaderHidden(bool hide);

    // The height of every row: the tallest cell of the first row as the
    // delegate sizes it (the font's when there are no rows).
    int rowHeight() const;

    void setModel(QAbstractItemModel *model) override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void keyboardSearch(const QString &search) override;
    void doItemsLayout() override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    QSize viewportSizeHint() const override;
    void scrollContentsBy(int dx, int dy) override;

    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int rowCount() const;
    int columnCount() const;
    // The row at viewport height `y`, -1 past either end.
    int rowAtY(int y) const;
    // The top of row `row` in viewport coordinates.
    int rowY(int row) const;
    // The first row shown at the top of the viewport.
    int topRow() const;
    void updateScrollBars();
    // Rows from `first` on were inserted or removed.
    void rowsChanged(int first);
    // The last row the viewport shows, if only in part (or would show, below
    // the last row).
    int lastShownRow() const;
    // One repaint for the changes of rows so far: now after a quiet while,
    // else once the interval since the last one is over.
    void scheduleRowsRepaint();
    void repaintRows();
    void updateRow(int row);
    void drawRow(QPainter *painter, const QStyleOptionViewItem &base, int row, int y, int firstVisual,
                 int lastVisual) const;

    QHeaderView *m_header;
    mutable int m_rowHeight = 0; // 0: to be measured again
    bool m_inGeometryUpdate = false;
    QBasicTimer m_repaintTimer;
    bool m_repaintRequested = false; // asked for, not painted yet
    bool m_rangesDue = false; // rows came or went while a repaint waited
    QElapsedTimer m_sinceRowsRepaint;
    QPersistentModelIndex m_hovered; // the caption cell of the row under the mouse
};

} // namespace platform
