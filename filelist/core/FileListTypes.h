#pragma once

#include "FileListExport.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <initializer_list>

// A set of the members of a small enumeration, bit n for the member of
// ordinal n, held in `Storage` (so a set's bits are its stored form).
template <typename Enum, typename Storage>
class EnumSet
{
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<Enum> members)
    {
        for (Enum m : members)
            insert(m);
    }
    static constexpr EnumSet fromBits(Storage bits)
    {
        EnumSet s;
        s.m_bits = bits;
        return s;
    }

    constexpr Storage bits() const { return m_bits; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool contains(Enum m) const { return m_bits & bit(m); }
    constexpr void insert(Enum m) { m_bits = Storage(m_bits | bit(m)); }
    constexpr void remove(Enum m) { m_bits = Storage(m_bits & ~bit(m)); }

    friend constexpr bool operator==(EnumSet, EnumSet) = default;

private:
    static constexpr Storage bit(Enum m) { return Storage(Storage(1) << int(m)); }
    Storage m_bits = 0;
};

// The attribute filter: each member but ftAll stands for one attribute bit.
enum TFileType : quint8 {
    ftArchive = 0,   // 0x20
    ftReadonly = 1,  // 0x01
    ftSystem = 2,    // 0x04
    ftHidden = 3,    // 0x02
    ftTemporary = 4, // 0x100
    ftAll = 5,       // every entry passes
};
using TFileTypes = EnumSet<TFileType, quint8>;

// The detail columns, in their fixed order; fiAll in a set means all ten.
enum TFileInfo : quint8 {
    fiName = 0,
    fiSize = 1,
    fiType = 2,
    fiModified = 3,
    fiCreated = 4,
    fiLastAccess = 5,
    fiAttributes = 6,
    fiDosName = 7,
    fiDosExt = 8,
    fiPath = 9,
    fiAll = 10,
};
using TFileInfos = EnumSet<TFileInfo, quint16>;

constexpr int NumOfFileInfoColumns = 10; // fiName .. fiPath

// A column counts as shown when it is in the set or fiAll is.
constexpr bool IsColumnShown(TFileInfos columns, TFileInfo info)
{
    return columns.contains(info) || columns.contains(fiAll);
}

// One detail column of the details view.
struct TColumnDef
{
    QString Caption;
    qint32 Width = 0;
    Qt::Alignment Alignment = {};
    // Position in the list view after the last BuildColumns, -1 when that
    // build left the column out.
    qint32 ListIndex = 0;
};

// The column table of one file list: captions, widths and alignments by
// TFileInfo (the fiAll entry is never used), the TFileInfo shown at each
// list-view column position, and the direction of the sort. Each file list
// holds its own, so two lists in one program never reset or reverse each
// other; a new table holds zeros and empty captions until InitColumnDefs().
struct FILELIST_EXPORT TColumnTable
{
    std::array<TColumnDef, fiAll + 1> ColumnDefs{};
    std::array<TFileInfo, NumOfFileInfoColumns> ListColumnInfo{};
    bool SortDescending = false;

    // Loads the default captions (translated through the "TFileList"
    // context, see DefaultColumnCaption), widths and alignments; ListIndex
    // is untouched.
    void InitColumnDefs();
};

// The default caption of column `Info` in the application's language: the
// English caption translated in the context "TFileList" by the translators
// the application has installed (filelist/translations/). Empty for fiAll.
FILELIST_EXPORT QString DefaultColumnCaption(TFileInfo Info);
