#include "DirTree.h"

#include "DirTreeModel.h"
#include "platform/FindData.h"
#include "platform/PathCodec.h"
#include "platform/SystemImageList.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>

namespace components {

// The components stand on the platform layer: its names read as their own.
using namespace platform;

namespace {

// Shows the wait cursor for the lifetime of the object, on every way out.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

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

    // A node expanded again after being collapsed shows what its directory
    // holds now: folders made or removed meanwhile appear or go. The view
    // reports the expansion once it has laid the node's rows out, so the
    // rows can move then.
    connect(this, &QTreeView::collapsed, m_model, &DirTreeModel::markStale);
    connect(this, &QTreeView::expanded, m_model, &DirTreeModel::rereadIfStale);

    // The top level of "/" is what a user looks for first.
    expand(m_model->rootNodeIndex());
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
    if (target == SelectedPath())
        return;
    const QByteArray bytes = encodePath(target);
    FindData data;
    if (!describePath(bytes, data) || !data.isDirectory())
        return;

    WaitCursor wait;
    QModelIndex level = m_model->rootNodeIndex();
    for (const QByteArray &name : bytes.split('/')) {
        if (name.isEmpty())
            continue; // the root, the final "/" and doubled separators
        // The path exists, so a level missing from what was read may have
        // been made since: its parent is read once more before giving up.
        level = m_model->childNamed(level, name, DirTreeModel::MissingChild::RereadOnce);
        if (!level.isValid())
            return;
    }
    // Expanding a node collapsed earlier reads it again, which can move the
    // rows below it: hold the target by a persistent index.
    const QPersistentModelIndex node(level);
    for (QModelIndex ancestor = node.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        expand(ancestor);
    if (!node.isValid())
        return; // removed on disk while the tree was opened down to it
    selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(node, QAbstractItemView::PositionAtTop);
    revealSideways(node);
}

void DirTree::revealSideways(const QModelIndex &node)
{
    if (!node.isValid())
        return;
    // Deep nodes are indented beyond the pane's width: scroll sideways so the
    // node's icon and name show, keeping one level of indentation to its left
    // as a hint of where it hangs. A node already in view stays put.
    executeDelayedItemsLayout();
    header()->resizeSections(QHeaderView::ResizeToContents);
    updateGeometries();
    const QRect rect = visualRect(node);
    const int nameWidth = sizeHintForIndex(node).width();
    const int viewWidth = viewport()->width();
    if (rect.left() >= 0 && rect.left() + nameWidth <= viewWidth)
        return;
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->value() + rect.left() - indentation());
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
    revealSideways(selectedIndex());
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
    if (!index.isValid() || index == m_reportedNode)
        return;
    revealSideways(index);
    m_reportedNode = index;
    if (!m_model->isReading())
        emit Change();
}

} // namespace components
