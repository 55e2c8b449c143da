#pragma once

#include "filelist/core/FindData.h"
#include "filelist/core/PlatformExport.h"

#include <QString>

namespace platform {

// What the desktop tells about one path: the icon (an index into the shared
// SystemImageList, valid in both sizes), the name as the desktop shows it and
// the name of its type. Decided from the name alone: no file's content is
// ever read, so a FIFO or a slow network file never blocks a listing.
// The look-ups share caches without locks: call them from the GUI thread.
struct ShellFileInfo
{
    int iconIndex = -1;
    QString displayName;
    QString typeName;
};

// Shell information of a file path (a decoded path, see PathCodec.h): icon and
// type from the MIME type its name suggests. Repeated look-ups of names with
// the same type cost a hash look-up, not a new MIME query.
PLATFORM_EXPORT ShellFileInfo fileShellInfo(const QString &path);
// The same for a file name without its directory; the display name shares
// the name's text where the two are the same.
PLATFORM_EXPORT ShellFileInfo fileNameShellInfo(const QString &fileName);

// The type a file name suggests, as a number that stands for the same type
// for the whole run of the program. Unlike the other look-ups here, any
// thread may call it: a listing's workers type the names they read, and the
// GUI thread makes a row of the number (fileTypeShellInfo,
// entryTypeNameOfType) at the cost of an index per row. The name is a
// decoded name (PathCodec.h), without its directory.
PLATFORM_EXPORT int fileNameType(QStringView fileName);
// fileNameType() of an entry's name, for DirectoryLister::Options::nameType:
// -1 for a folder and for the kinds whose type is their kind's (a FIFO, a
// socket, a device, a link that leads nowhere).
PLATFORM_EXPORT int entryNameType(QStringView decodedName, const FindData &data);
// fileNameShellInfo() of `fileName`, whose type fileNameType() gave as
// `type`; a type of -1 is looked up from the name.
PLATFORM_EXPORT ShellFileInfo fileTypeShellInfo(const QString &fileName, int type);
// Its icon alone (a row maker that does not show the type name yet).
PLATFORM_EXPORT int fileTypeIconIndex(const QString &fileName, int type);

// Shell information of a directory: the folder icon and the directory type
// name, the same for every directory. `path` supplies the display name.
PLATFORM_EXPORT ShellFileInfo directoryShellInfo(const QString &path);

// The type name of a file name alone (the Type column's text).
PLATFORM_EXPORT QString typeNameForFileName(const QString &fileName);

// The MIME type of an entry by its kind alone: "inode/directory",
// "inode/symlink" (a link whose target cannot be reached), "inode/fifo",
// "inode/socket", "inode/blockdevice", "inode/chardevice"; empty for a
// regular file, whose type its name or content tells.
PLATFORM_EXPORT QString kindMimeType(FileKind kind);

// The type name of the directory entry `fileName` described by `data`, as
// the desktop names it: a FIFO, a socket, a block or character device and a
// link whose target cannot be reached have the type of their kind
// (inode/fifo, inode/socket, inode/blockdevice, inode/chardevice,
// inode/symlink); a folder, also through a link, the folder's type; any other
// file, also through a link, the type its name suggests. Decided from the
// record and the name: nothing is opened or read.
PLATFORM_EXPORT QString entryTypeName(const QString &fileName, const FindData &data);

// entryTypeName() where entryNameType() gave `nameType` for the entry (-1:
// looked up from the name).
PLATFORM_EXPORT QString entryTypeNameOfType(const QString &fileName, int nameType, const FindData &data);

// The icon of the entry described by `data`, given `nameIconIndex`, the icon
// its name (or the folder) gave it: the icon of its kind for the kinds above,
// and, for a link, that icon with the link emblem.
PLATFORM_EXPORT int entryIconIndex(int nameIconIndex, const FindData &data);

// Shell information of a folder that always exists ("/"), taken once, at the
// first call, and shared by every folder row afterwards.
PLATFORM_EXPORT const ShellFileInfo &FolderShellInfo();

} // namespace platform
