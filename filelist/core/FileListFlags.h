#pragma once

#include "FileListExport.h"
#include "FileListTypes.h"

#include <QFlags>
#include <QObject>

// TFileList's two sets as Qt flags, for the property system (Qt Designer, .ui
// forms, QObject::setProperty): flag n is the set member of ordinal n, so a
// set's bits and its flags are the same number.
namespace FileListFlags {

Q_NAMESPACE_EXPORT(FILELIST_EXPORT)

enum FileType {
    ftArchive = 1 << ::ftArchive,
    ftReadonly = 1 << ::ftReadonly,
    ftSystem = 1 << ::ftSystem,
    ftHidden = 1 << ::ftHidden,
    ftTemporary = 1 << ::ftTemporary,
    ftAll = 1 << ::ftAll,
};
Q_DECLARE_FLAGS(FileTypes, FileType)
Q_FLAG_NS(FileTypes)

enum FileInfo {
    fiName = 1 << ::fiName,
    fiSize = 1 << ::fiSize,
    fiType = 1 << ::fiType,
    fiModified = 1 << ::fiModified,
    fiCreated = 1 << ::fiCreated,
    fiLastAccess = 1 << ::fiLastAccess,
    fiAttributes = 1 << ::fiAttributes,
    fiDosName = 1 << ::fiDosName,
    fiDosExt = 1 << ::fiDosExt,
    fiPath = 1 << ::fiPath,
    fiAll = 1 << ::fiAll,
};
Q_DECLARE_FLAGS(FileInfos, FileInfo)
Q_FLAG_NS(FileInfos)

} // namespace FileListFlags

Q_DECLARE_OPERATORS_FOR_FLAGS(FileListFlags::FileTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileListFlags::FileInfos)

// TFileList's sort column for the property system (Qt Designer, .ui forms,
// QObject::setProperty): the TFileInfo members that are columns, with their
// ordinals. A namespace of its own, as the flags above use the same names.
namespace FileListColumns {

Q_NAMESPACE_EXPORT(FILELIST_EXPORT)

enum Column {
    fiName = ::fiName,
    fiSize = ::fiSize,
    fiType = ::fiType,
    fiModified = ::fiModified,
    fiCreated = ::fiCreated,
    fiLastAccess = ::fiLastAccess,
    fiAttributes = ::fiAttributes,
    fiDosName = ::fiDosName,
    fiDosExt = ::fiDosExt,
    fiPath = ::fiPath,
};
Q_ENUM_NS(Column)

} // namespace FileListColumns
