#include "ListItemModel.h"

#include "RowDrift_p.h"
#include "RowRuns_p.h"
#include "SubItemTexts_p.h"
#include "SystemImageList.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// A clear() of fewer rows frees them at once.
constexpr std::size_t FreeAtOnceRows = 20000;
// Time the event loop spends freeing deleted rows per turn.
constexpr qint64 FreeSliceMs = 4;
// An order of more rows is checked in one step and put in force in another.
constexpr std::size_t CheckApartRows = 65536;

} // namespace

struct ListItemModel::Block
{
    alignas(ListItem) unsigned char storage[BlockSize * sizeof(ListItem)];
    ListItem *at(std::size_t i) { return reinterpret_cast<ListItem *>(storage) + i; }
};

void ListItemModel::BlockDeleter::operator()(Block *block) const
{
    delete block;
}

ListItemModel::ListItemModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_subItemTexts(std::make_unique<detail::SubItemTexts>())
{
}

ListItemModel::~ListItemModel()
{
    destroyRows(m_blocks, m_lastBlockCount, QDeadlineTimer(QDeadlineTimer::Forever));
    destroyRows(m_discarded, m_discardedLastCount, QDeadlineTimer(QDeadlineTimer::Forever));
}

ListItem *ListItemModel::newRow()
{
    if (m_lastBlockCount == BlockSize) {
        m_blocks.push_back(reusedBlock());
        m_lastBlockCount = 0;
    }
    ListItem *item = new (m_blocks.back()->at(m_lastBlockCount)) ListItem(this);
    ++m_lastBlockCount;
    return item;
}

ListItemModel::BlockPointer ListItemModel::reusedBlock()
{
    if (m_discarded.empty())
        return BlockPointer(new Block);
    // A block of the last list that the event loop has not freed yet: its
    // rows go now and the new rows take its place, so that a re-read's rows
    // grow into the memory of the rows they replace instead of beside them.
    BlockPointer block = std::move(m_discarded.back());
    m_discarded.pop_back();
    for (std::size_t i = m_discardedLastCount; i > 0; --i)
        block->at(i - 1)->~ListItem();
    m_discardedLastCount = m_discarded.empty() ? 0 : BlockSize;
    return block;
}

ListItem *ListItemModel::add()
{
    const int row = count();
    const bool announce = !isUpdating() && !isAppending();
    if (announce)
        beginInsertRows({}, row, row);
    ListItem *item = newRow();
    m_rows.push_back(item);
    item->m_row = row;
    if (m_renumberFrom == size_t(row))
        ++m_renumberFrom; // (otherwise a renumbering in steps is under way)
    if (announce)
        endInsertRows();
    if (m_insertHook)
        m_insertHook(item);
    return item;
}

void ListItemModel::destroyRows(std::vector<BlockPointer> &blocks, std::size_t &lastCount,
                                const QDeadlineTimer &deadline)
{
    while (!blocks.empty()) {
        Block *block = blocks.back().get();
        for (std::size_t i = lastCount; i > 0; --i)
            block->at(i - 1)->~ListItem();
        blocks.pop_back();
        lastCount = BlockSize;
        if (deadline.hasExpired())
            break;
    }
    if (blocks.empty())
        lastCount = 0;
}

void ListItemModel::freeDiscardedSlice()
{
    freeDiscarded(QDeadlineTimer(FreeSliceMs));
}

void ListItemModel::freeDiscarded(const QDeadlineTimer &deadline)
{
    if (m_discarded.empty() && !m_discardedTexts)
        return; // nothing waits (freed by an earlier call)
    destroyRows(m_discarded, m_discardedLastCount, deadline);
    // The texts once no row refers to them.
    if (!m_discarded.empty() || (m_discardedTexts && !m_discardedTexts->release(deadline))) {
        m_discardTimer->start();
        return;
    }
    m_discardedTexts.reset();
    // Rows added meanwhile reuse the memory; after that it may go back.
    // (Handing it back takes tens of milliseconds after a million rows, and
    // an appending takes most of it again at once.)
    if (isAppending())
        m_discardedFreedLater = true;
    else if (!isUpdating() && m_discardedFreedHook)
        m_discardedFreedHook();
}

