#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

// Attribute bits of a find-data record. The values are those of the file
// attribute word that the file list's filters and texts are written against.
enum FileAttribute : quint32 {
    FileAttributeReadOnly = 0x01,
    FileAttributeHidden = 0x02,
    FileAttributeSystem = 0x04,
    FileAttributeDirectory = 0x10,
    FileAttributeArchive = 0x20,
    FileAttributeTemporary = 0x100,
};

// An instant on the file system's clock, exact to the nanosecond. A time the
// file system does not report (for example a birth time on a file system that
// keeps none) is the zero time: isSet is false.
struct FileTime
{
    qint64 seconds = 0;      // since 1970-01-01T00:00:00Z
    quint32 nanoseconds = 0; // 0..999'999'999
    bool isSet = false;

    bool isZero() const { return !isSet; }
    friend bool operator==(const FileTime &, const FileTime &) = default;
};

// What kind of file system object a record describes: for a link, the object
// it leads to; for a link that leads nowhere (missing target, a loop), the
// link itself.
enum class FileKind : quint8 {
    Regular,
    Directory,
    SymbolicLink, // a link whose target cannot be reached
    Fifo,
    Socket,
    BlockDevice,
    CharacterDevice,
};

// What one directory entry looks like to the file list: the attribute word,
// the kind of object and whether the entry is a link, three times, the size
// and the names. The name holds the entry's exact bytes
// (a Linux file name need not be valid UTF-8); shortName is its 8.3 form, empty
// when the name already is a legal 8.3 name.
struct FindData
{
    quint32 attributes = 0;
    FileKind kind = FileKind::Regular;
    bool isLink = false; // the entry itself is a symbolic link
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    quint64 size = 0;
    // The entry's own file number (its inode; for a link, the link's), which
    // a rename keeps: how an entry that went under one name and came under
    // another is known as the same. 0 when unknown.
    quint64 fileId = 0;
    QByteArray name;
    QByteArray shortName;

    bool isDirectory() const { return attributes & FileAttributeDirectory; }
};

// Describes the one path `path` (exact bytes) into `out`. A symbolic link is
// described by its target; a link whose target is missing by the link itself.
// Returns false, leaving `out` untouched, when the path cannot be found.
// Never opens the file, so a FIFO or a device never blocks.
PLATFORM_EXPORT bool describePath(const QByteArray &path, FindData &out);

} // namespace platform
