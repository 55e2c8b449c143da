/*
 * Keeps one row of a sorted list in place: place() asks SortedPlacement where an existing row
 * belongs and moves it there through the model, and insertPosition() finds the slot for a row not
 * yet in the list. Both searches step over rows still marked unplaced.
 */
#include "RowPlacement.h"

#include "ListItemModel.h"
#include "SortedPlacement_p.h"

RowPlacement::RowPlacement(platform::ListItemModel &items, Compare compare)
    : m_items(items)
    , m_compare(std::move(compare))
{
}

bool RowPlacement::place(TListItem *item)
{
    // Unmarked first, so the search counts this row as placed.
    m_unplaced.remove(item);
    const int from = item->index();
    const int count = m_items.count();
    // A row outside the list (index -1) is left alone and reports false.
    if (from < 0 || from >= count)
        return false;
    const auto orderOf = [this, item](int row) { return m_compare(m_items.at(row), item); };
    // The isEmpty test spares a hash lookup per probe when no rows are unplaced.
    const auto skipped = [this](int row) { return !m_unplaced.isEmpty() && m_unplaced.contains(m_items.at(row)); };
    const int to = platform::detail::SortedPlacement(count, orderOf, skipped).placeOf(from);
    if (to == from)
        return false;
    m_items.move(item, to);
    return true;
}

int RowPlacement::insertPosition(const TListItem *item) const
{
    const auto orderOf = [this, item](int row) { return m_compare(m_items.at(row), item); };
    const auto skipped = [this](int row) { return !m_unplaced.isEmpty() && m_unplaced.contains(m_items.at(row)); };
    return platform::detail::SortedPlacement(m_items.count(), orderOf, skipped).insertPosition();
}
