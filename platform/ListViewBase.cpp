#include "ListViewBase.h"

#include "FileDrop.h"
#include "SystemImageList.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace platform {

namespace {

// The cells of the icon, small-icon and list styles are all one size, so the
// view never asks 100,000 rows for their sizes (it asks the first row only,
// which would make every cell as narrow as the first caption): wide enough
// for a usual file name, longer ones are elided.
constexpr int ListCellCharacters = 26;
constexpr int IconCellCharacters = 14;

class FixedCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setCellSize(const QSize &size) { m_cellSize = size; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_cellSize.isValid() ? m_cellSize : QStyledItemDelegate::sizeHint(option, index);
    }

private:
    QSize m_cellSize;
};

} // namespace

ListViewBase::ListViewBase(QWidget *parent)
    : QWidget(parent)
    , m_model(new ListItemModel(this))
    , m_stack(new QStackedLayout(this))
    , m_listView(new QListView(this))
    , m_treeView(new QTreeView(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_listView->setModel(m_model);
    m_listView->setItemDelegate(new FixedCellDelegate(m_listView));
    m_listView->setUniformItemSizes(true);
    m_listView->setLayoutMode(QListView::Batched);
    m_listView->setBatchSize(2000);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);

    m_treeView->setModel(m_model);
    m_treeView->setRootIsDecorated(false);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setItemsExpandable(false);
    m_treeView->setExpandsOnDoubleClick(false);
    m_treeView->setAllColumnsShowFocus(true);
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView->setIconSize(QSize(SystemImageList::SmallIconSize, SystemImageList::SmallIconSize));
    QHeaderView *header = m_treeView->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0); // a column of width 0 exists but is not seen
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        // A handler's exception must not unwind through Qt's signal dispatch.
        try {
            ColumnClick(section);
        } catch (...) {
        }
    });
    connect(header, &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) {
                m_model->setColumnWidth(section, qRound(newSize / ColumnWidthScale()));
            });

    // One selection for both views: switching styles keeps it.
    QItemSelectionModel *listSelection = m_listView->selectionModel();
    QItemSelectionModel *treeSelection = m_treeView->selectionModel();
    auto *selection = new QItemSelectionModel(m_model, this);
    m_listView->setSelectionModel(selection);
    m_treeView->setSelectionModel(selection);
    delete listSelection;
    delete treeSelection;

    // Header sections appear only once the model announces its columns
    // (at the end of an update, say): give them their widths then.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ListViewBase::applyColumnWidths);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &ListViewBase::applyColumnWidths);

    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_listView), static_cast<QAbstractItemView *>(m_treeView)}) {
        view->setDragDropMode(QAbstractItemView::NoDragDrop);
        view->viewport()->installEventFilter(this);
        m_stack->addWidget(view);
    }

    SetReadOnly(true);
    applyViewStyle();
}

ListViewBase::~ListViewBase()
{
    // No more events from the viewports while the views are taken apart: the
    // filter looks at the views, which are then only half there.
    m_listView->viewport()->removeEventFilter(this);
    m_treeView->viewport()->removeEventFilter(this);
    // The views go before the model they show.
    delete m_treeView;
    delete m_listView;
}

TViewStyle ListViewBase::ViewStyle() const
{
    return m_viewStyle;
}

void ListViewBase::SetViewStyle(TViewStyle style)
{
    m_viewStyle = style;
    applyViewStyle();
}

void ListViewBase::applyViewStyle()
{
    const QFontMetrics metrics = m_listView->fontMetrics();
    const int small = SystemImageList::SmallIconSize;
    const int large = SystemImageList::LargeIconSize;
    QAbstractItemView *previous = CurrentView();
    const bool hadFocus = previous->hasFocus();
    QSize cellSize;

    switch (m_viewStyle) {
    case vsIcon:
        m_listView->setViewMode(QListView::IconMode);
        m_listView->setMovement(QListView::Static);
        m_listView->setFlow(QListView::LeftToRight);
        m_listView->setWrapping(true);
        m_listView->setResizeMode(QListView::Adjust);
        m_listView->setWordWrap(true);
        m_listView->setIconSize(QSize(large, large));
        m_listView->setSpacing(4);
        cellSize = QSize(std::max(large * 2, metrics.averageCharWidth() * IconCellCharacters),
                         large + 2 * metrics.lineSpacing() + 8);
        break;
    case vsSmallIcon:
    case vsList:
        m_listView->setViewMode(QListView::ListMode);
        m_listView->setMovement(QListView::Static);
        m_listView->setFlow(m_viewStyle == vsSmallIcon ? QListView::LeftToRight : QListView::TopToBottom);
        m_listView->setWrapping(true);
        m_listView->setResizeMode(QListView::Adjust);
        m_listView->setWordWrap(false);
        m_listView->setIconSize(QSize(small, small));
        m_listView->setSpacing(1);
        cellSize = QSize(small + 8 + metrics.averageCharWidth() * ListCellCharacters,
                         std::max(small, metrics.height()) + 4);
        break;
    case vsReport:
        break;
    }
    if (cellSize.isValid())
        static_cast<FixedCellDelegate *>(m_listView->itemDelegate())->setCellSize(cellSize);

    QAbstractItemView *current = CurrentView();
    m_stack->setCurrentWidget(current);
    if (hadFocus && current != previous)
        current->setFocus();
}

