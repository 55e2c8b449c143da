#include "FileListTypes.h"

#include <QCoreApplication>

namespace {

// The default English captions, by TFileInfo (fiName .. fiPath). Marked for
// lupdate, which puts them into filelist/translations/filelist_*.ts; an
// application that installs a translator for them gets its own language.
constexpr const char *DefaultCaptions[NumOfFileInfoColumns] = {
    QT_TRANSLATE_NOOP("TFileList", "Name"),        QT_TRANSLATE_NOOP("TFileList", "Size"),
    QT_TRANSLATE_NOOP("TFileList", "Type"),        QT_TRANSLATE_NOOP("TFileList", "Modified"),
    QT_TRANSLATE_NOOP("TFileList", "Created"),     QT_TRANSLATE_NOOP("TFileList", "Last Access"),
    QT_TRANSLATE_NOOP("TFileList", "Attributes"),  QT_TRANSLATE_NOOP("TFileList", "Dos Name"),
    QT_TRANSLATE_NOOP("TFileList", "Dos Ext"),     QT_TRANSLATE_NOOP("TFileList", "Path"),
};

} // namespace

QString DefaultColumnCaption(TFileInfo Info)
{
    if (Info >= fiAll)
        return {};
    return QCoreApplication::translate("TFileList", DefaultCaptions[Info]);
}

void TColumnTable::InitColumnDefs()
{
    struct Default
    {
        qint32 width;
        Qt::Alignment alignment;
    };
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Indexed by TFileInfo, fiName .. fiPath.
    static const Default defaults[NumOfFileInfoColumns] = {
        {150, left}, {60, right}, {130, left}, {100, left}, {100, left},
        {85, left},  {60, left},  {130, left}, {60, left},  {200, left},
    };
    for (int info = fiName; info < NumOfFileInfoColumns; ++info) {
        TColumnDef &def = ColumnDefs[size_t(info)];
        def.Caption = DefaultColumnCaption(TFileInfo(info));
        def.Width = defaults[info].width;
        def.Alignment = defaults[info].alignment;
    }
}
