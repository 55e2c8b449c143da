#include "ListViewDrag_p.h"

#include "filelist/core/FileDrop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

#include <utility>

namespace platform {

namespace {

// A handler's exception must not unwind through Qt's event dispatch.
template <typename Handler>
void guarded(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
    }
}

} // namespace

ListViewDrag::ListViewDrag(ListViewBase *owner)
    : m_owner(owner)
{
}

bool ListViewDrag::pressed(QAbstractItemView *view, QMouseEvent *event)
{
    m_pressedOnRow = false;
    m_selectOnRelease = nullptr;
    if (mode != dmAutomatic || event->type() != QEvent::MouseButtonPress || event->button() != Qt::LeftButton)
        return false;
    const QPoint position = event->position().toPoint();
    const QModelIndex index = view->indexAt(position);
    if (!index.isValid())
        return false; // empty space: a rubber band, as usual
    m_pressedOnRow = true;
    m_pressPosition = position;
    // A plain press on one of several selected rows keeps them all selected,
    // so that they can be dragged together; without a drag the release
    // selects that row alone, as the press would have.
    ListItem *item = m_owner->Items()->at(index.row());
    if (event->modifiers() == Qt::NoModifier && m_owner->IsItemSelected(item) && m_owner->SelCount() > 1) {
        m_selectOnRelease = item;
        m_orderAtPress = m_owner->Items()->orderChanges();
        return true;
    }
    return false;
}

bool ListViewDrag::moved(QMouseEvent *event)
{
    if (!m_pressedOnRow)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressedOnRow = false;
        return false;
    }
    // Moves of a press on a row belong to the drag: the view would extend
    // the selection with them.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedOnRow = false;
        m_selectOnRelease = nullptr;
        startDrag();
    }
    return true;
}

void ListViewDrag::released(QAbstractItemView *view, QMouseEvent *event)
{
    Q_UNUSED(view);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedOnRow = false;
    ListItem *item = std::exchange(m_selectOnRelease, nullptr);
    if (item && m_owner->Items()->orderChanges() == m_orderAtPress && m_owner->IsItemSelected(item))
        m_owner->SetSelected(item);
}

void ListViewDrag::startDrag()
{
    // The drag's own loop delivers the button's release: no click follows.
    m_owner->m_leftPressed = false;
    QList<QByteArray> paths;
    for (const ListItem *item : m_owner->SelectedItems()) {
        const QByteArray path = m_owner->ItemPath(item);
        if (!path.isEmpty())
            paths.append(path);
    }
    auto *data = new QMimeData;
    if (!paths.isEmpty())
        data->setUrls(urlsOfLocalPaths(paths));
    bool allow = true;
    if (m_owner->OnStartDrag)
        guarded([&] { m_owner->OnStartDrag(m_owner, data, allow); });
    if (!allow || data->formats().isEmpty()) {
        delete data; // nothing to drag
        return;
    }

    QPointer<ListViewBase> alive(m_owner);
    QPointer<QDrag> drag = new QDrag(m_owner);
    drag->setMimeData(data);
    const QPixmap pixmap = cursor.pixmap();
    if (!pixmap.isNull()) {
        drag->setDragCursor(pixmap, Qt::CopyAction);
        drag->setDragCursor(pixmap, Qt::LinkAction);
    }
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    if (!alive)
        return; // a handler of the drop deleted the list
    QObject *target = drag ? drag->target() : nullptr;
    if (m_owner->OnEndDrag)
        guarded([&] { m_owner->OnEndDrag(m_owner, target, action); });
    emit m_owner->dragEnded(target, action);
}

bool ListViewDrag::dragOver(QDragMoveEvent *event, TDragState state)
{
    m_dragAccepted = false;
    if (!acceptDrags)
        return false;
    m_dragInside = true;
    m_lastDragPosition = event->position().toPoint();
    m_lastSource = event->source();
    bool accept = true;
    if (m_owner->OnDragOver) {
        guarded([&] {
            m_owner->OnDragOver(m_owner, m_lastSource, event->mimeData(), m_lastDragPosition.x(),
                                m_lastDragPosition.y(), state, accept);
        });
    } else {
        accept = false; // nothing would take the drop
    }
    m_dragAccepted = accept;
    return accept;
}

void ListViewDrag::dragLeft()
{
    if (!acceptDrags)
        return;
    const bool wasInside = std::exchange(m_dragInside, false);
    m_dragAccepted = false;
    if (wasInside && m_owner->OnDragOver) {
        bool accept = false;
        guarded([&] {
            m_owner->OnDragOver(m_owner, m_lastSource, nullptr, m_lastDragPosition.x(), m_lastDragPosition.y(),
                                dsDragLeave, accept);
        });
    }
    m_lastSource = nullptr;
    m_lastDragPosition = {};
}

bool ListViewDrag::dropped(QDropEvent *event)
{
    const bool accepted = std::exchange(m_dragAccepted, false);
    m_dragInside = false;
    m_lastSource = nullptr;
    m_lastDragPosition = {};
    if (!acceptDrags || !accepted)
        return false;
    const QPoint position = event->position().toPoint();
    if (m_owner->OnDragDrop)
        guarded([&] { m_owner->OnDragDrop(m_owner, event->source(), event->mimeData(), position.x(), position.y()); });
    emit m_owner->dragDropped(event->source(), position);
    return true;
}

} // namespace platform
