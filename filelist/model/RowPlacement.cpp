#include "RowPlacement.h"

#include "ListItemModel.h"

#include <algorithm>

RowPlacement::RowPlacement(platform::ListItemModel &items, Compare compare)
    : m_items(items)
    , m_compare(std::move(compare))
{
}

bool RowPlacement::skipped(int row) const
{
    const TListItem *item = m_items.at(row);
    return item == m_moving || (!m_unplaced.isEmpty() && m_unplaced.contains(item));
}

int RowPlacement::inOrderNear(int row, int lo, int hi) const
{
    // Outward from `row`; the rows stepped over are the few unplaced ones.
    if (lo >= hi)
        return -1;
    row = std::clamp(row, lo, hi - 1);
    for (int d = 0; row + d < hi || row - d >= lo; ++d) {
        if (row + d < hi && !skipped(row + d))
            return row + d;
        if (d > 0 && row - d >= lo && !skipped(row - d))
            return row - d;
    }
    return -1;
}

int RowPlacement::bound(const TListItem *item, bool orEqual, int lo, int hi) const
{
    while (lo < hi) {
        const int probe = inOrderNear(lo + (hi - lo) / 2, lo, hi);
        if (probe < 0)
            return lo; // only unplaced rows here: any position in between will do
        const int order = m_compare(m_items.at(probe), item);
        if (order < 0 || (orEqual && order == 0))
            lo = probe + 1;
        else
            hi = probe;
    }
    return lo;
}

bool RowPlacement::place(TListItem *item)
{
    m_unplaced.remove(item);
    const int from = item->index();
    const int count = m_items.count();
    if (from < 0 || from >= count)
        return false;
    m_moving = item;
    const int before = inOrderNear(from - 1, 0, from);
    const int after = inOrderNear(from + 1, from + 1, count);
    int to = from;
    if (before >= 0 && m_compare(m_items.at(before), item) > 0) {
        // Too far down: up, after the rows above that are its equals.
        to = bound(item, /*orEqual=*/true, 0, from);
    } else if (after >= 0 && m_compare(item, m_items.at(after)) > 0) {
        // Too far up: down, before the rows below that are its equals
        // (counted once the row has left its place).
        to = bound(item, /*orEqual=*/false, from + 1, count) - 1;
    }
    m_moving = nullptr;
    if (to == from)
        return false;
    m_items.move(item, to);
    return true;
}

int RowPlacement::insertPosition(const TListItem *item) const
{
    return bound(item, /*orEqual=*/true, 0, m_items.count());
}
