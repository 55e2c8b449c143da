#include "RowSortKeys.h"

#include "FileListTypes.h"
#include "Sorting.h"
#include "TextOrder_p.h"
#include "platform/ListItemModel.h"

namespace {

bool isTimeColumn(int param)
{
    return param >= 1
           && (param == ColumnDefs[fiCreated].ListIndex || param == ColumnDefs[fiModified].ListIndex
               || param == ColumnDefs[fiLastAccess].ListIndex);
}

} // namespace

RowSortKeys::RowSortKeys(const platform::ListItemModel &items, int param)
    : m_byColumn(param >= 1)
{
    m_direction = (SortDescending ? -1 : 1) * (isTimeColumn(param) ? -1 : 1);

    const int rowCount = items.count();
    m_rows.resize(size_t(rowCount));
    for (int row = 0; row < rowCount; ++row) {
        const TListItem *item = items.at(row);
        const QStringList &subItems = item->subItems();
        Key &key = m_rows[size_t(row)];
        // Sub-item 0 is the size text, empty exactly for folders.
        key.folder = subItems.isEmpty() || subItems.first().isEmpty();
        key.nameOffset = appendUpper(item->caption(), key.nameLength);
        if (m_byColumn) {
            const QStringView column = param - 1 < subItems.size() ? QStringView(subItems.at(param - 1)) : QStringView();
            key.columnOffset = appendUpper(column, key.columnLength);
        }
    }
}

quint32 RowSortKeys::appendUpper(QStringView text, quint32 &length)
{
    const auto offset = quint32(m_text.size());
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    bool ascii = true;
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // The same as toUpper() for ASCII, without a string per row.
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = units[i];
            m_text.push_back((c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c);
        }
    } else {
        const QString upper = text.toString().toUpper();
        m_text.insert(m_text.end(), upper.utf16(), upper.utf16() + upper.size());
    }
    length = quint32(m_text.size() - offset);
    return offset;
}

int RowSortKeys::compare(int row1, int row2) const
{
    const Key &a = m_rows[size_t(row1)];
    const Key &b = m_rows[size_t(row2)];
    // Folders first, whatever the direction.
    if (a.folder != b.folder)
        return a.folder ? -1 : 1;

    int result = 0;
    if (m_byColumn)
        result = CompareCodePoints(text(a.columnOffset, a.columnLength), text(b.columnOffset, b.columnLength));
    if (result == 0)
        result = CompareCodePoints(text(a.nameOffset, a.nameLength), text(b.nameOffset, b.nameLength));
    return result * m_direction;
}
