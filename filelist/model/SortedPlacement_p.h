#pragma once

#include <algorithm>

namespace platform::detail {

// Where one row goes among rows kept in a stable sorted order, found by a
// binary search: O(log n) comparisons, never a sort of every row. Shared by
// the file list's rows (RowPlacement) and DirectoryModel's.
//
// `orderOf(row)` gives the order of the row at position `row` against the
// row being placed: -1 when it comes before it, 0 equal, 1 after.
// `skipped(row)` names rows that are out of order for now (rows changed
// together and still to be placed), which the searches step over. The rows
// end as a stable sort would leave them: a row moves only when it is out of
// order with its neighbours, and then past its equals no further than it
// must; a new row goes after its equals.
template <class OrderOf, class Skipped>
class SortedPlacement
{
public:
    SortedPlacement(int count, OrderOf orderOf, Skipped skipped)
        : m_count(count)
        , m_orderOf(orderOf)
        , m_skipped(skipped)
    {
    }

    // The position the row now at `from` belongs at, counted once it has
    // left its place (as a move takes it): `from` when it is in order with
    // the rows around it.
    int placeOf(int from)
    {
        if (from < 0 || from >= m_count)
            return from;
        m_moving = from;
        const int before = inOrderNear(from - 1, 0, from);
        const int after = inOrderNear(from + 1, from + 1, m_count);
        int to = from;
        if (before >= 0 && m_orderOf(before) > 0) {
            // Too far down: up, after the rows above that are its equals.
            to = bound(/*orEqual=*/true, 0, from);
        } else if (after >= 0 && m_orderOf(after) < 0) {
            // Too far up: down, before the rows below that are its equals
            // (counted once the row has left its place).
            to = bound(/*orEqual=*/false, from + 1, m_count) - 1;
        }
        m_moving = -1;
        return to;
    }

    // The position a row that is not among them goes to: after its equals.
    int insertPosition() const { return bound(/*orEqual=*/true, 0, m_count); }

    // The same within [lo, hi], for a caller that knows the row goes there.
    int insertPosition(int lo, int hi) const { return bound(/*orEqual=*/true, lo, hi); }

private:
    bool skipped(int row) const { return row == m_moving || m_skipped(row); }

    // The nearest position to `row` in [lo, hi) of a row in order, or -1.
    int inOrderNear(int row, int lo, int hi) const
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

    // The first position in [lo, hi] before which every row that is in
    // order compares below the row placed (`orEqual`: below or equal).
    int bound(bool orEqual, int lo, int hi) const
    {
        while (lo < hi) {
            const int probe = inOrderNear(lo + (hi - lo) / 2, lo, hi);
            if (probe < 0)
                return lo; // only unplaced rows here: any position in between will do
            const int order = m_orderOf(probe);
            if (order < 0 || (orEqual && order == 0))
                lo = probe + 1;
            else
                hi = probe;
        }
        return lo;
    }

    int m_count;
    OrderOf m_orderOf;
    Skipped m_skipped;
    int m_moving = -1;
};

} // namespace platform::detail
