#pragma once

#include "FileListExport.h"

#include <QDeadlineTimer>
#include <QStringView>
#include <QtGlobal>

#include <vector>

namespace platform {
class ListItemModel;
}

// The sort keys of every row of a file list, made once before a sort: the
// folder flag, the upper-cased caption and the sort column's value (Size and
// the times) or upper-cased text (the other columns). compare() gives exactly
// the result of CompareItems for the same two rows and parameter without
// upper-casing anything again, so a sort of n rows upper-cases n texts
// instead of 2 n log n.
//
// The keys are made for a large list and live only for its sort, but their
// size adds to the list's at its highest: a key takes 8 bytes (12 or 16 when
// sorting by another column) and its text a byte a character (two for texts
// beyond ASCII).
//
// Rows are named by their position in the model when the keys were made; the
// keys describe a snapshot and must be made again after rows change.
class FILELIST_TEST_EXPORT RowSortKeys
{
public:
    // Reads SortDescending and the time columns' ColumnDefs entries now.
    RowSortKeys(const platform::ListItemModel &items, int param);
    // No keys yet: they are made a slice at a time by addRows(), for a
    // caller that lets the event loop run in between.
    explicit RowSortKeys(int param);

    // Makes the keys of the rows from count() up to `end` (exclusive).
    void addRows(const platform::ListItemModel &items, int end);

    // -1, 0 or 1, as CompareItems(items.at(row1), items.at(row2), param).
    int compare(int row1, int row2) const
    {
        const size_t a = size_t(row1), b = size_t(row2);
        // Folders first, whatever the direction.
        if (m_folders[a] != m_folders[b])
            return m_folders[a] ? -1 : 1;
        int result = 0;
        if (byValue())
            result = m_values[a] == m_values[b] ? 0 : (m_values[a] < m_values[b] ? -1 : 1);
        else if (m_byColumn)
            result = compareTexts(m_columns[a], m_columns[b]);
        if (result == 0)
            result = compareTexts(m_names[a], m_names[b]);
        return result * m_direction;
    }

    int count() const { return int(m_names.size()); }

    // The rows' positions in the stable order of compare(): element k is
    // the row that goes to position k.
    std::vector<int> order() const;

private:
    friend class RowOrdering;
    // An upper-cased text: ASCII ones one byte a character in m_narrow,
    // others UTF-16 in m_wide.
    struct Text
    {
        quint32 offset = 0;
        quint32 length : 31;
        quint32 wide : 1;
    };

    Text appendUpper(QStringView text);
    int compareTexts(const Text &a, const Text &b) const;
    // The place in code point order of the text's unit `i` (0 past its end).
    quint64 rank(const Text &text, quint32 i) const;

    std::vector<Text> m_names;
    std::vector<Text> m_columns; // by the column's text only
    std::vector<qint64> m_values; // by a value only
    std::vector<bool> m_folders;
    std::vector<char> m_narrow;
    std::vector<char16_t> m_wide;
    // By a row value (Size, the times) rather than a text.
    bool byValue() const { return m_valueSlot >= 0; }
    // By the column's text rather than the name alone.
    bool byText() const { return m_byColumn && !byValue(); }

    int m_param = -1;
    bool m_byColumn = false;
    int m_valueSlot = -1; // the row value sorted by, -1 for the column's text
    int m_direction = 1; // -1 reverses the column or name result
};

// The order of RowSortKeys::order(), worked out in steps: each call of
// step() does a share of the work and returns when its deadline has passed,
// so that a caller can let the event loop run in between. The keys are
// sorted in runs, and the runs merged at once into the order (the rows'
// numbers: no second copy of the keys); the result is the same as sorting
// them all at once. The keys must stay as they are meanwhile.
class RowOrdering
{
public:
    explicit RowOrdering(const RowSortKeys &keys);
    ~RowOrdering();

    // Works until `deadline` has expired (checked every few thousand rows)
    // or the order is known; true when it is.
    bool step(const QDeadlineTimer &deadline);

    // The order, once step() returned true; as RowSortKeys::order().
    std::vector<int> takeOrder();

private:
    struct Entry;
    bool less(const Entry &a, const Entry &b) const;

    enum class Phase { Entries, Runs, Merge, Done };
    const RowSortKeys &m_keys;
    std::vector<Entry> m_entries;
    Phase m_phase = Phase::Entries;
    std::size_t m_next = 0; // next row to make an entry for, or next run to sort
    // The merge: each run's next entry, and a heap of the runs that have
    // entries left, the run with the first of them on top.
    std::vector<std::size_t> m_heads;
    std::vector<std::size_t> m_heap;
    std::vector<int> m_order;
    int m_bits = 8;
    bool m_byText = false;
};
