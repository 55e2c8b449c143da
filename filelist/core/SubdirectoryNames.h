#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QByteArrayList>

namespace platform {

// The sub-directories of one directory, for a directory tree: names only, in
// two steps so a tree can show most rows after the directory read alone.
//
// readSubdirectoryNames() reads the directory once and sorts its entries by
// the type the read gives: a directory is sure; a link, or an entry of a
// file system that gives no types, is unsure and needs isDirectoryEntry()
// (a stat, following links) to tell. "." and ".." are left out.
//
// Both wait on the file system, as long as it takes: call them on a worker
// thread, never on the GUI thread.
struct SubdirectoryNames
{
    bool opened = false;    // false: the directory could not be read
    QByteArrayList sure;    // directories by the read's own type
    QByteArrayList unsure;  // links and entries of no known type
};

PLATFORM_EXPORT SubdirectoryNames readSubdirectoryNames(const QByteArray &directory);

// Whether `name` in `directory` (exact bytes, "/" at the end or not) is a
// directory or a link to one.
PLATFORM_EXPORT bool isDirectoryEntry(const QByteArray &directory, const QByteArray &name);

} // namespace platform
