/*
 * ListItemModel owns its rows as ListItem objects, each knowing its own position in m_row, and
 * shows them to Qt views as a flat table. Adding, clearing and column changes send Qt's insert,
 * remove or reset signals only when no update is open. beginUpdate opens one model reset, which
 * the outermost endUpdate closes. Sorting and reordering both go through changeRowOrder, which
 * renumbers the rows and carries persistent indexes along with them. The insert and delete hooks
 * run whether or not an update is open.
 */
#include "ListItemModel.h"

#include "SystemImageList.h"

#include <algorithm>

namespace platform {

ListItemModel::ListItemModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

ListItemModel::~ListItemModel() = default;

ListItem *ListItemModel::add()
{
    // The new row's index is the count before the push: with 3 rows, the new row is 3 and is
    // announced as rows 3 to 3.
    const int row = count();
    if (!isUpdating())
        beginInsertRows({}, row, row);
    m_rows.push_back(std::unique_ptr<ListItem>(new ListItem(this)));
    ListItem *item = m_rows.back().get();
    item->m_row = row;
    if (!isUpdating())
        endInsertRows();
    // The hook runs after endInsertRows, so the views already know the row when the hook sees it.
    if (m_insertHook)
        m_insertHook(item);
    return item;
}

void ListItemModel::clear()
{
    // Every row is reported before any is destroyed, so each pointer is still valid inside the
    // hook.
    if (m_deleteHook) {
        for (const std::unique_ptr<ListItem> &row : m_rows)
            m_deleteHook(row.get());
    }
    // The reset opened by beginUpdate already covers this clear.
    if (isUpdating()) {
        m_rows.clear();
        return;
    }
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ListItemModel::beginUpdate()
{
    // Only the first nested call opens the reset: two beginUpdate calls followed by two endUpdate
    // calls give one reset, closed by the second endUpdate.
    if (m_updateCount++ == 0)
        beginResetModel();
}

void ListItemModel::endUpdate()
{
    if (m_updateCount == 0)
        return; // unbalanced call: nothing was suspended
    if (--m_updateCount == 0)
        endResetModel();
}

void ListItemModel::sortRows(const std::function<bool(const ListItem *, const ListItem *)> &less)
{
    changeRowOrder([this, &less] {
        // A stable sort keeps rows that compare equal in their current order.
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&less](const std::unique_ptr<ListItem> &a, const std::unique_ptr<ListItem> &b) {
                             return less(a.get(), b.get());
                         });
    });
}

void ListItemModel::reorderRows(const std::vector<int> &order)
{
    const size_t n = m_rows.size();
    if (order.size() != n)
        return;
    // A matching size, every entry in range and no entry repeated together prove a permutation.
    // With n = 3, {2,0,1} passes but {0,0,2} returns with nothing changed.
    std::vector<bool> taken(n, false);
    for (int row : order) {
        if (row < 0 || size_t(row) >= n || taken[size_t(row)])
            return;
        taken[size_t(row)] = true;
    }
    changeRowOrder([this, &order] {
        std::vector<std::unique_ptr<ListItem>> reordered;
        reordered.reserve(m_rows.size());
        for (int row : order)
            reordered.push_back(std::move(m_rows[size_t(row)]));
        m_rows = std::move(reordered);
    });
}

void ListItemModel::renumberRows()
{
    // The rows now lie in a new order all over the heap: fetch a few ahead.
    constexpr size_t ahead = 8;
    const size_t n = m_rows.size();
    for (size_t row = 0; row < n; ++row) {
        if (row + ahead < n)
            __builtin_prefetch(m_rows[row + ahead].get(), 1);
        // m_row must equal the position, because itemChanged and changeRowOrder build indexes from
        // it.
        m_rows[row]->m_row = int(row);
    }
}

void ListItemModel::changeRowOrder(const std::function<void()> &reorder)
{
    // The pending reset already covers the new order, so only the numbers need updating.
    if (isUpdating()) {
        reorder();
        renumberRows();
        return;
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // Persistent indexes (selection, current row, open editors) follow their
    // rows: remember the row object of each before the order changes.
    const QModelIndexList before = persistentIndexList();
    // Anchors hold the row object rather than its row number. After renumbering, a persistent
    // index at (5,2) whose row moved to position 0 becomes (0,2).
    std::vector<std::pair<const ListItem *, int>> anchors;
    anchors.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        anchors.emplace_back(at(index.row()), index.column());

    reorder();
    // Renumbering must come before the new indexes are built from m_row.
    renumberRows();

    QModelIndexList after;
    after.reserve(before.size());
    for (const auto &[item, column] : anchors)
        after.append(createIndex(item->m_row, column));
    changePersistentIndexList(before, after);

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListItemModel::setColumns(const QList<ListColumn> &columns)
{
    const int oldCount = columnCount();
    // There is never less than one column, because column 0 still shows the captions. Going from 3
    // columns to none gives newCount 1, so columns 1 to 2 are removed.
    const int newCount = std::max(1, int(columns.size()));
    if (isUpdating()) {
        m_columns = columns;
        return;
    }
    if (newCount < oldCount) {
        beginRemoveColumns({}, newCount, oldCount - 1);
        m_columns = columns;
        endRemoveColumns();
    } else if (newCount > oldCount) {
        beginInsertColumns({}, oldCount, newCount - 1);
        m_columns = columns;
        endInsertColumns();
    } else {
        m_columns = columns;
    }
    emit headerDataChanged(Qt::Horizontal, 0, newCount - 1);
    // Alignments may have changed in every cell, so every cell's alignment is reported.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(count() - 1, newCount - 1), {Qt::TextAlignmentRole});
}

void ListItemModel::setColumnWidth(int column, int width)
{
    // An out-of-range column is ignored.
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

int ListItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int ListItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(1, int(m_columns.size()));
}

QVariant ListItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const ListItem *item = at(index.row());
    const int column = index.column();

    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return item->caption();
        // A column past the row's sub-items shows an empty string: column 3 with two sub-items is
        // empty.
        if (column - 1 < item->subItems().size())
            return item->subItems().at(column - 1);
        return QString();
    case Qt::EditRole:
        if (column == 0)
            return item->caption();
        // Only the caption can be edited, which matches flags().
        return {};
    case Qt::DecorationRole:
        // A negative image index means the row has no icon.
        if (column == 0 && item->imageIndex() >= 0)
            return SystemImageList::instance().icon(item->imageIndex());
        return {};
    case Qt::TextAlignmentRole:
        // The first column's left alignment is the views' own default; not
        // reporting it lets the icon view centre captions under their icons.
        if (column < m_columns.size() && (column > 0 || m_columns.at(0).alignment != Qt::AlignLeft))
            return int(m_columns.at(column).alignment | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool ListItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (m_readOnly || role != Qt::EditRole || !index.isValid() || index.column() != 0 || index.row() >= count())
        return false;
    // setCaption itself reports the change to the views through itemChanged.
    at(index.row())->setCaption(value.toString());
    return true;
}

Qt::ItemFlags ListItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (!m_readOnly && index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ListItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections outside the column list, such as column 0 when no columns are set, get the base
    // class's default header.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ListColumn &column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.caption;
    case Qt::TextAlignmentRole:
        return int(column.alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

void ListItemModel::itemChanged(const ListItem *item, int column)
{
    // Silent inside an update. Also silent for a sub-item with no column: a third sub-item goes to
    // column 3, which is not shown when there are only 3 columns.
    if (isUpdating() || column >= columnCount())
        return;
    const QModelIndex cell = index(item->m_row, column);
    emit dataChanged(cell, cell);
}

} // namespace platform
