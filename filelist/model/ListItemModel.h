#pragma once

#include "ListItem.h"
#include "filelist/core/PlatformExport.h"

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QHash>
#include <QMultiHash>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace platform {

namespace detail {
class SubItemTexts;
}

// One column of the details view.
struct ListColumn
{
    QString caption;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The rows of a list view (its `Items`), held once and shown by every view
// style. Column 0 shows the caption and the icon, column k the sub-item k-1.
//
// Between beginUpdate() and the matching endUpdate() rows may be added,
// deleted and reordered without the views hearing of each row: they are told
// once, when the outermost endUpdate() runs (repainting is suspended); until
// then rowCount() tells them of no rows, while count() and at() are exact.
//
// Rows are held in blocks of a few hundred, in the order they were added, so
// a row costs its own size and no allocation of its own; their sub-item texts
// are held by the model, each text that rows share once. Deleting many rows
// at once hands them to the event loop, which frees them a slice at a time.
class PLATFORM_EXPORT ListItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListItemModel(QObject *parent = nullptr);
    ~ListItemModel() override;

    // Appends a new, empty row. O(1) amortised.
    ListItem *add();
    // Deletes every row; pointers to them become invalid. The memory of a
    // large list is freed in slices by the event loop (a few milliseconds a
    // turn), so deleting a million rows never holds the window up.
    void clear();
    // Gives back the room the row list grew beyond count() (up to as much
    // again, as it doubles while rows are added): called before a large
    // list's sort takes its scratch. Rows and pointers to them stay as they
    // are.
    void squeeze();
    // Frees the rows (and their texts) that clear() handed to the event
    // loop, now, until `deadline` expires; the event loop frees the rest.
    // For a caller about to add as many rows again: they then take the old
    // rows' memory instead of growing beside it.
    void freeDiscarded(const QDeadlineTimer &deadline);
    // Deletes the row at `row` (the delete hook first); rows after it move
    // up. The row's memory goes with the others' at the next clear(), so
    // pointers to other rows stay valid. O(n) pointer moves; the rows after
    // it learn their new positions when one of them is next asked for.
    void remove(int row);

    // Deletes the one row `item`; the pointer becomes invalid. The views
    // keep the other rows' selection and place. A row made by create() and
    // never inserted is only forgotten.
    void remove(ListItem *item);
    // Deletes the rows `items` in one pass (the delete hook first, for each):
    // the views hear of each run of neighbouring rows once, and the rows
    // after them learn their new positions once, when next asked.
    void remove(const QList<ListItem *> &items);

    // A new, empty row outside the list: it can be given its texts and
    // path, and then be put in its place by insert() (the views hear of it
    // once, complete). Until then it has no position (index() is -1).
    ListItem *create();
    // Puts the row `item` (made by create()) at position `row` (0 ..
    // count()); the rows from there on move down one. The views hear of the
    // one row; the selection and the current row stay on their rows.
    void insert(int row, ListItem *item);
    // Moves the row `item` to position `to` (0 .. count()-1, as counted
    // once the row has left its place). The views hear of the move; the
    // row keeps its selection.
    void move(ListItem *item, int to);