QAbstractItemView *ListViewBase::CurrentView() const
{
    if (m_viewStyle == vsReport)
        return m_treeView;
    return m_listView;
}

bool ListViewBase::ReadOnly() const
{
    return m_model->isReadOnly();
}

void ListViewBase::SetReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    const QAbstractItemView::EditTriggers triggers = readOnly
        ? QAbstractItemView::NoEditTriggers
        : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
    m_listView->setEditTriggers(triggers);
    m_treeView->setEditTriggers(triggers);
}

void ListViewBase::ClearColumns()
{
    m_model->setColumns({});
}

void ListViewBase::AddColumn(const QString &caption, int width, Qt::Alignment alignment)
{
    QList<ListColumn> columns = m_model->columns();
    columns.append(ListColumn{caption, std::max(0, width), alignment});
    m_model->setColumns(columns);
    applyColumnWidths();
}

int ListViewBase::ColumnCount() const
{
    return int(m_model->columns().size());
}

const ListColumn &ListViewBase::Column(int position) const
{
    return m_model->columns().at(position);
}

void ListViewBase::applyColumnWidths()
{
    QHeaderView *header = m_treeView->header();
    const QList<ListColumn> &columns = m_model->columns();
    const int shown = std::min(int(columns.size()), header->count());
    for (int column = 0; column < shown; ++column) {
        const int pixels = qRound(columns.at(column).width * ColumnWidthScale());
        if (header->sectionSize(column) != pixels)
            header->resizeSection(column, pixels);
    }
}

double ListViewBase::ColumnWidthScale() const
{
    // Widths are given for a small user-interface font whose digits are about
    // five pixels wide; with a larger font the columns grow with it, so that
    // captions, ten-digit sizes and dates still fit.
    constexpr double LayoutDigitWidth = 5.0;
    return std::max(1.0, m_treeView->fontMetrics().horizontalAdvance(QLatin1Char('0')) / LayoutDigitWidth);
}

void ListViewBase::BeginUpdate()
{
    if (!m_model->isUpdating()) {
        m_listView->setUpdatesEnabled(false);
        m_treeView->setUpdatesEnabled(false);
    }
    m_model->beginUpdate();
}

void ListViewBase::EndUpdate()
{
    if (!m_model->isUpdating())
        return;
    m_model->endUpdate();
    if (!m_model->isUpdating()) {
        m_listView->setUpdatesEnabled(true);
        m_treeView->setUpdatesEnabled(true);
    }
}

void ListViewBase::CustomSort(const CompareFunction &compare, int param)
{
    if (!compare)
        return;
    m_model->sortRows([&compare, param](const ListItem *a, const ListItem *b) { return compare(a, b, param) < 0; });
}

void ListViewBase::Loaded()
{
}

void ListViewBase::ColumnClick(int column)
{
    if (OnColumnClick)
        OnColumnClick(this, column);
}

void ListViewBase::SetFileDropsEnabled(bool enabled)
{
    m_fileDropsEnabled = enabled;
    m_listView->viewport()->setAcceptDrops(enabled);
    m_treeView->viewport()->setAcceptDrops(enabled);
}

void ListViewBase::FilesDropped(const QStringList &, const QPoint &)
{
}

bool ListViewBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_listView->viewport() && watched != m_treeView->viewport())
        return QWidget::eventFilter(watched, event);

    // Drops from other programs are files for FilesDropped; the views' own
    // drop handling (moving rows of the model) is never used.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (m_fileDropsEnabled && !localPathsFromMimeData(drag->mimeData()).isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = m_fileDropsEnabled ? localPathsFromMimeData(drop->mimeData()) : QStringList();
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // An exception must not unwind through Qt's event dispatch; the
        // drop is over either way.
        try {
            FilesDropped(paths, drop->position().toPoint());
        } catch (...) {
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace platform
