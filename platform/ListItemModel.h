#pragma once

#include "ListItem.h"
#include "PlatformExport.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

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
// once, when the outermost endUpdate() runs (repainting is suspended).
class PLATFORM_EXPORT ListItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListItemModel(QObject *parent = nullptr);
    ~ListItemModel() override;

    // Appends a new, empty row. O(1) amortised.
    ListItem *add();
    // Deletes every row; pointers to them become invalid.
    void clear();

    int count() const { return int(m_rows.size()); }
    ListItem *at(int row) const { return m_rows[size_t(row)].get(); }

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateCount > 0; }

    // Stable sort of the rows; `less` is a strict weak order.
    void sortRows(const std::function<bool(const ListItem *, const ListItem *)> &less);
    // Puts the rows in the given order: order[k] is the current position of
    // the row that goes to position k. For a caller that has worked out the
    // order itself: O(n), no comparisons. Does nothing unless `order` is a
    // permutation of 0 .. count()-1.
    void reorderRows(const std::vector<int> &order);

    void setColumns(const QList<ListColumn> &columns);
    const QList<ListColumn> &columns() const { return m_columns; }
    // Records the width the details view shows column `column` in; the
    // width is not shown by the model, so the views hear nothing.
    void setColumnWidth(int column, int width);

    // Called with each row right after it is added, and with each row right
    // before it is deleted, also inside an update (when the views hear
    // nothing): how the list view raises its insert and delete events.
    void setInsertHook(std::function<void(ListItem *)> hook) { m_insertHook = std::move(hook); }
    void setDeleteHook(std::function<void(ListItem *)> hook) { m_deleteHook = std::move(hook); }

    // When false, captions can be edited in place.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    friend class ListItem;
    void itemChanged(const ListItem *item, int column);
    // Runs `reorder` on m_rows, renumbers the rows and lets views and
    // persistent indexes follow them.
    void changeRowOrder(const std::function<void()> &reorder);
    void renumberRows();

    std::vector<std::unique_ptr<ListItem>> m_rows;
    QList<ListColumn> m_columns;
    int m_updateCount = 0;
    bool m_readOnly = true;
    std::function<void(ListItem *)> m_insertHook;
    std::function<void(ListItem *)> m_deleteHook;
};

} // namespace platform
