#include "Sorting.h"

#include "filelist/core/FileListTypes.h"
#include "RowSortKeys.h"
#include "filelist/core/TextOrder_p.h"
#include "ListItemModel.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace {

bool isAscii(QStringView text)
{
    const char16_t *units = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (units[i] >= 0x80)
            return false;
    }
    return true;
}

char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
}

QStringView subItemOrEmpty(const TListItem *item, int index)
{
    return index < item->subItemCount() ? QStringView(item->subItem(index)) : QStringView();
}

bool isFolderRow(const TListItem *item)
{
    return subItemOrEmpty(item, 0).isEmpty();
}

} // namespace

int CompareTexts(QStringView a, QStringView b)
{
    // Plain ASCII texts, the usual names and every size and time text, are
    // compared without making upper-case copies; the result is the same.
    if (isAscii(a) && isAscii(b)) {
        const qsizetype common = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < common; ++i) {
            const char16_t ca = asciiUpper(a.utf16()[i]);
            const char16_t cb = asciiUpper(b.utf16()[i]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        if (a.size() == b.size())
            return 0;
        return a.size() < b.size() ? -1 : 1;
    }
    return CompareCodePoints(a.toString().toUpper(), b.toString().toUpper());
}

qint64 FileTimeSortValue(const platform::FileTime &Time)
{
    constexpr qint64 oldest = std::numeric_limits<qint64>::min();
    constexpr qint64 newest = std::numeric_limits<qint64>::max();
    if (Time.isZero())
        return oldest;
    // Nanoseconds since 1970, held at the limits (one above the zero time).
    const __int128 value = __int128(Time.seconds) * 1'000'000'000 + Time.nanoseconds;
    if (value <= oldest)
        return oldest + 1;
    if (value > newest)
        return newest;
    return qint64(value);
}

namespace {

qint64 SizeSortValue(const platform::FindData &FindData)
{
    // Folders show no size and all sort as equal by it, whatever the file
    // system says a directory takes.
    const quint64 size = FindData.isDirectory() ? 0 : FindData.size;
    return qint64(std::min<quint64>(size, quint64(std::numeric_limits<qint64>::max())));
}

} // namespace

qint64 FindDataSortValue(const platform::FindData &FindData, TSortValue Slot)
{
    switch (Slot) {
    case svSize:
        return SizeSortValue(FindData);
    case svModified:
        return FileTimeSortValue(FindData.lastWriteTime);
    case svCreated:
        return FileTimeSortValue(FindData.creationTime);
    case svLastAccess:
        return FileTimeSortValue(FindData.lastAccessTime);
    }
    return 0;
}

void StoreSortValues(TListItem *Item, const platform::FindData &FindData)
{
    // Each slot from its own field (called for every row of a listing).
    Item->setSortValue(svSize, SizeSortValue(FindData));
    Item->setSortValue(svModified, FileTimeSortValue(FindData.lastWriteTime));
    Item->setSortValue(svCreated, FileTimeSortValue(FindData.creationTime));
    Item->setSortValue(svLastAccess, FileTimeSortValue(FindData.lastAccessTime));
}

int CompareNames(QStringView a, QStringView b, TNameOrder Order)
{
    if (Order == noText)
        return CompareTexts(a, b);
    int result = 0;
    if (isAscii(a) && isAscii(b)) {
        result = CompareNaturalRanks(
            a.size(), [a](qsizetype i) { return asciiUpper(a.utf16()[i]); }, //
            b.size(), [b](qsizetype i) { return asciiUpper(b.utf16()[i]); });
    } else {
        const QString upperA = a.toString().toUpper();
        const QString upperB = b.toString().toUpper();
        const auto rank = [](const QString &text) {
            return [&text](qsizetype i) { return CodePointRank(text.utf16()[i]); };
        };
        result = CompareNaturalRanks(upperA.size(), rank(upperA), upperB.size(), rank(upperB));
    }
    // Equal numbers written with other zeros: the plain order, so that only
    // names equal but for letter case compare equal.
    return result != 0 ? result : CompareTexts(a, b);
}

int SortValueOfColumn(int Param, const TColumnTable &Columns)
{
    const auto &defs = Columns.ColumnDefs;
    if (Param < 1)
        return -1;
    if (Param == defs[fiSize].ListIndex)
        return svSize;
    if (Param == defs[fiModified].ListIndex)
        return svModified;
    if (Param == defs[fiCreated].ListIndex)
        return svCreated;
    if (Param == defs[fiLastAccess].ListIndex)
        return svLastAccess;
    return -1;
}

int CompareItems(const TListItem *Item1, const TListItem *Item2, int Param, const TColumnTable &Columns,
                 TNameOrder NameOrder)
{
    const auto &defs = Columns.ColumnDefs;
    const auto names = [NameOrder](const TListItem *a, const TListItem *b) {
        return CompareNames(a->caption(), b->caption(), NameOrder);
    };
    // Folders before files in both directions: this result is final.
    const bool folder1 = isFolderRow(Item1);
    const bool folder2 = isFolderRow(Item2);
    if (folder1 && !folder2)
        return -1;
    if (!folder1 && folder2)
        return 1;

    int result;
    const int valueSlot = SortValueOfColumn(Param, Columns);
    if (Param < 1) {
        result = names(Item1, Item2);
    } else if (valueSlot >= 0) {
        // Sizes and times by value: their texts are padded, cut to the
        // minute and written in the locale's order, none of which sorts.
        const qint64 v1 = Item1->sortValue(valueSlot);
        const qint64 v2 = Item2->sortValue(valueSlot);
        result = v1 == v2 ? names(Item1, Item2) : (v1 < v2 ? -1 : 1);
    } else {
        result = CompareTexts(subItemOrEmpty(Item1, Param - 1), subItemOrEmpty(Item2, Param - 1));
        if (result == 0)
            result = names(Item1, Item2);
    }

    if (Columns.SortDescending)
        result = -result;
    // Time columns run newest first while the sort is ascending.
    if (Param >= 1
        && (Param == defs[fiCreated].ListIndex || Param == defs[fiModified].ListIndex
            || Param == defs[fiLastAccess].ListIndex))
        result = -result;
    return result;
}

void SortFileListRows(platform::ListItemModel *Items, int Param, const TColumnTable &Columns, TNameOrder NameOrder)
{
    if (!Items || Items->count() < 2)
        return;
    // The order is worked out on the keys alone, compactly stored; the model
    // then only has to move its rows there.
    Items->reorderRows(RowSortKeys(*Items, Param, Columns, NameOrder).order());
}
