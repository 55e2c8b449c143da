#pragma once

#include "filelist/core/FileListExport.h"
#include "filelist/core/FileListTypes.h"
#include "filelist/core/FindData.h"
#include "ListItem.h"

#include <QStringView>

namespace platform {
class ListItemModel;
}

using TListItem = platform::ListItem;

// What a file list row keeps to be sorted by value: the size in bytes (0 for
// folders, which all show the same empty size) and the three times.
enum TSortValue { svSize = 0, svModified = 1, svCreated = 2, svLastAccess = 3 };

// A time as one number in the order of the instants it stands for; the zero
// time (shown empty) is older than every real one. Times beyond about 292
// years from 1970 are held at the limits.
FILELIST_EXPORT qint64 FileTimeSortValue(const platform::FileTime &Time);

// The value an entry sorts by in `Slot`: the size (0 for a folder, held at
// the largest qint64) or a time as FileTimeSortValue gives it.
FILELIST_EXPORT qint64 FindDataSortValue(const platform::FindData &FindData, TSortValue Slot);

// Stores the size and the times of `FindData` in the row, for the sort.
FILELIST_EXPORT void StoreSortValues(TListItem *Item, const platform::FindData &FindData);

// How names compare: noText by their upper-cased texts, code point by code
// point ("file10" before "file2"); noNatural the same except that runs of
// ASCII digits compare by their numeric value ("file2" before "file10"),
// names of equal numbers ("a7", "a007") then by their texts.
enum TNameOrder : quint8 { noText, noNatural };

// The value a list-view column sorts by, or -1 when it sorts by its text:
// Size by the byte count, the three time columns by the time, as the
// columns stand in `Columns`.
FILELIST_EXPORT int SortValueOfColumn(int Param, const TColumnTable &Columns);

// Compares two texts by their upper-cased forms, code point by code point;
// a text that is a prefix of the other sorts first. Returns -1, 0 or 1.
FILELIST_EXPORT int CompareTexts(QStringView a, QStringView b);

// Compares two names in the order `Order`; noText is CompareTexts.
FILELIST_EXPORT int CompareNames(QStringView a, QStringView b, TNameOrder Order);

// The file list's order of two rows for the sort column at list-view position
// `Param` (-1 when not shown), with the column positions and the direction of
// `Columns` (a list's ColumnTable()): folders first in both directions, then
// the column's value (Size, the times) or text (the others), ties by name in
// `NameOrder`; reversed by SortDescending and, once more, for the three time
// columns. Returns -1, 0 or 1.
FILELIST_EXPORT int CompareItems(const TListItem *Item1, const TListItem *Item2, int Param,
                                 const TColumnTable &Columns, TNameOrder NameOrder = noText);

// Sorts the rows of `Items` stably in the order of CompareItems for `Param`.
// The rows' first characters, values and folder flags are gathered once
// (see RowSortKeys), which decide most comparisons; texts beyond ASCII are
// upper-cased once, not in every comparison. The resulting order is the one
// CompareItems gives.
FILELIST_EXPORT void SortFileListRows(platform::ListItemModel *Items, int Param, const TColumnTable &Columns,
                                      TNameOrder NameOrder = noText);