void ListItemModel::clear()
{
    if (deleteHookWanted()) {
        for (ListItem *row : m_rows)
            m_deleteHook(row);
    }
    ++m_orderChanges;
    const bool announce = rowCount() > 0;
    if (announce)
        beginResetModel();
    if (m_rows.size() < FreeAtOnceRows || !m_discarded.empty() || m_discardedTexts) {
        // Few rows, or the event loop still frees the last large list (the
        // two piles are not merged): at once.
        destroyRows(m_blocks, m_lastBlockCount, QDeadlineTimer(QDeadlineTimer::Forever));
        m_subItemTexts->release(QDeadlineTimer(QDeadlineTimer::Forever));
    } else {
        m_discarded = std::move(m_blocks);
        m_discardedLastCount = m_lastBlockCount;
        m_discardedTexts = std::exchange(m_subItemTexts, std::make_unique<detail::SubItemTexts>());
        if (!m_discardTimer) {
            m_discardTimer = new QTimer(this);
            m_discardTimer->setSingleShot(true);
            m_discardTimer->setInterval(0);
            connect(m_discardTimer, &QTimer::timeout, this, &ListItemModel::freeDiscardedSlice);
        }
        m_discardTimer->start();
    }
    m_blocks.clear();
    m_lastBlockCount = BlockSize;
    m_rows.clear();
    m_renumberFrom = 0;
    m_drift = 0;
    m_publishedRows = 0;
    m_pathDirectories.clear();
    m_pathDirectoryNumbers.clear();
    m_namesApart.clear();
    m_userData.clear();
    m_entries.clear();
    if (announce)
        endResetModel();
}

void ListItemModel::squeeze()
{
    m_rows.shrink_to_fit();
}

int ListItemModel::rowOf(const ListItem *item)
{
    const int row = item->m_row;
    if (row < 0)
        return -1;
    // A number below m_renumberFrom is true; so is one that names the row
    // itself (a row just added, inserted or moved). Only a row that may
    // have moved since is looked for, by numbering the rows anew.
    if (size_t(row) < m_renumberFrom || (size_t(row) < m_rows.size() && m_rows[size_t(row)] == item))
        return row;
    // A few rows inserted or removed since the numbering (a change on disk
    // at a time) leave every row near its number: looking there costs the
    // drift, numbering the rows anew costs the list.
    if (const std::ptrdiff_t near = detail::lookNear(m_rows, item, size_t(row), m_drift); near >= 0)
        return m_rows[size_t(near)]->m_row = int(near);
    renumberRows(QDeadlineTimer(QDeadlineTimer::Forever));
    return item->m_row;
}

void ListItemModel::rowsShiftedFrom(std::size_t row, std::size_t by)
{
    // Rows before `row` keep their numbers; those after it carry numbers of
    // at least `row` (see rowOf()), off by at most the drift.
    m_renumberFrom = std::min(m_renumberFrom, row);
    detail::addDrift(m_drift, by);
}

void ListItemModel::discard(ListItem *item)
{
    m_namesApart.remove(item);
    m_userData.remove(item);
    if (m_entriesIndexed && item->m_directory != 0)
        unindexEntry(item);
    // The row's place in its block stays taken until the rows are cleared,
    // by an empty row that nobody sees, so that the blocks stay whole.
    item->~ListItem();
    new (item) ListItem(this);
    item->m_row = -1;
}

void ListItemModel::remove(ListItem *item)
{
    remove(QList<ListItem *>{item});
}

void ListItemModel::remove(const QList<ListItem *> &items)
{
    const auto inList = [this](ListItem *item) {
        const int row = rowOf(item);
        return row >= 0 && row < count() && m_rows[size_t(row)] == item;
    };
    if (deleteHookWanted()) {
        for (ListItem *item : items) {
            if (inList(item))
                m_deleteHook(item); // (it may change the rows: positions are taken after)
        }
    }
    std::vector<std::pair<int, ListItem *>> rows;
    rows.reserve(size_t(items.size()));
    for (ListItem *item : items) {
        if (inList(item))
            rows.emplace_back(item->m_row, item);
        else if (item->m_row < 0 && item->m_owner == this)
            discard(item); // made by create() and never put in the list
    }
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!isUpdating())
        publishAppended(); // the views know every row, so each run can be told
    const quint64 orderChanges = ++m_orderChanges;
    std::vector<ListItem *> removed;
    removed.reserve(rows.size());
    // Runs of neighbouring rows, from the last: the positions of the runs
    // before stay true while the later ones go.
    for (size_t end = rows.size(); end > 0;) {
        const size_t first = detail::firstOfRun(rows, end);
        const int from = rows[first].first;
        const int to = rows[end - 1].first;
        const bool announce = !isUpdating();
        if (announce)
            beginRemoveRows({}, from, to);
        for (int row = from; row <= to; ++row) {
            removed.push_back(m_rows[size_t(row)]);
            m_rows[size_t(row)]->m_row = -1;
        }
        m_rows.erase(m_rows.begin() + from, m_rows.begin() + to + 1);
        if (isAppending())
            m_publishedRows = std::min(m_publishedRows, count());
        rowsShiftedFrom(size_t(from), size_t(to - from + 1));
        if (announce)
            endRemoveRows();
        end = first;
        if (end > 0 && m_orderChanges != orderChanges) {
            // A handler of the views' signals changed the rows: the positions
            // of the rest are taken again.
            QList<ListItem *> rest;
            for (size_t i = 0; i < end; ++i)
                rest.append(rows[i].second);
            for (ListItem *item : removed)
                discard(item);
            remove(rest);
            return;
        }
    }
    for (ListItem *item : removed)
        discard(item);
}

