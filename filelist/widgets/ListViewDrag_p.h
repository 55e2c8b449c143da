#pragma once

// Drags of a list view's rows to other places, and drags from anywhere over
// the list for its drag events. Private to platform/: the list view owns one.

#include "ListViewBase.h"

#include <QCursor>
#include <QPoint>
#include <QPointer>

class QAbstractItemView;
class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;

namespace platform {

class ListViewDrag
{
public:
    explicit ListViewDrag(ListViewBase *owner);

    TDragMode mode = dmManual;
    QCursor cursor{Qt::DragCopyCursor};
    bool acceptDrags = false;

    // Mouse events of a view's viewport, after the list's own mouse events:
    // true when the event is used up (the view must not act on it).
    bool pressed(QAbstractItemView *view, QMouseEvent *event);
    bool moved(QMouseEvent *event);
    void released(QAbstractItemView *view, QMouseEvent *event);

    // Drags the selected rows now: their paths as URLs, OnStartDrag, the
    // drag itself (it returns when the drop is over), OnEndDrag.
    void startDrag();

    // A drag over the list for OnDragOver: true when it accepts it.
    bool dragOver(QDragMoveEvent *event, TDragState state);
    void dragLeft();
    // A drop: raises OnDragDrop when the last OnDragOver accepted; true then.
    bool dropped(QDropEvent *event);

private:
    ListViewBase *m_owner;
    QPoint m_pressPosition;
    bool m_pressedOnRow = false;   // a left press on a row may become a drag
    // A press that kept the selection for a drag: the row it was on, while
    // the rows stay as they were (no clear, sort or delete since).
    ListItem *m_selectOnRelease = nullptr;
    quint64 m_orderAtPress = 0;
    bool m_dragInside = false;     // a drag is over the list
    bool m_dragAccepted = false;   // by the last OnDragOver
    QPoint m_lastDragPosition;
    QPointer<QObject> m_lastSource;
};

} // namespace platform
