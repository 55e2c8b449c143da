/*
 * Defines the shared column table, the per-column list info and the sort direction, and fills each
 * column definition's caption, width and alignment from a fixed default table indexed by
 * TFileInfo.
 */
#include "FileListTypes.h"

std::array<TColumnDef, fiAll + 1> ColumnDefs{};
std::array<TFileInfo, NumOfFileInfoColumns> ListColumnInfo{};
bool SortDescending = false;

void InitColumnDefs()
{
    struct Default
    {
        const char *caption;
        qint32 width;
        Qt::Alignment alignment;
    };
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Indexed by TFileInfo, fiName .. fiPath.
    static const Default defaults[NumOfFileInfoColumns] = {
        {"Name", 150, left},
        {"Size", 60, right},
        {"Type", 130, left},
        {"Modified", 100, left},
        {"Created", 100, left},
        {"Last Access", 85, left},
        {"Attributes", 60, left},
        {"Dos Name", 130, left},
        {"Dos Ext", 60, left},
        {"Path", 200, left},
    };
    // Only entries from fiName up to NumOfFileInfoColumns are written; any other ColumnDefs
    // entries, and fields such as ListIndex, keep what they held before.
    for (int info = fiName; info < NumOfFileInfoColumns; ++info) {
        TColumnDef &def = ColumnDefs[size_t(info)];
        def.Caption = QString::fromLatin1(defaults[info].caption);
        def.Width = defaults[info].width;
        def.Alignment = defaults[info].alignment;
    }
}