ListItem *ListItemModel::create()
{
    ListItem *item = newRow();
    item->m_row = -1;
    return item;
}

void ListItemModel::insert(int row, ListItem *item)
{
    if (!item || item->m_owner != this || item->m_row >= 0)
        return; // not a row of create()
    row = std::clamp(row, 0, count());
    if (!isUpdating())
        publishAppended();
    const bool announce = !isUpdating();
    if (announce)
        beginInsertRows({}, row, row);
    ++m_orderChanges;
    m_rows.insert(m_rows.begin() + row, item);
    item->m_row = row;
    rowsShiftedFrom(size_t(row), 1);
    if (isAppending() && !isUpdating())
        m_publishedRows = count();
    if (announce)
        endInsertRows();
    if (m_insertHook)
        m_insertHook(item);
}

void ListItemModel::move(ListItem *item, int to)
{
    const int from = rowOf(item);
    if (from < 0 || from >= count() || m_rows[size_t(from)] != item)
        return;
    to = std::clamp(to, 0, count() - 1);
    if (to == from)
        return;
    if (!isUpdating())
        publishAppended();
    // Qt counts the destination among the rows as they are before the move.
    const bool announce = !isUpdating() && beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    ++m_orderChanges;
    if (to > from)
        std::rotate(m_rows.begin() + from, m_rows.begin() + from + 1, m_rows.begin() + to + 1);
    else
        std::rotate(m_rows.begin() + to, m_rows.begin() + from, m_rows.begin() + from + 1);
    rowsShiftedFrom(size_t(std::min(from, to)), 1);
    item->m_row = to;
    if (announce)
        endMoveRows();
}

ListItemModel::EntryKey ListItemModel::entryKeyOf(const ListItem *item) const
{
    return EntryKey{item->m_directory & ~ListItem::NameApartBit,
                    (item->m_directory & ListItem::NameApartBit) ? m_namesApart.value(item) : item->m_caption};
}

void ListItemModel::indexEntry(ListItem *item, quint64 fileId)
{
    m_entries.insert(entryKeyOf(item), IndexedRow{item, fileId});
}

quint64 ListItemModel::unindexEntry(const ListItem *item)
{
    const EntryKey key = entryKeyOf(item);
    for (auto it = m_entries.find(key); it != m_entries.end() && it.key() == key; ++it) {
        if (it->item == item) {
            const quint64 fileId = it->fileId;
            m_entries.erase(it);
            return fileId;
        }
    }
    return 0;
}

void ListItemModel::setEntryIndexed(bool indexed)
{
    if (indexed == m_entriesIndexed)
        return;
    m_entriesIndexed = indexed;
    m_entries.clear();
    if (!indexed)
        return;
    m_entries.reserve(count());
    for (ListItem *item : m_rows) {
        if (item->m_directory != 0)
            indexEntry(item);
    }
}

QList<ListItem *> ListItemModel::rowsOfEntry(const QString &directory, const QString &name)
{
    QList<ListItem *> rows;
    const auto number = m_pathDirectoryNumbers.constFind(directory);
    if (number == m_pathDirectoryNumbers.constEnd())
        return rows;
    const EntryKey key{*number, name};
    if (m_entriesIndexed) {
        for (auto it = m_entries.constFind(key); it != m_entries.constEnd() && it.key() == key; ++it) {
            if (it->item->m_row >= 0) // (not a row of create() yet to be inserted)
                rows.append(it->item);
        }
        return rows;
    }
    for (ListItem *item : m_rows) {
        if ((item->m_directory & ~ListItem::NameApartBit) == *number && entryKeyOf(item) == key)
            rows.append(item);
    }
    return rows;
}