    int count() const { return int(m_rows.size()); }
    // Counts the reorders and deletions of rows (not the appends), so that a
    // caller that works out an order in steps can tell whether it still fits.
    quint64 orderChanges() const { return m_orderChanges; }
    ListItem *at(int row) const { return m_rows[size_t(row)]; }

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateCount > 0; }

    // Between beginAppending() and the matching endAppending() rows added
    // are told to the views in runs: when publishAppended() is called, and
    // at the outermost endAppending(), instead of one signal per row. Until
    // then rowCount() tells the views only of the rows they have heard of.
    // Any other change of the rows (a reorder, a clear) tells them of the
    // rows added so far first. How a long listing shows its rows while it
    // runs without a signal per row.
    void beginAppending();
    void endAppending();
    void publishAppended();
    bool isAppending() const { return m_appendCount > 0; }

    // Stable sort of the rows; `less` is a strict weak order.
    void sortRows(const std::function<bool(const ListItem *, const ListItem *)> &less);
    // Puts the rows in the given order: order[k] is the current position of
    // the row that goes to position k. For a caller that has worked out the
    // order itself: O(n), no comparisons. Does nothing unless `order` is a
    // permutation of 0 .. count()-1.
    void reorderRows(const std::vector<int> &order);
    // The same in steps, for a caller inside an update that lets the event
    // loop run in between: the first call puts the rows in the order (a
    // large order is checked in a call of its own, and put in force by the
    // next; rows added in between stay after the ordered ones, and a
    // removal, insertion or move in between voids the check), and it and
    // later calls (with the same order) number them anew until `deadline`;
    // true once every row knows its position. Until then index()
    // of some rows is out of date; endUpdate() and any other reorder finish
    // the numbering first. Outside an update: reorderRows() at once.
    bool reorderRowsInSteps(const std::vector<int> &order, const QDeadlineTimer &deadline);

    // Rows by the entry they stand for (ListItem::setPath), for a caller
    // that follows changes on disk: off by default (the index costs a hash
    // entry per row). Turned on, it is made from the rows at once and kept
    // with them from then on: rows added, renamed (setPath) and deleted.
    void setEntryIndexed(bool indexed);
    bool isEntryIndexed() const { return m_entriesIndexed; }
    // The rows in the list that stand for the entry `name` of `directory`
    // (ending in "/"): usually one, none when it has no row, more where a
    // program added the same entry twice (AddFile). O(1) once indexed;
    // without the index, a look at every row.
    QList<ListItem *> rowsOfEntry(const QString &directory, const QString &name);
    // Every row in the list that stands for an entry of `directory`, in no
    // particular order. One look at every row.
    QList<ListItem *> rowsOfDirectory(const QString &directory);
    // The name of the row's entry in its directory (ListItem::setPath),
    // without making its path; empty for a row without one.
    QString entryName(const ListItem *item) const;
    // A number that tells the row's entry apart from others when its name
    // changes (FindData::fileId), kept in the index with the row until its
    // path changes; 0 unknown or not indexed.
    void setEntryFileId(ListItem *item, quint64 fileId);
    quint64 entryFileId(const ListItem *item) const;

    void setColumns(const QList<ListColumn> &columns);
    const QList<ListColumn> &columns() const { return m_columns; }
    // Records the width the details view shows column `column` in; the
    // width is not shown by the model, so the views hear nothing.
    void setColumnWidth(int column, int width);

    // Called with each row right after it is added, and with each row right
    // before it is deleted, also inside an update (when the views hear
    // nothing): how the list view raises its insert and delete events.
    void setInsertHook(std::function<void(ListItem *)> hook) { m_insertHook = std::move(hook); }
    // `wanted`, when given, is asked once before rows are deleted: while it
    // answers false the hook is not called for them (a clear of a million
    // rows then costs no call per row).
    void setDeleteHook(std::function<void(ListItem *)> hook, std::function<bool()> wanted = {})
    {
        m_deleteHook = std::move(hook);
        m_deleteHookWanted = std::move(wanted);
    }
    // Called once the rows of a large list that clear() handed to the event
    // loop are all freed and neither an update nor an appending runs (rows
    // being added take the freed memory again; the call comes at the end of
    // the appending then): where the widget gives the freed memory back to
    // the system. The model itself changes nothing
    // outside its own memory.
    void setDiscardedFreedHook(std::function<void()> hook) { m_discardedFreedHook = std::move(hook); }

    // When false, captions can be edited in place.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // QAbstractItemModel
    // The details view asks for every row's index whenever a row comes or
    // goes (it lays its rows out again): O(1) without a virtual call.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    friend class ListItem;
    // Tells the views of a changed cell. Rows they have not heard of yet
    // are read when they do: that is told here, inline, since a listing
    // changes each new row several times. (A row appended and not yet
    // published is known by its number, true below m_renumberFrom, without
    // asking the views' counts.)
    void itemChanged(const ListItem *item, int column)
    {
        if (item->m_row < 0 || isUpdating()
            || (isAppending() && item->m_row >= m_publishedRows && size_t(item->m_row) < m_renumberFrom))
            return;
        announceChange(item, column);
    }
    void announceChange(const ListItem *item, int column);
    // The position of `item`, -1 for a row outside the list. Rows from
    // m_renumberFrom on may carry an old position (at least m_renumberFrom):
    // one that can be only a few rows away from its number is looked for
    // there (m_drift); otherwise the first who asks numbers them all anew.
    int rowOf(const ListItem *item);
    // Notes that the rows from `row` on may have moved by up to `by` rows.
    void rowsShiftedFrom(std::size_t row, std::size_t by);
    ListItem *newRow();
    // Forgets a deleted row and leaves an empty one that nobody sees in its
    // place in its block.
    void discard(ListItem *item);
    // The entry index.
    struct EntryKey
    {
        quint32 directory = 0;
        QString name;
        friend bool operator==(const EntryKey &, const EntryKey &) = default;
        friend size_t qHash(const EntryKey &key, size_t seed = 0) { return qHashMulti(seed, key.directory, key.name); }
    };
    struct IndexedRow
    {
        ListItem *item = nullptr;
        quint64 fileId = 0;
    };
    EntryKey entryKeyOf(const ListItem *item) const;
    void indexEntry(ListItem *item, quint64 fileId = 0);
    // Removes the row from the index; returns the file number it had there.
    quint64 unindexEntry(const ListItem *item);
    QMultiHash<EntryKey, IndexedRow> m_entries;
    bool m_entriesIndexed = false;
    // Runs `reorder` on m_rows, renumbers the rows and lets views and
    // persistent indexes follow them.
    void changeRowOrder(const std::function<void()> &reorder);
    bool isPermutation(const std::vector<int> &order) const;
    void putInOrder(const std::vector<int> &order);
    // The order last found a permutation of the rows by reorderRowsInSteps,
    // for its next call: its address and size, and orderChanges() then.
    const std::vector<int> *m_checkedOrder = nullptr;
    std::size_t m_checkedOrderSize = 0;
    quint64 m_checkedOrderChanges = 0;
    // Numbers the rows from m_renumberFrom on with their positions, until
    // `deadline` has expired.
    void renumberRows(const QDeadlineTimer &deadline);

    // The storage of rows, BlockSize at a time, in the order of adding.
    static constexpr std::size_t BlockSize = 256;
    struct Block;
    struct BlockDeleter
    {
        void operator()(Block *block) const;
    };
    using BlockPointer = std::unique_ptr<Block, BlockDeleter>;
    // Destroys the rows of `blocks` (all full but the last, which holds
    // `lastCount`) from the back, while `deadline` has not expired.
    static void destroyRows(std::vector<BlockPointer> &blocks, std::size_t &lastCount, const QDeadlineTimer &deadline);
    void freeDiscardedSlice();
    // A block for new rows: one of the rows clear() handed to the event loop
    // (its rows destroyed) while there are any, otherwise a new one.
    BlockPointer reusedBlock();

    std::vector<ListItem *> m_rows;
    std::size_t m_renumberFrom = 0; // rows before it know their position
    // How far a row from m_renumberFrom on may be from its number (see
    // RowDrift_p.h).
    std::size_t m_drift = 0;
    quint64 m_orderChanges = 0;
    std::vector<BlockPointer> m_blocks;
    std::size_t m_lastBlockCount = BlockSize; // rows in the last block
    std::unique_ptr<detail::SubItemTexts> m_subItemTexts;
    // Rows deleted by clear(), and their texts, freed a slice at a time.
    std::vector<BlockPointer> m_discarded;
    std::size_t m_discardedLastCount = 0;
    std::unique_ptr<detail::SubItemTexts> m_discardedTexts;
    QTimer *m_discardTimer = nullptr;
    QList<ListColumn> m_columns;
    int m_updateCount = 0;
    int m_appendCount = 0;
    int m_publishedRows = 0; // the rows the views know of while appending
    bool m_readOnly = true;
    // What rows know of their entries (ListItem::path()): the directories,
    // each once, and the names their captions do not show as they are; and
    // the hosts' values (ListItem::userData()).
    quint32 pathDirectoryNumber(const QString &directory);
    void keepNameApart(ListItem *item, const QString &newCaption);
    QList<QString> m_pathDirectories;
    QHash<QString, quint32> m_pathDirectoryNumbers;
    QHash<const ListItem *, QString> m_namesApart;
    QHash<const ListItem *, QVariant> m_userData;
    std::function<void(ListItem *)> m_insertHook;
    std::function<void(ListItem *)> m_deleteHook;
    std::function<bool()> m_deleteHookWanted;
    bool deleteHookWanted() const { return m_deleteHook && (!m_deleteHookWanted || m_deleteHookWanted()); }
    bool m_discardedFreedLater = false; // freed while appending: the hook at its end
    std::function<void()> m_discardedFreedHook;
};

} // namespace platform
