#pragma once

#include <QStringView>

#include <vector>

namespace platform {
class ListItemModel;
}

// The sort keys of every row of a file list, made once before a sort: the
// folder flag, the upper-cased caption and the upper-cased text of the sort
// column. compare() gives exactly the result of CompareItems for the same two
// rows and parameter, without upper-casing anything again, so a sort of n
// rows upper-cases n texts instead of n log n pairs.
//
// Rows are named by their position in the model when the keys were made; the
// keys describe a snapshot and must be made again after rows change.
class RowSortKeys
{
public:
    // Reads SortDescending and the time columns' ColumnDefs entries now.
    RowSortKeys(const platform::ListItemModel &items, int param);

    // -1, 0 or 1, as CompareItems(items.at(row1), items.at(row2), param).
    int compare(int row1, int row2) const;

    int count() const { return int(m_rows.size()); }

private:
    struct Key
    {
        quint32 nameOffset = 0;
        quint32 nameLength = 0;
        quint32 columnOffset = 0;
        quint32 columnLength = 0;
        bool folder = false;
    };

    quint32 appendUpper(QStringView text, quint32 &length);
    QStringView text(quint32 offset, quint32 length) const
    {
        return QStringView(m_text.data() + offset, qsizetype(length));
    }

    std::vector<Key> m_rows;
    std::vector<char16_t> m_text; // every key's text, back to back
    bool m_byColumn = false;
    int m_direction = 1; // -1 reverses the column or name result
};
