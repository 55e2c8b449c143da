#include "DirTree.h"

#include "DirTreeModel.h"
#include "filelist/core/PathCodec.h"
#include "filelist/model/SystemImageList.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace components {

// The components stand on the platform layer: its names read as their own.
using namespace platform;

DirTree::DirTree(QWidget *parent)
    : QTreeView(parent)
    , m_model(new DirTreeModel(QByteArrayLiteral("/"), this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(SystemImageList::SmallIconSize, SystemImageList::SmallIconSize));
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    // The selected directory is the one the file list shows: keep it marked
    // in the active colours while the focus is elsewhere.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DirTree::onSelectionChanged);
    // A walk of SelectPath() goes on as the levels it waits for arrive.
    connect(m_model, &DirTreeModel::childrenRead, this, [this] {
        if (isSelecting())
            continueSelection();
    });

    // A node expanded again after being collapsed shows what its directory
    // holds now: folders made or removed meanwhile appear or go. The view
    // reports the expansion once it has laid the node's rows out, so the
    // rows can move then.
    connect(this, &QTreeView::collapsed, m_model, &DirTreeModel::markStale);
    connect(this, &QTreeView::expanded, m_model, &DirTreeModel::rereadIfStale);

    // The top level of "/" is what a user looks for first.
    expand(m_model->rootNodeIndex());
}

DirTree::~DirTree()
{
    endSelection(); // the wait cursor goes with the walk
}

QModelIndex DirTree::selectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

QString DirTree::SelectedPath() const
{
    const QModelIndex index = selectedIndex();
    return index.isValid() ? m_model->path(index) : QStringLiteral("?");
}

void DirTree::SelectPath(const QString &path)
{
    // The empty path is the Computer entry of the path selector: no node.
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return;
    const QString target = withFinalSlash(path);
    if (target == SelectedPath()) {
        endSelection();
        return;
    }
    // Whether the path is a directory is not asked here, where it could
    // block: the walk finds out, as a level that is no directory is never
    // among the nodes read.
    if (!isSelecting())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_pendingSelection = encodePath(target);
    m_rereadForSelection.clear();
    continueSelection();
}

void DirTree::continueSelection()
{
    QModelIndex level = m_model->rootNodeIndex();
    for (const QByteArray &name : m_pendingSelection.split('/')) {
        if (name.isEmpty())
            continue; // the root, the final "/" and doubled separators
        if (!m_model->isRead(level)) {
            m_model->readChildren(level);
            return; // on when it arrives
        }
        const QModelIndex child = m_model->childNamed(level, name);
        if (child.isValid()) {
            level = child;
            continue;
        }
        // A level missing from what was read may have been made since: its
        // parent is read once more before giving up.
        const QByteArray parentPath = m_model->pathBytes(level);
        if (m_model->isReadPending(level))
            return;
        if (m_rereadForSelection.contains(parentPath)) {
            endSelection(); // not in the tree: the selection stays as it is
            return;
        }
        m_rereadForSelection.insert(parentPath);
        m_model->rereadChildren(level);
        return;
    }
    endSelection();

    // Expanding a node collapsed earlier reads it again, which can move the
    // rows below it: hold the target by a persistent index.
    const QPersistentModelIndex node(level);
    for (QModelIndex ancestor = node.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        expand(ancestor);
    if (!node.isValid())
        return;
    {
        const QScopedValueRollback<bool> selecting(m_selecting, true);
        selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    scrollTo(node, QAbstractItemView::PositionAtTop);
    revealSideways(node);
}

void DirTree::endSelection()
{
    if (!isSelecting())
        return;
    m_pendingSelection.clear();
    m_rereadForSelection.clear();
    QGuiApplication::restoreOverrideCursor();
}

void DirTree::revealSideways(const QModelIndex &node, bool fromResize)
{
    if (!node.isValid())
        return;
    // Deep nodes are indented beyond the pane's width: scroll sideways just
    // far enough for the node's icon and whole name to show, and never past
    // one level of indentation to its left (a hint of where it hangs; a name
    // longer than the pane then shows its start). Scrolling any further
    // would cut the names of its ancestors for nothing. A node already in
    // view stays put, unless the pane was resized: the scroll made for a
    // narrower pane (the window not laid out yet, say) is made again.
    executeDelayedItemsLayout();
    header()->resizeSections(QHeaderView::ResizeToContents);
    updateGeometries();
    QScrollBar *bar = horizontalScrollBar();
    const QRect rect = visualRect(node);
    const int nameWidth = sizeHintForIndex(node).width();
    const int viewWidth = viewport()->width();
    if (!fromResize && rect.left() >= 0 && rect.left() + nameWidth <= viewWidth)
        return;
    const int left = rect.left() + bar->value(); // where the node starts when not scrolled
    const int needed = std::max(0, left + nameWidth - viewWidth);
    bar->setValue(std::min(needed, std::max(0, left - indentation())));
}

QItemSelectionModel::SelectionFlags DirTree::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // Once a directory is selected one stays selected: Ctrl+click on the
    // selected node would otherwise leave the tree, and the file list, with
    // no directory.
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect) && !command.testFlag(QItemSelectionModel::Select))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void DirTree::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The view scrolls to every new current node, after the selection has
    // changed: with one column wider than the pane it goes back to the left
    // edge, where a deep node shows as a blank bar.
    QTreeView::scrollTo(index, hint);
    revealSideways(index);
}

void DirTree::resizeEvent(QResizeEvent *event)
{
    // The pane's width is known only once it is laid out (a folder can be
    // selected before the window shows), and changes with the splitter.
    QTreeView::resizeEvent(event);
    revealSideways(selectedIndex(), /*fromResize=*/true);
}

void DirTree::mousePressEvent(QMouseEvent *event)
{
    // A right click asks for a menu, not for another folder: the selection,
    // and so the listed folder, stay where they are.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void DirTree::onSelectionChanged()
{
    const QModelIndex index = selectedIndex();
    // The user picked a node while a walk waited: the pick wins.
    if (!m_selecting && !m_model->isReading() && index.isValid())
        endSelection();
    if (!index.isValid() || index == m_reportedNode)
        return;
    revealSideways(index);
    m_reportedNode = index;
    if (!m_model->isReading())
        emit Change();
}

} // namespace components
