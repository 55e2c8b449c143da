#pragma once

#include "PlatformExport.h"

#include <QString>

namespace platform {

// Whether a directory named by the user (on the command line, say) can be
// listed, and if not, why.
enum class DirectoryState { Listable, Missing, NotADirectory, Unreadable };

// Looks at `path` (a decoded path, see PathCodec.h): following links, is it a
// directory whose entries this process may read and open? Asks the kernel
// only, without reading the directory.
PLATFORM_EXPORT DirectoryState directoryState(const QString &path);

// `path` made absolute against the process's current directory, ending in
// "/": "." and empty levels dropped, and ".." taken as the kernel takes it
// (the parent of where a link leads), so the result names the same
// directory. A path whose ".." cannot be resolved is given back joined only.
PLATFORM_EXPORT QString absoluteDirectoryPath(const QString &path);

} // namespace platform
