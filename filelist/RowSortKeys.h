#pragma once

#include <QStringView>

#include <vector>

namespace platform {
class ListItemModel;
}

// The sort keys of every row of a file list, made once before a sort: the
// folder flag, the upper-cased caption and the sort column's value (Size and
// the times) or upper-cased text (the other columns). compare() gives exactly the result of CompareItems for the same two
// rows and parameter without upper-casing anything again, so a sort of n rows
// upper-cases n texts instead of 2 n log n.
//
// Each key also holds its first four characters packed into one integer in
// code point order, which decides most comparisons without reading the texts.
//
// Rows are named by their position in the model when the keys were made; the
// keys describe a snapshot and must be made again after rows change.
class RowSortKeys
{
public:
    // Reads SortDescending and the time columns' ColumnDefs entries now.
    RowSortKeys(const platform::ListItemModel &items, int param);

    // -1, 0 or 1, as CompareItems(items.at(row1), items.at(row2), param).
    int compare(int row1, int row2) const
    {
        const Key &a = m_rows[size_t(row1)];
        const Key &b = m_rows[size_t(row2)];
        // Folders first, whatever the direction.
        if (a.folder != b.folder)
            return a.folder ? -1 : 1;
        int result = 0;
        if (m_byValue)
            result = a.value == b.value ? 0 : (a.value < b.value ? -1 : 1);
        else if (m_byColumn)
            result = compareTexts(a.column, b.column);
        if (result == 0)
            result = compareTexts(a.name, b.name);
        return result * m_direction;
    }

    int count() const { return int(m_rows.size()); }

    // The rows' positions in the stable order of compare(): element k is
    // the row that goes to position k.
    std::vector<int> order() const;

private:
    struct Text
    {
        quint64 prefix = 0; // first four units, ranked by code point, 0-padded
        quint32 offset = 0; // into m_text
        quint32 length = 0;
    };
    struct Key
    {
        Text name;
        Text column;
        qint64 value = 0;
        bool folder = false;
    };

    Text appendUpper(QStringView text);
    int compareTexts(const Text &a, const Text &b) const
    {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        return compareWhole(a, b);
    }
    int compareWhole(const Text &a, const Text &b) const;

    std::vector<Key> m_rows;
    std::vector<char16_t> m_text; // every key's text, back to back
    bool m_byColumn = false;
    int m_valueSlot = -1; // the row value sorted by, -1 for the column's text
    bool m_byValue = false;
    bool m_asciiOnly = true; // every key text is ASCII
    int m_direction = 1; // -1 reverses the column or name result
};