QList<ListItem *> ListItemModel::rowsOfDirectory(const QString &directory)
{
    QList<ListItem *> rows;
    const auto number = m_pathDirectoryNumbers.constFind(directory);
    if (number == m_pathDirectoryNumbers.constEnd())
        return rows;
    for (ListItem *item : m_rows) {
        if ((item->m_directory & ~ListItem::NameApartBit) == *number)
            rows.append(item);
    }
    return rows;
}

QString ListItemModel::entryName(const ListItem *item) const
{
    return item->m_directory == 0 ? QString() : entryKeyOf(item).name;
}

void ListItemModel::setEntryFileId(ListItem *item, quint64 fileId)
{
    if (!m_entriesIndexed || item->m_directory == 0)
        return;
    const EntryKey key = entryKeyOf(item);
    for (auto it = m_entries.find(key); it != m_entries.end() && it.key() == key; ++it) {
        if (it->item == item) {
            it->fileId = fileId;
            return;
        }
    }
}

quint64 ListItemModel::entryFileId(const ListItem *item) const
{
    if (!m_entriesIndexed || item->m_directory == 0)
        return 0;
    const EntryKey key = entryKeyOf(item);
    for (auto it = m_entries.constFind(key); it != m_entries.constEnd() && it.key() == key; ++it) {
        if (it->item == item)
            return it->fileId;
    }
    return 0;
}

void ListItemModel::remove(int row)
{
    if (row >= 0 && row < count())
        remove(m_rows[size_t(row)]);
}

quint32 ListItemModel::pathDirectoryNumber(const QString &directory)
{
    // Rows come a directory at a time: the last directory first.
    if (!m_pathDirectories.isEmpty() && m_pathDirectories.constLast() == directory)
        return quint32(m_pathDirectories.size());
    const auto known = m_pathDirectoryNumbers.constFind(directory);
    if (known != m_pathDirectoryNumbers.constEnd())
        return *known;
    m_pathDirectories.append(directory);
    const auto number = quint32(m_pathDirectories.size());
    m_pathDirectoryNumbers.insert(directory, number);
    return number;
}

void ListItemModel::keepNameApart(ListItem *item, const QString &newCaption)
{
    // Called before the caption changes: the entry's name stays what it was.
    if (item->m_directory & ListItem::NameApartBit) {
        const auto apart = m_namesApart.find(item);
        if (apart != m_namesApart.end() && *apart == newCaption) {
            m_namesApart.erase(apart);
            item->m_directory &= ~ListItem::NameApartBit;
        }
    } else if (newCaption != item->m_caption) {
        m_namesApart.insert(item, item->m_caption);
        item->m_directory |= ListItem::NameApartBit;
    }
}

void ListItemModel::beginUpdate()
{
    if (m_updateCount++ == 0)
        beginResetModel();
}

void ListItemModel::endUpdate()
{
    if (m_updateCount == 0)
        return; // unbalanced call: nothing was suspended
    if (--m_updateCount == 0) {
        renumberRows(QDeadlineTimer(QDeadlineTimer::Forever)); // what a sort in steps left
        m_publishedRows = count();
        endResetModel();
    }
}

void ListItemModel::beginAppending()
{
    if (m_appendCount++ == 0)
        m_publishedRows = isUpdating() ? 0 : count();
}

void ListItemModel::endAppending()
{
    if (m_appendCount == 0)
        return; // unbalanced call
    publishAppended();
    if (--m_appendCount == 0 && std::exchange(m_discardedFreedLater, false) && !isUpdating()
        && m_discardedFreedHook)
        m_discardedFreedHook();
}

void ListItemModel::publishAppended()
{
    // Inside an update the views hear of every row when it ends.
    if (!isAppending() || isUpdating() || m_publishedRows >= count())
        return;
    beginInsertRows({}, m_publishedRows, count() - 1);
    m_publishedRows = count();
    endInsertRows();
}

void ListItemModel::sortRows(const std::function<bool(const ListItem *, const ListItem *)> &less)
{
    changeRowOrder([this, &less] { std::stable_sort(m_rows.begin(), m_rows.end(), less); });
}

bool ListItemModel::isPermutation(const std::vector<int> &order) const
{
    const size_t n = m_rows.size();
    if (order.size() != n)
        return false;
    std::vector<bool> taken(n, false);
    for (int row : order) {
        if (row < 0 || size_t(row) >= n || taken[size_t(row)])
            return false;
        taken[size_t(row)] = true;
    }
    return true;
}

