#pragma once

#include "Sorting.h"

#include <QSet>

#include <functional>

namespace platform {
class ListItemModel;
}

// Keeps sorted rows sorted as a few of them change, come or go, at the cost
// of the change: a row's place is found by a binary search among the others
// (O(log n) comparisons), never by sorting every row again. The rows end as
// a stable sort of them would leave them: a row moves only when it is out of
// order with its neighbours, and then past its equals no further than it
// must; a new row goes after its equals.
//
// The rows must be in the order of `compare` but for the rows named
// unplaced, which the searches step over (for a caller that changed several
// rows at once and places them one by one).
class FILELIST_EXPORT RowPlacement
{
public:
    // -1, 0 or 1 as CompareItems gives it.
    using Compare = std::function<int(const TListItem *, const TListItem *)>;

    RowPlacement(platform::ListItemModel &items, Compare compare);

    // Rows whose texts changed and that are still to be placed.
    void addUnplaced(const TListItem *item) { m_unplaced.insert(item); }

    // Moves `item`, a row of the list, to its place among the rows that are
    // in order (ListItemModel::move: the views keep its selection), and
    // counts it as placed. True when it moved.
    bool place(TListItem *item);

    // The position a row that is not in the list goes to: after the rows
    // it compares equal to.
    int insertPosition(const TListItem *item) const;

private:
    platform::ListItemModel &m_items;
    Compare m_compare;
    QSet<const TListItem *> m_unplaced;
};
