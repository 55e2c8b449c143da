#pragma once

#include "FileListExport.h"
#include "platform/ListItem.h"

#include <QStringView>

namespace platform {
class ListItemModel;
}

using TListItem = platform::ListItem;

// Compares two texts by their upper-cased forms, code point by code point;
// a text that is a prefix of the other sorts first. Returns -1, 0 or 1.
FILELIST_EXPORT int CompareTexts(QStringView a, QStringView b);

// The file list's order of two rows for the sort column at list-view position
// `Param` (-1 when not shown): folders first in both directions, then the
// column's text, ties by name; reversed by SortDescending and, once more,
// for the three time columns. Returns -1, 0 or 1.
FILELIST_EXPORT int CompareItems(const TListItem *Item1, const TListItem *Item2, int Param);

// Sorts the rows of `Items` stably in the order of CompareItems for `Param`.
// Each row's texts are upper-cased once (see RowSortKeys) instead of in every
// comparison; the resulting order is the one CompareItems gives.
FILELIST_EXPORT void SortFileListRows(platform::ListItemModel *Items, int Param);