void ListItemModel::putInOrder(const std::vector<int> &order)
{
    std::vector<ListItem *> reordered;
    reordered.reserve(m_rows.size());
    for (int row : order)
        reordered.push_back(m_rows[size_t(row)]);
    // Rows added since the order was checked keep their places after it.
    reordered.insert(reordered.end(), m_rows.begin() + qsizetype(order.size()), m_rows.end());
    m_rows = std::move(reordered);
}

void ListItemModel::reorderRows(const std::vector<int> &order)
{
    if (!isPermutation(order))
        return;
    changeRowOrder([this, &order] { putInOrder(order); });
}

bool ListItemModel::reorderRowsInSteps(const std::vector<int> &order, const QDeadlineTimer &deadline)
{
    if (!isUpdating()) {
        reorderRows(order);
        return true;
    }
    if (m_renumberFrom == m_rows.size()) {
        // Only rows added at the end (add()) may have come since the check.
        const bool checked = m_checkedOrder == &order && m_checkedOrderSize == order.size()
            && m_checkedOrderChanges == m_orderChanges && order.size() <= m_rows.size();
        m_checkedOrder = nullptr;
        if (!checked) {
            if (!isPermutation(order))
                return true;
            if (order.size() > CheckApartRows) {
                // A step of its own: the event loop may run before the next.
                m_checkedOrder = &order;
                m_checkedOrderSize = order.size();
                m_checkedOrderChanges = m_orderChanges;
                return false;
            }
        }
        ++m_orderChanges;
        putInOrder(order);
        m_renumberFrom = 0;
        m_drift = detail::UnknownDrift;
    }
    renumberRows(deadline);
    return m_renumberFrom == m_rows.size();
}

void ListItemModel::renumberRows(const QDeadlineTimer &deadline)
{
    // The rows now lie in a new order all over the heap: fetch a few ahead.
    constexpr size_t ahead = 8;
    constexpr size_t slice = 8192;
    const size_t n = m_rows.size();
    while (m_renumberFrom < n) {
        const size_t end = std::min(n, m_renumberFrom + slice);
        for (size_t row = m_renumberFrom; row < end; ++row) {
            if (row + ahead < n)
                __builtin_prefetch(m_rows[row + ahead], 1);
            m_rows[row]->m_row = int(row);
        }
        m_renumberFrom = end;
        if (deadline.hasExpired())
            break;
    }
    if (m_renumberFrom >= n)
        m_drift = 0;
}

void ListItemModel::changeRowOrder(const std::function<void()> &reorder)
{
    // Every row is numbered anew below, also those a renumbering in steps
    // had not reached.
    ++m_orderChanges;
    // Views that know of no row yet hear of the rows in their new order;
    // the others reorder what they know, and hear of the rest first.
    const bool unseen = isUpdating() || (isAppending() && m_publishedRows == 0);
    if (!unseen)
        publishAppended();
    if (unseen) {
        reorder();
        m_renumberFrom = 0;
        renumberRows(QDeadlineTimer(QDeadlineTimer::Forever));
        return;
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // Persistent indexes (selection, current row, open editors) follow their
    // rows: remember the row object of each before the order changes.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<const ListItem *, int>> anchors;
    anchors.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        anchors.emplace_back(at(index.row()), index.column());

    reorder();
    m_renumberFrom = 0;
    renumberRows(QDeadlineTimer(QDeadlineTimer::Forever));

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
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, newCount - 1), {Qt::TextAlignmentRole});
}

void ListItemModel::setColumnWidth(int column, int width)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

QModelIndex ListItemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || row >= ListItemModel::rowCount(parent) || column >= ListItemModel::columnCount(parent))
        return {};
    return createIndex(row, column);
}

int ListItemModel::rowCount(const QModelIndex &parent) const
{
    // While an update runs the views have been told of a reset, and hear of
    // the rows when it ends: until then they see none. A view shown
    // meanwhile (the details view coming back at the end of a re-read) would
    // otherwise lay out every row once before the reset and once after it.
    if (parent.isValid() || isUpdating())
        return 0;
    return isAppending() ? m_publishedRows : count();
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
        return item->subItem(column - 1);
    case Qt::EditRole:
        if (column == 0)
            return item->caption();
        return {};
    case Qt::DecorationRole:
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

void ListItemModel::announceChange(const ListItem *item, int column)
{
    if (column >= columnCount())
        return;
    const int row = rowOf(item);
    if (row >= rowCount())
        return;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

} // namespace platform
